// SPDX-License-Identifier: MIT
#include "isdoc/io/CsIDInvoiceLineFiller.h"

#include "isdoc/io/detail/CsFillerSupport.h"
#include "isdoc/model/CsAmount.h"
#include "isdoc/model/CsIDClassifiedTaxCategory.h"
#include "isdoc/model/CsIDDeliveryReferenceEx.h"
#include "isdoc/model/CsIDInvoiceLine.h"
#include "isdoc/model/CsIDItem.h"
#include "isdoc/model/CsIDOrderReferenceEx.h"
#include "isdoc/model/CsIDOriginalDocRefEx.h"
#include "xml/CsXmlNode.h"

CsIDInvoiceLineFiller::CsIDInvoiceLineFiller(CsXmlDocPtr document, CsIsDocFillFactoryBase* factory)
    : CsIsDocXmlFillerBase(document, factory)
{
}

CString CsIDInvoiceLineFiller::GetElementName()
{
    return "InvoiceLine";
}

void CsIDInvoiceLineFiller::FillVersionElements(CsXmlNodePtr, CsIDInvoiceLine*) {}

void CsIDInvoiceLineFiller::LoadPresentChild(CsIsDocBase* child, CsXmlNodePtr& node, const char* xpathTemplate)
{
    // Only a child element of this line: the fillers of the line references would otherwise look for the
    // invoice-level reference of the same name.
    CsXmlNodePtr element = node->SelectNode(FormatXPath(xpathTemplate));
    if (element.Ptr())
    {
        LoadChild(child, element);
    }
}

void CsIDInvoiceLineFiller::SaveVersionElements(CsXmlNodePtr, CsIDInvoiceLine*) {}

int CsIDInvoiceLineFiller::Fill(CsIsDocBase* object, CsXmlNodePtr node)
{
    auto* line = dynamic_cast<CsIDInvoiceLine*>(object);
    if (!line || !node.Ptr())
    {
        return 0;
    }
    return CatchXmlErrors(
        [&]
        {
            line->SetId(node->GetText(FormatXPath("%1ID")).GetValue());
            // Optional: a missing quantity stays missing instead of becoming a written 0.
            CsXmlNodePtr quantity = node->SelectNode(FormatXPath("%1InvoicedQuantity"));
            if (quantity.Ptr())
            {
                line->SetInvoicedQuantity(OptionalDecimal(quantity->GetDecimal()));
                line->SetUnitCode(quantity->GetText("@unitCode").GetValue());
            }
            else
            {
                line->SetInvoicedQuantity(OptionalDecimal(CsNullable<Decimal>(Decimal(), 3, TRUE)));
                line->SetUnitCode(CString());
            }
            line->SetUnitPrice(OptionalDecimal(node->GetDecimal(FormatXPath("%1UnitPrice"))));
            line->SetUnitPriceTaxIncl(OptionalDecimal(node->GetDecimal(FormatXPath("%1UnitPriceTaxInclusive"))));
            LoadPresentChild(line->GetClassifiedTaxCategory().Ptr(), node, "%1ClassifiedTaxCategory");
            line->SetLineTaxAmount(OptionalDecimal(node->GetDecimal(FormatXPath("%1LineExtensionTaxAmount"))));
            line->SetNote(node->GetText(FormatXPath("%1Note")).GetValue());
            FillVersionElements(node, line);
            LoadPresentChild(line->GetOrderReference().Ptr(), node, "%1OrderReference");
            LoadPresentChild(line->GetDeliveryReference().Ptr(), node, "%1DeliveryNoteReference");
            LoadPresentChild(line->GetOriginalDocRef().Ptr(), node, "%1OriginalDocumentReference");
            FillerSupport::LoadAmounts(this, node,
                                       {{"LineExtensionAmount", line->GetLineExtensionAmount()},
                                        {"LineExtensionAmountTaxInclusive", line->GetLineExtensionTaxIncl()}});
            LoadPresentChild(line->GetItem().Ptr(), node, "%1Item");
            line->SetFilled();
            return 1;
        });
}

int CsIDInvoiceLineFiller::Save(CsIsDocBase* object, CsXmlNodePtr node)
{
    auto* line = dynamic_cast<CsIDInvoiceLine*>(object);
    if (!line || !node.Ptr())
    {
        return 0;
    }
    return CatchXmlErrors(
        [&]
        {
            CsXmlNodePtr element = AppendEmptyElement(node, FormatXPath("%1InvoiceLine"));
            AppendValueElement(element, FormatXPath("%1ID"), line->GetId());
            WriteChild(line->GetOrderReference().Ptr(), element);
            WriteChild(line->GetDeliveryReference().Ptr(), element);
            CsOriginalDocRefExPtr original = line->GetOriginalDocRef();
            CsXmlNodePtr originalElement =
                AppendElement(element, original.Ptr(), FormatXPath("%1OriginalDocumentReference"), 0);
            if (originalElement.Ptr())
            {
                WriteChild(original.Ptr(), originalElement);
            }
            CsXmlNodePtr quantity =
                AppendDecimalElement(element, FormatXPath("%1InvoicedQuantity"), line->GetInvoicedQuantity(), 0);
            if (quantity.Ptr() && !line->GetUnitCode().IsEmpty())
            {
                AppendAttribute(quantity, "unitCode", line->GetUnitCode());
            }
            FillerSupport::SaveAmounts(this, element, 0,
                                       {{"LineExtensionAmount", line->GetLineExtensionAmount()},
                                        {"LineExtensionAmountTaxInclusive", line->GetLineExtensionTaxIncl()}});
            FillerSupport::AppendRequiredDecimal(element, FormatXPath("%1LineExtensionTaxAmount"),
                                                 line->GetLineTaxAmount());
            FillerSupport::AppendRequiredDecimal(element, FormatXPath("%1UnitPrice"), line->GetUnitPrice());
            FillerSupport::AppendRequiredDecimal(element, FormatXPath("%1UnitPriceTaxInclusive"),
                                                 line->GetUnitPriceTaxIncl());
            WriteChild(line->GetClassifiedTaxCategory().Ptr(), element);
            AppendTextElement(element, FormatXPath("%1Note"), line->GetNote(), 0);
            SaveVersionElements(element, line);
            CsXmlNodePtr item = AppendEmptyElement(element, FormatXPath("%1Item"));
            WriteChild(line->GetItem().Ptr(), item);
            return 1;
        });
}

int CsIDInvoiceLineFiller::ValidateInstance(CString path, CsIsDocBase* object, CsIsDocDocumentBase* document,
                                            CsIsDocValidationErrors* errors)
{
    auto* line = dynamic_cast<CsIDInvoiceLine*>(object);
    if (!line)
    {
        return 0;
    }
    return FillerSupport::ValidateAmounts(GetElementPath(path), document, errors,
                                          {{"LineExtensionAmount", line->GetLineExtensionAmount()},
                                           {"LineExtensionAmountTaxInclusive", line->GetLineExtensionTaxIncl()}});
}
