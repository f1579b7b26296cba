// SPDX-License-Identifier: MIT
#include "isdoc/io/CsIDPartyV52Filler.h"

#include "isdoc/model/CsIDParty.h"

// Replaces the two identification writers of the party so that an empty text leaves its element
// out; reading and all other writing are inherited unchanged.
void CsIDPartyV52Filler::SaveUserId(CsXmlNodePtr identification, CsIDParty* party)
{
    AppendTextElement(identification, FormatXPath("%1UserID"), party->GetUserId(), 0);
}

void CsIDPartyV52Filler::SaveCatalogFirmIdentification(CsXmlNodePtr identification, CsIDParty* party)
{
    AppendTextElement(identification, FormatXPath("%1CatalogFirmIdentification"), party->GetCatalogFirmIdentification(),
                      0);
}
