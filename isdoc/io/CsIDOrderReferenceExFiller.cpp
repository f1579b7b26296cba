// SPDX-License-Identifier: MIT
#include "isdoc/io/CsIDOrderReferenceExFiller.h"

#include "isdoc/model/CsIDOrderReferenceEx.h"
#include "xml/CsXmlNode.h"

// Extends the invoice-level order reference by "LineID". Fill lets the base filler read the common
// children and then takes "LineID" from the same element. Save gets the new element back from
// SaveReference and appends "LineID" to it, which puts it last.
int CsIDOrderReferenceExFiller::Fill(CsIsDocBase* object, CsXmlNodePtr node)
{
    auto* reference = dynamic_cast<CsIDOrderReferenceEx*>(object);
    // The base Fill also rejects a null node, so the read below needs no test of its own.
    if (!reference || !CsIDOrderReferenceFiller::Fill(object, node))
    {
        return 0;
    }
    return CatchXmlErrors(
        [&]
        {
            reference->SetLineId(node->GetText(FormatXPath("%1LineID")).GetValue());
            // Marks the reference again, because SetLineId ran after the SetFilled of the base
            // Fill.
            reference->SetFilled();
            return 1;
        });
}

int CsIDOrderReferenceExFiller::Save(CsIsDocBase* object, CsXmlNodePtr node)
{
    return CatchXmlErrors(
        [&]
        {
            auto* reference = dynamic_cast<CsIDOrderReferenceEx*>(object);
            if (!reference)
            {
                return 0;
            }
            CsXmlNodePtr element = SaveReference(reference, node);
            AppendValueElement(element, FormatXPath("%1LineID"), reference->GetLineId());
            return 1;
        });
}

int CsIDOrderReferenceExFiller::IsIssueDateRequired()
{
    return 1;
}
