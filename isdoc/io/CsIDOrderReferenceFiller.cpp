// SPDX-License-Identifier: MIT
#include "isdoc/io/CsIDOrderReferenceFiller.h"

#include "isdoc/model/CsIDOrderReference.h"
#include "xml/CsXmlNode.h"

// Carries two order identifiers and an issue date between the model and XML, with hooks for
// derived fillers. Fill delegates to ReadContent and Save to the virtual SaveReference, which
// returns the new element so that a derived Save can append more children to it. SaveReference in
// turn asks the virtual IsIssueDateRequired how to treat a missing date.
int CsIDOrderReferenceFiller::Fill(CsIsDocBase* object, CsXmlNodePtr node)
{
    return CatchXmlErrors(
        [&]
        {
            auto* reference = dynamic_cast<CsIDOrderReference*>(object);
            if (!reference || !node.Ptr())
            {
                return 0;
            }
            ReadContent(reference, node);
            reference->SetFilled();
            return 1;
        });
}

int CsIDOrderReferenceFiller::Save(CsIsDocBase* object, CsXmlNodePtr node)
{
    return CatchXmlErrors(
        [&]
        {
            auto* reference = dynamic_cast<CsIDOrderReference*>(object);
            if (!reference)
            {
                return 0;
            }
            // A virtual call: the 6.x filler inherits this Save and changes the output only by
            // overriding SaveReference.
            SaveReference(reference, node);
            return 1;
        });
}

int CsIDOrderReferenceFiller::ValidateInstance(CString, CsIsDocBase*, CsIsDocDocumentBase*, CsIsDocValidationErrors*)
{
    return 1;
}

// Leaves the filled flag to the caller, which sets it after this method returns.
void CsIDOrderReferenceFiller::ReadContent(CsIDOrderReference* reference, CsXmlNodePtr node)
{
    reference->SetSalesOrderId(node->GetText(FormatXPath("%1SalesOrderID")).GetValue());
    reference->SetExternalOrderId(node->GetText(FormatXPath("%1ExternalOrderID")).GetValue());
    reference->SetIssueDate(node->GetDateTime(FormatXPath("%1IssueDate")).GetValue());
}

CsXmlNodePtr CsIDOrderReferenceFiller::SaveReference(CsIDOrderReference* reference, CsXmlNodePtr parent)
{
    CsXmlNodePtr element = AppendEmptyElement(parent, FormatXPath("%1OrderReference"));
    // The final 1 asks for the element even when the text is empty; for the date below,
    // IsIssueDateRequired supplies that switch.
    AppendTextElement(element, FormatXPath("%1SalesOrderID"), reference->GetSalesOrderId(), 1);
    AppendTextElement(element, FormatXPath("%1ExternalOrderID"), reference->GetExternalOrderId(), 1);
    AppendDateElement(element, FormatXPath("%1IssueDate"), reference->GetIssueDate(), "yyyy-MM-dd",
                      IsIssueDateRequired());
    return element;
}

int CsIDOrderReferenceFiller::IsIssueDateRequired()
{
    // The comparison is strict: version 5.2.3 gives 1, while 5.3.0 itself and later ones such as
    // 6.0.1 give 0.
    return GetDocumentVersion() < CsISDOCVersion(5, 3, 0) ? 1 : 0;
}
