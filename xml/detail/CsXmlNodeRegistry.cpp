// SPDX-License-Identifier: MIT
#include "xml/detail/CsXmlNodeRegistry.h"

#include <libxml/globals.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace
{
using SlotMap = std::unordered_map<xmlNodePtr, std::vector<xmlNodePtr*>>;

// Never destroyed: node objects held by static handles may still go after static destruction began.
SlotMap& Slots()
{
    static SlotMap* slots = new SlotMap();
    return *slots;
}

// A document of its own may be read and freed on a worker thread while the main thread works with the registry: every
// use of the map holds this lock. Recursive: freeing a node inside a registry call runs the hook on the same thread.
std::recursive_mutex& RegistryLock()
{
    static std::recursive_mutex* lock = new std::recursive_mutex();
    return *lock;
}

using RegistryGuard = std::lock_guard<std::recursive_mutex>;

xmlDeregisterNodeFunc g_previousHook = nullptr;

// libxml2 calls this for every node it frees while node callbacks are registered.
void OnNodeFreed(xmlNodePtr node)
{
    RegistryGuard guard(RegistryLock());
    SlotMap& slots = Slots();
    if (!slots.empty())
    {
        auto it = slots.find(node);
        if (it != slots.end())
        {
            for (xmlNodePtr* slot : it->second)
            {
                *slot = nullptr;
            }
            slots.erase(it);
        }
    }
    if (g_previousHook)
    {
        g_previousHook(node);
    }
}

void InstallHook()
{
    // The setting is per thread in libxml2; the XML work runs on one thread, and the thread default covers
    // threads started later.
    xmlDeregisterNodeFunc previous = xmlDeregisterNodeDefault(OnNodeFreed);
    if (previous != OnNodeFreed)
    {
        g_previousHook = previous;
        xmlThrDefDeregisterNodeDefault(OnNodeFreed);
    }
}

bool IsHolder(xmlNodePtr node)
{
    return node && node->type == XML_ELEMENT_NODE && !node->parent && !node->doc && node->name &&
           std::strcmp(reinterpret_cast<const char*>(node->name), CsXmlNodeRegistry::HOLDER_NAME) == 0 &&
           !CsXmlNodeRegistry::IsWrapped(node);
}

// Wrapped nodes below the given one, without descending into them (they keep their own subtrees).
void CollectWrapped(xmlNodePtr node, std::vector<xmlNodePtr>& found)
{
    if (node->type == XML_ELEMENT_NODE)
    {
        for (xmlAttrPtr attr = node->properties; attr; attr = attr->next)
        {
            if (CsXmlNodeRegistry::IsWrapped(reinterpret_cast<xmlNodePtr>(attr)))
            {
                found.push_back(reinterpret_cast<xmlNodePtr>(attr));
            }
        }
    }
    if (node->type == XML_ATTRIBUTE_NODE || node->type == XML_ENTITY_REF_NODE)
    {
        return;
    }
    for (xmlNodePtr child = node->children; child; child = child->next)
    {
        if (CsXmlNodeRegistry::IsWrapped(child))
        {
            found.push_back(child);
        }
        else
        {
            CollectWrapped(child, found);
        }
    }
}
} // namespace

void CsXmlNodeRegistry::Attach(_xmlNode* node, _xmlNode** slot)
{
    RegistryGuard guard(RegistryLock());
    if (!node)
    {
        return;
    }
    SlotMap& slots = Slots();
    if (slots.empty())
    {
        InstallHook();
    }
    slots[node].push_back(slot);
}

void CsXmlNodeRegistry::Detach(_xmlNode* node, _xmlNode** slot)
{
    RegistryGuard guard(RegistryLock());
    if (!node)
    {
        return;
    }
    SlotMap& slots = Slots();
    auto it = slots.find(node);
    if (it == slots.end())
    {
        return;
    }
    auto& list = it->second;
    list.erase(std::remove(list.begin(), list.end(), slot), list.end());
    if (!list.empty())
    {
        return;
    }
    slots.erase(it);
    if (IsOutsideTree(node))
    {
        FreeDetached(node);
    }
}

bool CsXmlNodeRegistry::IsWrapped(_xmlNode* node)
{
    RegistryGuard guard(RegistryLock());
    SlotMap& slots = Slots();
    return !slots.empty() && slots.find(node) != slots.end();
}

bool CsXmlNodeRegistry::IsOutsideTree(_xmlNode* node)
{
    return node && (!node->doc || !node->parent);
}

void CsXmlNodeRegistry::FreeDetached(_xmlNode* node)
{
    RegistryGuard guard(RegistryLock());
    if (!node)
    {
        return;
    }
    std::vector<xmlNodePtr> keep;
    CollectWrapped(node, keep);
    for (xmlNodePtr wrapped : keep)
    {
        xmlUnlinkNode(wrapped);
    }
    if (node->type == XML_ATTRIBUTE_NODE && IsHolder(node->parent))
    {
        // Freeing the holder frees its one attribute as well.
        xmlFreeNode(node->parent);
        return;
    }
    xmlUnlinkNode(node);
    xmlFreeNode(node);
}

void CsXmlNodeRegistry::ReleaseDocument(_xmlDoc* doc)
{
    RegistryGuard guard(RegistryLock());
    if (!doc)
    {
        return;
    }
    std::vector<xmlNodePtr> orphans;
    for (const auto& entry : Slots())
    {
        xmlNodePtr node = entry.first;
        if (node->doc == doc && !node->parent)
        {
            orphans.push_back(node);
        }
    }
    for (xmlNodePtr node : orphans)
    {
        // Orphans have no parent, so none lies inside another; the hook clears their node objects.
        if (IsWrapped(node))
        {
            xmlFreeNode(node);
        }
    }
}

void CsXmlNodeRegistry::ReleaseHolder(_xmlNode* attribute)
{
    RegistryGuard guard(RegistryLock());
    if (!attribute || attribute->type != XML_ATTRIBUTE_NODE || !IsHolder(attribute->parent))
    {
        return;
    }
    xmlNodePtr holder = attribute->parent;
    xmlUnlinkNode(attribute);
    xmlFreeNode(holder);
}
