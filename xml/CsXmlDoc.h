// SPDX-License-Identifier: MIT
#pragma once

#include "common/CsCPConverter.h"
#include "common/CsCertInfo.h"
#include "common/CsList.h"
#include "common/HashAlgorithm.h"
#include "platform/CString.h"
#include "xml/CsSignatureReport.h"
#include "xml/CsSignatureValidationResult.h"
#include "xml/CsXmlAttributePtr.h"
#include "xml/CsXmlDocPtr.h"
#include "xml/CsXmlNode.h"
#include "xml/CsXmlSchemaValidationException.h"
#include "xml/MarkoraExport.h"

#include <memory>

struct _xmlSchemaParserCtxt;
class CsXsltStop;

// An XML document: one libxml2 tree with the settings that shape its output (indentation, canonical form),
// the code-page conversion between the document's text and the caller's, the file it loads, the namespace
// prefixes its XPath selections use, and its registered schemas. It is itself a node whose root element
// stands in as its own node. Held through CsXmlDocPtr; its node objects keep it alive.
class MARKORA_API CsXmlDoc : public CsXmlNode
{
public:
    // A new empty XML 1.0 document (none when the XML layer refused to start on this thread).
    CsXmlDoc();
    // No tree until Load(); the path is the file that Load() parses.
    explicit CsXmlDoc(CString path);
    // The further arguments are not used.
    CsXmlDoc(CString path, CString unused);
    CsXmlDoc(CString path, CString unused1, CString unused2);
    // Copying goes through Copy(): two documents never share a tree.
    CsXmlDoc(const CsXmlDoc&) = delete;
    CsXmlDoc& operator=(const CsXmlDoc&) = delete;
    ~CsXmlDoc() override;

    // Frees the tree and returns to the default settings, without schemas or selection namespaces.
    void ResetInstance();

    // Indentation, canonical output and its mode do not change while the document is read-only.
    void SetIndent(int indent);
    int GetIndent() const { return m_bIndent; }
    void SetCanonical(int canonical);
    int GetCanonical() const { return m_bCanonical; }
    // 0 Canonical XML 1.0, 1 Exclusive XML Canonicalization 1.0, 2 Canonical XML 1.1.
    void SetCanonicalMode(int mode);
    int GetCanonicalMode() const { return m_iCanonicalMode; }
    void SetConvertCodePage(int convert);
    int GetConvertCodePage() const { return m_bConvertCodePage; }
    void SetConvertOutputXMLString(int convert);
    int GetConvertOutputXMLString() const { return m_bConvertOutputXMLString; }
    void SetTargetCodePage(CsCPConverter::CodePage codePage);
    CsCPConverter::CodePage GetTargetCodePage() const { return m_eTargetCodePage; }
    CsCPConverter::CodePage GetSourceCodePage() const { return m_eSourceCodePage; }

    void SetXmlFilePath(CString path);
    CString GetCurrentFilePath() const { return m_strXmlFilePath; }

    // 1 when the input parsed safely (no network, no entity declarations, within the layer's size limit),
    // has a root element and is valid against every registered schema. Otherwise 0, and
    // GetLastValidationExceptions says why: one record of code XML_FILE_PARSE_FAILED (the parser's first
    // error with its line and column, or the refusal of entity declarations) or LOAD_FAILED (a file that
    // cannot be read, an empty one, one over the size limit), or the schema's records. The previous tree
    // is freed either way.
    int Load();
    // The text is converted from the target to the source code page first unless asIs is set.
    int Load(const CString& text, int asIs);
    void CreateNewDocument();
    // A new empty XML 1.0 tree whose text is in the given code page; the text argument is not used.
    void CreateNewDocument(CString text, CsCPConverter::CodePage codePage);

    // The document with its indentation and canonical settings. The file is written beside the target and
    // renamed over it, so a failure leaves an existing file as it was. 1 when written.
    int Save(CString path);
    int Save(CString path, int canonical);
    // The document as text: canonical output is UTF-8; otherwise the bytes are in the target code page when
    // the output conversion is on (and in the source code page when it is off), and the XML declaration names
    // the encoding the bytes are in. 1 on success; out is empty on failure.
    int SaveToString(CString& out);
    int SaveToString(CString& out, int canonical);

    // Blank-separated entries "xmlns:prefix=URI" (no quotes) for the prefixes of XPath selections; entries
    // without a prefix are ignored.
    void SetSelectionNamespace(CString namespaces);
    const CString& GetSelectionNamespaces() const { return m_strSelectionNamespaces; }
    void ClearSelectionNamespace();

