// SPDX-License-Identifier: MIT
#pragma once

#include "common/CsCertInfo.h"
#include "common/CsList.h"
#include "common/HashAlgorithm.h"
#include "isdoc/FakturonExport.h"
#include "isdoc/io/CsZipHelper.h"
#include "isdoc/model/CsISDOCVersion.h"
#include "isdoc/model/CsIsDocFillFactoryBase.h"
#include "isdoc/model/CsIsDocHandles.h"
#include "platform/CString.h"
#include "xml/CsSignatureReport.h"
#include "xml/CsSignatureValidationResult.h"
#include "xml/CsXmlDocPtr.h"
#include "xml/CsXmlSchemaValidationException.h"

#include <functional>

class CsPackageFile;
struct ISDOCRecognizedPackage;
struct IsDocDocumentDetail;
class CsIsdocManifestData;

// The filler factory of ISDOC 5.1 and the base of the factories of the later versions, each of which
// overrides only what its version changed. A factory owns the XML document being read or written (its
// current source), knows its version's namespace and embedded schema, creates the filler of every model
// part for its version, and loads documents: schema validation first, then the model filled through the
// fillers, then a package's attachments checked.
class FAKTURON_API CsIsDocInvoiceFactory : public CsIsDocFillFactoryBase
{
public:
    explicit CsIsDocInvoiceFactory(const CsISDOCVersion& version);
    ~CsIsDocInvoiceFactory() override;

    // The invoice factory behind a factory handle, or null.
    static CsIsDocInvoiceFactory* FromFactory(const CsIsDocFillFactoryPtr& factory);

    // TRUE for the invoice document (fragment type 1) only.
    int IsSupportingDocType(int fragmentType) override;
    // "xmlns:inv=" and the invoice namespace of this version, for XPath selections.
    virtual CString GetSelectionNamespace();
    virtual CString GetDocumentNamespace();
    // The manifest written into a package of this version; "" when the version has none.
    virtual CString GenerateManifestFileAndGetTmpPath(const CsIsdocManifestData& data);

    // The loading road for a recognised file: validates the recognised XML against this version's schema
    // and fills a new model document from it; a package's attachments are checked after. Null when the file
    // is gone, the detail is not supported or has no XML, or the schema reported errors; these are then in
    // package.m_SchemaErrors. Exceptions of the model and of fillers pass.
    virtual CsIsDocDocumentPtr GetDocument(ISDOCRecognizedPackage& package);
    // Loads an .isdoc file or the main document of an .isdocx package with this factory's fillers. A schema
    // error is thrown as a CsXmlSchemaValidationException (by pointer); null for another extension, a
    // missing file or a package without main document.
    virtual CsIsDocDocumentPtr GetDocument(CString path);
    // The verdict on the signature of an .isdoc file, or of an .isdocx package's main document (extracted to
    // the library's private temporary folder, removed after); Error (-1) for a missing file, another
    // extension (names compared ignoring case) or a package without a main document.
    virtual CsSignatureValidationResult::ValidationResult AuthenticateDocument(const CString& path);
    // The verdict on the current source's signature; Error without a current source.
    virtual CsSignatureValidationResult::ValidationResult AuthenticateCurrentDocument();
    // The signer of the current source's signature (the certificate whose key verifies it), chain checked; an
    // empty record without a current source.
    virtual CsCertInfo GetSignatureCertInfo();
    // The whole report on the current source's signature (verdict, the policy's reason, signer, warnings;
    // CsSignatureTexts makes its texts); state Error without a current source.
    CsSignatureReport GetSignatureReport();
    // The current source transformed by the stylesheet file, as text; "" without a current source.
    virtual CString TransformDocument(const CString& stylesheet, int indent);
    // The identifier of this version's embedded schema (CsLibraryResources::SchemaType).
    virtual int GetValidatationSchemaIdentifier();
    // This version's schema text; "" when the library holds none.
    virtual CString GetCurrentValidationSchema();
    // The schema errors of the last validation of the current source.
    virtual CsList<CsXmlSchemaValidationException> GetLastValidationExceptions();

    virtual CsXmlDocPtr GetCurrentSource();
    virtual void SetCurrentSource(CsXmlDocPtr source);

