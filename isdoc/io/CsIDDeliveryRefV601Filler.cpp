// SPDX-License-Identifier: MIT
#include "isdoc/io/CsIDDeliveryRefV601Filler.h"

#include "isdoc/model/CsIDDeliveryReference.h"
#include "xml/CsXmlNode.h"

// Adds a key, kept in the "id" attribute, to the invoice-level delivery-note reference. Fill reads
// the key and then uses the inherited ReadContent for number and date. The inherited Save reaches
// SaveReference through its virtual call, so it needs no override here.
int CsIDDeliveryRefV601Filler::Fill(CsIsDocBase* object, CsXmlNodePtr node)
{
    return CatchXmlErrors(
        [&]
        {
            auto* reference = dynamic_cast<CsIDDeliveryReference*>(object);
            if (!reference || !node.Ptr())
            {
                return 0;
            }
            reference->SetKey(node->GetText("@id").GetValue());
            ReadContent(reference, node);
            reference->SetFilled();
            return 1;
        });
}

CsXmlNodePtr CsIDDeliveryRefV601Filler::SaveReference(CsIDDeliveryReference* reference, CsXmlNodePtr parent)
{
    CsXmlNodePtr element = AppendEmptyElement(parent, FormatXPath("%1DeliveryNoteReference"));
    if (!reference->GetKey().IsEmpty())
    {
        AppendAttribute(element, "id", reference->GetKey());
    }
    AppendValueElement(element, FormatXPath("%1ID"), reference->GetId());
    // The 0 is fixed, so IsIssueDateRequired is not asked in this form.
    AppendDateElement(element, FormatXPath("%1IssueDate"), reference->GetIssueDate(), "yyyy-MM-dd", 0);
    return element;
}
