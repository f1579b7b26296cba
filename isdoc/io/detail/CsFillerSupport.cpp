// SPDX-License-Identifier: MIT
#include "isdoc/io/detail/CsFillerSupport.h"

#include "isdoc/model/CsAmount.h"
#include "xml/CsXmlNode.h"

namespace FillerSupport
{
// A null element starts the count at 0, which is what lets Find return before it uses m_element.
ChildElements::ChildElements(const CsXmlNodePtr& element)
    : m_element(element), m_iUnfound(element.Ptr() ? element->GetChildNodeCount() : 0)
{
}

CsXmlNodePtr ChildElements::Find(const CString& path)
{
    if (m_iUnfound <= 0)
    {
        return CsXmlNodePtr();
    }
    CsXmlNodePtr found = m_element->SelectNode(path);
    if (found.Ptr())
    {
        // With two child elements, two successful lookups bring this to 0 and a third returns null
        // without searching. Ask for each path once per finder: a repeat would count the same
        // child twice and could make a later name look absent.
        --m_iUnfound;
    }
    return found;
}

CString ChildElements::Text(const CString& path)
{
    CsXmlNodePtr found = Find(path);
    return found.Ptr() ? found->GetText().GetValue() : CString();
}

CsNullable<Decimal> ChildElements::Number(const CString& path)
{
    CsXmlNodePtr found = Find(path);
    if (found.Ptr())
    {
        return found->GetDecimal();
    }
    return CsNullable<Decimal>(Decimal(), 3, TRUE);
}

CsXmlNodePtr AppendRequiredDecimal(CsXmlNodePtr parent, const CString& name, const Decimal& value)
{
    if (!parent.Ptr())
    {
        return CsXmlNodePtr();
    }
    if (value.GetStatus() == Decimal::null)
    {
        CsXmlNodePtr element = parent->AppendChild(parent->CreateFreeElement(name));
        if (element.Ptr())
        {
            element->SetNil();
        }
        return element;
    }
    return parent->AppendChild(parent->CreateFreeElement(name, value));
}

namespace
{
CsIsDocFillerPtr AmountFiller(const std::vector<AmountRow>& rows)
{
    // Only the first row is tested, yet the loops of the callers use the amount of every row, so
    // each row must carry one.
    if (rows.empty() || !rows.front().amount.Ptr())
    {
        return CsIsDocFillerPtr(nullptr);
    }
    return rows.front().amount->GetInstanceFiller();
}
} // namespace

void LoadAmounts(CsIsDocXmlFillerBase* parent, const CsXmlNodePtr& node, const std::vector<AmountRow>& rows)
{
    CsIsDocFillerPtr filler = AmountFiller(rows);
    CsIsDocXmlFillerBase* xml = CsIsDocXmlFillerBase::FromFiller(filler);
    if (!xml)
    {
        return;
    }
    // One filler serves the whole part, so the node is set once and only the target name changes
    // per row.
    xml->SetCurrentNode(node);
    for (const AmountRow& row : rows)
    {
        // "TaxableAmount" becomes "%1TaxableAmount", and FormatXPath of the parent then fills in
        // %1. The name must be set before LoadInstance, or the amount would be read under the name
        // of the previous row.
        xml->SetTargetName(parent->FormatXPath(CString("%1") + row.name));
        row.amount->LoadInstance(filler);
    }
}

void SaveAmounts(CsIsDocXmlFillerBase* parent, const CsXmlNodePtr& node, int currencyOrder,
                 const std::vector<AmountRow>& rows)
{
    CsIsDocFillerPtr filler = AmountFiller(rows);
    CsIsDocXmlFillerBase* xml = CsIsDocXmlFillerBase::FromFiller(filler);
    if (!xml)
    {
        return;
    }
    xml->SetCurrentNode(node);
    xml->SetCurrencyOrder(currencyOrder);
    for (const AmountRow& row : rows)
    {
        xml->SetTargetName(parent->FormatXPath(CString("%1") + row.name));
        row.amount->WriteInstance(filler);
    }
}

int ValidateAmounts(const CString& path, CsIsDocDocumentBase* document, CsIsDocValidationErrors* errors,
                    const std::vector<AmountRow>& rows)
{
    CsIsDocFillerPtr filler = AmountFiller(rows);
    CsIsDocXmlFillerBase* xml = CsIsDocXmlFillerBase::FromFiller(filler);
    if (!xml)
    {
        // Without an XML filler no row can be checked, so this counts as a failure, while loading
        // and saving simply return.
        return 0;
    }
    int result = 1;
    for (const AmountRow& row : rows)
    {
        // The bare name goes in here, without the "%1" prefix used for reading and writing, and
        // the location is passed separately as path.
        xml->SetTargetName(row.name);
        if (!xml->Validate(path, row.amount.Ptr(), document, errors))
        {
            result = 0;
        }
    }
    return result;
}
} // namespace FillerSupport
