// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// How an entry's name is spelled from the bytes its central directory record holds: by this library, and by each common
// reader that may write it otherwise on disk. The library reads a name as the readers that spell it right do: UTF-8
// under the UTF-8 flag (4.4.4 bit 11) whatever system made it, UTF-8 without the flag when the bytes are valid UTF-8
// (as Info-ZIP unzip, libarchive and 7-Zip take them), and code page 437 otherwise (appendix D). Readers change a name
// by more than its code page, ASCII names too: unzip drops a VMS version (";1") from a file's name, and whatever
// extracts on Windows writes through Windows' path rules, which drop a trailing dot or space of each part (7-Zip writes
// each as "_"), and there Python, 7-Zip and .NET map the characters Windows forbids to "_". The spellings are what each
// reader was measured or is documented to write in a UTF-8 locale (Debian 12: unzip 6.0-28, Python 3.11; Python's
// zipfile, 7-Zip, .NET's and .NET Framework's ZipArchive on Windows, and Windows itself, in Czech and Slovak), and,
// rather than one program at a time, what any program on a Czech or Slovak system writes that reads a name without the
// flag in one of the code pages it may use. libarchive (bsdtar) and 7-Zip on Linux need no model here: libarchive only
// composes a flagged name, which keeps its key (names are compared after NFC), and 7-Zip there writes the bytes as they
// are, which are the library's name or no UTF-8 that any name could be. A reader that spells the same bytes otherwise
// does no harm, and neither does one that fails to write a file (a name too long for it); the reader (CsZipReader)
// refuses an archive only where a spelling leads elsewhere: two entries written to one file, an entry written where
// another's name is expected, or a path that is no plain file or folder inside the target folder.
class CsZipSpellings
{
public:
    enum Reader
    {
        // Info-ZIP unzip converts from the DOS code page the names of some systems, with the flag or without it, and
        // drops a VMS version from the last part of a file's name.
        srInfoZip = 0,
        // Python's zipfile reads a name without the flag in code page 437, even valid UTF-8.
        srPython,
        // Windows (its Explorer, Java's extraction there) reads a name without the flag in the OEM code page, 852 in
        // Czech and Slovak, and writes it through Windows' path rules.
        srWindowsCzech,
        // Python's zipfile on Windows: code page 437, its own replacement of the characters Windows forbids, then
        // Windows' path rules.
        srPythonWindows,
        // 7-Zip on Czech Windows: a name without the flag as a Unicode Path field gives it, else as UTF-8 from Unix
        // when it is valid, else in the OEM code page (852) from MS-DOS, NTFS and Unix and in the ANSI one (1250) from
        // other systems; the characters Windows forbids and the colon, and the trailing dots and spaces of each part,
        // each as "_", and "_" before a device's name.
        srSevenZipWindows,
        // .NET's ZipArchive (ZipFile.ExtractToDirectory) on Windows: every name as UTF-8, each run of bytes that is no
        // UTF-8 as U+FFFD, the characters Windows forbids and the colon as "_", then Windows' path rules.
        srDotNetWindows,
        // Any other program on a Czech or Slovak system that reads a name without the flag in one code page of those
        // it may use, and writes it through Windows' path rules: the ANSI code page 1250 (.NET Framework's ZipArchive,
        // and with it Windows PowerShell's Expand-Archive), the Western ones (850, 1252) of a program or system set
        // up so, and ISO 8859-1 and 8859-2. Code page 437 is Python's reading, 852 Windows' own, UTF-8 .NET's.
        srAnsi1250,
        srOem850,
        srAnsi1252,
        srIso8859_1,
        srIso8859_2,
        srCount
    };

    // What a name's bytes hold that some reader changes or that leads it out of the folder, found in one pass: a byte
    // past ASCII (a code page's letter, or 0xFF), a ";" (a VMS version for unzip), and for Windows a character it
    // forbids or a colon, a part ending in a dot or a space, or a part that may name a device.
    struct Traits
    {
        bool bPastAscii = false;
        bool bSemicolon = false;
        bool bWindows = false;
    };
    static Traits TraitsOf(const std::string& raw);

    // What a central directory record says that decides a name's spelling.
    struct Header
    {
        const std::string& strRaw;
        unsigned nFlags = 0;
        unsigned nVersionMadeBy = 0;
        std::uint32_t nExternal = 0;
        // The record holds a Unicode Path field (0x7075), which the caller has found to repeat the name and to pass
        // its own check.
        bool bUnicodePath = false;
        // The record holds extra field bytes, of any kind.
        bool bExtraFields = false;
        // TraitsOf the name.
        Traits traits;
    };

    // The name as this library reads it, in UTF-8; raw must have no control characters, and be valid UTF-8 when
    // flagged.
    static std::string LibraryName(const std::string& raw, unsigned flags);
    // The bytes the reader writes the name as (folders separated by "/", a folder's name ending in "/"); not always
    // UTF-8 (unzip writes ISO 8859-1). A file's name may come out empty or ending in "/": the reader writes no file
    // of it where the name says.
    static std::string Spelling(Reader reader, const Header& header);
    // False when every reader writes the name's bytes as they are and finds nothing in them that leads out of the
    // target folder: ASCII without a ";", nothing that Windows' path rules change or take for a device or a stream.
    static bool MaySpellOtherwise(const Header& header);
    // The same for one reader.
    static bool Changes(Reader reader, const Header& header);
    // True for a reader that writes through Windows' file system.
    static bool OnWindows(Reader reader) { return reader != srInfoZip && reader != srPython; }
    // True when what the reader makes of a name (its spelling) is no plain file or folder in the target folder: a
    // file's name with no last part, or, on Windows, a colon (a stream of the file its left side names) or a part
    // that names a device (CON, PRN, AUX, NUL, COM1 to COM9 and LPT1 to LPT9 with any extension).
    static bool ReachesNoPlainFile(Reader reader, const std::string& spelling, bool folder);
    // True when the part of a Windows spelling has the form Windows gives a long name's short (8.3) alias, such as
    // "FAKTUR~1.ISD": on a volume that keeps short names it reaches the file of another name of its folder.
    static bool IsShortNameForm(std::string_view part);
    // True when Windows gives the part (of a Windows spelling) a short alias of that form: it is no 8.3 name itself.
    static bool GetsShortAlias(std::string_view part);
};
