// SPDX-License-Identifier: MIT
#include "isdoc/io/CsIDDeliveryRefExV601Filler.h"

#include "isdoc/model/CsIDDeliveryReferenceEx.h"
#include "xml/CsXmlNode.h"

// Reads and writes a line's delivery-note reference that points to its target by a "ref" attribute
// instead of repeating number and date. Fill takes the key from "ref" and the line number from
// LineID; Save creates the DeliveryNoteReference element and writes both back.
int CsIDDeliveryRefExV601Filler::Fill(CsIsDocBase* object, CsXmlNodePtr node)
{
    return CatchXmlErrors(
        [&]
        {
            auto* reference = dynamic_cast<CsIDDeliveryReferenceEx*>(object);
            if (!reference || !node.Ptr())
            {
                return 0;
            }
            reference->SetKey(node->GetText("@ref").GetValue());
            reference->SetLineId(node->GetText(FormatXPath("%1LineID")).GetValue());
            reference->SetFilled();
            return 1;
        });
}

int CsIDDeliveryRefExV601Filler::Save(CsIsDocBase* object, CsXmlNodePtr node)
{
    return CatchXmlErrors(
        [&]
        {
            auto* reference = dynamic_cast<CsIDDeliveryReferenceEx*>(object);
            if (!reference)
            {
                return 0;
            }
            CsXmlNodePtr element = AppendEmptyElement(node, FormatXPath("%1DeliveryNoteReference"));
            const CString key = reference->GetKey();
            // A key that is present is written unchanged. Without one, the object's unique id is
            // written as a number, so "ref" gets a value from one of the two branches.
            if (key.IsEmpty())
            {
                AppendAttribute(element, "ref", static_cast<long>(reference->GetUniqueId()));
            }
            else
            {
                AppendAttribute(element, "ref", key);
            }
            AppendValueElement(element, FormatXPath("%1LineID"), reference->GetLineId());
            return 1;
        });
}
