// SPDX-License-Identifier: MIT
// Document recognition and loading from a file path: the road from a path to a filled model document.
#include "common/CsFileUtils.h"
#include "isdoc/io/CsIsDocDocumentRecognitier.h"
#include "isdoc/io/CsIsDocInvoiceFactory.h"
#include "isdoc/io/CsIsDocInvoiceV521Factory.h"
#include "isdoc/io/CsIsDocInvoiceV522Factory.h"
#include "isdoc/io/CsIsDocInvoiceV523Factory.h"
#include "isdoc/io/CsIsDocInvoiceV52Factory.h"
#include "isdoc/io/CsIsDocInvoiceV531Factory.h"
#include "isdoc/io/CsIsDocInvoiceV53Factory.h"
#include "isdoc/io/CsIsDocInvoiceV601Factory.h"
#include "isdoc/io/CsIsDocInvoiceV602Factory.h"
#include "isdoc/io/CsPackageExtractor.h"
#include "isdoc/io/CsPackageFile.h"
#include "isdoc/io/CsPackageLimits.h"
#include "isdoc/io/detail/CsDamagedPackage.h"
#include "isdoc/io/detail/CsPrivateTempFolder.h"
#include "isdoc/model/CsIsDocDocumentBase.h"
#include "isdoc/model/CsQvnISDOCConstants.h"
#include "platform/CException.h"
#include "xml/CsReadingStop.h"
#include "xml/CsXmlDoc.h"
#include "xml/XmlExceptionCodes.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

ISDOCRecognizedPackage CsIsDocDocumentRecognitier::LoadISDOCDocumentComplete(const CString& path)
{
    ISDOCRecognizedPackage package;
    package.Init();
    package.m_sSourcePath = path;
    // A file that is not read as XML keeps its reason in the error list, where schema errors go too.
    package.m_Detail = GetDocumentInfoInternal(path, TRUE, &package.m_SchemaErrors, &package.m_pPackageFile);
    // A package's entries' data are read through by its attachment check, or here when the load ends before it: a
    // damaged package is refused as a whole, with the reason the open gives, whatever else the load found.
    const std::shared_ptr<CsPackageFile> file = package.m_pPackageFile;
    detail::RunRefusingDamagedPackage(file.get(), [&package] { CompletePackage(package); });
    if (file && !file->CheckData())
    {
        package.Init();
        package.m_sSourcePath = path;
        package.m_Detail = CreateDetail();
        package.m_SchemaErrors.Add(
            CsXmlSchemaValidationException(file->GetOpenRefusal(), -1, -1, file->GetOpenReason()));
    }
    return package;
}

void CsIsDocDocumentRecognitier::CompletePackage(ISDOCRecognizedPackage& package)
{
    if (package.m_Detail.m_bSupported)
    {
        package.m_pFactory = GetDocumentFactory(package.m_Detail);
        if (CsIsDocInvoiceFactory* factory = CsIsDocInvoiceFactory::FromFactory(package.m_pFactory))
        {
            package.m_pDocument = factory->GetDocument(package);
        }
    }
    package.m_bComplete = package.m_Detail.m_bSupported && package.m_pFactory && package.m_pDocument ? 1 : 0;
}

CsXmlSchemaValidationException CsIsDocDocumentRecognitier::LoadFailure(int reason, const char* text)
{
    CsXmlSchemaValidationException failure(XmlExceptionCodes::LOAD_FAILED, -1, -1, CString(text));
    failure.m_iReason = reason;
    return failure;
}

void CsIsDocDocumentRecognitier::AddLoadFailures(const CsXmlDocPtr& document,
                                                 CsList<CsXmlSchemaValidationException>& reasons)
{
    const CsList<CsXmlSchemaValidationException> found = document->GetLastValidationExceptions();
    for (int i = 0; i < found.GetCount(); ++i)
    {
        reasons.Add(found.GetAt(i));
    }
    if (found.GetCount() == 0 && document->GetUnderlyingDoc() != nullptr)
    {
        // Parsed, but without a root element.
        reasons.Add(LoadFailure(CsXmlSchemaValidationException::lrEmpty, "The document has no root element."));
    }
}

