// SPDX-License-Identifier: MIT
// Signed invoices of the shapes whose signature check once cost minutes, gigabytes or never ended, each reported as
// the program reports a document's signature (velmora_bench_signature: parse, policy, the signer's search, one
// verification) in a fresh process, beside the tree before this one on the same file (SignatureRuns). Their values
// are stand-ins: each shape cost what it cost before SignatureValue was ever looked at. Each should take at most the
// valid signed 10,000-line invoice's report (SignatureBench) and at most 1.15 GB.
#include "BenchTools.h"
#include "InvoiceGenerator.h"
#include "SignatureRuns.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

namespace
{
constexpr const char* kDsNs = "http://www.w3.org/2000/09/xmldsig#";
constexpr const char* kSha256 = "http://www.w3.org/2001/04/xmlenc#sha256";
constexpr const char* kExclusive = "http://www.w3.org/2001/10/xml-exc-c14n#";
constexpr const char* kInclusive = "http://www.w3.org/TR/2001/REC-xml-c14n-20010315";
constexpr const char* kEnveloped =
    "<ds:Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>";
// Unlike the enveloped transform, which takes out the one signature that holds it, this expression
// drops each node that is, or lies inside, a ds:Signature. It must be evaluated per node, walking
// up that node's ancestors. The dsig prefix is declared on the XPath element itself, so the
// expression resolves whatever prefixes surround it.
constexpr const char* kFilter =
    "<ds:Transform Algorithm=\"http://www.w3.org/TR/1999/REC-xpath-19991116\"><ds:XPath "
    "xmlns:dsig=\"http://www.w3.org/2000/09/xmldsig#\">not(ancestor-or-self::dsig:Signature)"
    "</ds:XPath></ds:Transform>";
constexpr const char* kSignedPropertiesType = "http://uri.etsi.org/01903#SignedProperties";
// The apostrophes are entities because the text is pasted into an attribute; the parser turns them
// back before the pointer is evaluated.
constexpr const char* kStringRange = "#xpointer(string-range(//*,&apos;a&apos;))";
constexpr const char* kQuartic = "#xpointer(//*[count(//*[count(//*[count(//*)&gt;0])&gt;0])&gt;0])";

// A self-signed certificate of a fresh RSA key, as its Base64 DER text.
std::string Certificate(const char* name)
{
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_RSA_gen(2048), &EVP_PKEY_free);
    std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), &X509_free);
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
    // The certificate is valid from an hour ago until a day ahead, so a run that follows its
    // creation falls inside the period.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 86400);
    X509_NAME_add_entry_by_txt(X509_get_subject_name(cert.get()), "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(name), -1, -1, 0);
    // Issuer equal to subject, together with signing by the same key below, is what makes the
    // certificate self-signed.
    X509_set_issuer_name(cert.get(), X509_get_subject_name(cert.get()));
    X509_set_pubkey(cert.get(), key.get());
    // Signing comes last because the signature covers the fields set above; a later change to one
    // of them would invalidate it.
    X509_sign(cert.get(), key.get(), EVP_sha256());
    // A null pointer asks i2d_X509 to allocate the buffer itself, which is why it is released with
    // OPENSSL_free once encoded.
    unsigned char* der = nullptr;
    const int length = i2d_X509(cert.get(), &der);
    // Base64 turns each started group of 3 bytes into 4 characters, and EVP_EncodeBlock also
    // writes a final NUL. For 800 bytes that is 4 * 267 + 1 = 1069; the resize below cuts it to
    // the 1068 characters written.
    std::string base64(4 * ((static_cast<std::size_t>(length) + 2) / 3) + 1, '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(base64.data()), der, length);
    OPENSSL_free(der);
    base64.resize(static_cast<std::size_t>(written));
    return "<ds:X509Certificate>" + base64 + "</ds:X509Certificate>";
}

std::string Repeated(const std::string& text, int count)
{
    std::string result;
    result.reserve(text.size() * static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        result += text;
    }
    return result;
}

// Builds a space-separated list with no space at either end: prefix "p" and count 3 give "p0 p1
// p2", and count 0 gives an empty string.
std::string Numbered(const std::string& prefix, int count)
{
    std::string result;
    for (int i = 0; i < count; ++i)
    {
        result += (i > 0 ? " " : "") + prefix + std::to_string(i);
    }
    return result;
}

// The attributes are glued straight to the element name, so they must start with a space. With no
// transforms the Transforms element is left out altogether instead of being written empty.
std::string Reference(const std::string& attributes, const std::string& transforms)
{
    return "<ds:Reference" + attributes + ">" +
           (transforms.empty() ? "" : "<ds:Transforms>" + transforms + "</ds:Transforms>") +
           "<ds:DigestMethod Algorithm=\"" + kSha256 +
           "\"/><ds:DigestValue>AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=</ds:DigestValue></ds:Reference>";
}

std::string WholeDocument(const std::string& transforms)
{
    return Reference(" URI=\"\"", transforms);
}

// Returns the inside of a start tag plus its content, not a whole element: the caller writes
// "<ds:Transform " or "<ds:CanonicalizationMethod " before it and the matching end tag after it.
// An empty prefix list leaves InclusiveNamespaces out.
std::string Canonicalization(const char* algorithm, const std::string& prefixList = std::string())
{
    return std::string("Algorithm=\"") + algorithm + "\">" +
           (prefixList.empty() ? ""
                               : "<ec:InclusiveNamespaces xmlns:ec=\"http://www.w3.org/2001/10/xml-exc-c14n#\" "
                                 "PrefixList=\"" +
                                     prefixList + "\"/>");
}

// The recipe for one file, which Document turns into text. The defaults give a 10,000-line invoice
// with one certificate and exclusive canonicalisation of SignedInfo, so a shape sets just what
// differs.
struct Shape
{
    int iLines = 10000;
    std::string strSignedInfoC14N = Canonicalization(kExclusive);
    std::string strReferences;
    std::string strObjects;
    // File looks only at whether this is above 1: then both of its certificates are embedded,
    // otherwise the first.
    int iCertificates = 1;
    // Declarations put on the root element, and what follows the signature there.
    std::string strRootDeclarations;
    std::string strAfter;
};

std::string Document(const Shape& shape, const std::string& certificates)
{
    std::string text = InvoiceGenerator::Make602(shape.iLines);
    // The 8 is the length of "<Invoice", so the declarations land directly after the name in the
    // first such tag and must begin with a space, as in <Invoice xmlns:ds="...".
    text.insert(text.find("<Invoice") + 8, shape.strRootDeclarations);
    const std::string signature = std::string("<ds:Signature xmlns:ds=\"") + kDsNs +
                                  "\"><ds:SignedInfo><ds:CanonicalizationMethod " + shape.strSignedInfoC14N +
                                  "</ds:CanonicalizationMethod><ds:SignatureMethod "
                                  "Algorithm=\"http://www.w3.org/2001/04/xmldsig-more#rsa-sha256\"/>" +
                                  shape.strReferences + "</ds:SignedInfo><ds:SignatureValue>AAAA</ds:SignatureValue>" +
                                  "<ds:KeyInfo><ds:X509Data>" + certificates + "</ds:X509Data></ds:KeyInfo>" +
                                  shape.strObjects + "</ds:Signature>";
    // The position is searched for after the insertion above, which moved the text. Taking the
    // last end tag makes the signature a late child of the root, with strAfter as its following
    // siblings.
    text.insert(text.rfind("</Invoice>"), signature + shape.strAfter);
    return text;
}

// An element of the signature that carries the URI's fragment as its Id, as the old signed-properties check wanted.
std::string StandIn(const std::string& uri)
{
    // Dropping the leading # leaves the fragment. It stays escaped just as in the URI, so both
    // read the same after parsing.
    return "<ds:Object><ds:Stand Id=\"" + uri.substr(1) + "\"/></ds:Object>";
}

// XAdES signed properties with that many data object descriptions of some 800 bytes each.
std::string SignedProperties(int descriptions)
{
    std::string objects;
    for (int i = 0; i < descriptions; ++i)
    {
        // Descriptions cycle through the letters a to z, so number 27 is filled with b. With its
        // markup each entry takes about 870 bytes, so 1200 of them make roughly 1 MB.
        objects += "<xades:DataObjectFormat ObjectReference=\"#r" + std::to_string(i) + "\"><xades:Description>" +
                   std::string(760, 'a' + static_cast<char>(i % 26)) + "</xades:Description></xades:DataObjectFormat>";
    }
    return "<ds:Object><xades:QualifyingProperties xmlns:xades=\"http://uri.etsi.org/01903/v1.3.2#\">"
           "<xades:SignedProperties Id=\"props\"><xades:SignedSignatureProperties><xades:SigningTime>"
           "2024-02-01T10:00:00Z</xades:SigningTime></xades:SignedSignatureProperties>"
           "<xades:SignedDataObjectProperties>" +
           objects +
           "</xades:SignedDataObjectProperties></xades:SignedProperties></xades:QualifyingProperties></ds:Object>";
}

std::map<std::string, Shape> Shapes()
{
    // References to map elements stay valid while others are inserted, so the Shape references
    // below can be kept, and declared can still be read near the end. The first use of a name
    // creates a Shape with the default values.
    std::map<std::string, Shape> shapes;
    const std::string enveloped = WholeDocument(kEnveloped);
    Shape& manifest = shapes["ManifestXPointerStringRange"];
    manifest.iLines = 1;
    manifest.strReferences = enveloped;
    // The costly reference sits in a Manifest inside an Object, not in SignedInfo, which holds
    // just the enveloped one. It is therefore reached only by code that looks into manifests.
    manifest.strObjects = "<ds:Object><ds:Manifest>" + Reference(std::string(" URI=\"") + kStringRange + "\"", "") +
                          "</ds:Manifest></ds:Object>";
    Shape& typed = shapes["XadesTypedXPointerStringRange"];
    typed.iLines = 1;
    // Here the costly pointer is in SignedInfo itself, ahead of the ordinary reference, and its
    // Type claims that it points at signed properties.
    typed.strReferences =
        Reference(std::string(" URI=\"") + kStringRange + "\" Type=\"" + kSignedPropertiesType + "\"", "") + enveloped;
    typed.strObjects = StandIn(kStringRange);
    Shape& quartic = shapes["XadesTypedQuarticXPointer"];
    // Cost grows with about the fourth power of the element count, so a few invoice lines are
    // enough.
    quartic.iLines = 6;
    quartic.strReferences =
        Reference(std::string(" URI=\"") + kQuartic + "\" Type=\"" + kSignedPropertiesType + "\"", "") + enveloped;
    quartic.strObjects = StandIn(kQuartic);
    Shape& canonical = shapes["SignedProperties2000Canonicalizations"];
    canonical.iLines = 1;
    // With about 1 MB of signed properties, 2000 canonicalisations in a row render some 2 GB in
    // total.
    canonical.strReferences =
        Reference(std::string(" URI=\"#props\" Type=\"") + kSignedPropertiesType + "\"",
                  Repeated(std::string("<ds:Transform ") + Canonicalization(kExclusive) + "</ds:Transform>", 2000)) +
        enveloped;
    // Signed properties of a megabyte (descriptions of the data objects), which every canonicalisation renders and the
    // parser between two of them reads anew.
    canonical.strObjects = SignedProperties(1200);
    shapes["Enveloped1000Times"].strReferences = WholeDocument(Repeated(kEnveloped, 1000));
    shapes["IsdocFilter1000Times"].strReferences = WholeDocument(kEnveloped + Repeated(kFilter, 1000));
    // Two sizes a factor of ten apart show how the cost grows: linear work rises about 10 times,
    // quadratic work about 100 times.
    for (const int count : {10000, 100000})
    {
        Shape& empty = shapes["AllSignaturesFilter" + std::to_string(count) + "EmptySignatures"];
        empty.strReferences = WholeDocument(std::string(kEnveloped) + kFilter);
        // The empty signatures are siblings of the real one, outside the reach of its own ds
        // declaration, so the prefix has to be declared on the root.
        empty.strRootDeclarations = std::string(" xmlns:ds=\"") + kDsNs + "\"";
        empty.strAfter = Repeated("<ds:Signature/>", count);
    }
    const auto exclusiveList = [](const std::string& list)
    {
        return WholeDocument(std::string(kEnveloped) + "<ds:Transform " + Canonicalization(kExclusive, list) +
                             "</ds:Transform>");
    };
    Shape& declared = shapes["PrefixList250Declared"];
    // The names p0 to p249 must match the declarations added in the loop below, so that each
    // listed prefix is in scope.
    declared.strReferences = exclusiveList(Numbered("p", 250));
    for (int i = 0; i < 250; ++i)
    {
        declared.strRootDeclarations +=
            " xmlns:p" + std::to_string(i) + "=\"urn:example:unused:" + std::to_string(i) + "\"";
    }
    shapes["PrefixList10000Undeclared"].strReferences = exclusiveList(Numbered("u", 10000));
    // The last token is added without its trailing space, giving 10,000 tokens separated by single
    // spaces.
    shapes["PrefixListDefault10000Times"].strReferences = exclusiveList(Repeated("#default ", 9999) + "#default");
    Shape& signedInfo = shapes["SignedInfoPrefixList100000TwoCertificates"];
    // The long list belongs to the canonicalisation of SignedInfo, not to a reference's transform;
    // the empty list on the next line keeps the reference itself plain.
    signedInfo.strSignedInfoC14N = Canonicalization(kExclusive, Numbered("s", 100000));
    signedInfo.strReferences = exclusiveList("");
    signedInfo.iCertificates = 2;
    shapes["Manifest1000WholeDocumentReferences"].strReferences = enveloped;
    // These references carry no enveloped transform, so the signature is not taken out of what
    // they cover.
    shapes["Manifest1000WholeDocumentReferences"].strObjects =
        "<ds:Object><ds:Manifest>" + Repeated(WholeDocument(""), 1000) + "</ds:Manifest></ds:Object>";
    // The last round's shapes, on 1,000 lines: 250 unused declarations under inclusive canonicalisation, and 16,000
    // references to signed properties.
    Shape& inclusive = shapes["InclusiveC14N250Namespaces1000Lines"];
    inclusive.iLines = 1000;
    // Inclusive canonicalisation writes out namespaces in scope even when unused, while the
    // exclusive form omits them, so the 250 declarations matter here without any prefix list.
    inclusive.strSignedInfoC14N = Canonicalization(kInclusive);
    inclusive.strReferences = enveloped;
    // This copies the finished text, so it must stay after the loop that fills declared.
    inclusive.strRootDeclarations = declared.strRootDeclarations;
    Shape& references = shapes["SignedProperties16000References1000Lines"];
    references.iLines = 1000;
    references.strReferences =
        enveloped +
        Repeated(Reference(std::string(" URI=\"#props\" Type=\"") + kSignedPropertiesType + "\"", ""), 16000);
    // With no descriptions the target stays small, leaving the number of references as the load.
    references.strObjects = SignedProperties(0);
    return shapes;
}

// The rows, registered before the files are made (only when a row runs).
const char* const kShapeNames[] = {
    "ManifestXPointerStringRange",
    "XadesTypedXPointerStringRange",
    "XadesTypedQuarticXPointer",
    "SignedProperties2000Canonicalizations",
    "Enveloped1000Times",
    "IsdocFilter1000Times",
    "AllSignaturesFilter10000EmptySignatures",
    "AllSignaturesFilter100000EmptySignatures",
    "PrefixList250Declared",
    "PrefixList10000Undeclared",
    "PrefixListDefault10000Times",
    "SignedInfoPrefixList100000TwoCertificates",
    "Manifest1000WholeDocumentReferences",
    "InclusiveC14N250Namespaces1000Lines",
    "SignedProperties16000References1000Lines",
};

// The first call makes the files for all shapes, even if one row runs, and later calls just look
// up a path. The returned reference points into a static map and stays valid until the program
// ends. A name with no shape makes at() throw std::out_of_range.
const std::string& File(const std::string& name)
{
    static const std::map<std::string, std::string> files = []
    {
        std::map<std::string, std::string> result;
        const std::string certificates[] = {Certificate("Costly Shapes Signer"), Certificate("Costly Shapes Other")};
        const std::map<std::string, Shape> shapes = Shapes();
        // This compares counts only. A misspelt row name with equal counts passes here and fails
        // in the lookup at the end.
        if (shapes.size() != std::size(kShapeNames))
        {
            throw std::logic_error("every shape has a row of its own");
        }
        for (const auto& [shapeName, shape] : shapes)
        {
            const std::string path = BenchTools::ScratchFolder() + "/shape-" + shapeName + ".isdoc";
            // With two certificates the second one made comes first in X509Data, so the first in
            // the file is not the one that single-certificate shapes carry.
            BenchTools::WriteFile(
                path, Document(shape, shape.iCertificates > 1 ? certificates[1] + certificates[0] : certificates[0]));
            result[shapeName] = path;
        }
        return result;
    }();
    return files.at(name);
}

// One row: our report and the tree before's on the shape's file; ours must end "not verified" with a reason.
void BM_SignatureShape(benchmark::State& state, const std::string& name)
{
    using namespace SignatureRuns;
    // Fetched before the timing loop, so creating the files is not counted in the row's time.
    const std::string& file = File(name);
    // Ours goes in first because the check below takes figures.front() as our result; the order
    // must be kept.
    std::vector<Side> sides{Ours};
    if (HasBase())
    {
        sides.push_back(Base);
    }
    std::vector<Figures> figures;
    for (auto _ : state)
    {
        figures = Measure(file, sides);
    }
    // The only accepted outcome is state -1 with a positive reason. State -1 with reason 0, for
    // instance, marks the row as failed.
    if (figures.front().iState != -1 || figures.front().iReason <= 0)
    {
        // SkipWithError does not leave the function, so the return is needed to keep a failed row
        // out of Report.
        state.SkipWithError("the shape was not refused with a reason");
        return;
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(file));
    Report(state, name, sides, figures);
}

// Initialising this constant registers the rows before main runs. It touches names only, so
// listing or filtering benchmarks makes no files.
const bool g_Registered = []
{
    for (const char* name : kShapeNames)
    {
        // The shape's name after the slash lets a benchmark filter pick a single row. One
        // iteration is fixed so that the library does not repeat a costly measurement to reach its
        // minimum time.
        benchmark::RegisterBenchmark(("BM_SignatureShape/" + std::string(name)).c_str(), BM_SignatureShape,
                                     std::string(name))
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
    return true;
}();
} // namespace
