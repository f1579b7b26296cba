// SPDX-License-Identifier: MIT
#include "isdoc/io/CsPackageExtractor.h"

#include "common/CsFileUtils.h"
#include "isdoc/io/CsISDOCResMgr.h"
#include "isdoc/io/CsIsdocManifestDataFiller.h"
#include "isdoc/io/CsPackageFile.h"
#include "isdoc/io/CsPackageLimits.h"
#include "isdoc/io/CsPackageReadings.h"
#include "isdoc/io/detail/CsZipReader.h"
#include "isdoc/model/CsQvnISDOCConstants.h"

#include <optional>
#include <string>

namespace
{
// The library's texts of the refusals that come after the package opened (CsISDOCResMgr).
constexpr unsigned TextEncrypted = 1773;
constexpr unsigned TextTooLarge = 1774;
constexpr unsigned TextNoMainDocument = 1775;
constexpr unsigned TextUnreadable = 1776;
constexpr unsigned TextManifestEncrypted = 1777;

bool IsPackagePath(const CString& path)
{
    return CsFileUtils::FileExists(path) &&
           CsFileUtils::HasExtension(path, CsQvnISDOCConstants::ISDOC_PACKAGE_EXTENSION);
}

// Whether the name has the extension isdoc as names are compared (CsZipReader::KeyOf): one that a file system takes
// for it ("ISDOC", or "iſdoc", which APFS folds to "isdoc") marks a document for whoever opens the written file by it.
bool HasIsdocExtension(const CString& name)
{
    static const std::string key = CsZipReader::KeyOf(CsQvnISDOCConstants::ISDOC_STANDALONE_EXTENSION);
    const CString extension = CsFileUtils::GetExtension(name);
    return !extension.IsEmpty() && CsZipReader::KeyOf(extension) == key;
}

// The main document as the library (no reader) or one reader finds it by the names as it spells them: the entry named
// preferred, else the first file entry whose name has the extension isdoc.
int FindMainDocument(const CsZipReader& reader, const CString& preferred, std::optional<CsZipSpellings::Reader> as)
{
    if (!preferred.IsEmpty())
    {
        const int index = as ? reader.FindEntryAs(*as, preferred) : reader.FindEntry(preferred);
        if (index >= 0)
        {
            return index;
        }
    }
    for (int i = 0; i < reader.GetCount(); ++i)
    {
        const CsZipReader::Entry* entry = reader.GetEntry(i);
        if (!entry->bFolder && HasIsdocExtension(as ? CString(reader.GetSpelling(*as, i)) : entry->strName))
        {
            return i;
        }
    }
    return -1;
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
    CString reason;
    if (lookup.eFound == CsPackageReadings::fdFound)
    {
        return Extract(*lookup.pReading, package, target, refusal, reason, lookup.lstReadings, false);
    }
    return Extract(*CsPackageFile::Open(package), package, target, refusal, reason, {}, false);
}

int CsPackageExtractor::ExtractIsDocDocumentTo(const CsPackageFile& package, const CString& target, Refusal& refusal)
{
    CString reason;
    return ExtractIsDocDocumentTo(package, target, refusal, reason);
}

int CsPackageExtractor::ExtractIsDocDocumentTo(const CsPackageFile& package, const CString& target, Refusal& refusal,
                                               CString& reason)
{
    // The document's bytes are pinned as this reading's (their SHA-256), so that every later route handing out the
    // entry hands out what was shown; a reading that pinned other bytes of it before has a changed file.
    return Extract(package, package.GetPath(), target, refusal, reason, {package.shared_from_this()}, true);
}

int CsPackageExtractor::Extract(const CsPackageFile& package, const CString& path, const CString& target,
                                Refusal& refusal, CString& reason,
                                const std::vector<std::shared_ptr<const CsPackageFile>>& guards, bool pin)
{
    reason.Empty();
    refusal = package.GetOpenRefusal();
    if (refusal != prNone)
    {
        reason = package.GetOpenReason();
        return FALSE;
    }
    CsZipReader reader(package.GetReader(), CsZipReader::sfShared);
    // Once the load has taken an entry as the main document, that entry is the main document: the manifest, read
    // again, is no pinned entry and might now name another one.
    const CString main = package.GetMainEntry();
    bool elsewhere = false;
    bool manifestEncrypted = false;
    const int index = !IsPackagePath(path) ? -1
                      : main.IsEmpty()     ? GetIsDocDocumentZipIndex(reader, elsewhere, manifestEncrypted)
                                           : reader.FindEntry(main);
    const CsZipReader::Entry* entry = reader.GetEntry(index);
    const auto refuse = [&](Refusal why, const CString& text)
    {
        refusal = why;
        reason = text;
        return FALSE;
    };
    if (elsewhere)
    {
        return refuse(prDamaged, CsZipDamage::Text(CsZipDamage::zdMainElsewhere));
    }
    // The manifest names the main document: without it the first document found may be another one than whoever
    // has the password reads.
    if (manifestEncrypted)
    {
        return refuse(prEncrypted, CsISDOCResMgr::LoadStringA(TextManifestEncrypted));
    }
    if (entry == nullptr)
    {
        return refuse(prNoMainDocument, CsISDOCResMgr::LoadStringA(TextNoMainDocument));
    }
    if (entry->nUncompressedSize > CsPackageLimits::GetMaxDocumentSize())
    {
        return refuse(prTooLarge, CsISDOCResMgr::LoadStringA(TextTooLarge));
    }
    if (entry->bEncrypted)
    {
        return refuse(prEncrypted, CsISDOCResMgr::LoadStringA(TextEncrypted));
    }
    if (!CsPackageFile::ExtractGuarded(reader, index, target, TRUE, CsPackageLimits::GetMaxDocumentSize(), guards, pin))
    {
        return refuse(prUnreadable, CsISDOCResMgr::LoadStringA(TextUnreadable));
    }
    if (pin && main.IsEmpty())
    {
        package.SetMainEntry(entry->strName);
    }
    return TRUE;
}

int CsPackageExtractor::GetIsDocDocumentZipIndex(CsZipReader& reader, bool& elsewhere, bool& manifestEncrypted)
{
    const int manifest = reader.FindEntry(CsQvnISDOCConstants::ISDOC_MANIFEST_FILE_NAME);
    const CsZipReader::Entry* manifestEntry = reader.GetEntry(manifest);
    manifestEncrypted = manifestEntry != nullptr && !manifestEntry->bFolder && manifestEntry->bEncrypted;
    const CString preferred = GetPreferredIsdocFileNameFromManifest(reader, manifest);
    const int main = FindMainDocument(reader, preferred, std::nullopt);
    // A reader that spells names otherwise may find no manifest, or one the library does not see, or by the same
    // manifest no entry and then the first document of another name.
    elsewhere = false;
    if (!reader.HasOtherSpellings())
    {
        return main;
    }
    for (int speller = 0; speller < CsZipSpellings::srCount && !elsewhere; ++speller)
    {
        const auto as = static_cast<CsZipSpellings::Reader>(speller);
        elsewhere = reader.FindEntryAs(as, CsQvnISDOCConstants::ISDOC_MANIFEST_FILE_NAME) != manifest ||
                    FindMainDocument(reader, preferred, as) != main;
    }
    return main;
}

CString CsPackageExtractor::GetPreferredIsdocFileNameFromManifest(CsZipReader& reader, int manifest)
{
    if (manifest < 0 || reader.GetEntry(manifest)->bFolder)
    {
        return CString();
    }
    // The manifest is read in memory, bounded like the main document; it never needs a file.
    std::vector<BYTE> bytes;
    CsIsdocManifestData data;
    if (!reader.ReadEntryToMemory(manifest, CsPackageLimits::GetMaxDocumentSize(), bytes) ||
        !CsIsdocManifestDataFiller::Create()->ReadManifestText(
            CString(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size())), data))
    {
        return CString();
    }
    const CString name = data.GetMainDocumentFileName();
    return HasIsdocExtension(name) ? name : CString();
}
