// SPDX-License-Identifier: MIT
#include "isdoc/io/CsIDOriginalDocRefV601Filler.h"

#include "isdoc/model/CsIDOriginalDocRef.h"
#include "xml/CsXmlNode.h"

// Handles one item of the list of original documents. Neither SelectElement nor CreateElement can
// tell which item is meant, so both return an empty pointer and the caller has to supply the node.
// Fill and Save add the key attribute to the fields handled by the inherited ReadContent and
// SaveContent.
CsXmlNodePtr CsIDOriginalDocRefV601Filler::SelectElement()
{
    return CsXmlNodePtr();
}

CsXmlNodePtr CsIDOriginalDocRefV601Filler::CreateElement()
{
    return CsXmlNodePtr();
}

int CsIDOriginalDocRefV601Filler::Fill(CsIsDocBase* object, CsXmlNodePtr node)
{
    return CatchXmlErrors(
        [&]
        {
            auto* reference = dynamic_cast<CsIDOriginalDocRef*>(object);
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

int CsIDOriginalDocRefV601Filler::Save(CsIsDocBase* object, CsXmlNodePtr node)
{
    return CatchXmlErrors(
        [&]
        {
            auto* reference = dynamic_cast<CsIDOriginalDocRef*>(object);
            if (!reference)
            {
                return 0;
            }
            CsXmlNodePtr element = AppendEmptyElement(node, FormatXPath("%1OriginalDocumentReference"));
            // Without this test, several references without a key would all be written with the
            // same empty "id".
            if (!reference->GetKey().IsEmpty())
            {
                AppendAttribute(element, "id", reference->GetKey());
            }
            SaveContent(reference, element);
            return 1;
        });
}
