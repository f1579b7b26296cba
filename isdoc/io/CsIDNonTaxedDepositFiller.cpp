// SPDX-License-Identifier: MIT
#include "isdoc/io/CsIDNonTaxedDepositFiller.h"

#include "isdoc/io/detail/CsFillerSupport.h"
#include "isdoc/model/CsAmount.h"
#include "isdoc/model/CsIDNonTaxedDeposit.h"
#include "xml/CsGenericXmlException.h"
#include "xml/CsXmlNode.h"

// Transfers one deposit entry between the model and XML, the identification directly and the
// amount through the amount's own filler. Fill and Save share one pattern for the amount: fetch
// its filler, set the current node and target name on it, then let the amount load or write
// itself. An XML exception on the way ends in a return of 0.
CsIDNonTaxedDepositFiller::CsIDNonTaxedDepositFiller(CsXmlDocPtr document, CsIsDocFillFactoryBase* factory)
    : CsIsDocXmlFillerBase(document, factory)
{
}

// Sets no filled flag; Fill does that once the amount has been handled as well.
void CsIDNonTaxedDepositFiller::FillIdentification(CsIDNonTaxedDeposit* deposit, CsXmlNodePtr& node)
{
    deposit->SetId(node->GetText(FormatXPath("%1ID")).GetValue());
    deposit->SetVariableSymbol(node->GetText(FormatXPath("%1VariableSymbol")).GetValue());
}

void CsIDNonTaxedDepositFiller::SaveIdentification(CsIDNonTaxedDeposit* deposit, CsXmlNodePtr& element)
{
    // Both elements are appended even when their values are empty. They come before the amount
    // because Save calls this method first.
    element->AppendChild(element->CreateFreeElement(FormatXPath("%1ID"), deposit->GetId()));
    element->AppendChild(element->CreateFreeElement(FormatXPath("%1VariableSymbol"), deposit->GetVariableSymbol()));
}

int CsIDNonTaxedDepositFiller::Fill(CsIsDocBase* object, CsXmlNodePtr node)
{
    auto* deposit = dynamic_cast<CsIDNonTaxedDeposit*>(object);
    if (!deposit || !node.Ptr())
    {
        return 0;
    }
    try
    {
        FillIdentification(deposit, node);
        CsAmountPtr amount = deposit->GetAmount();
        CsIsDocFillerPtr filler = amount->GetInstanceFiller();
        // When FromFiller gives null, the amount is skipped and the deposit still counts as read.
        if (CsIsDocXmlFillerBase* xml = CsIsDocXmlFillerBase::FromFiller(filler))
        {
            // Node and target name must be set before LoadInstance, since they tell the general
            // amount filler to look for "DepositAmount" inside this entry.
            xml->SetCurrentNode(node);
            xml->SetTargetName(FormatXPath("%1DepositAmount"));
            amount->LoadInstance(filler);
        }
        deposit->SetFilled();
        return 1;
    }
    catch (CsGenericXmlException* e)
    {
        e->Delete();
        return 0;
    }
}

int CsIDNonTaxedDepositFiller::Save(CsIsDocBase* object, CsXmlNodePtr node)
{
    auto* deposit = dynamic_cast<CsIDNonTaxedDeposit*>(object);
    if (!deposit || !node.Ptr())
    {
        return 0;
    }
    try
    {
        CsXmlNodePtr element = node->AppendChild(node->CreateFreeElement(FormatXPath("%1NonTaxedDeposit")));
        SaveIdentification(deposit, element);
        CsAmountPtr amount = deposit->GetAmount();
        CsIsDocFillerPtr filler = amount->GetInstanceFiller();
        if (CsIsDocXmlFillerBase* xml = CsIsDocXmlFillerBase::FromFiller(filler))
        {
            // The current node is the new "NonTaxedDeposit" element, not the list node passed to
            // Save; with the list node the amount would land beside the entry instead of inside
            // it.
            xml->SetCurrentNode(element);
            xml->SetTargetName(FormatXPath("%1DepositAmount"));
            amount->WriteInstance(filler);
        }
        return 1;
    }
    catch (CsGenericXmlException* e)
    {
        e->Delete();
        return 0;
    }
}

int CsIDNonTaxedDepositFiller::ValidateInstance(CString, CsIsDocBase*, CsIsDocDocumentBase*, CsIsDocValidationErrors*)
{
    return 1;
}
