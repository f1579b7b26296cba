// SPDX-License-Identifier: MIT
#include "isdoc/io/CsIDOriginalDocRefExV601Filler.h"

#include "isdoc/model/CsIDOriginalDocRefEx.h"
#include "xml/CsXmlNode.h"

// Copies an invoice line's reference to an original document between the model object and its XML
// element. Fill reads the key and the line number, and Save writes the same two back. Both run
// inside CatchXmlErrors and return 0 when the object is of another type.
int CsIDOriginalDocRefExV601Filler::Fill(CsIsDocBase* object, CsXmlNodePtr node)
{
    return CatchXmlErrors(
        [&]
        {
            auto* reference = dynamic_cast<CsIDOriginalDocRefEx*>(object);
            if (!reference || !node.Ptr())
            {
                return 0;
            }
            reference->SetKey(node->GetText("@ref").GetValue());
            reference->SetLineId(node->GetText(FormatXPath("%1LineID")).GetValue());
            // Set last, so an error raised while reading leaves the object without this mark.
            reference->SetFilled();
            return 1;
        });
}

int CsIDOriginalDocRefExV601Filler::Save(CsIsDocBase* object, CsXmlNodePtr node)
{
    return CatchXmlErrors(
        [&]
        {
            auto* reference = dynamic_cast<CsIDOriginalDocRefEx*>(object);
            if (!reference)
            {
                return 0;
            }
            AppendAttribute(node, "ref", reference->GetKey());
            AppendValueElement(node, FormatXPath("%1LineID"), reference->GetLineId());
            return 1;
        });
}
