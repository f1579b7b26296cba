// SPDX-License-Identifier: MIT
#include "isdoc/io/CsIDInvoiceLineFiller.h"

#include "isdoc/io/CsIDAmountFiller.h"
#include "isdoc/io/detail/CsFillerSupport.h"
#include "isdoc/model/CsAmount.h"
#include "isdoc/model/CsIDClassifiedTaxCategory.h"
#include "isdoc/model/CsIDDeliveryReferenceEx.h"
#include "isdoc/model/CsIDInvoiceLine.h"
#include "isdoc/model/CsIDItem.h"
#include "isdoc/model/CsIDOrderReferenceEx.h"
#include "isdoc/model/CsIDOriginalDocRefEx.h"
#include "xml/CsXmlNode.h"

// Moves one invoice line between its model object and its XML element, and checks its two line
// amounts. Reading looks up the children of the line's own element, sets the simple values
// directly and hands the tax category, item and references to their own fillers. Writing appends a
// new element and fills it in a fixed order. Both directions call a version hook right after the
// note, where a derived class adds its rows. The category and item fillers are kept in members, so
// they carry over from one line to the next.
CsIDInvoiceLineFiller::CsIDInvoiceLineFiller(CsXmlDocPtr document, CsIsDocFillFactoryBase* factory)
    : CsIsDocXmlFillerBase(document, factory)
{
}

// Plain name without the "%1" placeholder; it closes the path under which ValidateInstance reports
// the amounts.
CString CsIDInvoiceLineFiller::GetElementName()
{
    return "InvoiceLine";
}

// Called by Fill once the note is read. An override gets the line's element, not the child lookup
// of Fill, and so searches for its rows itself.
void CsIDInvoiceLineFiller::FillVersionElements(CsXmlNodePtr, CsIDInvoiceLine*) {}

// An absent child arrives here as a null element. LoadChild is then skipped, so the filler is not
// made either until some line has the element.
void CsIDInvoiceLineFiller::LoadPresentChild(CsIsDocFillerPtr& filler, CsIsDocBase* child, const CsXmlNodePtr& element)
{
    if (element.Ptr())
    {
        LoadChild(filler, child, element);
    }
}

// Called by Save between "Note" and "Item"; whatever an override appends lands at that place.
void CsIDInvoiceLineFiller::SaveVersionElements(CsXmlNodePtr, CsIDInvoiceLine*) {}

