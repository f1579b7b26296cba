// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/io/CsIDPartyFiller.h"

// The party from ISDOC 5.2 on, where "UserID" and "CatalogFirmIdentification" are optional: written only
// when they hold a text.
class FAKTURON_API CsIDPartyV52Filler : public CsIDPartyFiller
{
public:
    using CsIDPartyFiller::CsIDPartyFiller;

    void SaveUserId(CsXmlNodePtr identification, CsIDParty* party) override;
    void SaveCatalogFirmIdentification(CsXmlNodePtr identification, CsIDParty* party) override;
};
