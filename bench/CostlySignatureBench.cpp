// SPDX-License-Identifier: MIT
// Signed 1,000-line invoices of the shapes whose check once cost minutes, each verified from its file as the program
// verifies a document (parse, policy, one verification), beside a valid signed invoice of the same size and beside
// the xmlsec1 command where it does the same work. The shapes: 250 unused namespace declarations on the root under
// inclusive canonicalisation (refused by the namespace bound), 16 certificates in X509Data with the signer's last
// (one verification, its signer found over SignedInfo), and 16,000 references to XAdES signed properties (refused by
// the reference bound before any is followed). Each should cost at most about the valid 10,000-line invoice's
// complete load (LoadBench).
#include "BenchTools.h"
#include "InvoiceGenerator.h"
#include "xml/CsLibXml2Layer.h"
#include "xml/CsXmlDSignature.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
constexpr int LINE_COUNT = 1000;
constexpr const char* kInclusive = "http://www.w3.org/TR/2001/REC-xml-c14n-20010315";
constexpr const char* kExclusive = "http://www.w3.org/2001/10/xml-exc-c14n#";
constexpr const char* kSha256 = "http://www.w3.org/2001/04/xmlenc#sha256";

struct Signer
{
    std::string strKeyPem;
    std::string strCertPem;
    std::string strCertBase64;
};

std::string BioText(BIO* bio)
{
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    std::string text(data, static_cast<std::size_t>(length));
    BIO_free(bio);
    return text;
}

