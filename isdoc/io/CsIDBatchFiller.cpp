// SPDX-License-Identifier: MIT
#include "isdoc/io/CsIDBatchFiller.h"

#include "isdoc/io/detail/CsFillerSupport.h"
#include "isdoc/model/CsIDBatch.h"
#include "xml/CsXmlNode.h"

// Moves one batch between the model and its "StoreBatch" element. The two directions take
// different nodes: Fill expects the batch element itself and reads its direct children, while Save
// expects the parent and creates the element below it. Object and node are checked before any XML
// work, and an unsuitable one gives 0.
CsIDBatchFiller::CsIDBatchFiller(CsXmlDocPtr document, CsIsDocFillFactoryBase* factory)
    : CsIsDocXmlFillerBase(document, factory)
{
}

int CsIDBatchFiller::Fill(CsIsDocBase* object, CsXmlNodePtr node)
{
    auto* batch = dynamic_cast<CsIDBatch*>(object);
    if (!batch || !node.Ptr())
    {
        return 0;
    }
    return CatchXmlErrors(
        [&]
        {
            batch->SetName(node->GetText(FormatXPath("%1Name")).GetValue());
            batch->SetNote(node->GetText(FormatXPath("%1Note")).GetValue());
            batch->SetExpirationDate(node->GetDateTime(FormatXPath("%1ExpirationDate")).GetValue());
            batch->SetSpecification(node->GetText(FormatXPath("%1Specification")).GetValue());
            // Passes on the whole nullable result and not just its value, so the conversion can
            // still see whether a quantity was there.
            batch->SetQuantity(OptionalDecimal(node->GetDecimal(FormatXPath("%1Quantity"))));
            batch->SetBatchNo(node->GetText(FormatXPath("%1BatchOrSerialNumber")).GetValue());
            batch->SetFilled();
            return 1;
        });
}

int CsIDBatchFiller::Save(CsIsDocBase* object, CsXmlNodePtr node)
{
    auto* batch = dynamic_cast<CsIDBatch*>(object);
    if (!batch || !node.Ptr())
    {
        return 0;
    }
    return CatchXmlErrors(
        [&]
        {
            // Adds a new element on each call, so saving several batches to one parent gives one
            // "StoreBatch" for each.
            CsXmlNodePtr element = AppendEmptyElement(node, FormatXPath("%1StoreBatch"));
            // The final 1 keeps the element even for an empty name, while the 0 for note and
            // specification leaves an empty one out.
            AppendTextElement(element, FormatXPath("%1Name"), batch->GetName(), 1);
            AppendTextElement(element, FormatXPath("%1Note"), batch->GetNote(), 0);
            AppendDateElement(element, FormatXPath("%1ExpirationDate"), batch->GetExpirationDate(), "yyyy-MM-dd", 0);
            AppendTextElement(element, FormatXPath("%1Specification"), batch->GetSpecification(), 0);
            FillerSupport::AppendRequiredDecimal(element, FormatXPath("%1Quantity"), batch->GetQuantity());
            AppendTextElement(element, FormatXPath("%1BatchOrSerialNumber"), batch->GetBatchNo(), 1);
            return 1;
        });
}

int CsIDBatchFiller::ValidateInstance(CString, CsIsDocBase*, CsIsDocDocumentBase*, CsIsDocValidationErrors*)
{
    // Batches have no business rule here, so each one passes.
    return 1;
}
