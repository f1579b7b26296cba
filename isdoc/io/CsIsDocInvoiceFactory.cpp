// SPDX-License-Identifier: MIT
#include "isdoc/io/CsIsDocInvoiceFactory.h"

#include "common/CsFileUtils.h"
#include "isdoc/io/CsIsDocDocumentRecognitier.h"
#include "isdoc/io/CsLibraryResources.h"
#include "isdoc/io/CsPackageExtractor.h"
#include "isdoc/io/CsPackageFile.h"
#include "isdoc/io/CsZipHelper.h"
#include "isdoc/io/ISDOCRecognizedPackage.h"
#include "isdoc/io/detail/CsDamagedPackage.h"
#include "isdoc/io/detail/CsPrivateTempFolder.h"
#include "isdoc/model/CsIsDocDocumentBase.h"
#include "isdoc/model/CsIsDocInvoiceBase.h"
#include "isdoc/model/CsQvnISDOCConstants.h"
#include "platform/CException.h"
#include "xml/CsReadingStop.h"
#include "xml/CsXmlDoc.h"

#include <exception>
#include <future>
#include <system_error>

// Turns a recognised invoice into a filled model document, provided that it passes the schema
// check of its version. One GetDocument starts from a package whose XML is already parsed, the
// other from a path; both make the XML the current source and go through ValidateAndFill. There
// the schema is prepared first, then the check runs on a worker thread while the calling thread
// fills the model, and the two results are joined. The current source and the error records are
// members shared by these steps, so one factory object handles one document at a time.
CsIsDocInvoiceFactory::CsIsDocInvoiceFactory(const CsISDOCVersion& version) : CsIsDocFillFactoryBase(version) {}

CsIsDocInvoiceFactory::~CsIsDocInvoiceFactory() = default;

// Gives null for a null handle or for a factory of another class. The pointer does not own the
// factory, so the handle must outlive its use.
CsIsDocInvoiceFactory* CsIsDocInvoiceFactory::FromFactory(const CsIsDocFillFactoryPtr& factory)
{
    return dynamic_cast<CsIsDocInvoiceFactory*>(factory.Ptr());
}

int CsIsDocInvoiceFactory::IsSupportingDocType(int fragmentType)
{
    return fragmentType == IsDocTypes::Invoice ? TRUE : FALSE;
}

CString CsIsDocInvoiceFactory::GetSelectionNamespace()
{
    return CsQvnISDOCConstants::ISDOC_INVOICE_SELECTION_NAMESPACE;
}

CString CsIsDocInvoiceFactory::GetDocumentNamespace()
{
    return CsQvnISDOCConstants::ISDOC_INVOICE_NAMESPACE_URI;
}

CString CsIsDocInvoiceFactory::GenerateManifestFileAndGetTmpPath(const CsIsdocManifestData&)
{
    return CString();
}

// Schema errors are handed over in the package and not thrown, whereas an exception from the fill
// reaches the caller. A null result without new errors means a missing file, an unsupported
// detail, no XML, a stopped reading or a damaged package.
CsIsDocDocumentPtr CsIsDocInvoiceFactory::GetDocument(ISDOCRecognizedPackage& package)
{
    // The source file must still exist, even though the XML to be used is already in memory.
    if (!CsFileUtils::FileExists(package.m_sSourcePath) || !package.m_Detail.m_bSupported)
    {
        return CsIsDocDocumentPtr();
    }
    SetLastDocumentFilePath(package.m_sSourcePath);
    if (!package.m_Detail.m_pXmlDoc.Ptr())
    {
        return CsIsDocDocumentPtr();
    }
    SetCurrentSource(package.m_Detail.m_pXmlDoc);
    CsIsDocDocumentPtr document = ValidateAndFill(package.m_Detail, 0);
    // The records replace the package's own list, and the further count and stopped flag go with
    // them, so that the three describe the same check.
    if (m_lstSchemaErrors.GetCount() != 0)
    {
        package.m_SchemaErrors = m_lstSchemaErrors;
        package.m_iFurtherSchemaErrors = m_iFurtherSchemaErrors;
        package.m_bSchemaErrorsStopped = m_bSchemaErrorsStopped;
        return CsIsDocDocumentPtr();
    }
    if (!document.Ptr())
    {
        return document;
    }
    if (package.m_Detail.m_bPackage)
    {
        // A load from a path has normally left its open file here. Opening by path is the fallback
        // for a package that came without one.
        if (!package.m_pPackageFile)
        {
            package.m_pPackageFile = CsPackageFile::Open(package.m_sSourcePath);
        }
        // Comes after the fill because the attachments are checked against the filled invoice.
        CheckSupplementsInPackage(CsIsDocInvoicePtr(document), *package.m_pPackageFile);
        // A package whose entries' data the check found damaged is refused as a whole, its document with it.
        if (!detail::IsPackageSound(*package.m_pPackageFile))
        {
            return CsIsDocDocumentPtr();
        }
    }
    return document;
}

