// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/io/detail/CsZipDamage.h"

#include <string>
#include <string_view>
#include <vector>

// Whether any reader may read two entries' names as one name in some code page: a name without the UTF-8 flag is read
// in the code page its reader chooses (The Unarchiver guesses one from the bytes, Windows takes its system's, bsdtar,
// Python and unar read the one they are told), and a name read so may fold to another entry's key, or to another name
// read in the same page, on a case-insensitive file system. The pages are every one iconv knows that reads ASCII as
// ASCII (the separators and dots of names are ASCII in every page a system uses for names; EBCDIC, UTF-7, UTF-16 and
// the ISO 2022 pages are none of them), single-byte and multibyte; a page that defines no character for a byte of a
// name reads no name of it (Python, unar and unzip fail on it; bsdtar writes a mark of its own). Each name's readings
// are first compared by their shape (the ASCII of their keys, decomposed, with each run of other characters as one
// mark, after Windows' path rules): names whose shapes differ in every page cannot meet. Names of one shape in some
// page are compared by their keys in that page, within a budget linear in the names' bytes; a package whose names are
// so alike that the budget runs out is refused too.
class CsZipCodePages
{
public:
    struct Name
    {
        // The name's bytes as the directory holds them.
        std::string_view strRaw;
        // True when the name has no UTF-8 flag and a byte past ASCII: readers may read it in any code page.
        bool bCodePages = false;
        // The key of the library's reading of it (CsZipReader::KeyOf).
        std::string_view strKey;
    };
    // zdNone, zdNamesMeetInCodePage when some page reads two names as one name, zdNamesTooAlike when the names are too
    // alike to be compared within the budget.
    static CsZipDamage::Reason Check(const std::vector<Name>& names);
    // The names of the code pages the check reads names in, as iconv knows them.
    static std::vector<std::string> PageNames();
};
