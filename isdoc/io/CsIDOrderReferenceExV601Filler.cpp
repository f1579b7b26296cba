// SPDX-License-Identifier: MIT
#include "isdoc/io/CsIDOrderReferenceExV601Filler.h"

#include "isdoc/model/CsIDOrderReferenceEx.h"
#include "xml/CsXmlNode.h"

// Ties an invoice line to an invoice-level order reference by its key instead of repeating the
// content. Fill does not call the base reader, so the order numbers and the issue date of the
// object stay untouched. Save likewise builds its own element rather than using SaveReference.
int CsIDOrderReferenceExV601Filler::Fill(CsIsDocBase* object, CsXmlNodePtr node)
{
    return CatchXmlErrors(
        [&]
        {
            auto* reference = dynamic_cast<CsIDOrderReferenceEx*>(object);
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

int CsIDOrderReferenceExV601Filler::Save(CsIsDocBase* object, CsXmlNodePtr node)
{
    return CatchXmlErrors(
        [&]
        {
            auto* reference = dynamic_cast<CsIDOrderReferenceEx*>(object);
            if (!reference)
            {
                return 0;
            }
            CsXmlNodePtr element = AppendEmptyElement(node, FormatXPath("%1OrderReference"));
            const CString key = reference->GetKey();
            // A key takes precedence and the number is only the fallback: key "Obj1" gives
            // ref="Obj1", while an empty key with GetRef() returning 2 gives ref="2".
            if (key.IsEmpty())
            {
                AppendAttribute(element, "ref", static_cast<long>(reference->GetRef()));
            }
            else
            {
                AppendAttribute(element, "ref", key);
            }
            AppendValueElement(element, FormatXPath("%1LineID"), reference->GetLineId());
            return 1;
        });
}
