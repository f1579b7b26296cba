// SPDX-License-Identifier: MIT
// The invoice factory's saving road: attachments checked and digested, the model written into XML, the
// XML checked against the version's schema, then signed and written as a file or packed with its
// attachments. Nothing reaches the target until the whole result is complete.
#include "common/CsFileUtils.h"
#include "isdoc/io/CsIsDocInvoiceFactory.h"
#include "isdoc/io/CsIsdocManifestData.h"
#include "isdoc/io/detail/CsPrivateTempFolder.h"
#include "isdoc/model/CsIDSupplement.h"
#include "isdoc/model/CsIsDocDocumentBase.h"
#include "isdoc/model/CsIsDocInvoiceBase.h"
#include "isdoc/model/CsQvnISDOCConstants.h"
#include "isdoc/model/CsSupplements.h"
#include "platform/CException.h"
#include "xml/CsLib2Xml.h"
#include "xml/CsXmlDSignature.h"
#include "xml/CsXmlDoc.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace
{
// Save problems; 209 and 210 are the codes documents and callers have always seen for attachments.
constexpr int SupplementNotFound = 209;
constexpr int SupplementNotReadable = 210;
constexpr int SchemaError = 211;
constexpr int SigningFailed = 212;
constexpr int WritingFailed = 213;
constexpr int BuildingFailed = 214;

void AddProblem(CsDocSaveCtx& ctx, int code, const CString& message, const CString& path)
{
    ctx.GetExceptions().Add(CsIsDocSaveException(code, message, path));
}

// A regular file that can be opened for reading; a folder, a FIFO or a device at the path does not count.
bool IsReadableFile(const CString& path)
{
    CsFileUtils::ReadRefusal refusal = CsFileUtils::rrNone;
    const int fd = CsFileUtils::OpenForReading(path, refusal);
    if (fd < 0)
    {
        return false;
    }
    ::close(fd);
    return true;
}

// Signing is asked for by a certificate record that names a certificate, as for signing a file in place.
bool WantsSignature(const CsCertInfo& cert)
{
    return !cert.GetCertificateName().IsEmpty();
}
} // namespace

CsDocSaveCtx CsIsDocInvoiceFactory::SaveDocument(CString path, CsIsDocDocumentPtr document, CsCertInfo cert,
                                                 HashAlgorithm::HashAlgorithmEnum algorithm)
{
    return SaveDocument(std::move(path), std::move(document), std::move(cert), algorithm, SaveCallback());
}

CsDocSaveCtx CsIsDocInvoiceFactory::SaveDocument(CString path, CsIsDocDocumentPtr document, CsCertInfo cert,
                                                 HashAlgorithm::HashAlgorithmEnum algorithm,
                                                 const SaveCallback& callback)
{
    CsDocSaveCtx ctx = GetSaveCtx(path);
    CsIsDocInvoicePtr invoice(document);
    if (!invoice.Ptr() || path.IsEmpty())
    {
        return ctx;
    }
    PurgeSupplements(invoice, ctx);
    SignSupplements(invoice, algorithm);
    ValidateTargetFilePath(ctx, invoice);

    CsXmlDocPtr target;
    target->SetSelectionNamespace(GetSelectionNamespace());
    target->CreateNewDocument();
    SetCurrentSource(target);
    SetSelectionNamespaceAlias("");
    document->SetFillerFactory(CsIsDocFillFactoryPtr(this));
    if (!document->WriteInstance())
    {
        AddProblem(ctx, BuildingFailed, "Could not write the document", ctx.GetDocumentPath());
        return ctx;
    }
    target->AddDocumentNamespace("", GetDocumentNamespace());

    if (callback)
    {
        callback(&ctx);
        ctx.SetIsSuccessfullySaved(0);
        if (ctx.GetDocumentPath().IsEmpty())
        {
            return ctx;
        }
        ValidateTargetFilePath(ctx, invoice);
    }

    // The elements were built without a namespace and take the default one only when read back, so the check
    // runs on the text as it will be written, parsed again: what is validated and signed is what is stored.
    CString text;
    CsXmlDocPtr written;
    if (!target->SaveToString(text) || !written->Load(text, 1))
    {
        AddProblem(ctx, BuildingFailed, "Could not write the document", ctx.GetDocumentPath());
        return ctx;
    }
    SetCurrentSource(written);
    DoPostLoadSteps(0);
    SetSelectionNamespaceAlias("");
    const CsList<CsXmlSchemaValidationException> errors = GetLastValidationExceptions();
    for (int i = 0; i < errors.GetCount(); ++i)
    {
        CString message;
        message.Format("Schema error on line %d: %s", errors[i].GetLineNumber(), errors[i].GetMessage().GetString());
        AddProblem(ctx, SchemaError, message, ctx.GetDocumentPath());
    }
    if (errors.GetCount() != 0)
    {
        return ctx;
    }

    if (ctx.GetPerformSave() && (ctx.GetOverwrite() || !ctx.FileExists()))
    {
        ctx.SetIsSuccessfullySaved(CreateInvoiceFile(ctx, invoice, written, cert, algorithm));
    }
    return ctx;
}

