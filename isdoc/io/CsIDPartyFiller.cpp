// SPDX-License-Identifier: MIT
#include "isdoc/io/CsIDPartyFiller.h"

#include "isdoc/model/CsIDAddress.h"
#include "isdoc/model/CsIDParty.h"
#include "isdoc/model/CsIDPerson.h"
#include "isdoc/model/CsIDRegister.h"
#include "isdoc/model/CsIDTaxScheme.h"
#include "xml/CsXmlNode.h"

// Maps a party and its parts to XML. Fill and Save handle the plain texts themselves and pass
// address, tax schemes, register entry and contact to LoadChild and WriteChild, each with the
// part's own element. Fill receives the wrapper and reaches down through "Party", whereas Save
// first creates "Party" inside the wrapper. Two virtual methods write the identification fields
// whose handling depends on the version, so a derived filler replaces only those.
int CsIDPartyFiller::Fill(CsIsDocBase* object, CsXmlNodePtr node)
{
    return CatchXmlErrors(
        [&]
        {
            auto* party = dynamic_cast<CsIDParty*>(object);
            if (!party || !node.Ptr())
            {
                return 0;
            }
            party->SetUserId(node->GetText(FormatXPath("%1Party/%1PartyIdentification/%1UserID")).GetValue());
            party->SetCatalogFirmIdentification(
                node->GetText(FormatXPath("%1Party/%1PartyIdentification/%1CatalogFirmIdentification")).GetValue());
            party->SetId(node->GetText(FormatXPath("%1Party/%1PartyIdentification/%1ID")).GetValue());
            party->SetName(node->GetText(FormatXPath("%1Party/%1PartyName/%1Name")).GetValue());

            // The address comes from the party and is loaded in place. Nothing is set back
            // afterwards, and the other parts work the same way.
            CsAddressPtr address = party->GetAddress();
            LoadChild(address.Ptr(), node->SelectNode(FormatXPath("%1Party/%1PostalAddress")));

            // A registration whose scheme is exactly "VAT" is the tax scheme, any other the second one; a later
            // element of the same kind overwrites an earlier one.
            CsXmlNodeList schemes = node->SelectNodes(FormatXPath("%1Party/%1PartyTaxScheme"));
            for (int i = 0; i < schemes.GetCount(); ++i)
            {
                CsXmlNodePtr scheme = schemes.GetNode(i);
                CsXmlNodePtr kindNode = scheme->SelectNode(FormatXPath("%1TaxScheme"));
                // A registration without a "TaxScheme" child gets an empty kind and therefore
                // counts as the second scheme.
                const CString kind = kindNode.Ptr() ? kindNode->GetText().GetValue() : CString();
                // With "VAT" followed by "TIN" both targets are loaded. A lone "TIN" loads only
                // the second one, which is the case where a 5.x party can still write it.
                CsTaxSchemePtr target = kind == "VAT" ? party->GetTaxScheme() : party->GetTaxSchemeSk();
                LoadChild(target.Ptr(), scheme);
            }

            CsRegisterPtr registerEntry = party->GetRegister();
            LoadChild(registerEntry.Ptr(), node->SelectNode(FormatXPath("%1Party/%1RegisterIdentification")));
            CsPersonPtr person = party->GetPerson();
            LoadChild(person.Ptr(), node->SelectNode(FormatXPath("%1Party/%1Contact")));
            party->SetFilled();
            return 1;
        });
}

int CsIDPartyFiller::Save(CsIsDocBase* object, CsXmlNodePtr node)
{
    return CatchXmlErrors(
        [&]
        {
            auto* party = dynamic_cast<CsIDParty*>(object);
            if (!party)
            {
                return 0;
            }
            CsXmlNodePtr partyElement = AppendEmptyElement(node, FormatXPath("%1Party"));
            CsXmlNodePtr identification = AppendEmptyElement(partyElement, FormatXPath("%1PartyIdentification"));
            // These two calls come before "ID" because the call order decides the order of the
            // elements in the file.
            SaveUserId(identification, party);
            SaveCatalogFirmIdentification(identification, party);
            AppendValueElement(identification, FormatXPath("%1ID"), party->GetId());
            // The name element is created by partyElement itself, so the pointer has to be tested
            // before it is used.
            if (partyElement.Ptr())
            {
                // "Name" is attached below "PartyName", which matches the path that Fill reads.
                partyElement->AppendChild(partyElement->CreateFreeElement(FormatXPath("%1Name"), party->GetName()),
                                          FormatXPath("%1PartyName"));
            }

            CsAddressPtr address = party->GetAddress();
            WriteChild(address.Ptr(), AppendEmptyElement(partyElement, FormatXPath("%1PostalAddress")));

            // The ISDOC 5 schemas admit one registration per party, ISDOC 6 any number: a 5.x party writes
            // its second scheme only in place of a tax scheme that is not filled.
            CsTaxSchemePtr taxScheme = party->GetTaxScheme();
            WriteChild(taxScheme.Ptr(),
                       AppendElement(partyElement, taxScheme.Ptr(), FormatXPath("%1PartyTaxScheme"), 0));
            CsTaxSchemePtr second = party->GetTaxSchemeSk();
            // With both schemes filled, version 5.3 gives false and writes only the tax scheme,
            // while 6.0 gives true and writes both. With only the second one filled, either
            // version writes it.
            const bool roomForSecond = GetDocumentVersion().GetMainVersion() >= 6 || !taxScheme->IsFilled();
            if (second->IsFilled() && roomForSecond)
            {
                WriteChild(second.Ptr(), AppendElement(partyElement, second.Ptr(), FormatXPath("%1PartyTaxScheme"), 0));
            }

            CsRegisterPtr registerEntry = party->GetRegister();
            WriteChild(registerEntry.Ptr(),
                       AppendElement(partyElement, registerEntry.Ptr(), FormatXPath("%1RegisterIdentification"), 0));
            CsPersonPtr person = party->GetPerson();
            WriteChild(person.Ptr(), AppendElement(partyElement, person.Ptr(), FormatXPath("%1Contact"), 0));
            return 1;
        });
}

// The last argument, 1, requests the element even for an empty text. The filler for 5.2 and later
// overrides this method to pass 0.
void CsIDPartyFiller::SaveUserId(CsXmlNodePtr identification, CsIDParty* party)
{
    AppendTextElement(identification, FormatXPath("%1UserID"), party->GetUserId(), 1);
}

void CsIDPartyFiller::SaveCatalogFirmIdentification(CsXmlNodePtr identification, CsIDParty* party)
{
    AppendTextElement(identification, FormatXPath("%1CatalogFirmIdentification"), party->GetCatalogFirmIdentification(),
                      1);
}

// Adds no checks for the party: the arguments are ignored and the error list stays as it was.
int CsIDPartyFiller::ValidateInstance(CString, CsIsDocBase*, CsIsDocDocumentBase*, CsIsDocValidationErrors*)
{
    return 1;
}
