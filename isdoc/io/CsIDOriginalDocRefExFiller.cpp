// SPDX-License-Identifier: MIT
#include "isdoc/io/CsIDOriginalDocRefExFiller.h"

#include "isdoc/model/CsIDOriginalDocRefEx.h"
#include "xml/CsXmlNode.h"

// Adds "LineID" to the inherited content of an original document reference. SelectElement and
// CreateElement both return a null pointer, so the caller has to hand in the element. Save writes
// straight into that node, unlike the order reference fillers, which append a new child element.
CsXmlNodePtr CsIDOriginalDocRefExFiller::SelectElement()
{
    return CsXmlNodePtr();
}

CsXmlNodePtr CsIDOriginalDocRefExFiller::CreateElement()
{
    return CsXmlNodePtr();
}

int CsIDOriginalDocRefExFiller::Fill(CsIsDocBase* object, CsXmlNodePtr node)
{
    auto* reference = dynamic_cast<CsIDOriginalDocRefEx*>(object);
    // The base read has to succeed first; if it returns 0, "LineID" is not read and the line's
    // reference is reported as failed.
    if (!reference || !CsIDOriginalDocRefFiller::Fill(object, node))
    {
        return 0;
    }
    return CatchXmlErrors(
        [&]
        {
            reference->SetLineId(node->GetText(FormatXPath("%1LineID")).GetValue());
            // The setter cleared the flag the reference's own read had set.
            reference->SetFilled();
            return 1;
        });
}

int CsIDOriginalDocRefExFiller::Save(CsIsDocBase* object, CsXmlNodePtr node)
{
    return CatchXmlErrors(
        [&]
        {
            auto* reference = dynamic_cast<CsIDOriginalDocRefEx*>(object);
            if (!reference)
            {
                return 0;
            }
            SaveContent(reference, node);
            AppendValueElement(node, FormatXPath("%1LineID"), reference->GetLineId());
            return 1;
        });
}

int CsIDOriginalDocRefExFiller::IsIssueDateRequired()
{
    return 0;
}