void CsIsDocInvoiceFactory::PurgeSupplements(CsIsDocInvoicePtr invoice, CsDocSaveCtx& ctx)
{
    if (!invoice.Ptr())
    {
        return;
    }
    CsSupplementsPtr supplements = invoice->GetSupplementList();
    for (int i = supplements->GetCount() - 1; i >= 0; --i)
    {
        CsSupplementPtr supplement = supplements->GetAt(i);
        const CString diskPath = supplement->GetFullDiskPath();
        if (!CsFileUtils::FileExists(diskPath) || supplement->GetFileName().IsEmpty() || !supplement->IsFilled())
        {
            AddProblem(ctx, SupplementNotFound, "Could not find supplement file", diskPath);
            supplements->RemoveAt(i);
        }
        else if (!IsReadableFile(diskPath))
        {
            AddProblem(ctx, SupplementNotReadable, "Could not open given supplement file", diskPath);
            supplements->RemoveAt(i);
        }
    }
}

void CsIsDocInvoiceFactory::SignSupplements(CsIsDocInvoicePtr invoice, HashAlgorithm::HashAlgorithmEnum algorithm)
{
    if (!invoice.Ptr())
    {
        return;
    }
    CsSupplementsPtr supplements = invoice->GetSupplementList();
    for (int i = 0; i < supplements->GetCount(); ++i)
    {
        CsSupplementPtr supplement = supplements->GetAt(i);
        supplement->SetDigestMethod(HashAlgorithm::ToUri(algorithm));
        supplement->CalculateDigestValue();
        supplement->SetFilled();
    }
}

void CsIsDocInvoiceFactory::ValidateTargetFilePath(CsDocSaveCtx& ctx, CsIsDocInvoicePtr invoice)
{
    const int package = invoice.Ptr() && invoice->GetSupplementList()->GetCount() > 0 ? TRUE : FALSE;
    ctx.SetIsPackage(package);
    const CString& extension =
        package ? CsQvnISDOCConstants::ISDOC_PACKAGE_EXTENSION : CsQvnISDOCConstants::ISDOC_STANDALONE_EXTENSION;
    CString path = ctx.GetDocumentPath();
    if (CsFileUtils::HasExtension(path, extension))
    {
        return;
    }
    if (CsFileUtils::HasExtension(path, CsQvnISDOCConstants::ISDOC_STANDALONE_EXTENSION) ||
        CsFileUtils::HasExtension(path, CsQvnISDOCConstants::ISDOC_PACKAGE_EXTENSION))
    {
        path = CsFileUtils::RemoveExtension(path);
    }
    ctx.SetDocumentPath(path + "." + extension);
}

int CsIsDocInvoiceFactory::CreateInvoiceFile(CsDocSaveCtx& ctx, CsIsDocInvoicePtr invoice, CsXmlDocPtr written,
                                             CsCertInfo cert, HashAlgorithm::HashAlgorithmEnum algorithm)
{
    const CString path = ctx.GetDocumentPath();
    SetLastDocumentFilePath(path);
    // A file marked read-only is kept, although the folder would let it be replaced by rename.
    if (CsFileUtils::FolderExists(path) || (CsFileUtils::FileExists(path) && CsFileUtils::IsReadOnly(path)))
    {
        AddProblem(ctx, WritingFailed, "The target is a folder or a read-only file", path);
        return FALSE;
    }
    if (ctx.IsPackage())
    {
        return CreateInvoicePackage(ctx, invoice, written, cert, algorithm);
    }
    CsXmlDocPtr output = written;
    if (WantsSignature(cert))
    {
        output = written->SignX509(algorithm, cert);
        if (!output.Ptr())
        {
            AddProblem(ctx, SigningFailed, "Could not sign the document", path);
            return FALSE;
        }
    }
    if (!output->Save(path))
    {
        AddProblem(ctx, WritingFailed, "Could not write the file", path);
        return FALSE;
    }
    return TRUE;
}

