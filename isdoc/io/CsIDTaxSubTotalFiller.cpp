// SPDX-License-Identifier: MIT
#include "isdoc/io/CsIDTaxSubTotalFiller.h"

#include "isdoc/io/detail/CsFillerSupport.h"
#include "isdoc/model/CsAmount.h"
#include "isdoc/model/CsIDTaxCategory.h"
#include "isdoc/model/CsIDTaxSubTotal.h"
#include "xml/CsGenericXmlException.h"
#include "xml/CsXmlNode.h"

// Carries a tax subtotal between the model and XML. The nine amounts go through the FillerSupport
// helpers as pairs of element name and amount object; the category goes to the filler it names
// itself, aimed through SetCurrentNode. Reading takes no order flag, whereas writing needs one
// because the versions differ in element order. Validation covers the amounts and leaves the
// category out.
CsIDTaxSubTotalFiller::CsIDTaxSubTotalFiller(CsXmlDocPtr document, CsIsDocFillFactoryBase* factory)
    : CsIsDocXmlFillerBase(document, factory)
{
}

CString CsIDTaxSubTotalFiller::GetElementName()
{
    return "TaxSubTotal";
}

int CsIDTaxSubTotalFiller::Fill(CsIsDocBase* object, CsXmlNodePtr node)
{
    return FillSubTotal(object, node);
}

int CsIDTaxSubTotalFiller::Save(CsIsDocBase* object, CsXmlNodePtr node)
{
    return SaveSubTotal(object, node, false);
}

int CsIDTaxSubTotalFiller::FillSubTotal(CsIsDocBase* object, CsXmlNodePtr& node)
{
    auto* subTotal = dynamic_cast<CsIDTaxSubTotal*>(object);
    if (!subTotal || !node.Ptr())
    {
        return 0;
    }
    try
    {
        // The pairs hand over the subtotal's own amount objects and no setter follows, so the
        // values have to be loaded into those objects in place.
        FillerSupport::LoadAmounts(this, node,
                                   {{"TaxableAmount", subTotal->GetTaxableAmount()},
                                    {"TaxAmount", subTotal->GetTaxAmount()},
                                    {"TaxInclusiveAmount", subTotal->GetTaxInclusiveAmount()},
                                    {"AlreadyClaimedTaxableAmount", subTotal->GetClaimedTaxableAmount()},
                                    {"AlreadyClaimedTaxAmount", subTotal->GetClaimedTaxAmount()},
                                    {"AlreadyClaimedTaxInclusiveAmount", subTotal->GetClaimedTaxInclAmount()},
                                    {"DifferenceTaxableAmount", subTotal->GetDiffTaxableAmount()},
                                    {"DifferenceTaxAmount", subTotal->GetDiffTaxAmount()},
                                    {"DifferenceTaxInclusiveAmount", subTotal->GetDiffTaxInclAmount()}});
        CsTaxCategoryPtr category = subTotal->GetTaxCategory();
        CsIsDocFillerPtr filler = category->GetInstanceFiller();
        // Without an XML filler the category is skipped and the subtotal still counts as read.
        if (CsIsDocXmlFillerBase* xml = CsIsDocXmlFillerBase::FromFiller(filler))
        {
            // LoadInstance takes no node, so the filler must be aimed first. For reading the
            // target is the TaxCategory element itself, because the category filler looks for the
            // rate and the scheme directly below it.
            xml->SetCurrentNode(node->SelectNode(FormatXPath("%1TaxCategory")));
            category->LoadInstance(filler);
        }
        // The outcome of LoadInstance is not looked at, so the subtotal is marked whatever the
        // category returned, unless something threw.
        subTotal->SetFilled();
        return 1;
    }
    catch (CsGenericXmlException* e)
    {
        e->Delete();
        return 0;
    }
}

