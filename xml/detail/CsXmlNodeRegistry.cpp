// SPDX-License-Identifier: MIT
#include "xml/detail/CsXmlNodeRegistry.h"

#include <libxml/globals.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

// The bookkeeping of a wrapped node hangs from the node itself (its _private field, which libxml2 and libxslt
// leave to the application), so wrapping, unwrapping and the free hook need no lookup. The entries come from a
// pool, so a wrap costs no allocation once the pool has grown, and the pool is what a document's release scans
// for its orphans.
//
// Threads: a node and its slots are only touched by the thread working with its document, so the slots need no
// lock. The pool is shared: taking and returning an entry, and the release scan, hold the pool lock. libxml2 is
// never called while that lock is held, since its free calls come back through the hook.

namespace
{
struct Entry
{
    // The wrapped node; null while the entry is in the free list.
    xmlNodePtr node = nullptr;
    // The first slot; further ones (several objects standing for one node) go to `more`.
    xmlNodePtr* slot = nullptr;
    std::vector<xmlNodePtr*>* more = nullptr;
    Entry* nextFree = nullptr;
};

class EntryPool
{
public:
    Entry* Take(xmlNodePtr node)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_free)
        {
            Grow();
        }
        Entry* entry = m_free;
        m_free = entry->nextFree;
        entry->nextFree = nullptr;
        entry->node = node;
        ++m_live;
        return entry;
    }

    void Return(Entry* entry)
    {
        delete entry->more;
        entry->more = nullptr;
        entry->slot = nullptr;
        std::lock_guard<std::mutex> guard(m_lock);
        entry->node = nullptr;
        entry->nextFree = m_free;
        m_free = entry;
        --m_live;
    }

    // Wrapped nodes of the document that have no parent.
    std::vector<xmlNodePtr> Orphans(xmlDocPtr doc)
    {
        std::vector<xmlNodePtr> found;
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_live == 0)
        {
            return found;
        }
        for (const auto& block : m_blocks)
        {
            for (std::size_t i = 0; i < BLOCK_SIZE; ++i)
            {
                xmlNodePtr node = block[i].node;
                if (node && node->doc == doc && !node->parent)
                {
                    found.push_back(node);
                }
            }
        }
        return found;
    }

    std::mutex& Lock()
    {
        return m_lock;
    }

private:
    static constexpr std::size_t BLOCK_SIZE = 1024;

    void Grow()
    {
        m_blocks.push_back(std::make_unique<Entry[]>(BLOCK_SIZE));
        Entry* block = m_blocks.back().get();
        // Handed out from the front of the block first.
        for (std::size_t i = BLOCK_SIZE; i-- > 0;)
        {
            block[i].nextFree = m_free;
            m_free = &block[i];
        }
    }

    std::mutex m_lock;
    std::vector<std::unique_ptr<Entry[]>> m_blocks;
    Entry* m_free = nullptr;
    std::size_t m_live = 0;
};

// Never destroyed: node objects held by static handles may still go after static destruction began.
EntryPool& Pool()
{
    static EntryPool* pool = new EntryPool();
    return *pool;
}

// Namespace nodes (as XPath returns them) have another layout and no room for an entry; documents are not
// wrapped either. Neither is owned by node objects.
bool CanWrap(xmlNodePtr node)
{
    return node && node->type != XML_NAMESPACE_DECL && node->type != XML_DOCUMENT_NODE &&
           node->type != XML_HTML_DOCUMENT_NODE;
}

Entry* EntryOf(xmlNodePtr node)
{
    return static_cast<Entry*>(node->_private);
}

xmlDeregisterNodeFunc g_previousHook = nullptr;

// libxml2 calls this for every node it frees while node callbacks are registered; for nodes never wrapped it
// only reads a field of the node being freed.
void OnNodeFreed(xmlNodePtr node)
{
    if (node && node->type != XML_NAMESPACE_DECL && node->type != XML_DOCUMENT_NODE &&
        node->type != XML_HTML_DOCUMENT_NODE && node->_private)
    {
        Entry* entry = EntryOf(node);
        node->_private = nullptr;
        *entry->slot = nullptr;
        if (entry->more)
        {
            for (xmlNodePtr* slot : *entry->more)
            {
                *slot = nullptr;
            }
        }
        Pool().Return(entry);
    }
    if (g_previousHook)
    {
        g_previousHook(node);
    }
}

// The setting is per thread in libxml2: every thread that wraps nodes sets it for itself, and the thread
// default covers threads started later.
void InstallHook()
{
    thread_local bool installed = false;
    if (installed)
    {
        return;
    }
    installed = true;
    std::lock_guard<std::mutex> guard(Pool().Lock());
    xmlDeregisterNodeFunc previous = xmlDeregisterNodeDefault(OnNodeFreed);
    if (previous != OnNodeFreed && !g_previousHook)
    {
        g_previousHook = previous;
    }
    xmlThrDefDeregisterNodeDefault(OnNodeFreed);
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
            if (attr->_private)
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
        if (child->_private)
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
    if (!CanWrap(node))
    {
        return;
    }
    Entry* entry = EntryOf(node);
    if (!entry)
    {
        InstallHook();
        entry = Pool().Take(node);
        entry->slot = slot;
        node->_private = entry;
        return;
    }
    if (!entry->more)
    {
        entry->more = new std::vector<xmlNodePtr*>();
    }
    entry->more->push_back(slot);
}

void CsXmlNodeRegistry::Detach(_xmlNode* node, _xmlNode** slot)
{
    if (!CanWrap(node) || !node->_private)
    {
        return;
    }
    Entry* entry = EntryOf(node);
    if (entry->more && !entry->more->empty())
    {
        if (entry->slot == slot)
        {
            entry->slot = entry->more->back();
            entry->more->pop_back();
        }
        else
        {
            auto& list = *entry->more;
            list.erase(std::remove(list.begin(), list.end(), slot), list.end());
        }
        return;
    }
    if (entry->slot != slot)
    {
        return;
    }
    node->_private = nullptr;
    Pool().Return(entry);
    if (IsOutsideTree(node))
    {
        FreeDetached(node);
    }
}

bool CsXmlNodeRegistry::IsWrapped(_xmlNode* node)
{
    return CanWrap(node) && node->_private != nullptr;
}

bool CsXmlNodeRegistry::IsOutsideTree(_xmlNode* node)
{
    return node && (!node->doc || !node->parent);
}

void CsXmlNodeRegistry::FreeDetached(_xmlNode* node)
{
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
    if (!doc)
    {
        return;
    }
    // Orphans have no parent, so none lies inside another; the hook clears their node objects.
    for (xmlNodePtr node : Pool().Orphans(doc))
    {
        xmlFreeNode(node);
    }
}

void CsXmlNodeRegistry::ReleaseHolder(_xmlNode* attribute)
{
    if (!attribute || attribute->type != XML_ATTRIBUTE_NODE || !IsHolder(attribute->parent))
    {
        return;
    }
    xmlNodePtr holder = attribute->parent;
    xmlUnlinkNode(attribute);
    xmlFreeNode(holder);
}
