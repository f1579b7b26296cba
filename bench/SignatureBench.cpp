// SPDX-License-Identifier: MIT
// Verifying a signed 10,000-line invoice in both signature forms, beside the xmlsec1 command on the same
// files. The xmlsec1 command evaluates the XPath filter of the ISDOC form node by node (minutes for this
// size), so it is timed on the exclusive-canonicalisation form only.
#include "BenchTools.h"
#include "InvoiceGenerator.h"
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
constexpr int LINE_COUNT = 10000;

struct SignedInvoices
{
    std::string strExclusive;
    std::string strXPath;
    std::string strCertificatePem;
};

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
    PKCS12* p12 = PKCS12_create("", "bench", key, cert, nullptr, 0, 0, 0, 0, 0);
    unsigned char* der = nullptr;
    const int length = i2d_PKCS12(p12, &der);
    BenchTools::WriteFile(std::string(store.GetString()) + "/bench.p12",
                          std::string(reinterpret_cast<const char*>(der), static_cast<std::size_t>(length)));
    OPENSSL_free(der);
    PKCS12_free(p12);
    CsCertInfo info = CsCertInfo::FindBySubject("Benchmark Signer", CsCertStore::storeMy);
    X509_free(cert);
    EVP_PKEY_free(key);
    return info;
}

const SignedInvoices& Invoices()
{
    static const SignedInvoices invoices = []
    {
        SignedInvoices result;
        const std::string folder = BenchTools::ScratchFolder();
        const CsCertInfo signer = MakeSigner(folder, result.strCertificatePem);
        const std::string invoice = InvoiceGenerator::Make602(LINE_COUNT);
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
            break;
        }
    }
    CsLibXml2Layer::UninitializeLibrary();
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
}

void BM_VerifySignature_ExcC14N(benchmark::State& state)
{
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
    const std::string& path = Invoices().strExclusive;
    for (auto _ : state)
    {
        const BenchTools::ToolRun run = BenchTools::RunTool(
            {"xmlsec1", "--verify", "--pubkey-cert-pem", pem, "--enabled-reference-uris", "empty", path});
        if (run.iExitCode != 0)
        {
            state.SkipWithError("xmlsec1 did not verify the signature");
            break;
        }
        state.SetIterationTime(run.dSeconds);
    }
}
} // namespace

BENCHMARK(BM_VerifySignature_ExcC14N)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_VerifySignature_IsdocXPath)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Xmlsec1Verify_ExcC14N)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