// Unlike the overload for a package, this one throws the first schema error, by pointer. A file
// with neither of the two known extensions gives null.
CsIsDocDocumentPtr CsIsDocInvoiceFactory::GetDocument(CString path)
{
    if (!CsFileUtils::FileExists(path))
    {
        return CsIsDocDocumentPtr();
    }
    CsIsDocInvoicePtr invoice;
    if (CsFileUtils::HasExtension(path, CsQvnISDOCConstants::ISDOC_PACKAGE_EXTENSION))
    {
        SetLastDocumentFilePath(path);
        // The temporary folder goes with everything in it on every way out, exceptions included.
        CsPrivateTempFolder temp;
        const CString mainDocument = temp.NewFile(CsQvnISDOCConstants::ISDOC_STANDALONE_EXTENSION);
        // The entries' data are read through once, by the attachment check.
        const std::shared_ptr<CsPackageFile> file = CsPackageFile::Open(path, CsPackageFile::dcWithCheck);
        CsPackageExtractor::Refusal refusal = CsPackageExtractor::prNone;
        // An empty name means there is no temporary file to extract to, so it is tested before the
        // extractor is called.
        if (mainDocument.IsEmpty() || !CsPackageExtractor::ExtractIsDocDocumentTo(*file, mainDocument, refusal))
        {
            return CsIsDocDocumentPtr();
        }
        // A damaged package is refused as a whole, also when its document would have thrown.
        detail::RunRefusingDamagedPackage(file.get(), [&] { invoice = LoadInvoiceInternal(mainDocument); });
        CheckSupplementsInPackage(invoice, *file);
        // The file was opened with its data check deferred, so damage may only be known after the
        // attachment check.
        if (!detail::IsPackageSound(*file))
        {
            return CsIsDocDocumentPtr();
        }
    }
    else if (CsFileUtils::HasExtension(path, CsQvnISDOCConstants::ISDOC_STANDALONE_EXTENSION))
    {
        SetLastDocumentFilePath(path);
        invoice = LoadInvoiceInternal(path);
    }
    return CsIsDocDocumentPtr(invoice.Ptr());
}

// Recognition has to come before ValidateAndFill, which needs the type and version in the detail
// to create the model. The 1 passed there makes the first schema error an exception.
CsIsDocInvoicePtr CsIsDocInvoiceFactory::LoadInvoiceInternal(const CString& path)
{
    CsXmlDocPtr source(new CsXmlDoc(path));
    source->Load();
    SetCurrentSource(source);
    IsDocDocumentDetail detail;
    CsIsDocDocumentRecognitier::RecognizeDocumentType(source, &detail);
    CsIsDocDocumentPtr document = ValidateAndFill(detail, 1);
    if (!document.Ptr())
    {
        return CsIsDocInvoicePtr();
    }
    return CsIsDocInvoicePtr(document);
}

// Runs the whole check on the calling thread, without a fill. When PrepareValidation returns FALSE
// for want of a schema, its own record is in the list, so throwOnError covers that case too.
void CsIsDocInvoiceFactory::DoPostLoadSteps(int throwOnError)
{
    if (PrepareValidation())
    {
        m_lstSchemaErrors = RunValidation();
    }
    if (throwOnError && m_lstSchemaErrors.GetCount() != 0)
    {
        throw new CsXmlSchemaValidationException(m_lstSchemaErrors[0]);
    }
}

