// SPDX-License-Identifier: MIT
#include "isdoc/io/CsPackageExtractor.h"

#include "common/CsFileUtils.h"
#include "isdoc/io/CsIsdocManifestDataFiller.h"
#include "isdoc/io/CsPackageFile.h"
#include "isdoc/io/CsPackageLimits.h"
#include "isdoc/io/CsPackageReadings.h"
#include "isdoc/io/detail/CsZipReader.h"
#include "isdoc/model/CsQvnISDOCConstants.h"

namespace
{
bool IsPackagePath(const CString& path)
{
    return CsFileUtils::FileExists(path) &&
           CsFileUtils::HasExtension(path, CsQvnISDOCConstants::ISDOC_PACKAGE_EXTENSION);
}
} // namespace

int CsPackageExtractor::ExtractIsDocDocumentTo(const CString& package, const CString& target)
{
    Refusal refusal = prNone;
    return ExtractIsDocDocumentTo(package, target, refusal);
}

int CsPackageExtractor::ExtractIsDocDocumentTo(const CString& package, const CString& target, Refusal& refusal)
{
    // A path some document read from is read as that reading read it, as the ZIP helper's routes read it: the main
    // document handed out must be the one the reading's load pinned.
    const CsPackageReadings::Lookup lookup = CsPackageReadings::Shared().Find(package);
    if (lookup.eFound == CsPackageReadings::fdRefused)
    {
        refusal = prUnreadable;
        return FALSE;
    }
    if (lookup.eFound == CsPackageReadings::fdFound)
    {
        return Extract(*lookup.pReading, package, target, refusal, lookup.lstReadings, false);
    }
    return Extract(*CsPackageFile::Open(package), package, target, refusal, {}, false);
}

int CsPackageExtractor::ExtractIsDocDocumentTo(const CsPackageFile& package, const CString& target, Refusal& refusal)
{
    // The document's bytes are pinned as this reading's (their SHA-256), so that every later route handing out the
    // entry hands out what was shown; a reading that pinned other bytes of it before has a changed file.
    return Extract(package, package.GetPath(), target, refusal, {package.shared_from_this()}, true);
}

int CsPackageExtractor::Extract(const CsPackageFile& package, const CString& path, const CString& target,
                                Refusal& refusal, const std::vector<std::shared_ptr<const CsPackageFile>>& guards,
                                bool pin)
{
    refusal = package.GetOpenRefusal();
    if (refusal != prNone)
    {
        return FALSE;
    }
    CsZipReader reader(package.GetReader(), CsZipReader::sfShared);
    // Once the load has taken an entry as the main document, that entry is the main document: the manifest, read
    // again, is no pinned entry and might now name another one.
    const CString main = package.GetMainEntry();
    const int index = !IsPackagePath(path) ? -1
                      : main.IsEmpty()     ? GetIsDocDocumentZipIndex(reader)
                                           : reader.FindEntry(main);
    const CsZipReader::Entry* entry = reader.GetEntry(index);
    if (entry == nullptr)
    {
        refusal = prNoMainDocument;
        return FALSE;
    }
    if (entry->nUncompressedSize > CsPackageLimits::GetMaxDocumentSize())
    {
        refusal = prTooLarge;
        return FALSE;
    }
    if (entry->bEncrypted)
    {
        refusal = prEncrypted;
        return FALSE;
    }
    if (!CsPackageFile::ExtractGuarded(reader, index, target, TRUE, CsPackageLimits::GetMaxDocumentSize(), guards, pin))
    {
        refusal = prUnreadable;
        return FALSE;
    }
    if (pin && main.IsEmpty())
    {
        package.SetMainEntry(entry->strName);
    }
    return TRUE;
}

int CsPackageExtractor::GetIsDocDocumentZipIndex(CsZipReader& reader)
{
    const CString preferred = GetPreferredIsdocFileNameFromManifest(reader);
    if (!preferred.IsEmpty())
    {
        const int index = reader.FindEntry(preferred);
        if (index >= 0)
        {
            return index;
        }
    }
    for (int i = 0; i < reader.GetCount(); ++i)
    {
        const CsZipReader::Entry* entry = reader.GetEntry(i);
        if (!entry->bFolder &&
            CsFileUtils::HasExtension(entry->strName, CsQvnISDOCConstants::ISDOC_STANDALONE_EXTENSION))
        {
            return i;
        }
    }
    return -1;
}

CString CsPackageExtractor::GetPreferredIsdocFileNameFromManifest(CsZipReader& reader)
{
    for (int i = 0; i < reader.GetCount(); ++i)
    {
        if (reader.GetEntry(i)->strName.CompareNoCase(CsQvnISDOCConstants::ISDOC_MANIFEST_FILE_NAME) != 0)
        {
            continue;
        }
        // The manifest is read in memory, bounded like the main document; it never needs a file.
        std::vector<BYTE> bytes;
        CsIsdocManifestData data;
        if (!reader.ReadEntryToMemory(i, CsPackageLimits::GetMaxDocumentSize(), bytes) ||
            !CsIsdocManifestDataFiller::Create()->ReadManifestText(
                CString(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size())), data))
        {
            return CString();
        }
        const CString name = data.GetMainDocumentFileName();
        return CsFileUtils::HasExtension(name, CsQvnISDOCConstants::ISDOC_STANDALONE_EXTENSION) ? name : CString();
    }
    return CString();
}
