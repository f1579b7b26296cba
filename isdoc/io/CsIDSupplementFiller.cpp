// SPDX-License-Identifier: MIT
#include "isdoc/io/CsIDSupplementFiller.h"

#include "isdoc/model/CsIDSupplement.h"
#include "xml/CsXmlNode.h"

// Transfers the description of an attached file between the model object and XML: its name, digest
// and preview mark. The digest is only copied, neither computed nor compared with the file. Fill
// reads from the "Supplement" element itself, while Save receives the parent and appends a new
// one.
int CsIDSupplementFiller::Fill(CsIsDocBase* object, CsXmlNodePtr node)
{
    return CatchXmlErrors(
        [&]
        {
            auto* supplement = dynamic_cast<CsIDSupplement*>(object);
            if (!supplement || !node.Ptr())
            {
                return 0;
            }
            supplement->SetFileName(node->GetText(FormatXPath("%1Filename")).GetValue());
            // The algorithm is an attribute of "DigestMethod", so Save has to create that element
            // before it can store the value.
            supplement->SetDigestMethod(node->GetText(FormatXPath("%1DigestMethod/@Algorithm")).GetValue());
            supplement->SetDigestValue(node->GetText(FormatXPath("%1DigestValue")).GetValue());
            supplement->SetIsPreview(node->GetBool("@preview").GetValue());
            supplement->SetFilled();
            return 1;
        });
}

int CsIDSupplementFiller::Save(CsIsDocBase* object, CsXmlNodePtr node)
{
    return CatchXmlErrors(
        [&]
        {
            auto* supplement = dynamic_cast<CsIDSupplement*>(object);
            if (!supplement)
            {
                return 0;
            }
            CsXmlNodePtr element = AppendEmptyElement(node, FormatXPath("%1Supplement"));
            AppendValueElement(element, FormatXPath("%1Filename"), supplement->GetFileName());
            CsXmlNodePtr method = AppendEmptyElement(element, FormatXPath("%1DigestMethod"));
            AppendAttribute(method, "Algorithm", supplement->GetDigestMethod());
            AppendValueElement(element, FormatXPath("%1DigestValue"), supplement->GetDigestValue());
            // Only a preview carries the attribute; for other supplements it is left out instead
            // of being written as "false".
            if (supplement->IsPreview())
            {
                AppendAttribute(element, "preview", CString("true"));
            }
            return 1;
        });
}

// Performs no check of file name or digest and returns 1 for every supplement.
int CsIDSupplementFiller::ValidateInstance(CString, CsIsDocBase*, CsIsDocDocumentBase*, CsIsDocValidationErrors*)
{
    return 1;
}
