// SPDX-License-Identifier: MIT
#pragma once

#include "common/CommonExport.h"
#include "platform/CString.h"

#include <cstddef>
#include <vector>

// A finished digest and the algorithm that produced it. Shared through std::shared_ptr, never copied.
class COMMON_API CsHashData
{
public:
    // Text forms of ToText.
    enum TextForm
    {
        tfBase64 = 0,
        tfHexLower = 1,
        tfHexUpper = 2,
    };

    // Algorithm -1 and no bytes.
    CsHashData();
    CsHashData(int algorithm, std::vector<unsigned char> data);
    CsHashData(const CsHashData&) = delete;
    CsHashData& operator=(const CsHashData&) = delete;

    int GetAlgorithm() const { return m_eAlgorithm; }
    const unsigned char* GetData() const { return m_Data.data(); }
    int GetSize() const { return static_cast<int>(m_Data.size()); }

    // Standard alphabet with "=" signs, or the URL-safe alphabet with them.
    CString ToBase64(int urlSafe) const;
    // Two digits per byte, no separator.
    CString ToHex(int upperCase) const;
    // One of TextForm; any other value gives an empty text.
    CString ToText(int form) const;

private:
    int m_eAlgorithm;
    std::vector<unsigned char> m_Data;
};