IsDocDocumentDetail CsIsDocDocumentRecognitier::GetDocumentInfo(const CString& path)
{
    return GetDocumentInfoInternal(path, FALSE);
}

CsIsDocFillFactoryPtr CsIsDocDocumentRecognitier::GetDocumentFactory(IsDocDocumentDetail& detail)
{
    if (!CheckSupport(&detail) || detail.m_iDocumentKind != IsDocDocumentTypes::Invoice)
    {
        return CsIsDocFillFactoryPtr();
    }
    return GetInvoiceFactory(detail);
}

CsIsDocFillFactoryPtr CsIsDocDocumentRecognitier::GetDocumentFactory(const CString& path)
{
    IsDocDocumentDetail detail = GetDocumentInfo(path);
    return GetDocumentFactory(detail);
}

CsIsDocFillFactoryPtr CsIsDocDocumentRecognitier::GetInvoiceFactory(IsDocDocumentDetail detail)
{
    const CsISDOCVersion& version = detail.m_Version;
    if (version == CsISDOCVersion(5, 1, 0))
    {
        return CsIsDocFillFactoryPtr(new CsIsDocInvoiceFactory(version));
    }
    if (version == CsISDOCVersion(5, 2, 0))
    {
        return CsIsDocFillFactoryPtr(new CsIsDocInvoiceV52Factory(version));
    }
    if (version == CsISDOCVersion(5, 2, 1))
    {
        return CsIsDocFillFactoryPtr(new CsIsDocInvoiceV521Factory(version));
    }
    if (version == CsISDOCVersion(5, 2, 2))
    {
        return CsIsDocFillFactoryPtr(new CsIsDocInvoiceV522Factory(version));
    }
    if (version == CsISDOCVersion(5, 2, 3))
    {
        return CsIsDocFillFactoryPtr(new CsIsDocInvoiceV523Factory(version));
    }
    if (version == CsISDOCVersion(5, 3, 0))
    {
        return CsIsDocFillFactoryPtr(new CsIsDocInvoiceV53Factory(version));
    }
    if (version == CsISDOCVersion(5, 3, 1))
    {
        return CsIsDocFillFactoryPtr(new CsIsDocInvoiceV531Factory(version));
    }
    if (version == CsISDOCVersion(6, 0, 1))
    {
        return CsIsDocFillFactoryPtr(new CsIsDocInvoiceV601Factory(version));
    }
    if (version == CsISDOCVersion(6, 0, 2))
    {
        return CsIsDocFillFactoryPtr(new CsIsDocInvoiceV602Factory(version));
    }
    return CsIsDocFillFactoryPtr();
}

