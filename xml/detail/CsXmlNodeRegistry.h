// SPDX-License-Identifier: MIT
#pragma once

struct _xmlDoc;
struct _xmlNode;

// Who owns a libxml2 node that several node objects stand for. Each node object registers the address of its
// node pointer; a node outside any tree is freed once, when its last node object goes. libxml2's
// node-deregistration hook clears the registered pointers of every node libxml2 frees by itself, so no node
// object is left pointing at freed memory. The registry keeps its record of a wrapped node in the node's
// _private field, which is therefore reserved for it. Elements, attributes and the other tree nodes can be
// wrapped; namespace and document nodes are not owned by node objects and are left alone. A document and its
// nodes are used by one thread at a time; different documents may be used on different threads at once.
class CsXmlNodeRegistry
{
public:
    // The element that carries a free attribute until it is appended.
    static constexpr const char* HOLDER_NAME = "dummynode";

    static void Attach(_xmlNode* node, _xmlNode** slot);
    // Forgets the slot; when it was the node's last one and the node lies outside a tree, frees the node.
    static void Detach(_xmlNode* node, _xmlNode** slot);
    static bool IsWrapped(_xmlNode* node);

    // True for a node that its node objects own: one without a document or without a parent.
    static bool IsOutsideTree(_xmlNode* node);
    // Frees a node outside a tree. Wrapped descendants are first unlinked, so they live on as free nodes of
    // their own objects; a free attribute goes together with its holder element.
    static void FreeDetached(_xmlNode* node);
    // Frees every node that lies outside the tree of the document but still refers to it (its names may live
    // in the document's dictionary). Call it just before the document itself is freed.
    static void ReleaseDocument(_xmlDoc* doc);
    // Detaches a free attribute from its holder element and frees the holder.
    static void ReleaseHolder(_xmlNode* attribute);
};