// Changes the source's namespace and schema list, so it must finish before a worker or a fill
// starts reading the source. TRUE means a schema was added and RunValidation may follow.
int CsIsDocInvoiceFactory::PrepareValidation()
{
    m_lstSchemaErrors.RemoveAll();
    m_iFurtherSchemaErrors = 0;
    m_bSchemaErrorsStopped = false;
    // Without a source the error list stays empty, so callers cannot tell this case from a pass by
    // the list alone.
    if (!m_pCurrentSource.Ptr())
    {
        return FALSE;
    }
    SetSelectionNamespaceAlias(CsQvnISDOCConstants::ISDOC_INVOICE_SELECTION_NAMESPACE_PREFIX);
    m_pCurrentSource->SetSelectionNamespace(GetSelectionNamespace());
    // Otherwise a second check of the same source would still hold the schema added for the first.
    m_pCurrentSource->ClearSchemas();
    const CString schema = GetCurrentValidationSchema();
    // Without a usable schema the document is not known to be valid: that is reported as an error of its
    // own, never taken for a pass.
    if (schema.IsEmpty())
    {
        CsXmlSchemaValidationException record(-1, "No schema is available for ISDOC version " +
                                                      GetDocumentVersion().ToString() + ".");
        record.m_iSchemaProblem = CsXmlSchemaValidationException::spSchemaUnusable;
        m_lstSchemaErrors.Add(record);
        return FALSE;
    }
    m_pCurrentSource->AddXsdSchema(schema);
    return TRUE;
}

// May run on the worker thread. The errors are returned and not stored in the member, which the
// calling thread reads meanwhile. The further count and stopped flag are written directly, so they
// must not be read before the worker is joined.
CsList<CsXmlSchemaValidationException> CsIsDocInvoiceFactory::RunValidation()
{
    const int valid = m_pCurrentSource->Validate();
    CsList<CsXmlSchemaValidationException> errors = m_pCurrentSource->GetLastValidationExceptions();
    m_iFurtherSchemaErrors = m_pCurrentSource->GetLastValidationFurtherCount();
    m_bSchemaErrorsStopped = m_pCurrentSource->WasLastValidationStopped();
    // A failed check without a single error would look like a pass to callers, who only count the
    // records.
    if (!valid && errors.GetCount() == 0)
    {
        CsXmlSchemaValidationException record(-1, "The schema of ISDOC version " + GetDocumentVersion().ToString() +
                                                      " cannot be used.");
        record.m_iSchemaProblem = CsXmlSchemaValidationException::spSchemaUnusable;
        errors.Add(record);
    }
    return errors;
}

