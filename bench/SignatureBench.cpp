// SPDX-License-Identifier: MIT
// Verifying a signed 10,000-line invoice in both signature forms, beside the xmlsec1 command on the same
// files. The xmlsec1 command evaluates the XPath filter of the ISDOC form node by node (minutes for this
// size), so it is timed on the exclusive-canonicalisation form only. As fresh processes beside the tree before this
// one (SignatureRuns): the signature report of both forms, of the exclusive form with fifteen certificates of other
// keys before the signer's, and of the unsigned invoice, and the complete load of the signed and the unsigned one.
#include "BenchTools.h"
#include "InvoiceGenerator.h"
#include "SignatureRuns.h"
#include "common/CsCertInfo.h"
#include "common/CsCertStore.h"
#include "xml/CsLibXml2Layer.h"
#include "xml/CsXmlDSignature.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace
{
// Benchmarks signature checking and complete loading of one generated invoice in several signed
// and unsigned variants. Invoices() makes the signer, signs the text and writes the variants and
// signer.pem to the scratch folder on its first call; each benchmark calls it, so any one can run
// alone. From there one path, Verify, checks a file inside this process, while Paired hands it to
// SignatureRuns for a row with one set of figures per side. The xmlsec1 benchmark is timed by the
// seconds its tool run reports.
constexpr int LINE_COUNT = 10000;

// The four invoice members hold file paths; strCertificatePem holds the PEM text itself.
struct SignedInvoices
{
    std::string strExclusive;
    std::string strXPath;
    std::string strSixteenCertificates;
    std::string strUnsigned;
    std::string strCertificatePem;
};

// A self-signed certificate of a fresh key, as KeyInfo holds it.
std::string OtherCertificate(int number)
{
    EVP_PKEY* key = EVP_RSA_gen(2048);
    X509* cert = X509_new();
    // X.509 versions count from zero, so 2 means version 3.
    X509_set_version(cert, 2);
    // The signer has serial number 1; numbers 0 to 14 give these certificates 2 to 16, so no two
    // in the file share one.
    ASN1_INTEGER_set(X509_get_serialNumber(cert), number + 2);
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
    const std::string name = "Benchmark Other " + std::to_string(number);
    X509_NAME_add_entry_by_txt(X509_get_subject_name(cert), "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(name.c_str()), -1, -1, 0);
    X509_set_issuer_name(cert, X509_get_subject_name(cert));
    X509_set_pubkey(cert, key);
    // Signing comes last, as the signature covers the names, dates, serial number and key set
    // above.
    X509_sign(cert, key, EVP_sha256());
    unsigned char* der = nullptr;
    const int length = i2d_X509(cert, &der);
    // Base64 takes four characters for every three bytes begun, and EVP_EncodeBlock adds a
    // terminating NUL. For 800 bytes that is 4 * 267 + 1 = 1069; the call returns 1068, and the
    // resize drops the NUL so that it does not get into the XML.
    std::string base64(4 * ((static_cast<std::size_t>(length) + 2) / 3) + 1, '\0');
    base64.resize(static_cast<std::size_t>(
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(base64.data()), der, length)));
    OPENSSL_free(der);
    X509_free(cert);
    EVP_PKEY_free(key);
    return "<X509Certificate>" + base64 + "</X509Certificate>";
}

// Writes the certificate to a memory BIO and copies the text out. The data pointer belongs to the
// BIO, so the copy has to be made before BIO_free.
std::string Pem(X509* cert)
{
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, cert);
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    std::string text(data, static_cast<std::size_t>(length));
    BIO_free(bio);
    return text;
}

