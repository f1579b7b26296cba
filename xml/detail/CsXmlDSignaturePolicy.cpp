// SPDX-License-Identifier: MIT
#include "xml/detail/CsXmlDSignaturePolicy.h"

#include "xml/detail/CsXmlDSignatureForms.h"

#include <libxml/tree.h>
#include <libxml/valid.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace CsXmlDSignaturePolicy
{
namespace
{
namespace Forms = CsXmlDSignatureForms;

bool Listed(const std::string& uri, Forms::Use use)
{
    return Forms::Find(uri, use) != nullptr;
}

bool IsDsig(const xmlNode* node, const char* name)
{
    return node != nullptr && node->type == XML_ELEMENT_NODE && node->ns != nullptr && node->ns->href != nullptr &&
           std::strcmp(reinterpret_cast<const char*>(node->ns->href), DSIG_NS) == 0 &&
           std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

xmlNode* FirstDsigChild(xmlNode* parent, const char* name)
{
    for (xmlNode* child = parent != nullptr ? parent->children : nullptr; child != nullptr; child = child->next)
    {
        if (IsDsig(child, name))
        {
            return child;
        }
    }
    return nullptr;
}

// The attribute's value; has is false when the attribute is missing. Read as xmlsec reads Algorithm, URI and Type:
// the first attribute of that local name, whatever its namespace.
std::string Attribute(xmlNode* node, const char* name, bool& has)
{
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    has = value != nullptr;
    std::string text = has ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}

std::string Algorithm(xmlNode* node)
{
    bool has = false;
    return node != nullptr ? Attribute(node, "Algorithm", has) : std::string();
}

// Visits the elements below top in document order without recursion; stops when visit returns false.
template <class Visit> void WalkElements(xmlNode* top, Visit visit)
{
    xmlNode* node = top;
    while (node != nullptr)
    {
        if (node->type == XML_ELEMENT_NODE && !visit(node))
        {
            return;
        }
        if (node->type == XML_ELEMENT_NODE && node->children != nullptr)
        {
            node = node->children;
            continue;
        }
        while (node != nullptr && node != top && node->next == nullptr)
        {
            node = node->parent;
        }
        if (node == nullptr || node == top)
        {
            return;
        }
        node = node->next;
    }
}

std::string WithoutSpace(const std::string& text)
{
    std::string result;
    for (char c : text)
    {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
        {
            result += c;
        }
    }
    return result;
}

// True when exactly one element of the document carries the Id, it stands within the signature, and the ID that
// libxml2 already knows by that value (xml:id, or an attribute a DTD declares), if any, is that one: the element the
// engine's bare-name XPointer finds is then the one checked here.
bool NamesOneElementWithin(xmlNode* signature, const std::string& id)
{
    xmlNode* found = nullptr;
    int carriers = 0;
    WalkElements(xmlDocGetRootElement(signature->doc),
                 [&](xmlNode* element)
                 {
                     for (xmlAttr* attribute = element->properties; attribute != nullptr; attribute = attribute->next)
                     {
                         if (std::strcmp(reinterpret_cast<const char*>(attribute->name), "Id") != 0)
                         {
                             continue;
                         }
                         xmlChar* value = xmlNodeListGetString(element->doc, attribute->children, 1);
                         if (value != nullptr && id == reinterpret_cast<const char*>(value))
                         {
                             found = element;
                             ++carriers;
                         }
                         xmlFree(value);
                     }
                     return carriers < 2;
                 });
    if (carriers != 1)
    {
        return false;
    }
    bool within = false;
    for (xmlNode* node = found; node != nullptr && !within; node = node->parent)
    {
        within = node == signature;
    }
    xmlAttr* known = xmlGetID(signature->doc, reinterpret_cast<const xmlChar*>(id.c_str()));
    return within && (known == nullptr || known->parent == found);
}

// A text read from the document, fit for a reason: at most 200 bytes (not cut inside a UTF-8 sequence),
// control characters as blanks.
CString Bounded(const std::string& text)
{
    std::string result = text;
    if (result.size() > 200)
    {
        std::size_t cut = 200;
        while (cut > 0 && (static_cast<unsigned char>(result[cut]) & 0xC0) == 0x80)
        {
            --cut;
        }
        result = result.substr(0, cut) + "...";
    }
    for (char& c : result)
    {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
        {
            c = ' ';
        }
    }
    return CString(result.c_str());
}

bool IsMd5(const std::string& uri)
{
    return uri.find("md5") != std::string::npos || uri.find("MD5") != std::string::npos;
}

using Reason = CsSignatureValidationResult::Reason;

bool Refuse(Reason& code, CString& detail, Reason reason, const std::string& text = std::string())
{
    code = reason;
    detail = Bounded(text);
    return false;
}

bool CheckDigest(xmlNode* reference, Reason& code, CString& detail)
{
    const std::string digest = Algorithm(FirstDsigChild(reference, "DigestMethod"));
    if (!Listed(digest, Forms::UseDigest))
    {
        return Refuse(code, detail,
                      IsMd5(digest) ? CsSignatureValidationResult::ReasonMd5
                                    : CsSignatureValidationResult::ReasonAlgorithm,
                      digest);
    }
    return true;
}

bool IsExclusive(const std::string& algorithm)
{
    return algorithm.rfind("http://www.w3.org/2001/10/xml-exc-c14n#", 0) == 0;
}

// True when the last transform of the list is an exclusive canonicalisation; a reference whose transforms end
// otherwise (or that has none) is canonicalised inclusively by the engine.
bool EndsExclusive(xmlNode* transforms)
{
    std::string last;
    for (xmlNode* t = transforms != nullptr ? transforms->children : nullptr; t != nullptr; t = t->next)
    {
        if (t->type == XML_ELEMENT_NODE)
        {
            last = Algorithm(t);
        }
    }
    return IsExclusive(last);
}

// The reference to the whole document: URI="" or no URI at all.
bool IsWholeDocument(xmlNode* reference)
{
    bool hasUri = false;
    const std::string uri = Attribute(reference, "URI", hasUri);
    return !hasUri || uri.empty();
}

// True when one of the transforms is the ISDOC filter given.
bool UsesFilter(xmlNode* transforms, XPathFilter filter)
{
    for (xmlNode* t = transforms != nullptr ? transforms->children : nullptr; t != nullptr; t = t->next)
    {
        if (IsDsig(t, "Transform") && Algorithm(t) == XPATH_FILTER && RecognizeXPathFilter(t) == filter)
        {
            return true;
        }
    }
    return false;
}

xmlNode* WholeDocumentReference(xmlNode* signature)
{
    xmlNode* signedInfo = FirstDsigChild(signature, "SignedInfo");
    for (xmlNode* reference = signedInfo != nullptr ? signedInfo->children : nullptr; reference != nullptr;
         reference = reference->next)
    {
        if (IsDsig(reference, "Reference") && IsWholeDocument(reference))
        {
            return reference;
        }
    }
    return nullptr;
}
} // namespace

_xmlNode* FindFirstSignature(_xmlDoc* doc)
{
    xmlNode* root = doc != nullptr ? xmlDocGetRootElement(doc) : nullptr;
    xmlNode* found = nullptr;
    WalkElements(root,
                 [&](xmlNode* element)
                 {
                     if (IsDsig(element, "Signature"))
                     {
                         found = element;
                         return false;
                     }
                     return true;
                 });
    return found;
}

std::vector<_xmlNode*> FindAllSignatures(_xmlDoc* doc)
{
    std::vector<_xmlNode*> all;
    WalkElements(doc != nullptr ? xmlDocGetRootElement(doc) : nullptr,
                 [&](xmlNode* element)
                 {
                     if (IsDsig(element, "Signature"))
                     {
                         all.push_back(element);
                     }
                     return true;
                 });
    return all;
}

int CountSignatures(_xmlDoc* doc, int limit)
{
    int count = 0;
    WalkElements(doc != nullptr ? xmlDocGetRootElement(doc) : nullptr,
                 [&](xmlNode* element)
                 {
                     count += IsDsig(element, "Signature") ? 1 : 0;
                     return count < limit;
                 });
    return count;
}

int CountCertificates(_xmlNode* signature, int limit)
{
    int count = 0;
    xmlNode* keyInfo = FirstDsigChild(signature, "KeyInfo");
    for (xmlNode* data = keyInfo != nullptr ? keyInfo->children : nullptr; data != nullptr && count < limit;
         data = data->next)
    {
        for (xmlNode* child = IsDsig(data, "X509Data") ? data->children : nullptr; child != nullptr && count < limit;
             child = child->next)
        {
            count += IsDsig(child, "X509Certificate") ? 1 : 0;
        }
    }
    return count;
}

std::vector<_xmlNode*> FindCertificates(_xmlNode* signature)
{
    std::vector<_xmlNode*> certs;
    xmlNode* keyInfo = FirstDsigChild(signature, "KeyInfo");
    for (xmlNode* data = keyInfo != nullptr ? keyInfo->children : nullptr; data != nullptr; data = data->next)
    {
        if (!IsDsig(data, "X509Data"))
        {
            continue;
        }
        for (xmlNode* child = data->children; child != nullptr; child = child->next)
        {
            // Each one may be tried as the key: a bounded number, whatever the document holds.
            if (IsDsig(child, "X509Certificate") && static_cast<int>(certs.size()) < Forms::MAX_CERTIFICATES)
            {
                certs.push_back(child);
            }
        }
    }
    return certs;
}

XPathFilter RecognizeXPathFilter(_xmlNode* transform)
{
    xmlNode* xpath = FirstDsigChild(transform, "XPath");
    if (xpath == nullptr)
    {
        return FilterUnknown;
    }
    xmlChar* content = xmlNodeGetContent(xpath);
    const std::string expression = WithoutSpace(content != nullptr ? reinterpret_cast<const char*>(content) : "");
    xmlFree(content);
    const std::string axis = "ancestor-or-self::";
    const std::size_t start = expression.find(axis);
    const std::size_t colon =
        start == std::string::npos ? std::string::npos : expression.find(':', start + axis.size());
    if (colon == std::string::npos)
    {
        return FilterUnknown;
    }
    const std::string prefix = expression.substr(start + axis.size(), colon - start - axis.size());
    xmlNs* ns = xmlSearchNs(xpath->doc, xpath, reinterpret_cast<const xmlChar*>(prefix.c_str()));
    if (prefix.empty() || ns == nullptr || std::strcmp(reinterpret_cast<const char*>(ns->href), DSIG_NS) != 0)
    {
        return FilterUnknown;
    }
    const std::string p = prefix + ":Signature";
    if (expression == "not(ancestor-or-self::" + p + ")")
    {
        return FilterAllSignatures;
    }
    if (expression ==
        "count(ancestor-or-self::" + p + "|here()/ancestor::" + p + "[1])>count(ancestor-or-self::" + p + ")")
    {
        return FilterThisSignature;
    }
    return FilterUnknown;
}

bool IsAcceptedForm(_xmlNode* signature, Reason& code, CString& detail)
{
    code = CsSignatureValidationResult::ReasonNone;
    detail.Empty();
    xmlNode* root = signature != nullptr ? xmlDocGetRootElement(signature->doc) : nullptr;
    if (root == nullptr || signature->parent != root)
    {
        return Refuse(code, detail, CsSignatureValidationResult::ReasonNotChildOfRoot);
    }
    xmlNode* signedInfo = FirstDsigChild(signature, "SignedInfo");
    if (signedInfo == nullptr)
    {
        return Refuse(code, detail, CsSignatureValidationResult::ReasonStructure, "no SignedInfo");
    }
    xmlNode* canonicalizationMethod = FirstDsigChild(signedInfo, "CanonicalizationMethod");
    const std::string canonicalization = Algorithm(canonicalizationMethod);
    const Forms::Algorithm* signedInfoC14N = Forms::Find(canonicalization, Forms::UseCanonicalization);
    if (signedInfoC14N == nullptr)
    {
        return Refuse(code, detail, CsSignatureValidationResult::ReasonAlgorithm, canonicalization);
    }
    if (Forms::IsExclusive(signedInfoC14N) && !Forms::IsAcceptedPrefixList(canonicalizationMethod))
    {
        return Refuse(code, detail, CsSignatureValidationResult::ReasonPrefixList, canonicalization);
    }
    const std::string method = Algorithm(FirstDsigChild(signedInfo, "SignatureMethod"));
    if (!Listed(method, Forms::UseSignatureMethod))
    {
        return Refuse(code, detail,
                      IsMd5(method) ? CsSignatureValidationResult::ReasonMd5
                                    : CsSignatureValidationResult::ReasonAlgorithm,
                      method);
    }
    // No signer of ISDOC documents writes a Manifest, and the engine never follows one: what it lists would pass as
    // signed while nothing of it is checked.
    bool manifest = false;
    WalkElements(signature,
                 [&](xmlNode* element)
                 {
                     manifest = IsDsig(element, "Manifest");
                     return !manifest;
                 });
    if (manifest)
    {
        return Refuse(code, detail, CsSignatureValidationResult::ReasonManifest);
    }
    int wholeDocument = 0;
    int references = 0;
    int signedProperties = 0;
    bool allSignatures = false;
    // Every canonicalisation the engine would run: SignedInfo's, and each reference's (inclusive when it names none).
    bool inclusive = !Forms::IsExclusive(signedInfoC14N);
    for (xmlNode* reference = signedInfo->children; reference != nullptr; reference = reference->next)
    {
        if (reference->type != XML_ELEMENT_NODE || !IsDsig(reference, "Reference"))
        {
            continue;
        }
        if (++references > MAX_REFERENCES)
        {
            return Refuse(code, detail, CsSignatureValidationResult::ReasonTooManyReferences);
        }
        bool hasUri = false;
        bool hasType = false;
        const std::string uri = Attribute(reference, "URI", hasUri);
        const std::string type = Attribute(reference, "Type", hasType);
        if (!CheckDigest(reference, code, detail))
        {
            return false;
        }
        xmlNode* transforms = FirstDsigChild(reference, "Transforms");
        inclusive = inclusive || !EndsExclusive(transforms);
        Forms::ReferenceKind kind = Forms::KindWholeDocument;
        if (IsWholeDocument(reference))
        {
            ++wholeDocument;
        }
        else if (hasType && type == Forms::XADES_SIGNED_PROPERTIES && Forms::IsBareNameReference(uri.c_str()))
        {
            // XAdES: the signed properties are an element of this signature, and there is one reference to them.
            if (++signedProperties > 1)
            {
                return Refuse(code, detail, CsSignatureValidationResult::ReasonTooManyReferences);
            }
            if (!NamesOneElementWithin(signature, uri.substr(1)))
            {
                return Refuse(code, detail, CsSignatureValidationResult::ReasonForeignReference, uri);
            }
            kind = Forms::KindSignedProperties;
        }
        else
        {
            return Refuse(code, detail, CsSignatureValidationResult::ReasonForeignReference, uri);
        }
        std::string refused;
        if (!Forms::CheckTransforms(transforms, kind, code, refused))
        {
            detail = Bounded(refused);
            return false;
        }
        allSignatures =
            allSignatures || (kind == Forms::KindWholeDocument && UsesFilter(transforms, FilterAllSignatures));
    }
    if (wholeDocument != 1)
    {
        return Refuse(code, detail, CsSignatureValidationResult::ReasonReferenceCount);
    }
    if (allSignatures && CountSignatures(signature->doc, Forms::MAX_SIGNATURES + 1) > Forms::MAX_SIGNATURES)
    {
        return Refuse(code, detail, CsSignatureValidationResult::ReasonTooManySignatures);
    }
    if (inclusive && MostNamespacesInScope(signature->doc) > MAX_INCLUSIVE_NAMESPACES)
    {
        return Refuse(code, detail, CsSignatureValidationResult::ReasonTooManyNamespaces);
    }
    if (CountCertificates(signature, Forms::MAX_CERTIFICATES + 1) > Forms::MAX_CERTIFICATES)
    {
        return Refuse(code, detail, CsSignatureValidationResult::ReasonTooManyCertificates);
    }
    return true;
}

int MostNamespacesInScope(_xmlDoc* doc)
{
    xmlNode* root = doc != nullptr ? xmlDocGetRootElement(doc) : nullptr;
    if (root == nullptr)
    {
        return 0;
    }
    // The count in scope at each open element; the walk goes down and up the tree without recursion.
    std::vector<int> inScope;
    int most = 0;
    xmlNode* node = root;
    while (node != nullptr)
    {
        int own = 0;
        for (const xmlNs* ns = node->nsDef; ns != nullptr; ns = ns->next)
        {
            ++own;
        }
        const int here = (inScope.empty() ? 0 : inScope.back()) + own;
        most = std::max(most, here);
        xmlNode* child = node->children;
        while (child != nullptr && child->type != XML_ELEMENT_NODE)
        {
            child = child->next;
        }
        if (child != nullptr)
        {
            inScope.push_back(here);
            node = child;
            continue;
        }
        // The next element: a following sibling of this node or of the nearest ancestor that has one.
        while (node != nullptr)
        {
            xmlNode* next = node == root ? nullptr : node->next;
            while (next != nullptr && next->type != XML_ELEMENT_NODE)
            {
                next = next->next;
            }
            if (next != nullptr)
            {
                node = next;
                break;
            }
            if (node == root || inScope.empty())
            {
                node = nullptr;
                break;
            }
            inScope.pop_back();
            node = node->parent;
        }
    }
    return most;
}

bool ToleratesFurtherSignatures(_xmlNode* signature)
{
    xmlNode* reference = WholeDocumentReference(signature);
    xmlNode* transforms = FirstDsigChild(reference, "Transforms");
    for (xmlNode* t = transforms != nullptr ? transforms->children : nullptr; t != nullptr; t = t->next)
    {
        if (IsDsig(t, "Transform") && Algorithm(t) == XPATH_FILTER && RecognizeXPathFilter(t) != FilterUnknown)
        {
            return true;
        }
    }
    return false;
}

CString SignatureMethodOf(_xmlNode* signature)
{
    return CString(Algorithm(FirstDsigChild(FirstDsigChild(signature, "SignedInfo"), "SignatureMethod")).c_str());
}

CString DigestMethodOf(_xmlNode* signature)
{
    return CString(Algorithm(FirstDsigChild(WholeDocumentReference(signature), "DigestMethod")).c_str());
}

_xmlAttr* IdAttribute(_xmlNode* element)
{
    for (xmlAttr* attribute = element != nullptr ? element->properties : nullptr; attribute != nullptr;
         attribute = attribute->next)
    {
        if (std::strcmp(reinterpret_cast<const char*>(attribute->name), "Id") == 0)
        {
            return attribute;
        }
    }
    return nullptr;
}

namespace
{
std::string IdValue(xmlNode* element)
{
    xmlAttr* attribute = IdAttribute(element);
    if (attribute == nullptr)
    {
        return std::string();
    }
    xmlChar* value = xmlNodeListGetString(element->doc, attribute->children, 1);
    std::string text = value != nullptr ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}
} // namespace

bool IsAcceptedElementForm(_xmlNode* signature, _xmlNode* element, CString& reason)
{
    const std::string id = IdValue(element);
    if (signature == nullptr || id.empty())
    {
        reason = "the signed element has no Id";
        return false;
    }
    int carriers = 0;
    WalkElements(xmlDocGetRootElement(element->doc),
                 [&](xmlNode* node)
                 {
                     if (IdValue(node) == id)
                     {
                         ++carriers;
                     }
                     return true;
                 });
    if (carriers != 1)
    {
        reason = "the Id of the signed element is not unique";
        return false;
    }
    xmlNode* signedInfo = FirstDsigChild(signature, "SignedInfo");
    if (signedInfo == nullptr)
    {
        reason = "no SignedInfo";
        return false;
    }
    xmlNode* canonicalizationMethod = FirstDsigChild(signedInfo, "CanonicalizationMethod");
    const Forms::Algorithm* c14n = Forms::Find(Algorithm(canonicalizationMethod), Forms::UseCanonicalization);
    if (c14n == nullptr || (Forms::IsExclusive(c14n) && !Forms::IsAcceptedPrefixList(canonicalizationMethod)))
    {
        reason = "canonicalisation method not accepted";
        return false;
    }
    const std::string method = Algorithm(FirstDsigChild(signedInfo, "SignatureMethod"));
    if (!Listed(method, Forms::UseSignatureMethod))
    {
        reason = CString("signature method not accepted: ") + method.c_str();
        return false;
    }
    int references = 0;
    for (xmlNode* reference = signedInfo->children; reference != nullptr; reference = reference->next)
    {
        if (reference->type != XML_ELEMENT_NODE || !IsDsig(reference, "Reference"))
        {
            continue;
        }
        if (++references > 1)
        {
            reason = "the signature must have exactly one reference";
            return false;
        }
        bool hasUri = false;
        const std::string uri = Attribute(reference, "URI", hasUri);
        if (!hasUri || uri != "#" + id || !Forms::IsBareNameReference(uri.c_str()))
        {
            reason = "the reference does not name the signed element";
            return false;
        }
        Reason code = CsSignatureValidationResult::ReasonNone;
        CString detail;
        if (!CheckDigest(reference, code, detail))
        {
            reason = CString("digest method not accepted: ") + detail;
            return false;
        }
        std::string refused;
        if (!Forms::CheckTransforms(FirstDsigChild(reference, "Transforms"), Forms::KindElement, code, refused))
        {
            reason = CString("transform not accepted: ") + Bounded(refused);
            return false;
        }
    }
    if (references != 1)
    {
        reason = "the signature must have exactly one reference";
        return false;
    }
    return true;
}

CString CertificateText(_xmlNode* certificate)
{
    xmlChar* content = xmlNodeGetContent(certificate);
    CString text;
    for (const xmlChar* p = content; p != nullptr && *p != 0; ++p)
    {
        if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n')
        {
            text += static_cast<char>(*p);
        }
    }
    xmlFree(content);
    return text;
}

int LikelySigner(const std::vector<_xmlNode*>& certificates)
{
    std::vector<X509*> parsed;
    for (xmlNode* node : certificates)
    {
        parsed.push_back(CertContextFromBase64(CertificateText(node)));
    }
    int found = parsed.empty() ? -1 : 0;
    for (std::size_t i = 0; i < parsed.size(); ++i)
    {
        if (parsed[i] == nullptr)
        {
            continue;
        }
        bool issuedAnother = false;
        for (std::size_t j = 0; j < parsed.size() && !issuedAnother; ++j)
        {
            issuedAnother = j != i && parsed[j] != nullptr && X509_check_issued(parsed[i], parsed[j]) == X509_V_OK &&
                            X509_cmp(parsed[i], parsed[j]) != 0;
        }
        if (!issuedAnother)
        {
            found = static_cast<int>(i);
            break;
        }
    }
    for (X509* cert : parsed)
    {
        X509_free(cert);
    }
    return found;
}
} // namespace CsXmlDSignaturePolicy
