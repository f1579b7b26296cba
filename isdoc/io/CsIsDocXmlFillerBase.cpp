// SPDX-License-Identifier: MIT
#include "isdoc/io/CsIsDocXmlFillerBase.h"

#include "isdoc/model/CsIsDocBase.h"
#include "isdoc/model/CsIsDocFillFactoryBase.h"
#include "xml/CsXmlDoc.h"
#include "xml/CsXmlNode.h"

#include <cmath>

namespace
{
// COleDateTime compares equal within half a second; a date that close to the zero date is "no date".
constexpr double kHalfSecondInDays = 0.5 / 86400.0;
} // namespace

// The current node starts out null, so HasCurrentNode gives 0 until a parent sets a node or one is
// selected or created.
CsIsDocXmlFillerBase::CsIsDocXmlFillerBase(CsXmlDocPtr document, CsIsDocFillFactoryBase* factory)
    : CsIsDocFillerBase(factory), m_pDocument(std::move(document))
{
}

CsIsDocXmlFillerBase::~CsIsDocXmlFillerBase() = default;

CsXmlNodePtr CsIsDocXmlFillerBase::CreateElement()
{
    return CsXmlNodePtr();
}

CsXmlDocPtr CsIsDocXmlFillerBase::GetXmlDoc()
{
    return m_pDocument;
}

CsXmlNodePtr CsIsDocXmlFillerBase::SelectElement()
{
    return CsXmlNodePtr();
}

// The factory is asked on every call, so a change of its alias takes effect at once.
CString CsIsDocXmlFillerBase::GetNamespaceAlias()
{
    CsIsDocFillFactoryBase* factory = GetFactory();
    return factory ? factory->GetSelectionNamespaceAlias() : CString();
}

// With the alias "inv", "/%1Invoice/%1UUID" becomes "/inv:Invoice/inv:UUID"; with an empty alias
// it becomes "/Invoice/UUID".
CString CsIsDocXmlFillerBase::FormatXPath(CString xpathTemplate)
{
    if (xpathTemplate.Find("%1") < 0)
    {
        return xpathTemplate;
    }
    CString prefix = GetNamespaceAlias();
    // The colon goes only after a non-empty alias, since ":Invoice" would not be a valid XPath
    // name.
    if (!prefix.IsEmpty())
    {
        prefix += ':';
    }
    xpathTemplate.Replace("%1", prefix.GetString());
    return xpathTemplate;
}

// The returned reference points into m_lstFormatted. The next call may clear the vector or make it
// grow, so a caller that needs the path longer must copy it.
const CString& CsIsDocXmlFillerBase::FormatXPathOnce(const char* xpathTemplate)
{
    const CString alias = GetNamespaceAlias();
    // Paths formatted with the old alias would select wrong names, so a changed alias drops them
    // all.
    if (alias != m_strFormattedAlias)
    {
        m_lstFormatted.clear();
        m_strFormattedAlias = alias;
    }
    for (const auto& [key, formatted] : m_lstFormatted)
    {
        // This compares addresses, not text. Equal literals at two addresses merely take two
        // entries, but a buffer reused for another template would get the old path back.
        if (key == xpathTemplate)
        {
            return formatted;
        }
    }
    m_lstFormatted.emplace_back(xpathTemplate, FormatXPath(xpathTemplate));
    return m_lstFormatted.back().second;
}

CsXmlNodePtr CsIsDocXmlFillerBase::AppendDecimalElement(CsXmlNodePtr parent, CString name, Decimal value, int force)
{
    // Only the status decides, so a valid 0 is written.
    if (!force && value.GetStatus() != Decimal::valid)
    {
        return CsXmlNodePtr();
    }
    return AppendValueElement(parent, std::move(name), value);
}

CsXmlNodePtr CsIsDocXmlFillerBase::AppendDateElement(CsXmlNodePtr parent, CString name, COleDateTime value,
                                                     CString format, int force)
{
    // The limit is about 0.0000058 days: a time 0.3 seconds from the zero date (0.0000035) is left
    // out, one second (0.0000116) is written. The absolute value is needed because dates before
    // the zero date are negative.
    if (!force && (value.GetStatus() != COleDateTime::valid || std::fabs(value.m_dt) < kHalfSecondInDays))
    {
        return CsXmlNodePtr();
    }
    return AppendValueElement(parent, std::move(name), value, std::move(format));
}

