// SPDX-License-Identifier: MIT
#include "isdoc/io/CsIDPersonFiller.h"

#include "isdoc/model/CsIDPerson.h"
#include "xml/CsXmlNode.h"

// Transfers the three contact texts of a person between the model object and the "Contact"
// element. Fill and Save both work directly on the element they are given, since the party filler
// has already selected or created it.
int CsIDPersonFiller::Fill(CsIsDocBase* object, CsXmlNodePtr node)
{
    return CatchXmlErrors(
        [&]
        {
            auto* person = dynamic_cast<CsIDPerson*>(object);
            if (!person || !node.Ptr())
            {
                return 0;
            }
            person->SetName(node->GetText(FormatXPath("%1Name")).GetValue());
            person->SetPhone(node->GetText(FormatXPath("%1Telephone")).GetValue());
            person->SetEmail(node->GetText(FormatXPath("%1ElectronicMail")).GetValue());
            // Marks the person as filled even if none of the three elements was found; the
            // presence of the contact element is enough.
            person->SetFilled();
            return 1;
        });
}

int CsIDPersonFiller::Save(CsIsDocBase* object, CsXmlNodePtr node)
{
    return CatchXmlErrors(
        [&]
        {
            auto* person = dynamic_cast<CsIDPerson*>(object);
            if (!person)
            {
                return 0;
            }
            // The closing 0 in these calls makes the element optional, so a person with only a
            // telephone number yields a single child.
            AppendTextElement(node, FormatXPath("%1Name"), person->GetName(), 0);
            AppendTextElement(node, FormatXPath("%1Telephone"), person->GetPhone(), 0);
            AppendTextElement(node, FormatXPath("%1ElectronicMail"), person->GetEmail(), 0);
            return 1;
        });
}

int CsIDPersonFiller::ValidateInstance(CString, CsIsDocBase*, CsIsDocDocumentBase*, CsIsDocValidationErrors*)
{
    return 1;
}
