// SPDX-License-Identifier: MIT
#include "isdoc/io/CsIDAddressV52Filler.h"

#include "isdoc/model/CsIDAddress.h"

// Replaces the one step of the inherited Save that differs, without extracting digits.
void CsIDAddressV52Filler::SavePostalZone(CsXmlNodePtr address, CsIDAddress* object)
{
    AppendTextElement(address, FormatXPath("%1PostalZone"), object->GetPostalZone(), 1);
}