IsDocDocumentDetail CsIsDocDocumentRecognitier::GetDocumentInfoInternal(const CString& path, int keepXml,
                                                                        CsList<CsXmlSchemaValidationException>* reasons,
                                                                        std::shared_ptr<CsPackageFile>* opened)
{
    IsDocDocumentDetail detail = CreateDetail();
    if (path.IsEmpty() || !CsFileUtils::FileExists(path))
    {
        // A file gone since it was chosen (deleted, moved, renamed) is refused with its reason like any other.
        if (reasons != nullptr)
        {
            CsXmlSchemaValidationException failure =
                LoadFailure(CsXmlSchemaValidationException::lrUnreadable, "The file does not exist.");
            failure.m_iSystemError = ENOENT;
            reasons->Add(failure);
        }
        return detail;
    }
    if (CsFileUtils::HasExtension(path, CsQvnISDOCConstants::ISDOC_PACKAGE_EXTENSION))
    {
        // The main document is recognised from a copy in the library's private folder, which goes with the
        // copy whatever happens below.
        CsPrivateTempFolder temp;
        const CString mainDocument = temp.NewFile(CsQvnISDOCConstants::ISDOC_STANDALONE_EXTENSION);
        CsPackageExtractor::Refusal refusal = CsPackageExtractor::prUnreadable;
        CString reason;
        // A load reads every entry's data once, with its attachment check (see LoadISDOCDocumentComplete).
        const std::shared_ptr<CsPackageFile> file =
            CsPackageFile::Open(path, opened != nullptr ? CsPackageFile::dcWithCheck : CsPackageFile::dcAtOpen);
        if (mainDocument.IsEmpty() || !CsPackageExtractor::ExtractIsDocDocumentTo(*file, mainDocument, refusal, reason))
        {
            // A package with a damaged entry is refused for it, as an open that read every entry refuses it.
            if (!mainDocument.IsEmpty() && file->IsDataCheckPending() && !file->CheckData())
            {
                refusal = file->GetOpenRefusal();
                reason = file->GetOpenReason();
            }
            if (reasons != nullptr)
            {
                // The record names no entry: a name read from the archive is not ours to repeat. The reason is in
                // our own words (how the package is damaged, why it gave no main document), or the system's.
                reasons->Add(CsXmlSchemaValidationException(refusal, -1, -1, reason));
            }
            return detail;
        }
        RecognizeDocument(mainDocument, detail, reasons);
        detail.m_bPackage = 1;
        if (opened != nullptr)
        {
            *opened = file;
        }
    }
    else
    {
        RecognizeDocument(path, detail, reasons);
    }
    if (!keepXml)
    {
        detail.m_pXmlDoc = CsXmlDocPtr(static_cast<CsXmlDoc*>(nullptr));
    }
    return detail;
}

void CsIsDocDocumentRecognitier::RecognizeDocument(const CString& path, IsDocDocumentDetail& detail,
                                                   CsList<CsXmlSchemaValidationException>* reasons,
                                                   const CString* bytes)
{
    try
    {
        // A document is parsed in memory whole: one larger than the document limit is not read at all, nor is
        // anything but a regular file (opened without blocking, so a FIFO cannot hang the check).
        CsFileUtils::ReadRefusal refusal = CsFileUtils::rrNone;
        std::uint64_t size = bytes != nullptr ? static_cast<std::uint64_t>(bytes->GetLength()) : 0;
        bool readable = true;
        int error = 0;
        if (bytes == nullptr)
        {
            const int fd = CsFileUtils::OpenForReading(path, refusal, &size);
            error = errno;
            readable = fd >= 0;
            if (readable)
            {
                ::close(fd);
            }
        }
        if (!readable || size > CsPackageLimits::GetMaxDocumentSize())
        {
            if (reasons != nullptr)
            {
                using Reason = CsXmlSchemaValidationException;
                CsXmlSchemaValidationException failure =
                    readable ? LoadFailure(Reason::lrTooLarge, "The document is larger than the size limit.")
                    : refusal == CsFileUtils::rrNotRegularFile
                        ? LoadFailure(Reason::lrNotRegularFile, "The path does not name a regular file.")
                        : LoadFailure(Reason::lrUnreadable, "The file cannot be read.");
                // Why the system refused the file, in its own words where the user reads it.
                failure.m_iSystemError = failure.m_iReason == Reason::lrUnreadable ? error : 0;
                reasons->Add(failure);
            }
            detail.Init();
            return;
        }
        // A reading given up before its parse reads nothing more.
        if (!CsReadingStop::Begin(CsReadingStop::stParse))
        {
            detail.Init();
            return;
        }
        CsXmlDocPtr document(new CsXmlDoc(path));
        if (bytes != nullptr ? document->Load(*bytes, TRUE) : document->Load())
        {
            detail.m_pXmlDoc = document;
            RecognizeDocumentType(document, &detail);
        }
        else
        {
            if (reasons != nullptr)
            {
                AddLoadFailures(document, *reasons);
            }
            detail.Init();
        }
    }
    catch (CException* e)
    {
        e->Delete();
    }
}
