// SPDX-License-Identifier: MIT
#include "isdoc/io/CsIDDeliveryRefExFiller.h"

#include "isdoc/model/CsIDDeliveryReferenceEx.h"
#include "xml/CsXmlNode.h"

// Extends the delivery-note reference with a line number kept in LineID. Fill lets the base class
// read the number and date and stops if that fails; Save reuses the inherited SaveReference and
// appends LineID to the element it returns.
int CsIDDeliveryRefExFiller::Fill(CsIsDocBase* object, CsXmlNodePtr node)
{
    auto* reference = dynamic_cast<CsIDDeliveryReferenceEx*>(object);
    if (!reference || !CsIDDeliveryRefFiller::Fill(object, node))
    {
        return 0;
    }
    return CatchXmlErrors(
        [&]
        {
            reference->SetLineId(node->GetText(FormatXPath("%1LineID")).GetValue());
            reference->SetFilled();
            return 1;
        });
}

int CsIDDeliveryRefExFiller::Save(CsIsDocBase* object, CsXmlNodePtr node)
{
    return CatchXmlErrors(
        [&]
        {
            auto* reference = dynamic_cast<CsIDDeliveryReferenceEx*>(object);
            if (!reference)
            {
                return 0;
            }
            CsXmlNodePtr element = SaveReference(reference, node);
            AppendValueElement(element, FormatXPath("%1LineID"), reference->GetLineId());
            return 1;
        });
}

int CsIDDeliveryRefExFiller::IsIssueDateRequired()
{
    // Replaces the version test of the base class, so SaveReference passes 1 for version 5.3.0 and
    // later too.
    return 1;
}
