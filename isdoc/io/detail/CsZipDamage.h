// SPDX-License-Identifier: MIT
#pragma once

#include "platform/CString.h"

// Why the ZIP reader refused an archive (not a ZIP at all, or damaged): one value per rule it keeps, each with a short
// sentence of the library's own that repeats nothing read from the file. A value is its sentence's identifier in the
// library's string tables, so it never changes.
class CsZipDamage
{
public:
    enum Reason
    {
        zdNone = 0,
        // The file does not begin as a ZIP archive does.
        zdNotZip = 1766,
        // The end records.
        zdNoEndRecord = 1720,
        zdEndNotLast = 1721,
        zdSeveralDisks = 1722,
        zdCutShort = 1723,
        zdZip64EndMissing = 1724,
        zdZip64EndDisagrees = 1725,
        // The central directory and its records.
        zdDirectoryEnd = 1726,
        zdFewerRecords = 1727,
        zdMoreRecords = 1728,
        zdRecordPastDirectory = 1729,
        zdRecordMalformed = 1730,
        zdCentralExtraFields = 1731,
        zdZip64SizesMissing = 1732,
        // The local headers and the entries' extents.
        zdLocalHeaderMismatch = 1733,
        zdLocalExtraFields = 1734,
        zdDuplicateName = 1735,
        zdIntoDirectory = 1736,
        zdOverlap = 1737,
        zdBytesBetween = 1738,
        zdDescriptorMismatch = 1739,
        // Names.
        zdControlCharacter = 1740,
        zdNotPlainPath = 1741,
        zdNameNotUtf8 = 1743,
        zdNameTooLong = 1759,
        zdUnicodePath = 1745,
        // Names as another reader spells them (CsZipSpellings): two entries (or a file and a folder another entry
        // needs) under one name, an entry under another's name, a spelling that is no plain path.
        zdNamesMeet = 1762,
        // Names without the UTF-8 flag that a reader in some code page reads as one name, and names too alike to be
        // compared in every code page (CsZipCodePages).
        zdNamesMeetInCodePage = 1742,
        zdNamesTooAlike = 1744,
        zdNameOfAnother = 1763,
        zdNameElsewhere = 1764,
        // Some reader finds another main document or manifest than the library (the package reading tells).
        zdMainElsewhere = 1765,
        // Kinds of file.
        zdExtraAttributes = 1746,
        zdSpecialFile = 1747,
        zdFolderAttributes = 1748,
        zdFolderWithData = 1749,
        zdFolderAndFile = 1750,
        // The MS-DOS volume-label attribute, for which unzip skips the entry.
        zdVolumeLabel = 1767,
        // Flags, methods, versions.
        zdStrongEncryption = 1751,
        zdUnknownFlags = 1752,
        zdUnknownMethod = 1753,
        zdNewerVersion = 1754,
        // The entries' data.
        zdStoredWithDescriptor = 1755,
        // A Unicode Path field without the UTF-8 flag and a data descriptor, for which unzip stops extracting.
        zdUnzipStops = 1769,
        zdStreamEndsEarly = 1756,
        zdStreamDamaged = 1757,
        zdSizeOrCrc = 1758,
        zdTooMuchData = 1761,
        // More entries than a package may hold (CsPackageLimits::GetMaxEntryCount).
        zdTooManyEntries = 1760
    };

    // The reason's sentence in the language CsISDOCResMgr has loaded; "" for zdNone.
    static CString Text(Reason reason);
};