CsXmlNodePtr CsIsDocXmlFillerBase::AppendTextElement(CsXmlNodePtr parent, CString name, CString value, int force)
{
    if (!force && value.IsEmpty())
    {
        return CsXmlNodePtr();
    }
    return AppendValueElement(parent, std::move(name), std::move(value));
}

CsXmlNodePtr CsIsDocXmlFillerBase::AppendElement(CsXmlNodePtr parent, CsIsDocBase* object, CString name, int force)
{
    // With force set the object is not looked at, so it may be null.
    if (!force && (!object || !object->IsFilled()))
    {
        return CsXmlNodePtr();
    }
    return AppendEmptyElement(parent, std::move(name));
}

CString CsIsDocXmlFillerBase::GetElementName()
{
    return CString();
}

CString CsIsDocXmlFillerBase::GetPathSeparator()
{
    return "/";
}

// For an element name "Party", the path "Invoice" gives "Invoice/Party"; an empty path gives
// "Party" without a leading separator.
CString CsIsDocXmlFillerBase::GetElementPath(CString path)
{
    if (path.IsEmpty())
    {
        return GetElementName();
    }
    return path + GetPathSeparator() + GetElementName();
}

CString CsIsDocXmlFillerBase::GetChildPath(CString path, CString child)
{
    // An empty child means the element itself, so no trailing slash is added.
    if (child.IsEmpty())
    {
        return GetElementPath(std::move(path));
    }
    return GetElementPath(std::move(path)) + "/" + child;
}

void CsIsDocXmlFillerBase::SetCurrentNode(CsXmlNodePtr node)
{
    m_pCurrentNode = std::move(node);
}

void CsIsDocXmlFillerBase::SetTargetName(CString name)
{
    m_strTargetName = std::move(name);
}

void CsIsDocXmlFillerBase::SetCurrencyOrder(int order)
{
    m_iCurrencyOrder = order;
}

int CsIsDocXmlFillerBase::GetCurrencyOrder()
{
    return m_iCurrencyOrder;
}

CsXmlNodePtr CsIsDocXmlFillerBase::GetCurrentNode()
{
    return m_pCurrentNode;
}

CString CsIsDocXmlFillerBase::GetTargetName()
{
    return m_strTargetName;
}

CsISDOCVersion CsIsDocXmlFillerBase::GetDocumentVersion()
{
    CsIsDocFillFactoryBase* factory = GetFactory();
    return factory ? factory->GetDocumentVersion() : CsISDOCVersion();
}

// The cast also gives null for a filler that is not an XML filler, so callers must test the
// result.
CsIsDocXmlFillerBase* CsIsDocXmlFillerBase::FromFiller(const CsIsDocFillerPtr& filler)
{
    return dynamic_cast<CsIsDocXmlFillerBase*>(filler.Ptr());
}

Decimal CsIsDocXmlFillerBase::OptionalDecimal(const CsNullable<Decimal>& read)
{
    Decimal value = read.GetValue();
    // The value is replaced before its status is set, so no number read earlier stays behind the
    // null status. Other reads pass through unchanged, invalid ones included.
    if (read.m_bNull || read.m_iStatus == 3)
    {
        value = Decimal();
        value.SetStatus(Decimal::null);
    }
    return value;
}

int CsIsDocXmlFillerBase::LoadChild(CsIsDocBase* child, CsXmlNodePtr node)
{
    CsIsDocFillerPtr filler{nullptr};
    return LoadChild(filler, child, std::move(node));
}

int CsIsDocXmlFillerBase::LoadChild(CsIsDocFillerPtr& filler, CsIsDocBase* child, CsXmlNodePtr node)
{
    if (!child || !child->HasFillerFactory())
    {
        return 0;
    }
    // An existing filler is reused without checking that it fits, so a caller must pass one handle
    // only for children of the same kind.
    if (!filler.Ptr())
    {
        filler = child->GetInstanceFiller();
    }
    CsIsDocXmlFillerBase* xmlFiller = FromFiller(filler);
    if (!xmlFiller)
    {
        return 0;
    }
    // Set on every call, even to null, so that a reused filler does not read the previous child's
    // node again.
    xmlFiller->SetCurrentNode(std::move(node));
    return child->LoadInstance(filler);
}

