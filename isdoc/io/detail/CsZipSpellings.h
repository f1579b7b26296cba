// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

// How an entry's name is spelled from the bytes its central directory record holds: by this library, and by each
// common reader that may write it otherwise on disk. The library reads a name as the readers that spell it right do:
// UTF-8 under the UTF-8 flag (4.4.4 bit 11) whatever system made it, UTF-8 without the flag when the bytes are valid
// UTF-8 (as Info-ZIP unzip, libarchive and 7-Zip take them), and code page 437 otherwise (appendix D). The other
// spellings are what each reader was measured to write in a UTF-8 locale (Debian 12: unzip 6.0-28, Python 3.11), and
// what Windows makes of a name without the flag in the OEM code page of Czech and Slovak. libarchive (bsdtar) and
// 7-Zip need no model here: libarchive only composes a flagged name, which keeps its key (names are compared after
// NFC), and 7-Zip writes the bytes as they are, which are the library's name or no UTF-8 that any name could be. A
// reader that spells the same bytes otherwise does no harm; the reader (CsZipReader) refuses an archive only where a
// spelling leads elsewhere: two entries written to one file, an entry written where another's name is expected, or a
// path that is no plain path inside the target folder.
class CsZipSpellings
{
public:
    enum Reader
    {
        // Info-ZIP unzip converts from the DOS code page the names of some systems, with the flag or without it.
        srInfoZip = 0,
        // Python's zipfile reads a name without the flag in code page 437, even valid UTF-8.
        srPython,
        // Windows (its Explorer, 7-Zip there) reads a name without the flag in the OEM code page, 852 in Czech and
        // Slovak.
        srWindowsCzech,
        srCount
    };

    // What a central directory record says that decides a name's spelling.
    struct Header
    {
        const std::string& strRaw;
        unsigned nFlags = 0;
        unsigned nVersionMadeBy = 0;
        std::uint32_t nExternal = 0;
        // The record holds a Unicode Path field (0x7075), which the caller has found to repeat the name.
        bool bUnicodePath = false;
        // The record holds extra field bytes, of any kind.
        bool bExtraFields = false;
    };

    // The name as this library reads it, in UTF-8; raw must have no control characters, and be valid UTF-8 when
    // flagged.
    static std::string LibraryName(const std::string& raw, unsigned flags);
    // The bytes the reader writes the name as (folders separated by "/"); not always UTF-8 (unzip writes ISO 8859-1).
    static std::string Spelling(Reader reader, const Header& header);
    // False when a reader is certain to spell every name as the library does: an ASCII name.
    static bool MaySpellOtherwise(const std::string& raw);
    // False when the reader writes the name's bytes as they are.
    static bool Changes(Reader reader, const Header& header);
};
