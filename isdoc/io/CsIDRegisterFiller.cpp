// SPDX-License-Identifier: MIT
#include "isdoc/io/CsIDRegisterFiller.h"

#include "isdoc/model/CsIDRegister.h"
#include "xml/CsXmlNode.h"

// Transfers the keeper, file reference and date of a register entry between the model object and
// its element. The version 5.3 filler calls both Fill and Save as its fallback, so a change here
// also affects newer documents.
int CsIDRegisterFiller::Fill(CsIsDocBase* object, CsXmlNodePtr node)
{
    return CatchXmlErrors(
        [&]
        {
            auto* entry = dynamic_cast<CsIDRegister*>(object);
            if (!entry || !node.Ptr())
            {
                return 0;
            }
            entry->SetRegisterKeeper(node->GetText(FormatXPath("%1RegisterKeptAt")).GetValue());
            entry->SetRegisterFileRef(node->GetText(FormatXPath("%1RegisterFileRef")).GetValue());
            // The date is read as a date value, not as text, and Save formats it again.
            entry->SetRegistrationDate(node->GetDateTime(FormatXPath("%1RegisterDate")).GetValue());
            entry->SetFilled();
            return 1;
        });
}

int CsIDRegisterFiller::Save(CsIsDocBase* object, CsXmlNodePtr node)
{
    return CatchXmlErrors(
        [&]
        {
            auto* entry = dynamic_cast<CsIDRegister*>(object);
            if (!entry)
            {
                return 0;
            }
            AppendValueElement(node, FormatXPath("%1RegisterKeptAt"), entry->GetRegisterKeeper());
            AppendValueElement(node, FormatXPath("%1RegisterFileRef"), entry->GetRegisterFileRef());
            // The pattern puts the year first and pads month and day, so 5 March 2020 is written
            // as 2020-03-05.
            AppendValueElement(node, FormatXPath("%1RegisterDate"), entry->GetRegistrationDate(), "yyyy-MM-dd");
            return 1;
        });
}

int CsIDRegisterFiller::ValidateInstance(CString, CsIsDocBase*, CsIsDocDocumentBase*, CsIsDocValidationErrors*)
{
    return 1;
}