int CsIDTaxSubTotalFiller::SaveSubTotal(CsIsDocBase* object, CsXmlNodePtr& node, bool taxAmountSecond)
{
    auto* subTotal = dynamic_cast<CsIDTaxSubTotal*>(object);
    if (!subTotal || !node.Ptr())
    {
        return 0;
    }
    try
    {
        CsXmlNodePtr element = node->AppendChild(node->CreateFreeElement(FormatXPath("%1TaxSubTotal")));
        // These three rows have names of their own because their order depends on the version; the
        // six in the array keep one order.
        FillerSupport::AmountRow taxable{"TaxableAmount", subTotal->GetTaxableAmount()};
        FillerSupport::AmountRow inclusive{"TaxInclusiveAmount", subTotal->GetTaxInclusiveAmount()};
        FillerSupport::AmountRow tax{"TaxAmount", subTotal->GetTaxAmount()};
        FillerSupport::AmountRow rest[] = {{"AlreadyClaimedTaxableAmount", subTotal->GetClaimedTaxableAmount()},
                                           {"AlreadyClaimedTaxAmount", subTotal->GetClaimedTaxAmount()},
                                           {"AlreadyClaimedTaxInclusiveAmount", subTotal->GetClaimedTaxInclAmount()},
                                           {"DifferenceTaxableAmount", subTotal->GetDiffTaxableAmount()},
                                           {"DifferenceTaxAmount", subTotal->GetDiffTaxAmount()},
                                           {"DifferenceTaxInclusiveAmount", subTotal->GetDiffTaxInclAmount()}};
        // With the flag set the element begins TaxableAmount, TaxAmount, TaxInclusiveAmount;
        // without it TaxAmount comes third.
        if (taxAmountSecond)
        {
            FillerSupport::SaveAmounts(this, element, 0, {taxable, tax, inclusive});
        }
        else
        {
            FillerSupport::SaveAmounts(this, element, 0, {taxable, inclusive, tax});
        }
        // A second call on the same element, made after the first so that these six follow the
        // leading three.
        FillerSupport::SaveAmounts(this, element, 0, {rest[0], rest[1], rest[2], rest[3], rest[4], rest[5]});
        CsTaxCategoryPtr category = subTotal->GetTaxCategory();
        CsIsDocFillerPtr filler = category->GetInstanceFiller();
        if (CsIsDocXmlFillerBase* xml = CsIsDocXmlFillerBase::FromFiller(filler))
        {
            // For writing the target is the new subtotal element, not a category element: the
            // category filler's Save creates that one itself, here behind all nine amounts.
            xml->SetCurrentNode(element);
            category->WriteInstance(filler);
        }
        return 1;
    }
    catch (CsGenericXmlException* e)
    {
        // Caught by pointer, so the exception is released through its own Delete. The subtotal
        // element appended above is not taken back.
        e->Delete();
        return 0;
    }
}

int CsIDTaxSubTotalFiller::ValidateInstance(CString path, CsIsDocBase* object, CsIsDocDocumentBase* document,
                                            CsIsDocValidationErrors* errors)
{
    auto* subTotal = dynamic_cast<CsIDTaxSubTotal*>(object);
    if (!subTotal)
    {
        // An object of another type gives 0 without an entry in the error list.
        return 0;
    }
    // The 6.x class inherits this method, so its amounts are checked in this order too, although
    // it writes TaxAmount second.
    return FillerSupport::ValidateAmounts(GetElementPath(path), document, errors,
                                          {{"TaxableAmount", subTotal->GetTaxableAmount()},
                                           {"TaxInclusiveAmount", subTotal->GetTaxInclusiveAmount()},
                                           {"TaxAmount", subTotal->GetTaxAmount()},
                                           {"AlreadyClaimedTaxableAmount", subTotal->GetClaimedTaxableAmount()},
                                           {"AlreadyClaimedTaxAmount", subTotal->GetClaimedTaxAmount()},
                                           {"AlreadyClaimedTaxInclusiveAmount", subTotal->GetClaimedTaxInclAmount()},
                                           {"DifferenceTaxableAmount", subTotal->GetDiffTaxableAmount()},
                                           {"DifferenceTaxAmount", subTotal->GetDiffTaxAmount()},
                                           {"DifferenceTaxInclusiveAmount", subTotal->GetDiffTaxInclAmount()}});
}
