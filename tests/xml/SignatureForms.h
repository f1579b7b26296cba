// SPDX-License-Identifier: MIT
#pragma once

// The forms of an XML signature over a small ISDOC invoice, as data (FormSpec) and as text, and a seeded generator of
// the forms the signers make: the material of the signature forms test.
#include <algorithm>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace SignatureForms
{
// Builds an invoice document holding one XML signature, from a plain description of how that
// signature should look. A FormSpec holds ReferenceSpec entries, which in turn hold TransformSpec
// steps; DocumentText turns the form into text through SignatureText, ReferenceText and
// TransformText, each nesting the result of the next. Algorithms are mostly carried as indexes
// into the URI tables, so the order of those tables is part of the contract. Generator fills a
// FormSpec from a seeded random engine whose state all its draws share, while PlainForm gives one
// fixed form to start variations from.
inline const char* const kDsNs = "http://www.w3.org/2000/09/xmldsig#";
inline const char* const kXadesNs = "http://uri.etsi.org/01903/v1.3.2#";
inline const char* const kSignedPropertiesType = "http://uri.etsi.org/01903#SignedProperties";
inline const char* const kEnveloped = "http://www.w3.org/2000/09/xmldsig#enveloped-signature";
inline const char* const kXPath = "http://www.w3.org/TR/1999/REC-xpath-19991116";
// The order matters: the inclusive algorithms take indexes 0 to 3 and the exclusive ones 4 and 5,
// which IsExclusive relies on. Generator draws indexes with a literal bound of 6, so a new entry
// also needs that bound raised.
inline const char* const kCanonical[] = {
    "http://www.w3.org/TR/2001/REC-xml-c14n-20010315",
    "http://www.w3.org/TR/2001/REC-xml-c14n-20010315#WithComments",
    "http://www.w3.org/2006/12/xml-c14n11",
    "http://www.w3.org/2006/12/xml-c14n11#WithComments",
    "http://www.w3.org/2001/10/xml-exc-c14n#",
    "http://www.w3.org/2001/10/xml-exc-c14n#WithComments",
};
// Index 2 is the default digest of a ReferenceSpec, and Accepted draws from the table with a
// literal bound of 5.
inline const char* const kDigests[] = {
    "http://www.w3.org/2000/09/xmldsig#sha1",  "http://www.w3.org/2001/04/xmldsig-more#sha224",
    "http://www.w3.org/2001/04/xmlenc#sha256", "http://www.w3.org/2001/04/xmldsig-more#sha384",
    "http://www.w3.org/2001/04/xmlenc#sha512",
};
inline const char* const kMethods[] = {
    "http://www.w3.org/2000/09/xmldsig#rsa-sha1",        "http://www.w3.org/2001/04/xmldsig-more#rsa-sha224",
    "http://www.w3.org/2001/04/xmldsig-more#rsa-sha256", "http://www.w3.org/2001/04/xmldsig-more#rsa-sha384",
    "http://www.w3.org/2001/04/xmldsig-more#rsa-sha512",
};
// Declared on the invoice's root; besides them a PrefixList may name prefixes declared nowhere.
inline const char* const kPrefixes[] = {"ext", "ds", "xades", "#default", "isdoc", "never", "unused", "ds2", "x9"};

inline bool IsExclusive(int c14n)
{
    return c14n >= 4;
}

// Accepted draws from the first four kinds; the others have to be put into a form by hand. A new
// kind needs its own case in TransformText, or it is written as nothing.
enum TransformKind
{
    TEnveloped,
    TFilterAll,
    TFilterThis,
    TCanonical,
    TXslt,
    TBase64,
    TXPath2,
    TXPointer,
    TXPathOther,
    TDecrypt
};

// The index and the InclusiveNamespaces text count for TCanonical alone; TransformText ignores
// them for the other kinds. The index must lie within kCanonical, 0 to 5, as nothing checks it.
struct TransformSpec
{
    TransformKind eKind = TEnveloped;
    int iC14N = 0;
    // The InclusiveNamespaces element as written (empty for none).
    std::string strInclusive;
};

inline TransformSpec Step(TransformKind kind)
{
    TransformSpec t;
    t.eKind = kind;
    return t;
}

struct ReferenceSpec
{
    // The URI attribute as written (with its leading blank), or empty for none.
    std::string strUriAttribute;
    std::string strType;
    // When false, ReferenceText leaves out ds:Transforms altogether, even if the list or the extra
    // text is filled. When true with an empty list, an empty ds:Transforms element is written,
    // which is a different form from having none.
    bool bHasTransforms = true;
    std::vector<TransformSpec> lstTransforms;
    std::string strDigest = kDigests[2];
    // Anything else inside ds:Transforms.
    std::string strTransformsExtra;
};

struct FormSpec
{
    int iC14N = 0;
    // A URI off the table in its place.
    bool bOtherC14N = false;
    std::string strC14NUri;
    // The InclusiveNamespaces element as written (empty for none).
    std::string strInclusive;
    std::string strMethod = kMethods[2];
    std::vector<ReferenceSpec> lstReferences;
    bool bSignedProperties = false;
    std::string strObjects;
    // SignatureText and DocumentText do not read the certificate, signer, key name, retrieval,
    // copy and empty-signature settings, so changing them leaves the generated text as it was.
    int iCertificates = 1;
    int iSignerAt = 0;
    bool bKeyName = false;
    std::string strRetrievalUri;
    int iCopiesAfter = 0;
    int iEmptyAfter = 0;
    bool bInExtensions = false;
    int iExtraNamespaces = 0;
    // An element outside the signature with this Id.
    std::string strIdOutside;
};

// The value goes in unescaped, so it must already be fit for a double-quoted XML attribute. The
// leading blank lets calls be chained straight after an element name.
inline std::string Attribute(const std::string& name, const std::string& value)
{
    return " " + name + "=\"" + value + "\"";
}

// An empty list still gives an element with PrefixList="", unlike an empty strInclusive, which
// writes no element.
inline std::string PrefixListElement(const std::string& list)
{
    return "<ec:InclusiveNamespaces xmlns:ec=\"http://www.w3.org/2001/10/xml-exc-c14n#\"" +
           Attribute("PrefixList", list) + "/>";
}

// The ds prefix is used without being declared here, so the result is namespace-well-formed only
// inside an element that binds it, as SignatureText does.
inline std::string TransformText(const TransformSpec& t)
{
    const std::string open = "<ds:Transform Algorithm=\"";
    switch (t.eKind)
    {
    case TEnveloped:
        return open + kEnveloped + "\"/>";
    case TFilterAll:
        return open + kXPath + "\"><ds:XPath xmlns:dsig=\"" + kDsNs +
               "\">not(ancestor-or-self::dsig:Signature)</ds:XPath></ds:Transform>";
    // Keeps a node unless it lies in the signature that holds this expression, which here() finds.
    // A node outside any signature compares 1 > 0 and stays; one inside this signature compares 1
    // > 1 and goes; one inside a separate sibling signature compares 2 > 1 and stays, where
    // TFilterAll would drop it.
    case TFilterThis:
        return open + kXPath + "\"><ds:XPath xmlns:dsig=\"" + kDsNs +
               "\">count(ancestor-or-self::dsig:Signature | here()/ancestor::dsig:Signature[1]) &gt; "
               "count(ancestor-or-self::dsig:Signature)</ds:XPath></ds:Transform>";
    case TCanonical:
        return open + kCanonical[t.iC14N] + "\">" + t.strInclusive + "</ds:Transform>";
    case TXslt:
        return open +
               "http://www.w3.org/TR/1999/REC-xslt-19991116\"><xsl:stylesheet "
               "xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\" version=\"1.0\"><xsl:template match=\"/\"><x/>"
               "</xsl:template></xsl:stylesheet></ds:Transform>";
    case TBase64:
        return open + "http://www.w3.org/2000/09/xmldsig#base64\"/>";
    case TXPath2:
        return open +
               "http://www.w3.org/2002/06/xmldsig-filter2\"><f:XPath "
               "xmlns:f=\"http://www.w3.org/2002/06/xmldsig-filter2\" Filter=\"subtract\">/descendant::ds:Signature"
               "</f:XPath></ds:Transform>";
    case TXPointer:
        return open + "http://www.w3.org/2001/04/xmldsig-more/xptr\"><p:XPointer "
                      "xmlns:p=\"http://www.w3.org/2001/04/xmldsig-more/xptr\">xpointer(/)</p:XPointer></ds:Transform>";
    // Carries the same algorithm URI as the two filters, so the expression is what tells them
    // apart.
    case TXPathOther:
        return open + kXPath + "\"><ds:XPath>self::node()</ds:XPath></ds:Transform>";
    case TDecrypt:
        return open + "http://www.w3.org/2002/07/decrypt#XML\"/>";
    }
    // Reached only with a value that is none of the enumerators, since each case returns.
    return "";
}

inline std::string ReferenceText(const ReferenceSpec& r, bool dummy)
{
    std::string text =
        "<ds:Reference" + r.strUriAttribute + (r.strType.empty() ? "" : Attribute("Type", r.strType)) + ">";
    if (r.bHasTransforms)
    {
        text += "<ds:Transforms>";
        for (const TransformSpec& t : r.lstTransforms)
        {
            text += TransformText(t);
        }
        text += r.strTransformsExtra + "</ds:Transforms>";
    }
    return text + "<ds:DigestMethod" + Attribute("Algorithm", r.strDigest) + "/><ds:DigestValue>" +
           (dummy ? "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=" : "") + "</ds:DigestValue></ds:Reference>";
}

// Tied to other text by its Ids: Target="#sig1" names the Id SignatureText writes, and Id="props"
// is what the "#props" reference in Accepted points to. Changing one side alone breaks the link.
inline const char* const kSignedProperties =
    "<ds:Object><xades:QualifyingProperties xmlns:xades=\"http://uri.etsi.org/01903/v1.3.2#\" Target=\"#sig1\">"
    "<xades:SignedProperties Id=\"props\"><xades:SignedSignatureProperties><xades:SigningTime>2024-02-01T10:00:00Z"
    "</xades:SigningTime><xades:SigningCertificate><xades:Cert><xades:CertDigest><ds:DigestMethod "
    "Algorithm=\"http://www.w3.org/2001/04/xmlenc#sha256\"/><ds:DigestValue>AAAA</ds:DigestValue></xades:CertDigest>"
    "</xades:Cert></xades:SigningCertificate></xades:SignedSignatureProperties></xades:SignedProperties>"
    "</xades:QualifyingProperties>"
    "</ds:Object>";

// The signature element; its values are empty for xmlsec1 to fill, or stand-ins of the right shape.
inline std::string SignatureText(const FormSpec& f, bool dummy)
{
    std::string text = std::string("<ds:Signature xmlns:ds=\"") + kDsNs + "\" Id=\"sig1\"><ds:SignedInfo>";
    // With bOtherC14N set, iC14N is not used as an index and the URI is written as given, even
    // when empty.
    const std::string c14n = f.bOtherC14N ? f.strC14NUri : kCanonical[f.iC14N];
    text += "<ds:CanonicalizationMethod" + Attribute("Algorithm", c14n) + ">" + f.strInclusive +
            "</ds:CanonicalizationMethod>";
    text += "<ds:SignatureMethod" + Attribute("Algorithm", f.strMethod) + "/>";
    for (const ReferenceSpec& r : f.lstReferences)
    {
        text += ReferenceText(r, dummy);
    }
    text += std::string("</ds:SignedInfo><ds:SignatureValue>") + (dummy ? "AAAA" : "") + "</ds:SignatureValue>";
    if (f.bSignedProperties)
    {
        text += kSignedProperties;
    }
    return text + f.strObjects + "</ds:Signature>";
}

inline std::string DocumentText(const FormSpec& f, bool dummy)
{
    std::string declarations;
    // The declarations sit on the root and so are in scope within the signature. Inclusive
    // canonicalisation of a subtree carries them along, while the exclusive kind drops unused ones
    // unless a PrefixList names them. A count of 2 declares n0 and n1.
    for (int i = 0; i < f.iExtraNamespaces; ++i)
    {
        declarations += " xmlns:n" + std::to_string(i) + "=\"urn:example:unused:" + std::to_string(i) + "\"";
    }
    const std::string signature = SignatureText(f, dummy);
    std::string text = "<Invoice xmlns=\"http://isdoc.cz/namespace/2013\" xmlns:ext=\"urn:example:extension\"" +
                       declarations + " version=\"6.0.2\"><ID>FV-9</ID><IssueDate>2024-01-31</IssueDate>";
    text += "<InvoiceLines>";
    for (int line = 1; line <= 3; ++line)
    {
        text += "<InvoiceLine><ID>" + std::to_string(line) + "</ID><LineExtensionAmount>" + std::to_string(line * 10) +
                ".00</LineExtensionAmount></InvoiceLine>";
    }
    text += "</InvoiceLines><LegalMonetaryTotal><PayableAmount>100.00</PayableAmount></LegalMonetaryTotal>";
    // The signature lands in exactly one of two places: after the note inside Extensions, or as
    // the last child of Invoice. An strIdOutside of "props" or "sig1" repeats an Id the signature
    // may carry, giving a document with an ambiguous Id.
    text += "<Extensions><ext:Note" + (f.strIdOutside.empty() ? std::string() : Attribute("Id", f.strIdOutside)) +
            ">x</ext:Note>" + (f.bInExtensions ? signature : "") + "</Extensions>";
    return text + (f.bInExtensions ? "" : signature) + "</Invoice>";
}

// Forms of signature drawn from a seeded sequence.
class Generator
{
public:
    // The same seed repeats the same forms as long as the calls and their order stay the same; an
    // added or removed draw shifts all that follow. The distribution and shuffle algorithms are
    // left to the standard library, so another library may give other forms for a seed.
    explicit Generator(unsigned seed) : m_Random(seed) {}

    // Gives 0 to bound - 1. The bound must be at least 1, as the distribution has undefined
    // behaviour when its upper limit is below its lower one.
    int Below(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(m_Random); }
    bool Chance(int percent) { return Below(100) < percent; }
    // The list must not be empty. The result refers into the list and lives no longer than it
    // does.
    template <class T> const T& Pick(const std::vector<T>& items)
    {
        return items[static_cast<std::size_t>(Below(static_cast<int>(items.size())))];
    }

    // Distinct entries from the prefixes, count of them.
    std::string PrefixList(int count)
    {
        std::vector<std::string> pool(std::begin(kPrefixes), std::end(kPrefixes));
        // Pads the pool when more entries are asked for than kPrefixes has: a count of 12 adds p0,
        // p1 and p2 to the nine. Without it the loop below would read past the end.
        for (int i = 0; static_cast<int>(pool.size()) < count; ++i)
        {
            pool.push_back("p" + std::to_string(i));
        }
        std::shuffle(pool.begin(), pool.end(), m_Random);
        std::string list;
        for (int i = 0; i < count; ++i)
        {
            list += (i > 0 ? " " : "") + pool[static_cast<std::size_t>(i)];
        }
        return list;
    }

    TransformSpec Canonical()
    {
        TransformSpec t;
        t.eKind = TCanonical;
        t.iC14N = Below(6);
        // The chance is drawn only for an exclusive algorithm, where a PrefixList has meaning. The
        // list may have 0 to 8 entries, so an empty PrefixList also occurs.
        if (IsExclusive(t.iC14N) && Chance(50))
        {
            t.strInclusive = PrefixListElement(PrefixList(Below(9)));
        }
        return t;
    }

    // A form of the signers: every element chosen among what they write. verifiable: its reference to the whole
    // document takes the signature out, so that a signed copy verifies.
    FormSpec Accepted(bool verifiable = false)
    {
        FormSpec f;
        f.iC14N = Below(6);
        if (IsExclusive(f.iC14N) && Chance(40))
        {
            f.strInclusive = PrefixListElement(PrefixList(Below(9)));
        }
        f.strMethod = kMethods[Below(5)];
        ReferenceSpec whole;
        whole.strUriAttribute = Chance(70) ? " URI=\"\"" : "";
        whole.strDigest = kDigests[Below(5)];
        // A subsequence of enveloped-signature, one ISDOC filter and one canonicalisation, in that order.
        if (verifiable || Chance(80))
        {
            whole.lstTransforms.push_back(Step(TEnveloped));
        }
        if (Chance(45))
        {
            whole.lstTransforms.push_back(Step(Chance(50) ? TFilterAll : TFilterThis));
        }
        if (Chance(55))
        {
            whole.lstTransforms.push_back(Canonical());
        }
        // Steps force the element to be written, as they would be lost otherwise. Without steps,
        // half the forms get an empty ds:Transforms and half get none.
        whole.bHasTransforms = !whole.lstTransforms.empty() || Chance(50);
        f.lstReferences.push_back(whole);
        if (Chance(40))
        {
            ReferenceSpec properties;
            properties.strUriAttribute = " URI=\"#props\"";
            properties.strType = kSignedPropertiesType;
            properties.strDigest = kDigests[Below(5)];
            if (Chance(75))
            {
                properties.lstTransforms.push_back(Canonical());
            }
            properties.bHasTransforms = !properties.lstTransforms.empty() || Chance(50);
            // The properties reference may come before or after the one to the whole document, so
            // the first reference of a form is not always the latter.
            f.lstReferences.insert(Chance(50) ? f.lstReferences.end() : f.lstReferences.begin(), properties);
            f.bSignedProperties = true;
        }
        if (Chance(25))
        {
            f.strObjects = "<ds:Object Id=\"extra\"><ext:Data xmlns:ext=\"urn:example:extension\">y</ext:Data>"
                           "</ds:Object>";
        }
        f.iCertificates = 1 + Below(16);
        // Drawn after the count so that it stays a valid position: with 5 certificates it is 0 to
        // 4.
        f.iSignerAt = Below(f.iCertificates);
        f.bKeyName = Chance(30);
        if (Chance(25))
        {
            f.strRetrievalUri = "#nothing";
        }
        const bool allFilter = std::any_of(whole.lstTransforms.begin(), whole.lstTransforms.end(),
                                           [](const TransformSpec& t) { return t.eKind == TFilterAll; });
        // Further signatures come after signing, and change what a reference without the filter covers.
        f.iCopiesAfter = verifiable ? 0 : Below(3);
        // With TFilterAll the copies and empty signatures together stay at 7 or fewer: 2 copies
        // leave a bound of 6, so at most 5 empty ones. Otherwise up to 19 empty ones are drawn.
        // The bound never falls below 6, which Below needs.
        f.iEmptyAfter = verifiable ? 0 : Below(allFilter ? 8 - f.iCopiesAfter : 20);
        f.iExtraNamespaces = Below(6);
        return f;
    }

private:
    std::mt19937 m_Random;
};

inline std::string Repeated(const std::string& text, int count)
{
    std::string result;
    for (int i = 0; i < count; ++i)
    {
        result += text;
    }
    return result;
}

// Separators go between items only: prefix "a", count 3 and separator "," give "a0,a1,a2". A count
// of zero or less gives an empty string.
inline std::string Numbered(const std::string& prefix, int count, const std::string& separator)
{
    std::string result;
    for (int i = 0; i < count; ++i)
    {
        result += (i > 0 ? separator : "") + prefix + std::to_string(i);
    }
    return result;
}

// The plain form of the hostile shapes: an enveloped reference to the whole document, exclusive canonicalisation.
inline FormSpec PlainForm()
{
    FormSpec f;
    // Index 4 is exclusive canonicalisation without comments. The digest and signature method keep
    // their defaults, SHA-256 and RSA with SHA-256.
    f.iC14N = 4;
    ReferenceSpec whole;
    whole.strUriAttribute = " URI=\"\"";
    whole.lstTransforms = {Step(TEnveloped)};
    f.lstReferences.push_back(whole);
    return f;
}
} // namespace SignatureForms
