// SPDX-License-Identifier: MIT
#include "common/CsHashData.h"

#include "common/CsBase64.h"

#include <utility>

CsHashData::CsHashData() : m_eAlgorithm(-1) {}

// The vector is taken by value and moved into the member, so a caller that passes a temporary
// hands over its bytes without a copy.
CsHashData::CsHashData(int algorithm, std::vector<unsigned char> data)
    : m_eAlgorithm(algorithm), m_Data(std::move(data))
{
}

CString CsHashData::ToBase64(int urlSafe) const
{
    return CsBase64().SetUrlSafe(urlSafe).Encode(m_Data);
}

CString CsHashData::ToHex(int upperCase) const
{
    return HexText(m_Data.data(), GetSize(), upperCase, CString());
}

// Base64 here means the standard alphabet; the URL-safe one has no TextForm value.
CString CsHashData::ToText(int form) const
{
    switch (form)
    {
    case tfBase64:
        return ToBase64(0);
    case tfHexLower:
        return ToHex(0);
    case tfHexUpper:
        return ToHex(1);
    default:
        return CString();
    }
}