    // After loading a package: for each attachment, whether the package holds its entry and whether the
    // entry's digest, computed as it is inflated, equals the stated one. A digest is confirmed only for a
    // known digest method other than MD5, a stated value, and an entry that is not empty. Each entry is
    // inflated at most once however often and under whatever methods it is listed, but every listing counts its
    // entry's size against CsPackageLimits::GetMaxPackageSize: the listings past it are over the limit (csTooLarge).
    // The reading pins a digest of every listed entry it reads, whatever the digest method names: the method's own
    // when it is SHA-256, SHA-384 or SHA-512, else SHA-256 (one the library cannot verify is still read, for that pin
    // alone), and every later route must hand out those bytes;
    // a listed entry it does not read whole (a read the system refused, a listing over the limit) is held unread,
    // and no bytes of it are ever handed out as checked. Each attachment then holds the reading it was checked in,
    // and the reading is added to the readings the library's routes share (CsPackageReadings::Shared). A document is
    // judged by its own reading (CsPackageReadings::Find): it is checked again in the reading its attachments were
    // checked in when that covers the path, in a new reading of the path otherwise; when the path no longer holds
    // the package its own reading read, they are all csChanged, whatever other documents' readings say. A look-up
    // or read the system refuses makes the attachment's last access csUnreadable with the system's reason
    // (GetAccessState) and leaves the verdict as it was.
    virtual void CheckSupplementsInPackage(CsIsDocInvoicePtr invoice, const CString& package);
    // The same in a package already open (the one the document was read from); an attachment whose entry no longer
    // reads as the open found it (the file was written to since) is csChanged, and so is one whose bytes no longer
    // read whole or no longer have the digest this reading pinned before. A change found stays: it is never turned
    // into another verdict by a later check in the same reading. A package opened with CsPackageFile::dcWithCheck
    // has its entries' data checked here, each entry inflated once for that and its digests together; when an entry
    // is damaged the package is refused as a whole (its GetOpenRefusal) and no attachment is checked in it.
    virtual void CheckSupplementsInPackage(CsIsDocInvoicePtr invoice, const CsPackageFile& package);
    virtual CsIsDocInvoicePtr LoadInvoiceInternal(const CString& path);
    // Sets the alias "inv" and this version's selection namespace on the current source and validates it
    // against this version's schema. With throwOnError the first error is thrown. A missing or unusable
    // schema is an error, never a pass.
    virtual void DoPostLoadSteps(int throwOnError);
    // Every attachment into the folder under its entry's name (which may differ from the document's in letter
    // case; FullDiskPath records the file written); TRUE when all were extracted. The path must end in ".isdocx"
    // exactly. Attachment names with folders are refused (see CsZipHelper).
    //
    // Both extractions read the package as it was checked when the attachments were checked in a reading covering
    // this path, and are judged by that reading alone: when the path no longer holds that package (or none) nothing
    // is written and the attachments are csChanged (with their FullDiskPath emptied by ExtractSupplement); while the
    // system refuses to look the path up their last access is csUnreadable with its reason, the verdict stays, and a
    // later call goes on. What is written must have the digest that reading pinned of the entry, and a confirmed
    // attachment its stated digest (decided under the reading's lock); otherwise it is csChanged, unwritten. An
    // attachment whose entry that check never read whole is not written (CsPackageFile::wrUnchecked). An attachment
    // checked in no reading covering the path is written from the path as it is now, guarded by every reading that
    // covers it. A listing over the limit (csTooLarge) is never written, and one call never writes more than
    // CsPackageLimits::GetMaxPackageSize, charged per listing as the check charges it (a listing past it becomes
    // csTooLarge). Every change of an attachment's state is made under the lock of the reading it is written from.
    virtual int ExtractSupplementsTo(const CString& package, const CString& folder, CsIsDocDocumentPtr document);
    // The attachment's entry into its FullDiskPath.
    virtual int ExtractSupplement(const CString& package, CsSupplementPtr supplement);

    // Called once the document is written into XML and before the file step; it may change the context's path,
    // overwrite and perform-save settings.
    using SaveCallback = std::function<void(CsDocSaveCtx*)>;

    // Writes the document as this version's ISDOC: an .isdoc file, or an .isdocx package when it has
    // attachments (the extension of path is adjusted). Attachments whose files are missing or unreadable are
    // dropped and recorded (209, 210); the others get their digests. The written XML is checked against this
    // version's schema before any file is touched: schema errors are recorded (211) and nothing is written.
    // With a certificate that has a name the document is signed, and a signing that fails is recorded (212)
    // and writes nothing; a certificate record without a name writes the document unsigned. The target is
    // replaced only when the whole file or package is complete (213 when it cannot be); a failure leaves it
    // as it was. The document is not changed when it cannot be written into XML (214).
    virtual CsDocSaveCtx SaveDocument(CString path, CsIsDocDocumentPtr document, CsCertInfo cert,
                                      HashAlgorithm::HashAlgorithmEnum algorithm, const SaveCallback& callback);
    virtual CsDocSaveCtx SaveDocument(CString path, CsIsDocDocumentPtr document, CsCertInfo cert,
                                      HashAlgorithm::HashAlgorithmEnum algorithm);
    // Digests of every attachment's file with the algorithm (its standard DigestMethod identifier).
    virtual void SignSupplements(CsIsDocInvoicePtr invoice, HashAlgorithm::HashAlgorithmEnum algorithm);
    // Sets the package flag (the invoice has attachments) and gives the path the extension that goes with it.
    virtual void ValidateTargetFilePath(CsDocSaveCtx& ctx, CsIsDocInvoicePtr invoice);
    // Drops, from the last to the first, attachments without a readable regular file, a file name or data.
    virtual void PurgeSupplements(CsIsDocInvoicePtr invoice, CsDocSaveCtx& ctx);
    // The file step: the signed (or unsigned) document at the context's path, or the package. TRUE when the
    // target was replaced; otherwise the reason is recorded and the target left as it was.
    virtual int CreateInvoiceFile(CsDocSaveCtx& ctx, CsIsDocInvoicePtr invoice, CsXmlDocPtr written, CsCertInfo cert,
                                  HashAlgorithm::HashAlgorithmEnum algorithm);
    virtual int CreateInvoicePackage(CsDocSaveCtx& ctx, CsIsDocInvoicePtr invoice, CsXmlDocPtr written, CsCertInfo cert,
                                     HashAlgorithm::HashAlgorithmEnum algorithm);
    // Appends (FullDiskPath, FileName) of every attachment.
    virtual void GetSupplementFileList(CArray<ts_ZipFileDef>& files, CsIsDocInvoicePtr invoice);
    virtual ts_ZipFileDef GetAddFileStruct(CString entryName, CString sourcePath);
    // Re-indents the XML file in place and, when the certificate has a name, signs it in place. TRUE only when
    // everything attempted worked.
    virtual int SignInvoice(const CString& path, CsCertInfo cert, HashAlgorithm::HashAlgorithmEnum algorithm);

