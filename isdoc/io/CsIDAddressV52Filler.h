// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/io/CsIDAddressFiller.h"

// The address from ISDOC 5.2 on, where the postal zone is a text: written unchanged, also when empty.
class FAKTURON_API CsIDAddressV52Filler : public CsIDAddressFiller
{
public:
    using CsIDAddressFiller::CsIDAddressFiller;

    void SavePostalZone(CsXmlNodePtr address, CsIDAddress* object) override;
};
