// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace platform_detail
{
// Appends one code point below 0x110000 that is not a surrogate, as a surrogate pair from U+10000 on.
inline void AppendUtf16(char32_t cp, std::u16string& out)
{
    if (cp >= 0x10000)
    {
        cp -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (cp >> 10));
        out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
    else
    {
        out += static_cast<char16_t>(cp);
    }
}
} // namespace platform_detail
