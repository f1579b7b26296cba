// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/io/detail/CsZipDamage.h"
#include "platform/CString.h"

#include <cstddef>
#include <cstdint>
#include <string>

// What one entry's headers must say so that every common reader (Info-ZIP unzip, libarchive from a file or a pipe,
// 7-Zip, Python's zipfile) extracts it under the name this reader lists, as a plain file or folder: each check gives
// zdNone, or the reason another reader would read the entry otherwise.
class CsZipEntryRules
{
public:
    // The name's bytes as the headers hold them, under the record's general purpose flags: readers drop control
    // characters and refuse bytes that are not UTF-8 under the flag. How each reader spells the name is
    // CsZipSpellings'; each spelling is then held to CheckPath.
    static CsZipDamage::Reason CheckName(const std::string& raw, unsigned flags);
    // One spelling of a name: readers strip "/", "." and ".." parts and take "\" and a drive letter as separators, so
    // only a plain relative path is written where it says (zdNotPlainPath); a part longer than 255 UTF-16 units is
    // more than NTFS, exFAT or any other common file system takes, and a path of at most 1024 bytes leaves room for
    // the folder it goes into (zdNameTooLong).
    static CsZipDamage::Reason CheckPath(const std::string& name);
    // A header's general purpose flags: only encryption (4.4.4 bit 0), the compressor's options, the data
    // descriptor and UTF-8 names are known to every reader alike.
    static CsZipDamage::Reason CheckFlags(unsigned flags);
    // The external attributes (4.4.15) of an entry whose name is a folder's or a file's, made by the system of
    // versionMadeBy. 7-Zip takes a Unix mode from the upper half whatever system wrote it, libarchive from a Unix host,
    // so the mode must be a plain file's or a folder's in any case; 7-Zip and libarchive also make a folder of MS-DOS's
    // folder attribute, and 7-Zip a link of Windows's reparse-point attribute. Info-ZIP unzip skips an entry with the
    // MS-DOS volume-label attribute from MS-DOS, Atari, OS/2 and NTFS: it writes no file or folder of it.
    static CsZipDamage::Reason CheckAttributes(std::uint32_t external, unsigned versionMadeBy, bool folder);
    // An extra field block (4.5) of a header whose raw name is rawName. misfit is the reason when a field runs past
    // the block or the zip64 field comes twice (readers would take different values). A Unicode Path field (0x7075)
    // must repeat the name as UTF-8 and pass its own check, version 1 and the CRC-32 of the header's name: unzip and
    // 7-Zip ignore a field of another version, which libarchive takes, and all three one of another CRC-32, reading
    // the header's name instead (unzip in its DOS code page); unicodePath tells whether there is one. libarchive takes
    // attributes from an "xl" field (0x6c78), which no other reader knows. zip64 is the zip64 field's data (null when
    // there is none) and zip64Length its length.
    static CsZipDamage::Reason CheckExtraFields(const unsigned char* extra, std::size_t length,
                                                const std::string& rawName, CsZipDamage::Reason misfit,
                                                const unsigned char*& zip64, std::size_t& zip64Length,
                                                bool& unicodePath);
    // Strict UTF-8: shortest forms only, no surrogates, nothing past U+10FFFF.
    static bool IsValidUtf8(const std::string& text);
    // The UTF-8 sequence that starts at offset i of text: its length and whether it is well formed (strictly, as
    // IsValidUtf8 holds it). Of an ill-formed one, the length of its maximal subpart, at least one byte: what a decoder
    // that replaces what is no UTF-8 takes for one U+FFFD (the Unicode standard's practice, 3.9).
    struct Utf8Step
    {
        std::size_t nLength;
        bool bWellFormed;
    };
    static Utf8Step Utf8StepAt(const std::string& text, std::size_t i);
};
