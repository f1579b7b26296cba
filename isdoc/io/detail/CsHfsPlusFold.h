// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>

// How HFS+ (Mac OS Extended) compares file names: unit by unit (UTF-16, the name decomposed), each unit first mapped
// by Apple's case-folding table and a unit mapped to 0 skipped (Technical Note TN1150, "HFS Plus Volume Format",
// FastUnicodeCompare). The table is HFS+'s own, the one Linux's hfsplus driver holds (fs/hfsplus/tables.c) and Debian's
// libhfsp compares by; tools/make-hfsplus-fold.sh writes it from libhfsp.
class CsHfsPlusFold
{
public:
    // A unit the table changes: what HFS+ compares in its place (0: nothing, the unit is ignored).
    struct Change
    {
        char16_t nUnit;
        char16_t nFolded;
    };
    // Every unit the table changes, in the order of the units.
    static const Change* Changes(std::size_t& count);
    // What HFS+ compares in the place of unit.
    static char16_t Of(char16_t unit);
};
