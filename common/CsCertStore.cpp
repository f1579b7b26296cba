// SPDX-License-Identifier: MIT
#include "common/CsCertStore.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>

namespace
{
// Debian's bundle of the certificates that ca-certificates trusts.
constexpr const char* SYSTEM_ROOT_BUNDLE = "/etc/ssl/certs/ca-certificates.crt";
// A certificate file larger than this is not a certificate.
constexpr std::uintmax_t MAX_CERT_FILE = 1024 * 1024;

struct BioFree
{
    void operator()(BIO* bio) const { BIO_free(bio); }
};
struct P12Free
{
    void operator()(PKCS12* p12) const { PKCS12_free(p12); }
};

// The key a certificate carries lives in the certificate's own extra data, freed with the certificate,
// the way a certificate context of the system stores carries its key property.
void FreeKey(void*, void* ptr, CRYPTO_EX_DATA*, int, long, void*)
{
    EVP_PKEY_free(static_cast<EVP_PKEY*>(ptr));
}

int DupKey(CRYPTO_EX_DATA*, const CRYPTO_EX_DATA*, void** from, int, long, void*)
{
    EVP_PKEY* key = static_cast<EVP_PKEY*>(*static_cast<void**>(from));
    if (key != nullptr)
    {
        EVP_PKEY_up_ref(key);
    }
    return 1;
}

int KeyIndex()
{
    static int index = X509_get_ex_new_index(0, nullptr, nullptr, DupKey, FreeKey);
    return index;
}

bool ReadWholeFile(const std::filesystem::path& path, std::string& bytes)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error || size > MAX_CERT_FILE)
    {
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return static_cast<bool>(in) || in.eof();
}
} // namespace

CsCertStore::~CsCertStore()
{
    for (X509* cert : m_lstCerts)
    {
        X509_free(cert);
    }
}

CString StoreName(int number)
{
    static const char* const names[] = {
        "",           "MY",       "Root",          "Trust",  "CA",    "addressbook", "TrustedPublisher",
        "Disallowed", "AuthRoot", "TrustedPeople", "UserDS", "UserDS"};
    if (number < 1 || number > 11)
    {
        return CString();
    }
    return CString(names[number]);
}

CsCertStore* OpenSystemStore(int number)
{
    return CsCertStore::Open(number);
}

CString CsCertStore::GetBaseFolder()
{
    // Read at each call (not through GLib's cached folder), so that a changed $XDG_DATA_HOME takes effect.
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr && data[0] == '/')
    {
        return CString(data) + "/velmora/certificates";
    }
    const char* home = std::getenv("HOME");
    return CString(home != nullptr ? home : "") + "/.local/share/velmora/certificates";
}

CString CsCertStore::GetFolder(int number)
{
    const CString name = StoreName(number);
    if (name.IsEmpty())
    {
        return CString();
    }
    return GetBaseFolder() + "/" + name;
}

CsCertStore* CsCertStore::Open(int number)
{
    const CString folder = GetFolder(number);
    if (folder.IsEmpty())
    {
        return nullptr;
    }
    std::unique_ptr<CsCertStore> store(new CsCertStore(number));
    store->ReadFolder(folder, number == storeMy);
    if (number == storeRoot || number == storeAuthRoot)
    {
        store->ReadBundle(SYSTEM_ROOT_BUNDLE);
    }
    ERR_clear_error();
    return store.release();
}

void CsCertStore::Close(CsCertStore* store)
{
    delete store;
}

void CsCertStore::Add(X509* cert)
{
    m_lstCerts.push_back(cert);
}

void CsCertStore::ReadFolder(const CString& folder, bool withKeys)
{
    namespace fs = std::filesystem;
    std::error_code error;
    std::vector<fs::path> files;
    for (fs::directory_iterator it(folder.GetString(), error), end; !error && it != end; it.increment(error))
    {
        if (it->is_regular_file(error))
        {
            files.push_back(it->path());
        }
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& path : files)
    {
        std::string bytes;
        if (!ReadWholeFile(path, bytes) || bytes.empty())
        {
            continue;
        }
        const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
        const long length = static_cast<long>(bytes.size());
        std::string extension = path.extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
        if (extension == ".p12" || extension == ".pfx")
        {
            if (!withKeys)
            {
                continue;
            }
            const unsigned char* p = data;
            std::unique_ptr<PKCS12, P12Free> p12(d2i_PKCS12(nullptr, &p, length));
            EVP_PKEY* key = nullptr;
            X509* cert = nullptr;
            if (p12 && (PKCS12_parse(p12.get(), "", &key, &cert, nullptr) == 1 ||
                        PKCS12_parse(p12.get(), nullptr, &key, &cert, nullptr) == 1))
            {
                if (cert != nullptr)
                {
                    if (key != nullptr)
                    {
                        AttachPrivateKey(cert, key);
                        key = nullptr;
                    }
                    Add(cert);
                }
            }
            EVP_PKEY_free(key);
            continue;
        }
        // PEM files may hold several certificates; anything else is tried as one DER certificate.
        if (bytes.find("-----BEGIN") != std::string::npos)
        {
            std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size())));
            while (bio)
            {
                X509* cert = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr);
                if (cert == nullptr)
                {
                    break;
                }
                Add(cert);
            }
        }
        else
        {
            const unsigned char* p = data;
            if (X509* cert = d2i_X509(nullptr, &p, length))
            {
                Add(cert);
            }
        }
    }
}

void CsCertStore::ReadBundle(const char* path)
{
    std::unique_ptr<BIO, BioFree> bio(BIO_new_file(path, "r"));
    while (bio)
    {
        X509* cert = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr);
        if (cert == nullptr)
        {
            break;
        }
        Add(cert);
    }
}

EVP_PKEY* CsCertStore::GetPrivateKey(const X509* cert)
{
    if (cert == nullptr)
    {
        return nullptr;
    }
    return static_cast<EVP_PKEY*>(X509_get_ex_data(cert, KeyIndex()));
}

void CsCertStore::AttachPrivateKey(X509* cert, EVP_PKEY* key)
{
    EVP_PKEY* previous = GetPrivateKey(cert);
    X509_set_ex_data(cert, KeyIndex(), key);
    EVP_PKEY_free(previous);
}

namespace
{
// OpenSSL takes the first certificate of the issuer's name (and key identifier, where both carry one) without
// checking that its key signed: beside another of the same name, the chain would end at whichever was read first,
// and a certificate the user trusts would not count. The signature is checked again when the chain is verified.
int IssuedAndSignedBy(X509_STORE_CTX*, X509* cert, X509* issuer)
{
    if (X509_check_issued(issuer, cert) != X509_V_OK)
    {
        return 0;
    }
    EVP_PKEY* key = X509_get0_pubkey(issuer);
    const bool signedBy = key != nullptr && X509_verify(cert, key) == 1;
    ERR_clear_error();
    return signedBy ? 1 : 0;
}
} // namespace

X509_STORE* CsCertStore::CreateTrustStore()
{
    X509_STORE* store = X509_STORE_new();
    if (store == nullptr)
    {
        return nullptr;
    }
    X509_STORE_set_check_issued(store, IssuedAndSignedBy);
    // The system's roots are looked up by subject hash in its certificate folder, read on demand.
    X509_STORE_set_default_paths(store);
    std::unique_ptr<CsCertStore> own(new CsCertStore(storeRoot));
    own->ReadFolder(GetFolder(storeRoot), false);
    for (X509* cert : own->m_lstCerts)
    {
        X509_STORE_add_cert(store, cert);
    }
    ERR_clear_error();
    return store;
}
