// SPDX-License-Identifier: MIT
#include "isdoc/io/CsIDAddressFiller.h"

#include "common/CsText.h"
#include "isdoc/model/CsIDAddress.h"
#include "xml/CsXmlNode.h"

// Moves a postal address between the model and the child elements of the node it is given. Fill
// reads each child into the model and marks it filled at the end; Save appends the same fields in
// the same order, with the country's code and name nested in an element of their own. Both work
// inside CatchXmlErrors and return 0 for an object that is not an address. The postal zone is
// written by a virtual method, so a derived filler can change that one field and keep the rest.
int CsIDAddressFiller::Fill(CsIsDocBase* object, CsXmlNodePtr node)
{
    return CatchXmlErrors(
        [&]
        {
            auto* address = dynamic_cast<CsIDAddress*>(object);
            if (!address || !node.Ptr())
            {
                return 0;
            }
            address->SetStreetName(node->GetText(FormatXPath("%1StreetName")).GetValue());
            address->SetBuildingNo(node->GetText(FormatXPath("%1BuildingNumber")).GetValue());
            address->SetCityName(node->GetText(FormatXPath("%1CityName")).GetValue());
            address->SetPostalZone(node->GetText(FormatXPath("%1PostalZone")).GetValue());
            address->SetCountryIdCode(node->GetText(FormatXPath("%1Country/%1IdentificationCode")).GetValue());
            address->SetCountryName(node->GetText(FormatXPath("%1Country/%1Name")).GetValue());
            address->SetFilled();
            return 1;
        });
}

int CsIDAddressFiller::Save(CsIsDocBase* object, CsXmlNodePtr node)
{
    return CatchXmlErrors(
        [&]
        {
            auto* address = dynamic_cast<CsIDAddress*>(object);
            if (!address)
            {
                return 0;
            }
            AppendValueElement(node, FormatXPath("%1StreetName"), address->GetStreetName());
            AppendValueElement(node, FormatXPath("%1BuildingNumber"), address->GetBuildingNo());
            AppendValueElement(node, FormatXPath("%1CityName"), address->GetCityName());
            // An override must append its element to this node, since the call's position sets the
            // zone's place between city and country.
            SavePostalZone(node, address);
            CsXmlNodePtr country = AppendEmptyElement(node, FormatXPath("%1Country"));
            AppendValueElement(country, FormatXPath("%1IdentificationCode"), address->GetCountryIdCode());
            AppendValueElement(country, FormatXPath("%1Name"), address->GetCountryName());
            return 1;
        });
}

void CsIDAddressFiller::SavePostalZone(CsXmlNodePtr address, CsIDAddress* object)
{
    const CString zone = object->GetPostalZone();
    const CString compact = CsText::RemoveWhitespace(zone);
    const CString digits = CsText::ExtractDigits(compact);
    // Stays the original text when neither branch applies, as for "n/a".
    CString written = zone;
    // The test for a digit sends an empty zone to the fallback whatever IsInteger answers for it.
    if (CsText::IsInteger(compact) && !digits.IsEmpty())
    {
        written = compact;
    }
    else if (!digits.IsEmpty())
    {
        // Letters are dropped and the digits joined: "SW1A 2AA" is written as 12.
        written = digits;
    }
    AppendValueElement(address, FormatXPath("%1PostalZone"), written);
}

int CsIDAddressFiller::ValidateInstance(CString, CsIsDocBase*, CsIsDocDocumentBase*, CsIsDocValidationErrors*)
{
    return 1;
}
