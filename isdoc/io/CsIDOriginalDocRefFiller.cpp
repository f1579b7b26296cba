// SPDX-License-Identifier: MIT
#include "isdoc/io/CsIDOriginalDocRefFiller.h"

#include "isdoc/model/CsIDOriginalDocRef.h"
#include "xml/CsXmlDoc.h"
#include "xml/CsXmlNode.h"

// Moves the identity of one original document between the model object and the invoice XML.
// SelectElement finds the element for Fill, and CreateElement appends it below the root for Save.
// The field work sits in ReadContent and SaveContent, apart from the type checks and error
// handling, so that a derived filler can wrap its own steps around them.
CsXmlNodePtr CsIDOriginalDocRefFiller::SelectElement()
{
    CsXmlDocPtr document = GetXmlDoc();
    if (!document.Ptr())
    {
        return CsXmlNodePtr();
    }
    return document->SelectNode(FormatXPath("/%1Invoice/%1OriginalDocumentReference"));
}

CsXmlNodePtr CsIDOriginalDocRefFiller::CreateElement()
{
    CsXmlDocPtr document = GetXmlDoc();
    if (!document.Ptr())
    {
        return CsXmlNodePtr();
    }
    return AppendEmptyElement(document->GetDocumentRootElement(), FormatXPath("%1OriginalDocumentReference"));
}

int CsIDOriginalDocRefFiller::Fill(CsIsDocBase* object, CsXmlNodePtr node)
{
    return CatchXmlErrors(
        [&]
        {
            auto* reference = dynamic_cast<CsIDOriginalDocRef*>(object);
            if (!reference || !node.Ptr())
            {
                return 0;
            }
            ReadContent(reference, node);
            // Reached only after ReadContent has returned, so a read broken off by an error does
            // not mark the reference as filled.
            reference->SetFilled();
            return 1;
        });
}

int CsIDOriginalDocRefFiller::Save(CsIsDocBase* object, CsXmlNodePtr node)
{
    return CatchXmlErrors(
        [&]
        {
            auto* reference = dynamic_cast<CsIDOriginalDocRef*>(object);
            if (!reference)
            {
                return 0;
            }
            SaveContent(reference, node);
            return 1;
        });
}

int CsIDOriginalDocRefFiller::ValidateInstance(CString, CsIsDocBase*, CsIsDocDocumentBase*, CsIsDocValidationErrors*)
{
    return 1;
}

void CsIDOriginalDocRefFiller::ReadContent(CsIDOriginalDocRef* reference, CsXmlNodePtr node)
{
    reference->SetId(node->GetText(FormatXPath("%1ID")).GetValue());
    reference->SetIssueDate(node->GetDateTime(FormatXPath("%1IssueDate")).GetValue());
    reference->SetGuid(node->GetText(FormatXPath("%1UUID")).GetValue());
}

// The children appear in the file in the order of these calls, so a new field has to be inserted
// at its place in the sequence.
void CsIDOriginalDocRefFiller::SaveContent(CsIDOriginalDocRef* reference, CsXmlNodePtr element)
{
    AppendTextElement(element, FormatXPath("%1ID"), reference->GetId(), 1);
    AppendDateElement(element, FormatXPath("%1IssueDate"), reference->GetIssueDate(), "yyyy-MM-dd",
                      IsIssueDateRequired());
    AppendTextElement(element, FormatXPath("%1UUID"), reference->GetGuid(), 0);
}

int CsIDOriginalDocRefFiller::IsIssueDateRequired()
{
    // Version 5.2.3 gives 1, while 5.3.0 and 6.0.1 give 0, because the comparison is strict.
    return GetDocumentVersion() < CsISDOCVersion(5, 3, 0) ? 1 : 0;
}