int CsIsDocInvoiceFactory::CreateInvoicePackage(CsDocSaveCtx& ctx, CsIsDocInvoicePtr invoice, CsXmlDocPtr written,
                                                CsCertInfo cert, HashAlgorithm::HashAlgorithmEnum algorithm)
{
    const CString path = ctx.GetDocumentPath();
    CsXmlDocPtr output = written;
    if (WantsSignature(cert))
    {
        output = written->SignX509(algorithm, cert);
        if (!output.Ptr())
        {
            AddProblem(ctx, SigningFailed, "Could not sign the document", path);
            return FALSE;
        }
    }
    // The main document and the manifest go through a folder of our own, removed with them on every way out.
    CsPrivateTempFolder temp;
    const CString mainDocument = temp.NewFile(CsQvnISDOCConstants::ISDOC_STANDALONE_EXTENSION);
    if (mainDocument.IsEmpty() || !output->Save(mainDocument))
    {
        AddProblem(ctx, WritingFailed, "Could not write the main document of the package", path);
        return FALSE;
    }
    const CString entryName = CsFileUtils::GetFileName(CsFileUtils::RemoveExtension(path)) + "." +
                              CsQvnISDOCConstants::ISDOC_STANDALONE_EXTENSION;
    CArray<ts_ZipFileDef> files;
    files.Add(GetAddFileStruct(entryName, mainDocument));
    CsIsdocManifestData manifestData;
    manifestData.SetMainDocumentFileName(entryName);
    const CString manifest = GenerateManifestFileAndGetTmpPath(manifestData);
    if (!manifest.IsEmpty())
    {
        files.Add(GetAddFileStruct(CsQvnISDOCConstants::ISDOC_MANIFEST_FILE_NAME, manifest));
    }
    GetSupplementFileList(files, invoice);
    // The archive replaces the target only once complete, so either every attachment is in it or none is.
    const int packed = CsZipHelper::CreateZipFromFileList(files, path, TRUE);
    if (!manifest.IsEmpty())
    {
        CsFileUtils::DeleteFile(manifest);
    }
    if (!packed)
    {
        AddProblem(ctx, WritingFailed, "Could not write the package", path);
        return FALSE;
    }
    CsSupplementsPtr supplements = invoice->GetSupplementList();
    for (int i = 0; i < supplements->GetCount(); ++i)
    {
        supplements->GetAt(i)->SetExistsInArchive(TRUE);
    }
    return TRUE;
}

void CsIsDocInvoiceFactory::GetSupplementFileList(CArray<ts_ZipFileDef>& files, CsIsDocInvoicePtr invoice)
{
    if (!invoice.Ptr())
    {
        return;
    }
    CsSupplementsPtr supplements = invoice->GetSupplementList();
    for (int i = 0; i < supplements->GetCount(); ++i)
    {
        CsSupplementPtr supplement = supplements->GetAt(i);
        files.Add(GetAddFileStruct(supplement->GetFileName(), supplement->GetFullDiskPath()));
    }
}

ts_ZipFileDef CsIsDocInvoiceFactory::GetAddFileStruct(CString entryName, CString sourcePath)
{
    return ts_ZipFileDef{std::move(sourcePath), std::move(entryName)};
}

int CsIsDocInvoiceFactory::SignInvoice(const CString& path, CsCertInfo cert, HashAlgorithm::HashAlgorithmEnum algorithm)
{
    if (!WantsSignature(cert))
    {
        return CsLib2Xml::IndentDocument(path) ? TRUE : FALSE;
    }
    if (!CsFileUtils::FileExists(path))
    {
        return FALSE;
    }
    // Indented and signed as a copy beside the file, which replaces it only when both worked: a refused
    // signing (a signature the new one would break) or a failed one leaves the file exactly as it was.
    CString copyPath;
    const int fd = CsFileUtils::CreateReplacementFile(path, copyPath);
    if (fd < 0)
    {
        return FALSE;
    }
    close(fd);
    const std::string copy = copyPath.Str();
    std::error_code error;
    std::filesystem::copy_file(path.GetString(), copy, std::filesystem::copy_options::overwrite_existing, error);
    const bool done = !error && CsLib2Xml::IndentDocument(copyPath) &&
                      CsXmlDSignature::SignXmlFileX509(algorithm, cert, copyPath) &&
                      std::rename(copy.c_str(), path.GetString()) == 0;
    if (!done)
    {
        std::filesystem::remove(copy, error);
    }
    return done ? TRUE : FALSE;
}