    // A new document with this one's settings and a deep copy of its tree (registered schema texts are not
    // copied). A read-only copy ignores changes and setting changes; its selections are read-only too.
    CsXmlDocPtr Copy();
    CsXmlDocPtr Copy(int readOnly);

    // Schema validation. Empty paths or texts raise CsXmlValidationException (BAD_FILEPATH_FORMAT,
    // BAD_XSD_SCHEMA_CONTENT). Validation never changes the document's content (a schema's xs:ID values are noted in
    // its ID table, as libxml2's validation notes them).
    void AddXsdFilePath(CString path);
    void AddXsdSchema(CString schema);
    void ClearSchemas();
    int GetSchemaCount();
    int Validate();
    // With throwFirst set the first error is raised as a CsXmlSchemaValidationException instead of collected.
    // A schema that cannot be parsed fails the validation with one record of code XSD_SCHEMA_NOT_PARSED.
    int Validate(int throwFirst);
    // The records of the last validation or load that failed (see Load); empty after a success.
    CsList<CsXmlSchemaValidationException> GetLastValidationExceptions();
    // A validation keeps its first errors only (CsSchemaErrors::MAX_KEPT_ERRORS): how many more the last one
    // found, and whether it stopped counting them (then there were at least that many).
    int GetLastValidationFurtherCount() const { return m_iLastValidationFurther; }
    bool WasLastValidationStopped() const { return m_bLastValidationStopped; }

    // The document transformed by an XSL template (EXSLT registered, no file or network access for the
    // template); an empty text or 0 when anything fails.
    CString XsltTransform(CString xslPath);
    int XsltTransform(CString xslPath, CString outputPath);
    // The stop the transformations of this document run under (null: none); one who no longer wants the result
    // asks it from another thread, and the transformation then gives nothing: no text, and no file (also when the
    // stop comes while the file is written; a file already at the output path stays as it was).
    void SetXsltStop(std::shared_ptr<CsXsltStop> stop) { m_pXsltStop = std::move(stop); }

    // Node interface as a document answers it.
    // 1 when the document holds a tree.
    int IsInitialized() override;
    void AddSelectionNamespacesToContext(_xmlXPathContext* context) override;
    _xmlDoc* GetUnderlyingDoc() override;
    // The root element; null without a tree or a root.
    _xmlNode* GetUnderlyingNode() override;

    // The own forms of the converting getters raise CsXmlUnsupportedOperationException (GET_DIRECT_VALUE);
    // the XPath forms read as for any node.
    CsNullable<Decimal> GetDecimal(CString xpath) override { return CsXmlNode::GetDecimal(xpath); }
    CsNullable<Decimal> GetDecimal() override;
    CsNullable<int> GetInt(CString xpath) override { return CsXmlNode::GetInt(xpath); }
    CsNullable<int> GetInt() override;
    CsNullable<double> GetDouble(CString xpath) override { return CsXmlNode::GetDouble(xpath); }
    CsNullable<double> GetDouble() override;
    CsNullable<int> GetBool(CString xpath) override { return CsXmlNode::GetBool(xpath); }
    CsNullable<int> GetBool() override;
    CsNullable<CString> GetText(CString xpath) override { return CsXmlNode::GetText(xpath); }
    // The whole document as SaveToString gives it: status 0 (null flag set for an empty text), or status 2
    // and an empty text when it cannot be serialised.
    CsNullable<CString> GetText() override;
    CsNullable<COleDateTime> GetDateTime(CString xpath) override { return CsXmlNode::GetDateTime(xpath); }
    CsNullable<COleDateTime> GetDateTime() override;

protected:
    // Appended as the root's last child, or as the root when there is none.
    _xmlNode* AppendChildInternal(_xmlNode* child) override;

public:
    CsXmlNodePtr GetOwnerDocument() override;
    CsXmlNodePtr GetDocumentRootElement() override;
    int IsComplexType() override;
    int GetNodeType() override;
    int HasValue() override;
    int HasSchema() override;
    int HasDefaultValue() override;
    int IsNillable() override;