int CsIsDocXmlFillerBase::WriteChild(CsIsDocBase* child, CsXmlNodePtr node)
{
    if (!child || !child->HasFillerFactory())
    {
        return 0;
    }
    CsIsDocFillerPtr filler = child->GetInstanceFiller();
    CsIsDocXmlFillerBase* xmlFiller = FromFiller(filler);
    if (!xmlFiller)
    {
        return 0;
    }
    // The node must be set before WriteInstance, because the dispatch looks for a current node
    // first.
    xmlFiller->SetCurrentNode(std::move(node));
    return child->WriteInstance(filler);
}

// The parent both creates the element and takes it as a child, hence the null check before either
// step. The other overloads work the same way and differ only in the value they pass on.
CsXmlNodePtr CsIsDocXmlFillerBase::AppendValueElement(CsXmlNodePtr parent, CString name, CString value)
{
    if (!parent.Ptr())
    {
        return CsXmlNodePtr();
    }
    return parent->AppendChild(parent->CreateFreeElement(std::move(name), std::move(value)));
}

CsXmlNodePtr CsIsDocXmlFillerBase::AppendValueElement(CsXmlNodePtr parent, CString name, long value)
{
    if (!parent.Ptr())
    {
        return CsXmlNodePtr();
    }
    return parent->AppendChild(parent->CreateFreeElement(std::move(name), value));
}

CsXmlNodePtr CsIsDocXmlFillerBase::AppendValueElement(CsXmlNodePtr parent, CString name, Decimal value)
{
    if (!parent.Ptr())
    {
        return CsXmlNodePtr();
    }
    return parent->AppendChild(parent->CreateFreeElement(std::move(name), value));
}

CsXmlNodePtr CsIsDocXmlFillerBase::AppendValueElement(CsXmlNodePtr parent, CString name, COleDateTime value,
                                                      CString format)
{
    if (!parent.Ptr())
    {
        return CsXmlNodePtr();
    }
    return parent->AppendChild(parent->CreateFreeElement(std::move(name), value, std::move(format)));
}

CsXmlNodePtr CsIsDocXmlFillerBase::AppendEmptyElement(CsXmlNodePtr parent, CString name)
{
    if (!parent.Ptr())
    {
        return CsXmlNodePtr();
    }
    return parent->AppendChild(parent->CreateFreeElement(std::move(name)));
}

// Attributes are attached through AppendChild too, just like elements.
void CsIsDocXmlFillerBase::AppendAttribute(CsXmlNodePtr element, CString name, CString value)
{
    if (element.Ptr())
    {
        element->AppendChild(element->CreateFreeAttribute(std::move(name), std::move(value)));
    }
}

void CsIsDocXmlFillerBase::AppendAttribute(CsXmlNodePtr element, CString name, long value)
{
    if (element.Ptr())
    {
        element->AppendChild(element->CreateFreeAttribute(std::move(name), value));
    }
}

int CsIsDocXmlFillerBase::HasCurrentNode()
{
    return m_pCurrentNode.Ptr() ? 1 : 0;
}

// Overwrites the current node even when nothing is found; a filler that does not override
// SelectElement ends up with a null node.
void CsIsDocXmlFillerBase::SelectCurrentNode()
{
    m_pCurrentNode = SelectElement();
}

void CsIsDocXmlFillerBase::CreateCurrentNode()
{
    m_pCurrentNode = CreateElement();
}

// Hands over to the concrete filler's Fill, as SaveToCurrentNode does to Save; neither checks the
// object or the node.
int CsIsDocXmlFillerBase::FillFromCurrentNode(CsIsDocBase* object)
{
    return Fill(object, m_pCurrentNode);
}

int CsIsDocXmlFillerBase::SaveToCurrentNode(CsIsDocBase* object)
{
    return Save(object, m_pCurrentNode);
}

// CatchXmlErrors catches the exception by pointer, so it has to be released here through its own
// Delete.
void CsIsDocXmlFillerBase::DeleteXmlException(CsGenericXmlException* e)
{
    if (e)
    {
        e->Delete();
    }
}
