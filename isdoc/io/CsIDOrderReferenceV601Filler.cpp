// SPDX-License-Identifier: MIT
#include "isdoc/io/CsIDOrderReferenceV601Filler.h"

#include "isdoc/model/CsIDOrderReference.h"
#include "xml/CsXmlNode.h"

// Adds a key to the order reference. Fill takes the key from the "id" attribute and leaves the
// children to the inherited ReadContent. Writing goes through the inherited Save, which calls the
// SaveReference override; that override does not consult IsIssueDateRequired.
int CsIDOrderReferenceV601Filler::Fill(CsIsDocBase* object, CsXmlNodePtr node)
{
    return CatchXmlErrors(
        [&]
        {
            auto* reference = dynamic_cast<CsIDOrderReference*>(object);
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

CsXmlNodePtr CsIDOrderReferenceV601Filler::SaveReference(CsIDOrderReference* reference, CsXmlNodePtr parent)
{
    CsXmlNodePtr element = AppendEmptyElement(parent, FormatXPath("%1OrderReference"));
    if (!reference->GetKey().IsEmpty())
    {
        AppendAttribute(element, "id", reference->GetKey());
    }
    AppendTextElement(element, FormatXPath("%1SalesOrderID"), reference->GetSalesOrderId(), 1);
    // The 0 drops the element when it is empty, where the ISDOC 5 form passes 1. "SalesOrderID"
    // keeps its 1 and so appears even without a value.
    AppendTextElement(element, FormatXPath("%1ExternalOrderID"), reference->GetExternalOrderId(), 0);
    AppendDateElement(element, FormatXPath("%1IssueDate"), reference->GetIssueDate(), "yyyy-MM-dd", 0);
    return element;
}