    // Frees the tree; node objects of it become uninitialised.
    virtual void EnsureDocDestroyed();
    // Values read from the document, into the target code page (when conversion is on).
    virtual CString ConvertValueToTargetCP(const CString& text);
    // Values written to the document, into its source code page (when conversion is on).
    virtual CString ConvertValueToSrcCP(const CString& text);
    // Base64 digest of the canonical form (C14N 1.0, comments kept) of the document as it would be saved.
    virtual CString CalculateHash(HashAlgorithm::HashAlgorithmEnum algorithm);
    // The record of the certificate embedded in the document's first signature, with its chain checked
    // against the trusted roots (CsCertInfo::GetChainTrust); a cleared record when there is none.
    virtual CsCertInfo GetX509CertInfo();
    // The verdict on the document's first signature (CsXmlDSignature); the chain's trust is not part of it.
    virtual CsSignatureValidationResult::ValidationResult ValidateX509Signature();
    // The whole report on the document's first signature: verdict, the policy's reason, the signer (the
    // certificate whose key verifies it) with its chain checked, weak-algorithm warnings.
    CsSignatureReport ValidateX509SignatureReport();
    // A read-only copy of the document as it would be saved, signed with an enveloped signature over the
    // whole document (exclusive canonicalisation). An empty handle when the signing fails (no private key,
    // MD5, a certificate not found in its store): an unsigned copy is never passed off as signed.
    virtual CsXmlDocPtr SignX509(HashAlgorithm::HashAlgorithmEnum algorithm, CsCertInfo cert);
    // A writable copy in which a signature of the part (Reference "#" and the value of idAttribute) is
    // appended to the part; an empty handle when it cannot be signed.
    virtual CsXmlDocPtr SignX509Part(HashAlgorithm::HashAlgorithmEnum algorithm, CsCertInfo cert, CsXmlNodePtr part,
                                     CsXmlAttributePtr idAttribute);

protected:
    void InitInstance();
    int LoadInternal(CString source, int isFile);
    void CopyInstanceValues(CsXmlDocPtr target);

    // Output steps, also used on trees other than the document's own (a transformation result). The tree
    // given is never changed or freed; the returned trees belong to the caller (xmlFreeDoc).
    int SaveToFileInternal(_xmlDoc* tree, CString path, int indent, int canonical);
    int SaveToStringInternal(_xmlDoc* tree, CString& out, int indent, int canonical, int convertOutput);
    _xmlDoc* PrepareDocumentForSave(_xmlDoc* tree, int indent);
    // The same output steps for a tree the caller owns and no longer needs (a transformation result): the canonical
    // form's indentation goes into that tree itself, so no copy is made.
    // underStop: the tree is the result of a transformation under the document's stop, and a stop asked for while it
    // is written ends the writing without a text, or without a file (the target is left as it was).
    int SaveOwnedTreeToFile(_xmlDoc* owned, CString path, int indent, int canonical, bool underStop = false);
    int SaveOwnedTreeToString(_xmlDoc* owned, CString& out, int indent, int canonical, int convertOutput,
                              bool underStop = false);
    // An indented copy: whitespace is inserted into the copy as libxml2's formatted output would write it, so
    // that canonical output and digests show the indentation too. HTML trees are copied unchanged and
    // formatted when written.
    _xmlDoc* IndentDocument(_xmlDoc* tree);

    int ValidateInternal(_xmlSchemaParserCtxt* parserContext);
    CString LoadSchemaFile(CString path);
    _xmlDoc* ApplyStylesheet(_xmlDoc* tree, CString xslPath);
    bool IsXsltStopRequested() const;

    _xmlDoc* m_pDoc = nullptr;
    CString m_strXmlFilePath;
    CString m_strSelectionNamespaces;
    CsList<CString> m_lstXsdFilePaths;
    CsList<CString> m_lstXsdSchemas;
    int m_bIndent = 1;
    int m_bConvertCodePage = 1;
    int m_bConvertOutputXMLString = 1;
    int m_bCanonical = 0;
    int m_iCanonicalMode = 0;
    CsCPConverter::CodePage m_eTargetCodePage = CsCPConverter::cpAnsi;
    CsCPConverter::CodePage m_eSourceCodePage = CsCPConverter::cpUtf8;
    CsList<CsXmlSchemaValidationException> m_lstLastValidationExceptions;
    int m_iLastValidationFurther = 0;
    bool m_bLastValidationStopped = false;
    std::shared_ptr<CsXsltStop> m_pXsltStop;

private:
    int WritePreparedToFile(_xmlDoc* prepared, CString path, int indent, int canonical, bool underStop = false);
    int WritePreparedToString(_xmlDoc* prepared, CString& out, int indent, int canonical, int convertOutput,
                              bool underStop = false);

    // Whether this document holds a reference on the XML layer (the start-up may be refused).
    bool m_bLayerStarted = false;
};