// A self-signed RSA certificate of its own key.
Signer MakeSigner(const char* name)
{
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_RSA_gen(2048), &EVP_PKEY_free);
    std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), &X509_free);
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 86400);
    X509_NAME_add_entry_by_txt(X509_get_subject_name(cert.get()), "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(name), -1, -1, 0);
    X509_set_issuer_name(cert.get(), X509_get_subject_name(cert.get()));
    X509_set_pubkey(cert.get(), key.get());
    X509_sign(cert.get(), key.get(), EVP_sha256());
    Signer signer;
    BIO* keyBio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(keyBio, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    signer.strKeyPem = BioText(keyBio);
    BIO* certBio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(certBio, cert.get());
    signer.strCertPem = BioText(certBio);
    std::istringstream lines(signer.strCertPem);
    for (std::string line; std::getline(lines, line);)
    {
        if (line.find("-----") == std::string::npos)
        {
            signer.strCertBase64 += line;
        }
    }
    return signer;
}

std::string Certificate(const Signer& signer)
{
    return "<ds:X509Certificate>" + signer.strCertBase64 + "</ds:X509Certificate>";
}

// The invoice with an enveloped signature template under the canonicalisation given (for SignedInfo and the
// reference alike), and extra namespace declarations on its root.
std::string Template(const char* c14n, int extraNamespaces)
{
    std::string text = InvoiceGenerator::Make602(LINE_COUNT);
    std::string declarations;
    for (int i = 0; i < extraNamespaces; ++i)
    {
        declarations += " xmlns:u" + std::to_string(i) + "=\"urn:example:unused:" + std::to_string(i) + "\"";
    }
    text.insert(text.find("<Invoice") + std::string("<Invoice").size(), declarations);
    const std::string signature =
        std::string("<ds:Signature xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\"><ds:SignedInfo>") +
        "<ds:CanonicalizationMethod Algorithm=\"" + c14n + "\"/>" +
        "<ds:SignatureMethod Algorithm=\"http://www.w3.org/2001/04/xmldsig-more#rsa-sha256\"/>" +
        "<ds:Reference URI=\"\"><ds:Transforms>" +
        "<ds:Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>" +
        "<ds:Transform Algorithm=\"" + c14n + "\"/></ds:Transforms><ds:DigestMethod Algorithm=\"" + kSha256 +
        "\"/><ds:DigestValue/></ds:Reference></ds:SignedInfo><ds:SignatureValue/></ds:Signature>";
    text.insert(text.rfind("</Invoice>"), signature);
    return text;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The template signed by xmlsec1 with the signer's key, then KeyInfo (unsigned) put in with the certificates.
std::string SignWithXmlsec1(const Signer& signer, const std::string& xml, const std::string& certificates)
{
    const std::string folder = BenchTools::ScratchFolder();
    BenchTools::WriteFile(folder + "/costly-key.pem", signer.strKeyPem);
    BenchTools::WriteFile(folder + "/costly-template.xml", xml);
    const std::string out = folder + "/costly-signed.xml";
    std::filesystem::remove(out);
    if (BenchTools::RunTool({"xmlsec1", "--sign", "--privkey-pem", folder + "/costly-key.pem", "--output", out,
                             folder + "/costly-template.xml"})
            .iExitCode != 0)
    {
        throw std::runtime_error("xmlsec1 could not sign the benchmark invoice");
    }
    std::string text = ReadFile(out);
    const std::string close = "</ds:SignatureValue>";
    text.insert(text.find(close) + close.size(),
                "<ds:KeyInfo><ds:X509Data>" + certificates + "</ds:X509Data></ds:KeyInfo>");
    return text;
}

struct Shapes
{
    std::string strValid;
    std::string strNamespaces;
    std::string strCertificates;
    std::string strReferences;
    std::string strSignerPem;
};

const Shapes& Files()
{
    static const Shapes shapes = []
    {
        const std::string folder = BenchTools::ScratchFolder();
        Shapes result;
        const Signer signer = MakeSigner("Costly Shapes Signer");
        result.strSignerPem = folder + "/costly-signer.pem";
        BenchTools::WriteFile(result.strSignerPem, signer.strCertPem);
        const std::string own = Certificate(signer);

        result.strValid = folder + "/signed-1000-incl-c14n.isdoc";
        BenchTools::WriteFile(result.strValid, SignWithXmlsec1(signer, Template(kInclusive, 0), own));

        result.strNamespaces = folder + "/signed-1000-incl-c14n-250-namespaces.isdoc";
        BenchTools::WriteFile(result.strNamespaces, SignWithXmlsec1(signer, Template(kInclusive, 250), own));

        // Fifteen certificates of other keys before the signer's.
        std::string certificates;
        for (int i = 0; i < 15; ++i)
        {
            certificates += Certificate(MakeSigner(("Costly Shapes Other " + std::to_string(i)).c_str()));
        }
        result.strCertificates = folder + "/signed-1000-16-certificates.isdoc";
        BenchTools::WriteFile(result.strCertificates,
                              SignWithXmlsec1(signer, Template(kExclusive, 0), certificates + own));

        // 16,000 references to the signature's own signed properties, put into the signed SignedInfo (3 MB): the
        // engine, once it ran, digested each before it looked at SignatureValue.
        std::string references = SignWithXmlsec1(signer, Template(kExclusive, 0), own);
        std::string added;
        for (int i = 0; i < 16000; ++i)
        {
            added += std::string("<ds:Reference URI=\"#props\" Type=\"http://uri.etsi.org/01903#SignedProperties\">") +
                     "<ds:DigestMethod Algorithm=\"" + kSha256 + "\"/><ds:DigestValue>AAAA</ds:DigestValue>" +
                     "</ds:Reference>";
        }
        references.insert(references.find("</ds:SignedInfo>"), added);
        references.insert(references.find("</ds:Signature>"),
                          "<ds:Object><xades:SignedProperties xmlns:xades=\"http://uri.etsi.org/01903/v1.3.2#\" "
                          "Id=\"props\"/></ds:Object>");
        result.strReferences = folder + "/signed-1000-16000-references.isdoc";
        BenchTools::WriteFile(result.strReferences, references);
        return result;
    }();
    return shapes;
}

// Each round verifies the file as the program does; the verdict must be the one expected of the shape.
void Verify(benchmark::State& state, const std::string& path, CsSignatureValidationResult::ValidationResult expected)
{
    CsLibXml2Layer::InitializeLibrary();
    for (auto _ : state)
    {
        const auto result = CsXmlDSignature::VerifyXmlFileX509Signature(CString(path.c_str()));
        if (result != expected)
        {
            state.SkipWithError("the verdict is not the one expected of this shape");
            break;
        }
    }
    CsLibXml2Layer::UninitializeLibrary();
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
}

void BM_VerifySigned1000_Valid_InclC14N(benchmark::State& state)
{
    Verify(state, Files().strValid, CsSignatureValidationResult::Valid);
}

void BM_VerifySigned1000_InclC14N_250Namespaces(benchmark::State& state)
{
    Verify(state, Files().strNamespaces, CsSignatureValidationResult::Error);
}

void BM_VerifySigned1000_16Certificates(benchmark::State& state)
{
    Verify(state, Files().strCertificates, CsSignatureValidationResult::Valid);
}

void BM_VerifySigned1000_16000References(benchmark::State& state)
{
    Verify(state, Files().strReferences, CsSignatureValidationResult::Error);
}

// xmlsec1 with the signer's certificate as the key (one verification, no chain): it does the same work as ours on
// the valid and the 16-certificate file, and all of libxml2's inclusive canonicalisation on the 250-namespace one.
void Xmlsec1(benchmark::State& state, const std::string& path)
{
    for (auto _ : state)
    {
        const BenchTools::ToolRun run =
            BenchTools::RunTool({"xmlsec1", "--verify", "--pubkey-cert-pem", Files().strSignerPem,
                                 "--enabled-reference-uris", "empty", path});
        if (run.iExitCode != 0)
        {
            state.SkipWithError("xmlsec1 did not verify the signature");
            break;
        }
        state.SetIterationTime(run.dSeconds);
    }
}

void BM_Xmlsec1VerifySigned1000_Valid_InclC14N(benchmark::State& state)
{
    Xmlsec1(state, Files().strValid);
}

void BM_Xmlsec1VerifySigned1000_InclC14N_250Namespaces(benchmark::State& state)
{
    Xmlsec1(state, Files().strNamespaces);
}

void BM_Xmlsec1VerifySigned1000_16Certificates(benchmark::State& state)
{
    Xmlsec1(state, Files().strCertificates);
}
} // namespace

BENCHMARK(BM_VerifySigned1000_Valid_InclC14N)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_VerifySigned1000_InclC14N_250Namespaces)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_VerifySigned1000_16Certificates)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_VerifySigned1000_16000References)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Xmlsec1VerifySigned1000_Valid_InclC14N)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
// libxml2's inclusive canonicalisation of this file takes tens of seconds: one run.
BENCHMARK(BM_Xmlsec1VerifySigned1000_InclC14N_250Namespaces)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);
BENCHMARK(BM_Xmlsec1VerifySigned1000_16Certificates)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
