// SPDX-License-Identifier: MIT
#include "isdoc/io/CsIDDeliveryRefFiller.h"

#include "isdoc/model/CsIDDeliveryReference.h"
#include "xml/CsXmlNode.h"

// Reads and writes the number and issue date of a delivery-note reference. Fill checks and marks
// the object and leaves the values to ReadContent, while Save leaves the element to the virtual
// SaveReference. That method asks the virtual IsIssueDateRequired how to treat a missing date, so
// a derived filler can change one step and keep the rest.
int CsIDDeliveryRefFiller::Fill(CsIsDocBase* object, CsXmlNodePtr node)
{
    return CatchXmlErrors(
        [&]
        {
            auto* reference = dynamic_cast<CsIDDeliveryReference*>(object);
            if (!reference || !node.Ptr())
            {
                return 0;
            }
            ReadContent(reference, node);
            reference->SetFilled();
            return 1;
        });
}

int CsIDDeliveryRefFiller::Save(CsIsDocBase* object, CsXmlNodePtr node)
{
    return CatchXmlErrors(
        [&]
        {
            auto* reference = dynamic_cast<CsIDDeliveryReference*>(object);
            if (!reference)
            {
                return 0;
            }
            SaveReference(reference, node);
            return 1;
        });
}

int CsIDDeliveryRefFiller::ValidateInstance(CString, CsIsDocBase*, CsIsDocDocumentBase*, CsIsDocValidationErrors*)
{
    return 1;
}

void CsIDDeliveryRefFiller::ReadContent(CsIDDeliveryReference* reference, CsXmlNodePtr node)
{
    reference->SetId(node->GetText(FormatXPath("%1ID")).GetValue());
    reference->SetIssueDate(node->GetDateTime(FormatXPath("%1IssueDate")).GetValue());
}

CsXmlNodePtr CsIDDeliveryRefFiller::SaveReference(CsIDDeliveryReference* reference, CsXmlNodePtr parent)
{
    CsXmlNodePtr element = AppendEmptyElement(parent, FormatXPath("%1DeliveryNoteReference"));
    AppendValueElement(element, FormatXPath("%1ID"), reference->GetId());
    // A date of 5 March 2024 is written as 2024-03-05; the last argument decides whether the
    // element also appears without a date.
    AppendDateElement(element, FormatXPath("%1IssueDate"), reference->GetIssueDate(), "yyyy-MM-dd",
                      IsIssueDateRequired());
    return element;
}

int CsIDDeliveryRefFiller::IsIssueDateRequired()
{
    // Version 5.2.3 is below 5.3.0 and gives 1; 5.3.0 itself and later versions give 0.
    return GetDocumentVersion() < CsISDOCVersion(5, 3, 0) ? 1 : 0;
}
