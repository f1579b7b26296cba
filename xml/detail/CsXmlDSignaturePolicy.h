// SPDX-License-Identifier: MIT
#pragma once

#include "common/CsCertInfo.h"
#include "platform/CString.h"
#include "xml/CsSignatureValidationResult.h"

#include <vector>

struct _xmlAttr;
struct _xmlDoc;
struct _xmlNode;

// The forms of XML signature that this system accepts as covering a whole document, checked on the tree
// before the signature engine dereferences anything (W3C XML Signature 1.1, sections 4.4.3 and 6.6), against the
// table of CsXmlDSignatureForms.
namespace CsXmlDSignaturePolicy
{
constexpr const char* DSIG_NS = "http://www.w3.org/2000/09/xmldsig#";
constexpr const char* XPATH_FILTER = "http://www.w3.org/TR/1999/REC-xpath-19991116";

// The ISDOC XPath filters: every node outside all ds:Signature elements, or every node outside the signature
// the transform belongs to (the here() form of XML Signature 6.6.3, for documents with several signatures).
enum XPathFilter
{
    FilterUnknown = 0,
    FilterAllSignatures = 1,
    FilterThisSignature = 2
};

// A signature this system accepts holds one reference to the whole document and at most one to its XAdES signed
// properties (XAdES asks for exactly one). Apache Santuario's secure validation stops at 30 references; so do we,
// before a reference is followed, so that a signature with thousands is refused after reading its first 31.
constexpr int MAX_REFERENCES = 30;
// libxml2's inclusive canonicalisation looks, at every element, at every namespace declaration in scope and for each
// one searches the declarations again (in-scope stack and ancestors): its time grows with the square of their
// number, at every element. ISDOC documents declare one to six in all; 250 unused declarations on the root make a
// 1,000-line invoice take half a minute. At 32 its verification costs some two to three times that of the same
// invoice with none, so an inclusive canonicalisation is refused past it (exclusive canonicalisation, which renders
// only the namespaces used, is not bounded here).
constexpr int MAX_INCLUSIVE_NAMESPACES = 32;

// The first ds:Signature element in document order (one pass, no recursion); null when there is none.
_xmlNode* FindFirstSignature(_xmlDoc* doc);
// Every ds:Signature element of the document, in document order.
std::vector<_xmlNode*> FindAllSignatures(_xmlDoc* doc);
// The number of ds:Signature elements of the document, counted up to limit.
int CountSignatures(_xmlDoc* doc, int limit);
// The X509Certificate elements of every X509Data of the signature's own KeyInfo, in document order; at most
// the first CsXmlDSignatureForms::MAX_CERTIFICATES.
std::vector<_xmlNode*> FindCertificates(_xmlNode* signature);
// The number of those elements, counted up to limit.
int CountCertificates(_xmlNode* signature, int limit);
// The filter an XPath transform element (ds:Transform) holds; the namespace prefix of the expression must be
// bound to the XML-DSig namespace at its ds:XPath element. Whitespace in the expression plays no part.
XPathFilter RecognizeXPathFilter(_xmlNode* transform);
// The most namespace declarations in scope at any one element of the document (those an inner declaration
// overrides counted as well, as the canonicalisation walks them): one pass over the tree.
int MostNamespacesInScope(_xmlDoc* doc);
// True when the signature has a form of CsXmlDSignatureForms' table: a child of the root element without a
// ds:Manifest anywhere in it; SignedInfo's canonicalisation and signature method from the table (never MD5), an
// exclusive canonicalisation's PrefixList as the table allows it; one Reference to the whole document (URI="" or
// no URI attribute at all, which XML Signature leaves to the application and which means the same here) and at
// most one XAdES signed-properties reference by the bare name of an element of this signature that no other element
// of the document shares; each reference's digest from the table and its transforms in the steps its kind may take;
// at most MAX_REFERENCES references read; with the "all signatures" filter, at most MAX_SIGNATURES signatures in the
// document; where any canonicalisation is inclusive (the default of a reference without one included), no element
// of the document with more than MAX_INCLUSIVE_NAMESPACES namespace declarations in scope; at most MAX_CERTIFICATES
// certificates in KeyInfo. code and detail tell why not (detail: the refused URI, bounded).
bool IsAcceptedForm(_xmlNode* signature, CsSignatureValidationResult::Reason& code, CString& detail);
// True when the signature's transforms leave every other signature out of its digest (the ISDOC XPath
// filters), so that a further signature of the document does not change what it signed.
bool ToleratesFurtherSignatures(_xmlNode* signature);
// The SignatureMethod's URI and the DigestMethod's URI of the whole-document reference ("" when missing).
CString SignatureMethodOf(_xmlNode* signature);
CString DigestMethodOf(_xmlNode* signature);
// True when the signature covers exactly one element of the document, as a SOAP message signs its body
// from its security header: SignedInfo as above, one Reference whose URI is "#" and the value of element's
// Id attribute (of any namespace; no other element of the document may carry that value), and
// canonicalisation as its only transform (CsXmlDSignatureForms::KindElement). reason tells why not.
bool IsAcceptedElementForm(_xmlNode* signature, _xmlNode* element, CString& reason);
// The element's Id attribute (any namespace), null when it has none.
_xmlAttr* IdAttribute(_xmlNode* element);
// The Base64 text of a certificate element, without whitespace.
CString CertificateText(_xmlNode* certificate);
// Of several certificates, the one that issued none of the others (the end of the chain they form); the first
// when every one issued another. -1 for an empty list. Used where no key could be tried.
int LikelySigner(const std::vector<_xmlNode*>& certificates);
} // namespace CsXmlDSignaturePolicy
