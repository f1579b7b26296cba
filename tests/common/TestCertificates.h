// SPDX-License-Identifier: MIT
#pragma once

// Test certificates made with OpenSSL at test time: a certificate authority, signers valid now, expired or not
// yet valid, and the files of the user's certificate stores. Each call makes a fresh key.

#include <openssl/bio.h>
#include <openssl/dsa.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace TestCertificates
{
struct Pair
{
    std::shared_ptr<X509> pCert;
    std::shared_ptr<EVP_PKEY> pKey;
    X509* Cert() const { return pCert.get(); }
    EVP_PKEY* Key() const { return pKey.get(); }
};

inline std::shared_ptr<EVP_PKEY> MakeKey(int bits = 2048)
{
    return std::shared_ptr<EVP_PKEY>(EVP_RSA_gen(static_cast<unsigned int>(bits)), EVP_PKEY_free);
}

// An EC key on the named curve ("P-256", "P-192", "secp160r1"); null when OpenSSL does not offer the curve.
inline std::shared_ptr<EVP_PKEY> MakeEcKey(const char* curve)
{
    return std::shared_ptr<EVP_PKEY>(EVP_EC_gen(curve), EVP_PKEY_free);
}

// A DSA key of the given bits, with fresh domain parameters; null when they cannot be made.
inline std::shared_ptr<EVP_PKEY> MakeDsaKey(int bits)
{
    EVP_PKEY* params = nullptr;
    EVP_PKEY* key = nullptr;
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_name(nullptr, "DSA", nullptr);
    if (ctx != nullptr && EVP_PKEY_paramgen_init(ctx) > 0 && EVP_PKEY_CTX_set_dsa_paramgen_bits(ctx, bits) > 0)
    {
        EVP_PKEY_paramgen(ctx, &params);
    }
    EVP_PKEY_CTX_free(ctx);
    ctx = params != nullptr ? EVP_PKEY_CTX_new_from_pkey(nullptr, params, nullptr) : nullptr;
    if (ctx != nullptr && EVP_PKEY_keygen_init(ctx) > 0)
    {
        EVP_PKEY_keygen(ctx, &key);
    }
    EVP_PKEY_CTX_free(ctx);
    EVP_PKEY_free(params);
    return std::shared_ptr<EVP_PKEY>(key, EVP_PKEY_free);
}

// RSA key generation is slow (above all under the sanitizers): certificates made one after another take
// their keys in turn from a pool of three, so neighbours never share a key.
inline std::shared_ptr<EVP_PKEY> PooledKey()
{
    static std::shared_ptr<EVP_PKEY> pool[3];
    static int next = 0;
    std::shared_ptr<EVP_PKEY>& key = pool[next++ % 3];
    if (!key)
    {
        key = MakeKey();
    }
    return key;
}

// A certificate for the subject (CN, and O when given) signed by the issuer (self-signed without one);
// validity from notBefore to notAfter seconds relative to now.
inline Pair MakeCert(const std::string& commonName, const Pair* issuer, long notBefore, long notAfter, bool isCa,
                     const std::string& organization = "", long serial = 0, std::shared_ptr<EVP_PKEY> key = nullptr)
{
    Pair pair;
    pair.pKey = key ? key : PooledKey();
    pair.pCert = std::shared_ptr<X509>(X509_new(), X509_free);
    X509* cert = pair.Cert();
    X509_set_version(cert, 2);
    static long counter = 1000;
    ASN1_INTEGER_set(X509_get_serialNumber(cert), serial != 0 ? serial : ++counter);
    X509_gmtime_adj(X509_getm_notBefore(cert), notBefore);
    X509_gmtime_adj(X509_getm_notAfter(cert), notAfter);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(commonName.c_str()),
                               -1, -1, 0);
    if (!organization.empty())
    {
        X509_NAME_add_entry_by_txt(name, "O", MBSTRING_UTF8,
                                   reinterpret_cast<const unsigned char*>(organization.c_str()), -1, -1, 0);
    }
    X509_set_issuer_name(cert, issuer != nullptr ? X509_get_subject_name(issuer->Cert()) : name);
    X509_set_pubkey(cert, pair.Key());
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer != nullptr ? issuer->Cert() : cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext =
        X509V3_EXT_conf_nid(nullptr, &ctx, NID_basic_constraints, isCa ? "critical,CA:TRUE" : "critical,CA:FALSE");
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
    if (isCa)
    {
        ext = X509V3_EXT_conf_nid(nullptr, &ctx, NID_key_usage, "critical,keyCertSign,cRLSign");
        X509_add_ext(cert, ext, -1);
        X509_EXTENSION_free(ext);
    }
    X509_sign(cert, issuer != nullptr ? issuer->Key() : pair.Key(), EVP_sha256());
    return pair;
}

inline std::string Pem(X509* cert)
{
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    PEM_write_bio_X509(bio.get(), cert);
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(length));
}

inline std::string KeyPem(EVP_PKEY* key)
{
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(length));
}

inline std::string Der(X509* cert)
{
    unsigned char* der = nullptr;
    const int length = i2d_X509(cert, &der);
    std::string bytes(reinterpret_cast<const char*>(der), static_cast<std::size_t>(length));
    OPENSSL_free(der);
    return bytes;
}

inline void WriteText(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A PKCS #12 file without pass phrase, as the personal store reads them.
inline void WriteP12(const std::string& path, const Pair& pair)
{
    PKCS12* p12 = PKCS12_create("", "test", pair.Key(), pair.Cert(), nullptr, 0, 0, 0, 0, 0);
    unsigned char* der = nullptr;
    const int length = i2d_PKCS12(p12, &der);
    WriteText(path, std::string(reinterpret_cast<const char*>(der), static_cast<std::size_t>(length)));
    OPENSSL_free(der);
    PKCS12_free(p12);
}
} // namespace TestCertificates
