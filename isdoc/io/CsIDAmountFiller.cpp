// SPDX-License-Identifier: MIT
#include "isdoc/io/CsIDAmountFiller.h"

#include "isdoc/io/detail/CsFillerSupport.h"
#include "isdoc/model/CsAmount.h"
#include "isdoc/model/CsIsDocInvoiceBase.h"
#include "xml/CsGenericXmlException.h"
#include "xml/CsXmlNode.h"

// Reads, writes and checks a local amount together with its optional foreign counterpart. The
// element names and their order come from settings held by the base, so these must be in place
// before each call. Fill finds the local element and lets FillFound set both values and the
// foreign flag; Save uses that flag to decide whether to write the foreign element, and
// ValidateInstance compares it with the invoice's currency code. Fill and Save turn an XML
// exception into the result 0.
CsIDAmountFiller::CsIDAmountFiller(CsXmlDocPtr document, CsIsDocFillFactoryBase* factory)
    : CsIsDocXmlFillerBase(document, factory)
{
}

CString CsIDAmountFiller::GetCurrTargetName()
{
    // The suffix goes after the whole name, alias included: "inv:PayableAmount" gives
    // "inv:PayableAmountCurr".
    return GetTargetName() + "Curr";
}

int CsIDAmountFiller::Fill(CsIsDocBase* object, CsXmlNodePtr node)
{
    auto* amount = dynamic_cast<CsAmount*>(object);
    if (!amount || !node.Ptr())
    {
        return 0;
    }
    try
    {
        CsXmlNodePtr localElement = node->SelectNode(GetTargetName());
        if (!localElement.Ptr())
        {
            // Absence is a success, not an error. A "Curr" element standing without its local
            // element is not read.
            return 1;
        }
        // The foreign value is looked up from the parent node, because its element is a sibling of
        // the local one and not its child.
        FillFound(amount, localElement, node->GetDecimal(GetCurrTargetName()));
        return 1;
    }
    catch (CsGenericXmlException* e)
    {
        e->Delete();
        return 0;
    }
}

void CsIDAmountFiller::FillFound(CsAmount* amount, const CsXmlNodePtr& localElement,
                                 const CsNullable<Decimal>& foreign)
{
    CsNullable<Decimal> local = localElement->GetDecimal();
    amount->SetLocalAmount(local.GetValue());
    amount->SetForeignAmount(foreign.GetValue());
    // Present with a value text, even one that is not a number; not for a missing, empty or nil element.
    amount->SetIsForeignCurrency(foreign.m_iStatus != 3 && !foreign.m_bNull ? 1 : 0);
    // ValidateInstance passes over an amount without this mark, so the currency rule applies only
    // to amounts that were set as filled.
    amount->SetFilled();
}

void CsIDAmountFiller::AppendAmount(CsXmlNodePtr& node, const CString& name, const Decimal& value)
{
    FillerSupport::AppendRequiredDecimal(node, name, value);
}

int CsIDAmountFiller::Save(CsIsDocBase* object, CsXmlNodePtr node)
{
    auto* amount = dynamic_cast<CsAmount*>(object);
    if (!amount || !node.Ptr())
    {
        return 0;
    }
    try
    {
        // A "Curr" element read as nil has no flag but a null foreign value: it is written back as nil.
        const Decimal foreign = amount->GetForeignAmount();
        const bool writeCurr = amount->IsForeignCurrency() || foreign.GetStatus() == Decimal::null;
        // This test and the one after the local amount exclude each other, so the foreign element
        // is written at most once.
        if (GetCurrencyOrder() == 0 && writeCurr)
        {
            AppendAmount(node, GetCurrTargetName(), foreign);
        }
        AppendAmount(node, GetTargetName(), amount->GetLocalAmount());
        if (GetCurrencyOrder() != 0 && writeCurr)
        {
            AppendAmount(node, GetCurrTargetName(), foreign);
        }
        return 1;
    }
    catch (CsGenericXmlException* e)
    {
        e->Delete();
        return 0;
    }
}

int CsIDAmountFiller::ValidateInstance(CString path, CsIsDocBase* object, CsIsDocDocumentBase* document,
                                       CsIsDocValidationErrors* errors)
{
    auto* amount = dynamic_cast<CsAmount*>(object);
    // The currency code exists only on an invoice; with another kind of document the result is 0
    // and no error is added.
    auto* invoice = dynamic_cast<CsIsDocInvoiceBase*>(document);
    if (!amount || !invoice)
    {
        return 0;
    }
    if (!amount->IsFilled())
    {
        return 1;
    }
    const CString code = invoice->GetForeignCurrencyCode();
    // Code and flag must agree: "EUR" with flag 0 reports a missing amount, an empty code with
    // flag 1 an unexpected one, and the other two combinations pass.
    const int flag = amount->IsForeignCurrency();
    if (code.IsEmpty() && flag != 0)
    {
        AddValidationException(errors, CsIsDocBusinessValidationException(
                                           path + GetPathSeparator() + GetCurrTargetName(),
                                           BusinessValidationCodes::ForeignAmountUnexpected, IsDocTypes::Amount));
        return 0;
    }
    if (!code.IsEmpty() && flag == 0)
    {
        AddValidationException(errors, CsIsDocBusinessValidationException(
                                           path + GetPathSeparator() + GetCurrTargetName(),
                                           BusinessValidationCodes::ForeignAmountMissing, IsDocTypes::Amount));
        return 0;
    }
    return 1;
}
