// SPDX-License-Identifier: MIT
#include "viewer/xml/detail/CsXmlDocCore.h"

#include "viewer/xml/detail/CsSchemaCache.h"

#include <algorithm>

namespace CsXml::detail
{
CsXmlDocCore::CsXmlDocCore()
{
    m_pDoc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    if (m_pDoc == nullptr)
    {
        throw std::bad_alloc();
    }
    // A new document has no declaration until a load or AddXmlDeclaration gives it one.
    m_lstProperties["SelectionLanguage"] = {CsPropertyValue::String, 0, CString("XPath")};
    m_lstProperties["SelectionNamespaces"] = {CsPropertyValue::String, 0, CString()};
    m_lstProperties["ProhibitDTD"] = {CsPropertyValue::Bool, -1, CString()};
    m_lstProperties["AllowDocumentFunction"] = {CsPropertyValue::Bool, 0, CString()};
    m_lstProperties["AllowXsltScript"] = {CsPropertyValue::Bool, 0, CString()};
    m_lstProperties["MaxElementDepth"] = {CsPropertyValue::Int, 256, CString()};
    m_lstProperties["NewParser"] = {CsPropertyValue::Bool, 0, CString()};
}

CsXmlDocCore::~CsXmlDocCore()
{
    // Decide first, free afterwards: an orphan inserted into another orphan goes with its new root,
    // and its parent link must be read before that root is freed.
    std::sort(m_lstOrphans.begin(), m_lstOrphans.end());
    m_lstOrphans.erase(std::unique(m_lstOrphans.begin(), m_lstOrphans.end()), m_lstOrphans.end());
    std::vector<xmlNodePtr> roots;
    for (xmlNodePtr node : m_lstOrphans)
    {
        if (node->parent == nullptr)
        {
            roots.push_back(node);
        }
    }
    // Orphans may use a document's name dictionary: free them before the documents.
    for (xmlNodePtr node : roots)
    {
        xmlFreeNode(node);
    }
    for (xmlDocPtr doc : m_lstRetired)
    {
        xmlFreeDoc(doc);
    }
    xmlFreeDoc(m_pDoc);
}

void CsXmlDocCore::ReplaceDoc(xmlDocPtr doc)
{
    m_lstRetired.push_back(m_pDoc);
    m_pDoc = doc;
}

void CsXmlDocCore::AdoptOrphan(xmlNodePtr node)
{
    if (node != nullptr && node->type != XML_DOCUMENT_NODE)
    {
        m_lstOrphans.push_back(node);
    }
}
} // namespace CsXml::detail
