// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/FakturonExport.h"
#include "platform/CString.h"

#include <memory>
#include <vector>

class CsPackageFile;
class CsZipReader;

// Finds and extracts the main document of an .isdocx package: the entry the manifest ("manifest.xml" at the
// archive root) names when that entry exists and has the extension isdoc, else the first entry with the
// extension isdoc. Names are compared ignoring case and the composition of characters. A package in which another
// common ZIP reader, spelling the names its own way (CsZipSpellings), finds another manifest or by it another main
// document is damaged: a program reading it with that reader would show another invoice.
class FAKTURON_API CsPackageExtractor
{
public:
    // Why a package gave no main document. The values are the codes of the load records that carry them
    // (ISDOCRecognizedPackage::m_SchemaErrors), so they never change.
    enum Refusal
    {
        prNone = 0,
        // The file is not a ZIP archive at all.
        prNotZip = 301,
        // A ZIP archive whose directory is damaged or cut short, or in which another reader finds another main
        // document.
        prDamaged = 302,
        // Two entries of one name (ignoring case, "\" as "/").
        prDuplicateName = 303,
        // The main document is encrypted, or the manifest that names it.
        prEncrypted = 304,
        // The main document declares more than CsPackageLimits::GetMaxDocumentSize.
        prTooLarge = 305,
        // No entry with the extension isdoc.
        prNoMainDocument = 306,
        // The main document's entry cannot be inflated safely (a link, an unknown compression method, a size
        // or CRC-32 that does not match what the directory declares), the target cannot be written, or the package
        // is no longer the one a document's reading of the path read (another file at the path, or bytes other than
        // those its load pinned).
        prUnreadable = 307,
        // The path names a folder, a FIFO, a socket or a device: it is never read.
        prNotRegularFile = 308,
        // The package file cannot be opened.
        prFileUnreadable = 309
    };

    // Extracts the main document to target (an existing file is replaced once the entry has been read
    // whole and checked). FALSE when the package has no main document or extraction fails; the main
    // document is bounded by CsPackageLimits::GetMaxDocumentSize. A path that readings a document holds cover
    // (CsPackageReadings::Find) is read through them, and the main document must be the one their loads pinned.
    static int ExtractIsDocDocumentTo(const CString& package, const CString& target);
    // The same; on FALSE refusal says why (prNone on TRUE).
    static int ExtractIsDocDocumentTo(const CString& package, const CString& target, Refusal& refusal);
    // The same from a package already open, so that the main document comes from the file its attachments are
    // checked in; the load that calls it first pins the bytes it extracts (CsPackageFile::Pin).
    static int ExtractIsDocDocumentTo(const CsPackageFile& package, const CString& target, Refusal& refusal);
    // The same; on FALSE reason says why in a sentence of the library's texts (CsISDOCResMgr), the package's open
    // reason when it did not open ("" on TRUE).
    static int ExtractIsDocDocumentTo(const CsPackageFile& package, const CString& target, Refusal& refusal,
                                      CString& reason);

private:
    // The main document of the package found by path, written only when every reading in guards admits its bytes
    // (with pin, pinned in them as well).
    static int Extract(const CsPackageFile& package, const CString& path, const CString& target, Refusal& refusal,
                       CString& reason, const std::vector<std::shared_ptr<const CsPackageFile>>& guards, bool pin);
    // Both read the package the caller opened, so that one extraction reads the archive's directory once. elsewhere
    // tells that another reader finds another manifest or main document, manifestEncrypted that the manifest is
    // encrypted (its main document is then unknown).
    static int GetIsDocDocumentZipIndex(CsZipReader& reader, bool& elsewhere, bool& manifestEncrypted);
    static CString GetPreferredIsdocFileNameFromManifest(CsZipReader& reader, int manifest);
};