    CsIsDocFillerPtr GetInvoiceFiller() override;
    CsIsDocFillerPtr GetSupplierFiller() override;
    CsIsDocFillerPtr GetDeliveryFiller() override;
    CsIsDocFillerPtr GetCustomerFiller() override;
    CsIsDocFillerPtr GetPartyFiller() override;
    CsIsDocFillerPtr GetAddressFiller() override;
    CsIsDocFillerPtr GetPersonFiller() override;
    CsIsDocFillerPtr GetRegisterFiller() override;
    CsIsDocFillerPtr GetTaxSchemeFiller() override;
    CsIsDocFillerPtr GetOrderReferenceFiller() override;
    CsIsDocFillerPtr GetDeliveryReferenceFiller() override;
    CsIsDocFillerPtr GetOriginalDocReferenceFiller() override;
    CsIsDocFillerPtr GetSupplementFiller() override;
    CsIsDocFillerPtr GetAmountFiller() override;
    CsIsDocFillerPtr GetNonTaxedDepositFiller() override;
    CsIsDocFillerPtr GetTaxedDepositFiller() override;
    CsIsDocFillerPtr GetTaxTotalFiller() override;
    CsIsDocFillerPtr GetTaxCategoryFiller() override;
    CsIsDocFillerPtr GetTaxSubTotalFiller() override;
    CsIsDocFillerPtr GetLegalMonetaryTotalFiller() override;
    CsIsDocFillerPtr GetBankAccountFiller() override;
    CsIsDocFillerPtr GetPaymentFiller() override;
    CsIsDocFillerPtr GetCashPaymentDetailFiller() override;
    CsIsDocFillerPtr GetBankPaymentDetailFiller() override;
    CsIsDocFillerPtr GetPaymentMeansFiller() override;
    CsIsDocFillerPtr GetOrderReferenceExFiller() override;
    CsIsDocFillerPtr GetDeliveryReferenceExFiller() override;
    CsIsDocFillerPtr GetOriginalDocReferenceExFiller() override;
    CsIsDocFillerPtr GetItemFiller() override;
    CsIsDocFillerPtr GetClassifiedTaxCategoryFiller() override;
    CsIsDocFillerPtr GetBatchFiller() override;
    CsIsDocFillerPtr GetInvoiceLineFiller() override;
    CsIsDocFillerPtr GetLocalReverseChargeFiller() override;

protected:
    // A new filler of class F over the current source, bound to this factory.
    template <class F> CsIsDocFillerPtr MakeFiller() { return CsIsDocFillerPtr(new F(GetCurrentSource(), this)); }

private:
    // DoPostLoadSteps in two halves. The first sets the alias, the selection namespace and this version's schema
    // on the current source; FALSE when there is nothing to check (no source, or no schema, which is recorded).
    int PrepareValidation();
    // The second checks the current source against that schema and returns the errors; it reads the tree and
    // the source's schema list only and writes nothing the fill reads.
    CsList<CsXmlSchemaValidationException> RunValidation();
    // The schema check of the current source and the fill of a new document of the detail's kind; no document
    // when the check fails (with throwOnError its first error is thrown).
    CsIsDocDocumentPtr ValidateAndFill(IsDocDocumentDetail& detail, int throwOnError);

    CsXmlDocPtr m_pCurrentSource;
    CsList<CsXmlSchemaValidationException> m_lstSchemaErrors;
    // Beyond m_lstSchemaErrors, as CsXmlDoc counts them; written by the check (on its worker), read after it ends.
    int m_iFurtherSchemaErrors = 0;
    bool m_bSchemaErrorsStopped = false;
};
