// SPDX-License-Identifier: MIT
#pragma once

#include "common/CsList.h"
#include "isdoc/FakturonExport.h"
#include "isdoc/io/ISDOCRecognizedPackage.h"
#include "isdoc/io/IsDocDocumentDetail.h"
#include "isdoc/model/CsISDOCVersion.h"
#include "isdoc/model/CsIsDocHandles.h"
#include "platform/CString.h"
#include "xml/CsXmlDocPtr.h"

// The entry point of the document library for a file path: recognises whether a file (.isdoc, or the main
// document of an .isdocx package) is an ISDOC invoice, of which document type and version, whether that is
// supported, picks the filler factory of exactly that version and has it validate and load the document.
// Static members only. Nothing here throws for a file that is not a usable invoice; exceptions of the model
// and of fillers pass through LoadISDOCDocumentComplete to its caller.
class FAKTURON_API CsIsDocDocumentRecognitier
{
public:
    // The whole road: recognise, choose the factory, validate against the version's schema, create and fill
    // the model document, check a package's attachments. m_bComplete tells whether the document was loaded;
    // schema errors are in m_SchemaErrors.
    static ISDOCRecognizedPackage LoadISDOCDocumentComplete(const CString& path);
    // The same road for a plain document whose bytes the caller has read (bounded by the document limit): they are
    // parsed, and nothing is read from the path, which names the document. A package path (.isdocx) is read from
    // the path, as above, and the bytes are not used.
    static ISDOCRecognizedPackage LoadISDOCDocumentComplete(const CString& path, const CString& bytes);
    // The recognition alone; the detail's XML handle is null.
    static IsDocDocumentDetail GetDocumentInfo(const CString& path);
    // A new factory of exactly the detail's version, or null when the detail is not a supported invoice.
    static CsIsDocFillFactoryPtr GetDocumentFactory(IsDocDocumentDetail& detail);
    static CsIsDocFillFactoryPtr GetDocumentFactory(const CString& path);

    // Recognition of a parsed document: root element "Invoice" (any prefix), its "version" attribute (a
    // missing attribute means 5.1), and "DocumentType" in the ISDOC 5.x namespace, else in the 6.x one.
    // A document whose DocumentType is in neither namespace is not recognised.
    static void RecognizeDocumentType(CsXmlDocPtr document, IsDocDocumentDetail* detail);
    // Set and return the detail's supported flag; 0 for a null detail.
    static int CheckSupport(IsDocDocumentDetail* detail);
    static int CheckInvoiceSupport(IsDocDocumentDetail* detail);
    // An empty model document of the detail's type (1 to 6), or null when the detail is not supported.
    static CsIsDocDocumentPtr CreateDocument(IsDocDocumentDetail& detail);
    // Clears the list and, for an invoice, fills it with the supported versions (5.1 to 6.0.2, in order).
    // A null list or detail does nothing.
    static void GetSupportedVersionsArray(CsList<CsISDOCVersion>* versions, IsDocDocumentDetail* detail);
    static void GetSupportedVersionsArray(CsList<CsISDOCVersion>* versions, IsDocDocumentTypes::Document kind);

private:
    static IsDocDocumentDetail CreateDetail();
    // Fills the package's factory and document from its recognised detail, and says whether it is complete.
    static void CompletePackage(ISDOCRecognizedPackage& package);
    // A reason the document was not read (one of CsXmlSchemaValidationException's lr values), as the error list
    // keeps it.
    static CsXmlSchemaValidationException LoadFailure(int reason, const char* text);
    // Adds why the document did not load: the parser's reasons, or that it has no root element.
    static void AddLoadFailures(const CsXmlDocPtr& document, CsList<CsXmlSchemaValidationException>& reasons);
    // With reasons, why the file was not read as XML (the package's refusal, the parser's) is added to it. With
    // opened, a package's open file is handed out there, to be read again from it rather than from the path.
    static IsDocDocumentDetail GetDocumentInfoInternal(const CString& path, int keepXml,
                                                       CsList<CsXmlSchemaValidationException>* reasons = nullptr,
                                                       std::shared_ptr<CsPackageFile>* opened = nullptr);
    // Loads and recognises the document at path, or from bytes the caller read from it when bytes is given.
    static void RecognizeDocument(const CString& path, IsDocDocumentDetail& detail,
                                  CsList<CsXmlSchemaValidationException>* reasons = nullptr,
                                  const CString* bytes = nullptr);
    static void RecognizeInvoiceSubType(CsXmlDocPtr document, IsDocDocumentDetail* detail);
    static CsIsDocDocumentPtr CreateInvoice(IsDocDocumentDetail detail);
    static CsIsDocFillFactoryPtr GetInvoiceFactory(IsDocDocumentDetail detail);
    static void GetInvoiceSupportedVersionsArray(CsList<CsISDOCVersion>* versions);
    // Every "%" of the template becomes the alias and a colon (nothing for an empty alias).
    static CString FormatXPathWithPrefix(const CString& xpathTemplate, const CString& alias);
};