CsIsDocDocumentPtr CsIsDocInvoiceFactory::ValidateAndFill(IsDocDocumentDetail& detail, int throwOnError)
{
    // A document the check refuses gets no model; with throwOnError the check's first error is thrown.
    const auto refused = [this, throwOnError]()
    {
        // Reads the list at the time of the call. It is called once before the fill, for errors
        // already known, and once after the worker's result is in.
        if (m_lstSchemaErrors.GetCount() != 0 && throwOnError)
        {
            throw new CsXmlSchemaValidationException(m_lstSchemaErrors[0]);
        }
        return m_lstSchemaErrors.GetCount() != 0;
    };
    // The schema check and the fill both only read the tree, and neither touches what the other writes: the
    // check the source's schema list and error records, the fill the model and its node objects (no handle is
    // shared with the check). So the check runs on a worker while this thread fills. A document that fails the
    // check still gets no model: whatever the fill made, or threw, is dropped.
    if (!CsReadingStop::Begin(CsReadingStop::stSchema))
    {
        // The reading was given up: null is returned with no error added and no exception, even
        // when throwOnError is set.
        return CsIsDocDocumentPtr();
    }
    std::future<CsList<CsXmlSchemaValidationException>> check;
    // If this is FALSE, the future stays empty and the join below is skipped.
    if (PrepareValidation())
    {
        try
        {
            // The check's thread works for the same reading, and stops with it.
            check = std::async(std::launch::async,
                               [this, stop = CsReadingStop::Current()]
                               {
                                   // The stop was captured on the calling thread; the scope makes
                                   // it the current one on this thread while the check runs.
                                   const CsReadingStop::Scope scope(stop);
                                   return RunValidation();
                               });
        }
        catch (const std::system_error&)
        {
            // No thread could be started, so the check runs here before the fill, and the future
            // stays empty.
            m_lstSchemaErrors = RunValidation();
        }
    }
    // With a worker running the list is still empty, so this only catches a missing schema or
    // errors from the check made on this thread.
    if (refused())
    {
        return CsIsDocDocumentPtr();
    }
    CsIsDocDocumentPtr document;
    // Exceptions of the fill are held back until the check's result is known, since a schema error
    // takes precedence. A CException is thrown by pointer and must be deleted if it is dropped; an
    // exception_ptr releases its exception by itself.
    CException* fillError = nullptr;
    std::exception_ptr otherError;
    try
    {
        document = CsIsDocDocumentRecognitier::CreateDocument(detail);
        if (document.Ptr())
        {
            // The factory has to be set before LoadInstance, which is given no source of its own.
            document->SetFillerFactory(CsIsDocFillFactoryPtr(this));
            document->LoadInstance();
        }
    }
    catch (CException* e)
    {
        fillError = e;
    }
    catch (...)
    {
        otherError = std::current_exception();
    }
    if (check.valid())
    {
        try
        {
            // Waits for the worker and rethrows here whatever it threw.
            m_lstSchemaErrors = check.get();
        }
        catch (...)
        {
            // The worker's exception wins, so the one held from the fill is freed before it goes
            // on.
            if (fillError != nullptr)
            {
                fillError->Delete();
            }
            throw;
        }
    }
    // Must come before refused(), which may throw and would then leave the held exception without
    // an owner.
    if (m_lstSchemaErrors.GetCount() != 0 && fillError != nullptr)
    {
        fillError->Delete();
        fillError = nullptr;
    }
    if (refused())
    {
        return CsIsDocDocumentPtr();
    }
    if (fillError != nullptr)
    {
        // Passes on the same object, which the catcher now has to delete.
        throw fillError;
    }
    if (otherError)
    {
        std::rethrow_exception(otherError);
    }
    // Still null if CreateDocument found the detail unsupported, even though the schema check
    // passed.
    return document;
}

CString CsIsDocInvoiceFactory::TransformDocument(const CString& stylesheet, int indent)
{
    if (!m_pCurrentSource.Ptr())
    {
        return CString();
    }
    // Both settings are made on the source itself, so they have to precede the transformation.
    m_pCurrentSource->SetConvertCodePage(0);
    m_pCurrentSource->SetIndent(indent);
    return m_pCurrentSource->XsltTransform(stylesheet);
}

// The resource number of the schema text. A negative number stands for no schema, which
// PrepareValidation reports as an error.
int CsIsDocInvoiceFactory::GetValidatationSchemaIdentifier()
{
    return 2003;
}

CString CsIsDocInvoiceFactory::GetCurrentValidationSchema()
{
    const int id = GetValidatationSchemaIdentifier();
    // Tested before the cast to unsigned, where -1 would become a huge identifier.
    if (id < 0)
    {
        return CString();
    }
    return CsLibraryResources::LoadResourceText(static_cast<UINT>(id), CsLibraryResources::SchemaType);
}

CsList<CsXmlSchemaValidationException> CsIsDocInvoiceFactory::GetLastValidationExceptions()
{
    return m_lstSchemaErrors;
}

CsXmlDocPtr CsIsDocInvoiceFactory::GetCurrentSource()
{
    return m_pCurrentSource;
}

// Clearing the list keeps errors of the previous document from being reported for this one if the
// reading stops before its check. The further count and stopped flag are reset later, by
// PrepareValidation.
void CsIsDocInvoiceFactory::SetCurrentSource(CsXmlDocPtr source)
{
    m_pCurrentSource = source;
    m_lstSchemaErrors.RemoveAll();
}
