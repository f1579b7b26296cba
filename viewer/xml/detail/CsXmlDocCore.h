// SPDX-License-Identifier: MIT
#pragma once

// Private to viewer/xml: the state one document shares with every node object taken from it.

#include "platform/CString.h"

#include <libxml/tree.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace CsXml::detail
{
struct CsSchemaCache;

// One parse error as a load or a validation reports it.
struct CsParseErrorRecord
{
    long errorCode = 0;
    CString url;
    CString reason;
    CString srcText;
    long line = 0;
    long linepos = 0;
    long filepos = 0;
};

// A document property as it was set: the kind of value decides how the getters read it.
struct CsPropertyValue
{
    enum Kind
    {
        Bool,
        Int,
        String
    } eKind = String;
    int iValue = 0;
    CString strValue;
};

// Owns the libxml2 document and every node that left it. Node objects hold a shared pointer to
// this core, so a node never outlives the memory it points into:
// - a load replaces the current document but keeps the previous one until the core dies, because
//   node objects of the old tree may still be held;
// - a node unlinked from a tree (removed, replaced, created but never inserted, dropped by SetText)
//   is recorded as an orphan and freed with the core when it is still outside every tree then.
// libxml2 frees nodes on its own in a few calls (text merging in xmlAddChild, xmlNodeSetContent on an
// element, xmlUnsetProp); the node classes never use those calls on nodes a wrapper may hold.
class CsXmlDocCore
{
public:
    CsXmlDocCore();
    ~CsXmlDocCore();
    CsXmlDocCore(const CsXmlDocCore&) = delete;
    CsXmlDocCore& operator=(const CsXmlDocCore&) = delete;

    xmlDocPtr GetDoc() const { return m_pDoc; }
    // Takes ownership of doc (non-null) and makes it the current document.
    void ReplaceDoc(xmlDocPtr doc);
    void AdoptOrphan(xmlNodePtr node);

    BOOL m_bAsync = FALSE;
    BOOL m_bValidateOnParse = TRUE;
    BOOL m_bResolveExternals = FALSE;
    BOOL m_bPreserveWhiteSpace = FALSE;
    CString m_strUrl;
    std::map<std::string, CsPropertyValue> m_lstProperties;
    std::shared_ptr<CsSchemaCache> m_pSchemas;
    std::shared_ptr<CsParseErrorRecord> m_pParseError;
    // The attribute nodes that stand for namespace declarations (libxml2 keeps those apart from
    // attributes), one per declaration, made when first asked for and kept as orphans.
    std::map<const xmlNs*, xmlNodePtr> m_mapNsDeclarations;

private:
    xmlDocPtr m_pDoc = nullptr;
    std::vector<xmlDocPtr> m_lstRetired;
    std::vector<xmlNodePtr> m_lstOrphans;
};

using CsXmlDocCorePtr = std::shared_ptr<CsXmlDocCore>;

// A node of a document: the core keeps the node's memory alive as long as this reference lives.
struct CsNodeRef
{
    CsXmlDocCorePtr pCore;
    xmlNodePtr pNode = nullptr;
};
} // namespace CsXml::detail