// Gives 0 and changes nothing for another kind of object or a null node. The line is marked filled
// only at the end, so a read stopped by an XML error leaves it unmarked.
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
            // The elements every line has are looked up first, so that the optional references are mostly
            // known to be absent without a search. Only child elements of this line are read: the fillers of
            // the line references would otherwise look for the invoice-level reference of the same name.
            FillerSupport::ChildElements children(node);
            line->SetId(children.Text(FormatXPathOnce("%1ID")));
            // Optional: a missing quantity stays missing instead of becoming a written 0.
            CsXmlNodePtr quantity = children.Find(FormatXPathOnce("%1InvoicedQuantity"));
            if (quantity.Ptr())
            {
                line->SetInvoicedQuantity(OptionalDecimal(quantity->GetDecimal()));
                line->SetUnitCode(quantity->GetText("@unitCode").GetValue());
            }
            else
            {
                // Both fields are set in the absent case too, so a line object that is read a
                // second time does not keep the quantity or unit of the first read.
                line->SetInvoicedQuantity(OptionalDecimal(CsNullable<Decimal>(Decimal(), 3, TRUE)));
                line->SetUnitCode(CString());
            }
            line->SetUnitPrice(OptionalDecimal(children.Number(FormatXPathOnce("%1UnitPrice"))));
            line->SetUnitPriceTaxIncl(OptionalDecimal(children.Number(FormatXPathOnce("%1UnitPriceTaxInclusive"))));
            LoadPresentChild(m_pCategoryFiller, line->GetClassifiedTaxCategory().Ptr(),
                             children.Find(FormatXPathOnce("%1ClassifiedTaxCategory")));
            line->SetLineTaxAmount(OptionalDecimal(children.Number(FormatXPathOnce("%1LineExtensionTaxAmount"))));
            line->SetNote(children.Text(FormatXPathOnce("%1Note")));
            FillVersionElements(node, line);
            // The two amounts as the amount filler of the document reads them (a missing local element leaves
            // the amount unfilled); a line outside a document has no amount filler and reads no amounts. The
            // local elements and the item come before the rarer "Curr" elements, so that these are mostly
            // known to be absent without a search.
            const bool readAmounts = line->HasFillerFactory() != 0;
            // Each row ties an amount to the names of its local and its "Curr" element; the two
            // loops below use the same index for this table and for locals.
            const struct
            {
                CsAmountPtr amount;
                const char* local;
                const char* curr;
            } amounts[] = {{line->GetLineExtensionAmount(), "%1LineExtensionAmount", "%1LineExtensionAmountCurr"},
                           {line->GetLineExtensionTaxIncl(), "%1LineExtensionAmountTaxInclusive",
                            "%1LineExtensionAmountTaxInclusiveCurr"}};
            // Starts as two null pointers. When readAmounts is false the first loop does not run,
            // and these nulls make the second loop skip both amounts as well.
            CsXmlNodePtr locals[] = {CsXmlNodePtr(), CsXmlNodePtr()};
            for (int i = 0; readAmounts && i < 2; ++i)
            {
                locals[i] = children.Find(FormatXPathOnce(amounts[i].local));
            }
            CsXmlNodePtr item = children.Find(FormatXPathOnce("%1Item"));
            for (int i = 0; i < 2; ++i)
            {
                // The local element decides: a line with "LineExtensionAmountCurr" but no
                // "LineExtensionAmount" leaves that amount unfilled, and the "Curr" element is not
                // even looked up.
                if (locals[i].Ptr())
                {
                    CsIDAmountFiller::FillFound(amounts[i].amount.Ptr(), locals[i],
                                                children.Number(FormatXPathOnce(amounts[i].curr)));
                }
            }
            LoadPresentChild(m_pItemFiller, line->GetItem().Ptr(), item);
            // The references are made only for a line that has them.
            if (CsXmlNodePtr element = children.Find(FormatXPathOnce("%1OrderReference")); element.Ptr())
            {
                LoadChild(line->GetOrderReference().Ptr(), element);
            }
            if (CsXmlNodePtr element = children.Find(FormatXPathOnce("%1DeliveryNoteReference")); element.Ptr())
            {
                LoadChild(line->GetDeliveryReference().Ptr(), element);
            }
            if (CsXmlNodePtr element = children.Find(FormatXPathOnce("%1OriginalDocumentReference")); element.Ptr())
            {
                LoadChild(line->GetOriginalDocRef().Ptr(), element);
            }
            line->SetFilled();
            return 1;
        });
}

// The node is the parent that receives the new line, unlike in Fill, where it is the line itself.
// The order of the calls below is the element order of the written line, so moving a call moves
// its element.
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
            // The two references above are written directly under the line; for this one the
            // element is made here and the reference is written into it. A null result means that
            // no element was made, and the write is skipped.
            CsXmlNodePtr originalElement =
                AppendElement(element, original.Ptr(), FormatXPath("%1OriginalDocumentReference"), 0);
            if (originalElement.Ptr())
            {
                WriteChild(original.Ptr(), originalElement);
            }
            CsXmlNodePtr quantity =
                AppendDecimalElement(element, FormatXPath("%1InvoicedQuantity"), line->GetInvoicedQuantity(), 0);
            // The unit code is an attribute of the quantity element and has no place without it:
            // quantity 5 with code "kg" writes both, a code without a quantity writes neither.
            if (quantity.Ptr() && !line->GetUnitCode().IsEmpty())
            {
                AppendAttribute(quantity, "unitCode", line->GetUnitCode());
            }
            // The names are given bare here, without "%1", the same way ValidateInstance passes
            // them; the calls around it need the placeholder.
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
            // Made without a condition, so a line with an empty item still gets an "Item" element.
            // It has to exist first, because the item filler writes into the element it is handed
            // and makes none of its own.
            CsXmlNodePtr item = AppendEmptyElement(element, FormatXPath("%1Item"));
            WriteChild(line->GetItem().Ptr(), item);
            return 1;
        });
}

// Gives 0 for an object that is not an invoice line, otherwise the result of the check of the two
// amounts. The category, item and references are not checked from here.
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
