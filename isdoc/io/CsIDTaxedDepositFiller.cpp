// SPDX-License-Identifier: MIT
#include "isdoc/io/CsIDTaxedDepositFiller.h"

#include "isdoc/io/detail/CsFillerSupport.h"
#include "isdoc/model/CsAmount.h"
#include "isdoc/model/CsIDClassifiedTaxCategory.h"
#include "isdoc/model/CsIDTaxedDeposit.h"
#include "xml/CsGenericXmlException.h"
#include "xml/CsXmlNode.h"

// Carries a taxed deposit between the model and XML, using the inherited FillIdentification and
// SaveIdentification for its identifying part. The two amounts share one filler, and SetTargetName
// tells it which element the next call concerns. The VAT classification goes through a second
// filler. Validation treats the amounts the same way and leaves the classification out.
CsIDTaxedDepositFiller::CsIDTaxedDepositFiller(CsXmlDocPtr document, CsIsDocFillFactoryBase* factory)
    : CsIDNonTaxedDepositFiller(document, factory)
{
}

CString CsIDTaxedDepositFiller::GetElementName()
{
    return "TaxedDeposit";
}

int CsIDTaxedDepositFiller::Fill(CsIsDocBase* object, CsXmlNodePtr node)
{
    auto* deposit = dynamic_cast<CsIDTaxedDeposit*>(object);
    if (!deposit || !node.Ptr())
    {
        return 0;
    }
    try
    {
        FillIdentification(deposit, node);
        CsAmountPtr taxable = deposit->GetAmount();
        CsAmountPtr inclusive = deposit->GetTaxInclusiveAmount();
        // The filler named by the taxable amount serves the tax-inclusive one as well.
        CsIsDocFillerPtr filler = taxable->GetInstanceFiller();
        if (CsIsDocXmlFillerBase* xml = CsIsDocXmlFillerBase::FromFiller(filler))
        {
            xml->SetCurrentNode(node);
            xml->SetTargetName(FormatXPath("%1TaxableDepositAmount"));
            taxable->LoadInstance(filler);
            // The name is state kept in the shared filler, so it has to change between the two
            // loads. Without this line the tax-inclusive amount would be read under the name
            // TaxableDepositAmount.
            xml->SetTargetName(FormatXPath("%1TaxInclusiveDepositAmount"));
            inclusive->LoadInstance(filler);
        }
        CsClassifiedTaxCategoryPtr category = deposit->GetClassifiedTaxCategory();
        CsIsDocFillerPtr categoryFiller = category->GetInstanceFiller();
        if (CsIsDocXmlFillerBase* xml = CsIsDocXmlFillerBase::FromFiller(categoryFiller))
        {
            // Reading aims at the classification element itself, whereas Save aims the filler at
            // the deposit element around it.
            xml->SetCurrentNode(node->SelectNode(FormatXPath("%1ClassifiedTaxCategory")));
            category->LoadInstance(categoryFiller);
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

int CsIDTaxedDepositFiller::Save(CsIsDocBase* object, CsXmlNodePtr node)
{
    auto* deposit = dynamic_cast<CsIDTaxedDeposit*>(object);
    if (!deposit || !node.Ptr())
    {
        return 0;
    }
    try
    {
        // Everything below goes into this new element, and the order of the calls fixes the order
        // in the file: identification, taxable amount, tax-inclusive amount, classification.
        CsXmlNodePtr element = node->AppendChild(node->CreateFreeElement(FormatXPath("%1TaxedDeposit")));
        SaveIdentification(deposit, element);
        CsAmountPtr taxable = deposit->GetAmount();
        CsAmountPtr inclusive = deposit->GetTaxInclusiveAmount();
        CsIsDocFillerPtr filler = taxable->GetInstanceFiller();
        if (CsIsDocXmlFillerBase* xml = CsIsDocXmlFillerBase::FromFiller(filler))
        {
            xml->SetCurrentNode(element);
            xml->SetTargetName(FormatXPath("%1TaxableDepositAmount"));
            taxable->WriteInstance(filler);
            xml->SetTargetName(FormatXPath("%1TaxInclusiveDepositAmount"));
            inclusive->WriteInstance(filler);
        }
        CsClassifiedTaxCategoryPtr category = deposit->GetClassifiedTaxCategory();
        CsIsDocFillerPtr categoryFiller = category->GetInstanceFiller();
        if (CsIsDocXmlFillerBase* xml = CsIsDocXmlFillerBase::FromFiller(categoryFiller))
        {
            // This is a different filler from the one used for the amounts, so it needs its own
            // current node.
            xml->SetCurrentNode(element);
            category->WriteInstance(categoryFiller);
        }
        return 1;
    }
    catch (CsGenericXmlException* e)
    {
        // The caller learns of the failure only through the 0; the deposit element appended above
        // stays under the node.
        e->Delete();
        return 0;
    }
}

int CsIDTaxedDepositFiller::ValidateInstance(CString path, CsIsDocBase* object, CsIsDocDocumentBase* document,
                                             CsIsDocValidationErrors* errors)
{
    auto* deposit = dynamic_cast<CsIDTaxedDeposit*>(object);
    if (!deposit)
    {
        return 0;
    }
    const CString elementPath = GetElementPath(path);
    CsAmountPtr taxable = deposit->GetAmount();
    CsAmountPtr inclusive = deposit->GetTaxInclusiveAmount();
    CsIsDocFillerPtr filler = taxable->GetInstanceFiller();
    CsIsDocXmlFillerBase* xml = CsIsDocXmlFillerBase::FromFiller(filler);
    if (!xml)
    {
        // Without an XML filler neither amount can be checked, so the result is 0, whereas Fill
        // and Save skip the amounts in that case and go on.
        return 0;
    }
    // The names are given plain, without the FormatXPath of Fill and Save, as no XML node is
    // passed to Validate.
    xml->SetTargetName("TaxableDepositAmount");
    const int taxableValid = xml->Validate(elementPath, taxable.Ptr(), document, errors);
    xml->SetTargetName("TaxInclusiveDepositAmount");
    const int inclusiveValid = xml->Validate(elementPath, inclusive.Ptr(), document, errors);
    // Both amounts are validated before the results are combined, so a failure of the first does
    // not hide the second; 0 and 1 give 0.
    return taxableValid && inclusiveValid ? 1 : 0;
}