// A self-signed test key and certificate in a personal store of the scratch folder.
CsCertInfo MakeSigner(const std::string& folder, std::string& pem)
{
    // Set before the store's folder is asked for below. It changes the environment of the whole
    // process and is not put back.
    setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
    EVP_PKEY* key = EVP_RSA_gen(2048);
    X509* cert = X509_new();
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
    X509_NAME_add_entry_by_txt(X509_get_subject_name(cert), "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>("Benchmark Signer"), -1, -1, 0);
    X509_set_issuer_name(cert, X509_get_subject_name(cert));
    X509_set_pubkey(cert, key);
    X509_sign(cert, key, EVP_sha256());
    pem = Pem(cert);
    const CString store = CsCertStore::GetFolder(CsCertStore::storeMy);
    std::filesystem::create_directories(store.GetString());
    // No further certificates are bundled, and the zeros let OpenSSL choose its default algorithms
    // and iteration counts.
    PKCS12* p12 = PKCS12_create("", "bench", key, cert, nullptr, 0, 0, 0, 0, 0);
    unsigned char* der = nullptr;
    const int length = i2d_PKCS12(p12, &der);
    BenchTools::WriteFile(std::string(store.GetString()) + "/bench.p12",
                          std::string(reinterpret_cast<const char*>(der), static_cast<std::size_t>(length)));
    OPENSSL_free(der);
    PKCS12_free(p12);
    // The signer is looked up in the store, not built from the key in memory, so bench.p12 must be
    // written first and the text must match the common name set above.
    CsCertInfo info = CsCertInfo::FindBySubject("Benchmark Signer", CsCertStore::storeMy);
    X509_free(cert);
    EVP_PKEY_free(key);
    return info;
}

// Builds everything inside the initialiser of a local static, so the costly key generation and
// signing happen once per process and all benchmarks share the same files. If the initialiser
// throws, the static stays unset and the next call tries again.
const SignedInvoices& Invoices()
{
    static const SignedInvoices invoices = []
    {
        SignedInvoices result;
        const std::string folder = BenchTools::ScratchFolder();
        const CsCertInfo signer = MakeSigner(folder, result.strCertificatePem);
        const std::string invoice = InvoiceGenerator::Make602(LINE_COUNT);
        // Signing replaces the text in the CString it is given, so each form starts from its own
        // copy and the invoice stays unsigned for the last file.
        CString exclusive(invoice.c_str());
        CString xpath(invoice.c_str());
        if (!CsXmlDSignature::SignXmlMemoryX509(HashAlgorithm::haSHA256, signer, exclusive,
                                                CsXmlDSignature::FormExclusiveC14N) ||
            !CsXmlDSignature::SignXmlMemoryX509(HashAlgorithm::haSHA256, signer, xpath,
                                                CsXmlDSignature::FormIsdocXPath))
        {
            throw std::runtime_error("signing the benchmark invoice failed");
        }
        result.strExclusive = folder + "/signed-exc-c14n.isdoc";
        result.strXPath = folder + "/signed-xpath.isdoc";
        BenchTools::WriteFile(result.strExclusive, exclusive.GetString());
        BenchTools::WriteFile(result.strXPath, xpath.GetString());
        // KeyInfo is not signed: fifteen certificates of other keys put before the signer's keep the signature.
        std::string sixteen = exclusive.GetString();
        std::string others;
        for (int i = 0; i < 15; ++i)
        {
            others += OtherCertificate(i);
        }
        // The first match is the signer's own certificate, which thus becomes the 16th. The tag
        // must be spelled just so, without prefix or attributes: otherwise find returns npos and
        // insert throws std::out_of_range.
        sixteen.insert(sixteen.find("<X509Certificate>"), others);
        result.strSixteenCertificates = folder + "/signed-exc-c14n-16-certificates.isdoc";
        BenchTools::WriteFile(result.strSixteenCertificates, sixteen);
        result.strUnsigned = folder + "/unsigned.isdoc";
        BenchTools::WriteFile(result.strUnsigned, invoice);
        BenchTools::WriteFile(folder + "/signer.pem", result.strCertificatePem);
        return result;
    }();
    return invoices;
}

void Verify(benchmark::State& state, const std::string& path)
{
    // The XML layer stays up as it does in the program, so each round measures one verification.
    CsLibXml2Layer::InitializeLibrary();
    for (auto _ : state)
    {
        const auto result = CsXmlDSignature::VerifyXmlFileX509Signature(CString(path.c_str()));
        if (result != CsSignatureValidationResult::Valid)
        {
            state.SkipWithError("the signature did not verify");
            // Leaves the loop only, not the function, so that the library is still uninitialised
            // below to match the call above.
            break;
        }
    }
    CsLibXml2Layer::UninitializeLibrary();
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
}

void BM_VerifySignature_ExcC14N(benchmark::State& state)
{
    // The argument is evaluated before Verify starts, so making the files never counts towards the
    // measured time.
    Verify(state, Invoices().strExclusive);
}

void BM_VerifySignature_IsdocXPath(benchmark::State& state)
{
    Verify(state, Invoices().strXPath);
}

// The xmlsec1 command on the same file, with the certificate given as the key (its chain is not checked).
void BM_Xmlsec1Verify_ExcC14N(benchmark::State& state)
{
    const std::string pem = BenchTools::ScratchFolder() + "/signer.pem";
    // This call also writes signer.pem when it is the first, so it must come before the tool runs.
    const std::string& path = Invoices().strExclusive;
    for (auto _ : state)
    {
        // The last option limits signature references to the empty URI, which stands for the whole
        // document.
        const BenchTools::ToolRun run = BenchTools::RunTool(
            {"xmlsec1", "--verify", "--pubkey-cert-pem", pem, "--enabled-reference-uris", "empty", path});
        if (run.iExitCode != 0)
        {
            state.SkipWithError("xmlsec1 did not verify the signature");
            break;
        }
        // Reports the tool's own run time as the round's time; this goes with UseManualTime in the
        // registration below.
        state.SetIterationTime(run.dSeconds);
    }
}
// One row of fresh processes: ours, the tree before (when named) and xmlsec1 where it does the same work.
void Paired(benchmark::State& state, const std::string& row, const std::string& file, bool load, bool xmlsec1,
            int expectedState)
{
    using namespace SignatureRuns;
    // Ours must stay first, as the state check below reads figures.front().
    std::vector<Side> sides{Ours};
    if (HasBase())
    {
        sides.push_back(Base);
    }
    if (xmlsec1)
    {
        sides.push_back(Xmlsec1);
    }
    std::vector<Figures> figures;
    for (auto _ : state)
    {
        // The benchmark's own time spans this whole call, all sides together; the figures of each
        // side go to Report. A second round would overwrite the first, and the rows are registered
        // with one iteration.
        figures = Measure(file, sides, load, BenchTools::ScratchFolder() + "/signer.pem");
    }
    // Only the signature report has a state to compare. The load rows pass 0 as the expected
    // state, and it is not looked at.
    if (!load && figures.front().iState != expectedState)
    {
        state.SkipWithError("the signature's state is not the one expected");
        return;
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(file));
    Report(state, row, sides, figures);
}

void BM_SignatureReport_Signed10000_ExcC14N(benchmark::State& state)
{
    Paired(state, "signature report, signed 10,000 lines, exclusive form", Invoices().strExclusive, false, true,
           CsSignatureValidationResult::Valid);
}

void BM_SignatureReport_Signed10000_IsdocXPath(benchmark::State& state)
{
    Paired(state, "signature report, signed 10,000 lines, ISDOC filter form", Invoices().strXPath, false, false,
           CsSignatureValidationResult::Valid);
}

void BM_SignatureReport_Signed10000_16Certificates(benchmark::State& state)
{
    Paired(state, "signature report, signed 10,000 lines, the signer's certificate 16th", Invoices().strSixteenCertificates,
           false, true, CsSignatureValidationResult::Valid);
}

void BM_SignatureReport_Unsigned10000(benchmark::State& state)
{
    // For the unsigned invoice the expected outcome is NoSignature; any other state makes the row
    // an error.
    Paired(state, "signature report, unsigned 10,000 lines", Invoices().strUnsigned, false, false,
           CsSignatureValidationResult::NoSignature);
}

void BM_CompleteLoad_Signed10000(benchmark::State& state)
{
    Paired(state, "complete load, signed 10,000 lines", Invoices().strXPath, true, false, 0);
}

void BM_CompleteLoad_Unsigned10000(benchmark::State& state)
{
    Paired(state, "complete load, unsigned 10,000 lines", Invoices().strUnsigned, true, false, 0);
}
} // namespace

BENCHMARK(BM_SignatureReport_Signed10000_ExcC14N)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SignatureReport_Signed10000_IsdocXPath)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SignatureReport_Signed10000_16Certificates)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SignatureReport_Unsigned10000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CompleteLoad_Signed10000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CompleteLoad_Unsigned10000)->Unit(benchmark::kMillisecond)->Iterations(1);
// These repeat until about two seconds are measured, unlike the rows above, which run their single
// round of fresh processes.
BENCHMARK(BM_VerifySignature_ExcC14N)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_VerifySignature_IsdocXPath)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Xmlsec1Verify_ExcC14N)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
