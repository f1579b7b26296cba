// SPDX-License-Identifier: MIT
#include "common/CsCrypto.h"

#include "common/CsBase64.h"
#include "common/CsCertStore.h"
#include "common/CsCryptoHash.h"

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/provider.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

namespace CsCrypto
{
namespace
{
// Encrypts with keys taken from pass phrases, builds, opens and checks CMS messages, signs data
// and exports keys, using OpenSSL. Symmetric work runs through Transform, which gets its cipher
// and secret from CreateSymmetricKey. CMS input is parsed by ReadCms and output is serialized by
// CopyCms, while both verify functions share TrustStore and ContentTypesAgree. Overloads taking a
// CsCertInfo look the certificate up, call their X509 counterpart and free the reference. The two
// provider pointers are shared state, filled once by LoadLegacyProvider, which has to run before a
// legacy cipher is used.
struct BioFree
{
    void operator()(BIO* bio) const { BIO_free(bio); }
};
using Bio = std::unique_ptr<BIO, BioFree>;
struct CmsFree
{
    void operator()(CMS_ContentInfo* cms) const { CMS_ContentInfo_free(cms); }
};
using Cms = std::unique_ptr<CMS_ContentInfo, CmsFree>;
struct CertStackFree
{
    // Drops one reference per certificate as well as the stack itself, so whoever pushes a
    // borrowed certificate must call X509_up_ref first.
    void operator()(STACK_OF(X509) * stack) const { sk_X509_pop_free(stack, X509_free); }
};
using CertStack = std::unique_ptr<STACK_OF(X509), CertStackFree>;
struct StoreFree
{
    void operator()(X509_STORE* store) const { X509_STORE_free(store); }
};
struct CipherCtxFree
{
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
struct MdCtxFree
{
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
// Gives a store back through Close on each return path, including the early ones.
struct CertStoreClose
{
    void operator()(CsCertStore* store) const { CsCertStore::Close(store); }
};

// DES, DESX, RC2 and RC4 live in OpenSSL's legacy provider; it is loaded beside the default one, once, only
// for these ciphers.
OSSL_PROVIDER* g_pDefaultProvider = nullptr;
OSSL_PROVIDER* g_pLegacyProvider = nullptr;

void UnloadProviders()
{
    OSSL_PROVIDER_unload(g_pLegacyProvider);
    OSSL_PROVIDER_unload(g_pDefaultProvider);
}

// Threads that arrive together wait in call_once until both loads have been tried, so none goes on
// to a legacy cipher halfway through the loading.
void LoadLegacyProvider()
{
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       // Loading a provider explicitly turns off OpenSSL's automatic fallback to
                       // the default one. Without this line AES and the SHA digests could
                       // disappear once the legacy provider is loaded.
                       g_pDefaultProvider = OSSL_PROVIDER_load(nullptr, "default");
                       g_pLegacyProvider = OSSL_PROVIDER_load(nullptr, "legacy");
                       // A failed load is not reported here. It shows up later, when initialising
                       // a legacy cipher fails and the calling function returns false.
                       ERR_clear_error();
                       std::atexit(UnloadProviders);
                   });
}

// Picks the cipher for an algorithm number. For AES the secret's length picks the variant: an MD5
// digest of 16 bytes gives AES-128 and a SHA-256 digest of 32 bytes gives AES-256, while SHA-1's
// 20 bytes fit none and give null.
const EVP_CIPHER* CipherOf(int algorithm, std::size_t secretLength)
{
    switch (algorithm)
    {
    case 0:
        return secretLength == 16
                   ? EVP_aes_128_cbc()
                   : (secretLength == 24 ? EVP_aes_192_cbc() : (secretLength == 32 ? EVP_aes_256_cbc() : nullptr));
    case 1:
        LoadLegacyProvider();
        return EVP_des_cbc();
    case 2:
        LoadLegacyProvider();
        return EVP_desx_cbc();
    case 3:
    // The three RC2 numbers share one cipher; they differ in the secret and the effective bits
    // that CreateSymmetricKey sets.
    case 4:
    case 5:
        LoadLegacyProvider();
        return EVP_rc2_cbc();
    case 6:
        LoadLegacyProvider();
        return EVP_rc4();
    default:
        return nullptr;
    }
}

// Overwrites bytes that may hold a secret (a plaintext, a private key) before the list lets them go.
void WipeList(CsList<unsigned char>& list)
{
    if (list.GetSize() > 0)
    {
        // Must come before RemoveAll, while the bytes can still be reached. OPENSSL_cleanse is
        // used because a compiler may drop a plain memset on memory that is about to be released.
        OPENSSL_cleanse(list.GetData(), static_cast<std::size_t>(list.GetSize()));
    }
    list.RemoveAll();
}

// Runs one whole encryption or decryption in memory. The result is built in a private buffer and
// copied to out only after the final step succeeds, so a failure leaves out empty. Because out is
// wiped first, data must not point into it.
bool Transform(bool encrypt, const void* data, int count, const CString& passPhrase, int digestAlgorithm,
               int symmetricAlgorithm, CsList<unsigned char>& out)
{
    WipeList(out);
    CsSymmetricKey key;
    if (data == nullptr || count < 0 || !CreateSymmetricKey(passPhrase, digestAlgorithm, symmetricAlgorithm, key))
    {
        return false;
    }
    std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx(EVP_CIPHER_CTX_new());
    // Long enough for the longest vector; a cipher reads just its own length from it, 8 bytes for
    // DES and RC2 and 16 for AES.
    const std::vector<unsigned char> iv(static_cast<std::size_t>(EVP_MAX_IV_LENGTH), 0);
    // The first call sets only the cipher and the direction. The key length has to be set before
    // the key itself is given: RC4, for example, defaults to 16 bytes and would ignore the last 4
    // of a 20-byte SHA-1 secret.
    bool ok = ctx && EVP_CipherInit_ex(ctx.get(), key.m_pCipher, nullptr, nullptr, nullptr, encrypt ? 1 : 0) == 1 &&
              EVP_CIPHER_CTX_set_key_length(ctx.get(), static_cast<int>(key.m_Secret.size())) == 1;
    if (ok && key.m_iEffectiveBits > 0)
    {
        // Has to precede the call that loads the key, because RC2 uses the effective bit count
        // while expanding it.
        ok = EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_SET_RC2_KEY_BITS, key.m_iEffectiveBits, nullptr) == 1;
    }
    // Supplies key and vector to the prepared context; -1 keeps the direction chosen in the first
    // call.
    ok = ok && EVP_CipherInit_ex(ctx.get(), nullptr, nullptr, key.m_Secret.data(), iv.data(), -1) == 1;
    // The extra room holds the padding block: 32 bytes encrypted with AES become 48. It also keeps
    // the buffer non-empty when count is 0.
    std::vector<unsigned char> buffer(static_cast<std::size_t>(count) + EVP_MAX_BLOCK_LENGTH);
    int updated = 0;
    int finished = 0;
    // Final writes after the bytes Update produced. Encrypting 20 bytes with AES gives 16 from
    // Update and 16 from Final, 32 in all. When decrypting, Final also checks the padding, so a
    // wrong pass phrase usually fails here for the block ciphers; RC4 has no padding to check.
    ok = ok &&
         EVP_CipherUpdate(ctx.get(), buffer.data(), &updated, static_cast<const unsigned char*>(data), count) == 1 &&
         EVP_CipherFinal_ex(ctx.get(), buffer.data() + updated, &finished) == 1;
    ERR_clear_error();
    if (ok)
    {
        out.SetSize(updated + finished);
        if (updated + finished > 0)
        {
            std::memcpy(out.GetData(), buffer.data(), static_cast<std::size_t>(updated + finished));
        }
    }
    // Wiped on failure too, since Update may already have written plaintext before Final refused
    // the padding.
    OPENSSL_cleanse(buffer.data(), buffer.size());
    return ok;
}

// The pointer from BIO_get_mem_data refers to the BIO's own memory, so the bytes are copied before
// the caller frees it. A BIO without data gives an empty list.
void CopyBio(BIO* bio, CsList<unsigned char>& out)
{
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    out.SetSize(static_cast<int>(length));
    if (length > 0)
    {
        std::memcpy(out.GetData(), data, static_cast<std::size_t>(length));
    }
}

// Writes the message as DER. If encoding fails, out is left as it was; the callers have emptied it
// beforehand.
bool CopyCms(CMS_ContentInfo* cms, CsList<unsigned char>& out)
{
    Bio bio(BIO_new(BIO_s_mem()));
    if (!bio || i2d_CMS_bio(bio.get(), cms) != 1)
    {
        return false;
    }
    CopyBio(bio.get(), out);
    return true;
}

// Parses a DER message and returns null for null, empty or malformed input, with the parse errors
// already cleared, so callers need only test the pointer.
Cms ReadCms(const void* message, int count)
{
    if (message == nullptr || count <= 0)
    {
        return nullptr;
    }
    // d2i_CMS_ContentInfo moves the pointer it is given past the parsed bytes, so it gets a local
    // one.
    const unsigned char* p = static_cast<const unsigned char*>(message);
    Cms cms(d2i_CMS_ContentInfo(nullptr, &p, count));
    ERR_clear_error();
    return cms;
}

// The trusted roots, with the "CA" store's certificates as intermediates.
std::unique_ptr<X509_STORE, StoreFree> TrustStore(CertStack& intermediates)
{
    std::unique_ptr<X509_STORE, StoreFree> store(CsCertStore::CreateTrustStore());
    intermediates.reset(sk_X509_new_null());
    std::unique_ptr<CsCertStore, CertStoreClose> ca(CsCertStore::Open(CsCertStore::storeCA));
    // A "CA" store that cannot be opened is no failure: the stack then stays empty and chains must
    // be built from the other certificates. Intermediates help to build a chain but do not make it
    // trusted.
    if (ca && intermediates)
    {
        for (X509* cert : ca->GetCertificates())
        {
            // The stack will free one reference per certificate, so it takes its own; the
            // certificates then stay valid after ca is closed on return.
            X509_up_ref(cert);
            sk_X509_push(intermediates.get(), cert);
        }
    }
    return store;
}

// The caller owns the reference returned and must pass it to X509_free; null means the certificate
// was not found.
X509* FindCert(const CsCertInfo& cert)
{
    return cert.FindInStore();
}

// The content type each signer signed (its single content-type attribute) must be the message's inner content
// type: the signature does not cover the inner type itself, so a changed one would otherwise pass. A signer
// without signed attributes signs the content alone, which is allowed for plain data only (RFC 5652, 5.3).
bool ContentTypesAgree(CMS_ContentInfo* cms)
{
    const ASN1_OBJECT* inner = CMS_get0_eContentType(cms);
    STACK_OF(CMS_SignerInfo)* signers = CMS_get0_SignerInfos(cms);
    // A message that is not signed data has no signer list, and signed data may hold zero signers.
    // Both are refused, because the loop below would otherwise check nothing and report agreement.
    if (inner == nullptr || signers == nullptr || sk_CMS_SignerInfo_num(signers) < 1)
    {
        return false;
    }
    for (int i = 0; i < sk_CMS_SignerInfo_num(signers); ++i)
    {
        CMS_SignerInfo* signer = sk_CMS_SignerInfo_value(signers, i);
        // The count is -1, not 0, when the signer has no signed attributes at all.
        if (CMS_signed_get_attr_count(signer) <= 0)
        {
            if (OBJ_obj2nid(inner) != NID_pkcs7_data)
            {
                return false;
            }
            continue;
        }
        // -3: the attribute must occur once, with one value.
        const auto* signedType = static_cast<const ASN1_OBJECT*>(
            CMS_signed_get0_data_by_OBJ(signer, OBJ_nid2obj(NID_pkcs9_contentType), -3, V_ASN1_OBJECT));
        // Null covers a missing attribute, a repeated one, one with several values and one of
        // another ASN.1 type. One signer that disagrees fails the whole message.
        if (signedType == nullptr || OBJ_cmp(signedType, inner) != 0)
        {
            return false;
        }
    }
    return true;
}
} // namespace

CsSymmetricKey::~CsSymmetricKey()
{
    if (!m_Secret.empty())
    {
        OPENSSL_cleanse(m_Secret.data(), m_Secret.size());
    }
}

// Takes over the caller's reference, which the destructor frees; the caller must not free it as
// well.
CsPrivateKey::CsPrivateKey(EVP_PKEY* key) : m_pKey(key) {}

// The source is set to null so that only one of the two destructors frees the key.
CsPrivateKey::CsPrivateKey(CsPrivateKey&& other) noexcept : m_pKey(other.m_pKey)
{
    other.m_pKey = nullptr;
}

CsPrivateKey& CsPrivateKey::operator=(CsPrivateKey&& other) noexcept
{
    // Without this test, moving a key onto itself would free it and leave the object null.
    if (this != &other)
    {
        EVP_PKEY_free(m_pKey);
        m_pKey = other.m_pKey;
        other.m_pKey = nullptr;
    }
    return *this;
}

CsPrivateKey::~CsPrivateKey()
{
    // EVP_PKEY_free ignores null, so empty and moved-from objects need no test.
    EVP_PKEY_free(m_pKey);
}

bool SymmetricAlgorithmName(int algorithm, CString& name)
{
    // Indexed by the algorithm number, so the order must match the cases in CipherOf. A new entry
    // also needs the range test below widened.
    static const char* const names[] = {"AES", "DES", "DESX", "RC2", "RC2", "RC2", "RC4"};
    if (algorithm < 0 || algorithm > 6)
    {
        return false;
    }
    name = names[algorithm];
    return true;
}

// Hashes the pass phrase, shapes the digest into a secret and pairs it with a cipher. The name is
// fetched only to reject numbers outside 0 to 6.
bool CreateSymmetricKey(const CString& passPhrase, int digestAlgorithm, int symmetricAlgorithm, CsSymmetricKey& key)
{
    std::shared_ptr<CsHashData> digest;
    CString name;
    if (!ComputeHash(digestAlgorithm, passPhrase.GetString(), static_cast<std::size_t>(passPhrase.GetLength()),
                     digest) ||
        !digest || !SymmetricAlgorithmName(symmetricAlgorithm, name))
    {
        return false;
    }
    const unsigned char* bytes = digest->GetData();
    const std::size_t size = static_cast<std::size_t>(digest->GetSize());
    std::vector<unsigned char> secret(bytes, bytes + size);
    if (symmetricAlgorithm == 4 || symmetricAlgorithm == 5)
    {
        // Five bytes are the 40 bits set below. With SHA-256, number 4 goes from 32 bytes to 5 and
        // then to 16 by adding 11 zeros, while number 5 stays at 5.
        secret.resize(std::min<std::size_t>(size, 5));
        if (symmetricAlgorithm == 4)
        {
            secret.resize(16, 0);
        }
        key.m_iEffectiveBits = 40;
    }
    const EVP_CIPHER* cipher = CipherOf(symmetricAlgorithm, secret.size());
    if (cipher == nullptr)
    {
        return false;
    }
    // A secret whose length the cipher does not take makes no key.
    const bool variable = (EVP_CIPHER_get_flags(cipher) & EVP_CIPH_VARIABLE_LENGTH) != 0;
    // RC2 and RC4 take variable lengths and skip this comparison, and AES was matched to the
    // secret's length in CipherOf, so the test decides for DES and DESX.
    if (!variable && secret.size() != static_cast<std::size_t>(EVP_CIPHER_get_key_length(cipher)))
    {
        return false;
    }
    // Set only after the last check, so IsCreated stays false on a new key when creation fails.
    key.m_pCipher = cipher;
    key.m_Secret = std::move(secret);
    return true;
}

bool SymmetricEncrypt(const void* data, int count, const CString& passPhrase, int digestAlgorithm,
                      int symmetricAlgorithm, CsList<unsigned char>& out)
{
    return Transform(true, data, count, passPhrase, digestAlgorithm, symmetricAlgorithm, out);
}

bool SymmetricDecrypt(const void* data, int count, const CString& passPhrase, int digestAlgorithm,
                      int symmetricAlgorithm, CsList<unsigned char>& out)
{
    return Transform(false, data, count, passPhrase, digestAlgorithm, symmetricAlgorithm, out);
}

CString EncryptTextToBase64(const CString& text, const CString& passPhrase, int digestAlgorithm, int symmetricAlgorithm)
{
    CsList<unsigned char> out;
    if (!SymmetricEncrypt(text.GetString(), text.GetLength(), passPhrase, digestAlgorithm, symmetricAlgorithm, out))
    {
        return CString();
    }
    return CsBase64::ToBase64(out);
}

// Returns an empty string on failure, which a caller cannot tell from a message whose plaintext
// was empty.
CString DecryptBase64Text(const CString& base64, const CString& passPhrase, int digestAlgorithm, int symmetricAlgorithm)
{
    const CsList<unsigned char> bytes(base64);
    CsList<unsigned char> out;
    if (bytes.GetSize() == 0 || !SymmetricDecrypt(bytes.GetData(), static_cast<int>(bytes.GetSize()), passPhrase,
                                                  digestAlgorithm, symmetricAlgorithm, out))
    {
        return CString();
    }
    const CString text(reinterpret_cast<const char*>(out.GetData()), static_cast<int>(out.GetSize()));
    // The text above is built from these bytes first. Only the working list is overwritten; the
    // returned string still holds the plaintext.
    WipeList(out);
    return text;
}

bool EncryptMessage(X509* cert, const void* data, int count, CsList<unsigned char>& out)
{
    out.RemoveAll();
    if (cert == nullptr || data == nullptr || count < 0)
    {
        return false;
    }
    // Needed before EVP_rc4 is used below, which lives in the legacy provider.
    LoadLegacyProvider();
    CertStack recipients(sk_X509_new_null());
    X509_up_ref(cert);
    sk_X509_push(recipients.get(), cert);
    Bio in(BIO_new_mem_buf(data, count));
    // CMS_BINARY keeps the content byte for byte; without it OpenSSL would convert line ends to
    // the MIME form.
    Cms cms(CMS_encrypt(recipients.get(), in.get(), EVP_rc4(), CMS_BINARY));
    const bool ok = cms && CopyCms(cms.get(), out);
    ERR_clear_error();
    return ok;
}

bool EncryptMessage(const CsCertInfo& cert, const void* data, int count, CsList<unsigned char>& out)
{
    X509* found = FindCert(cert);
    const bool ok = found != nullptr && EncryptMessage(found, data, count, out);
    X509_free(found);
    return ok;
}

// Tries each personal certificate that has a key until one opens the message, and returns false
// when none does. The content list is wiped first because it may hold an earlier plaintext.
bool DecryptMessage(const void* message, int count, CsList<unsigned char>& content)
{
    WipeList(content);
    LoadLegacyProvider();
    Cms cms = ReadCms(message, count);
    std::unique_ptr<CsCertStore, CertStoreClose> my(CsCertStore::Open(CsCertStore::storeMy));
    if (!cms || !my)
    {
        return false;
    }
    for (X509* cert : my->GetCertificates())
    {
        // Borrowed from the certificate, so it is not freed here; AcquirePrivateKey shows how to
        // take a reference that outlives it.
        EVP_PKEY* key = CsCertStore::GetPrivateKey(cert);
        if (key == nullptr)
        {
            continue;
        }
        // Each attempt gets a new BIO, so output from a failed one cannot end up in front of the
        // real content.
        Bio out(BIO_new(BIO_s_mem()));
        // Passing the certificate lets OpenSSL find the recipient entry that belongs to this key;
        // without a match the loop moves on.
        if (CMS_decrypt(cms.get(), key, cert, nullptr, out.get(), CMS_BINARY) == 1)
        {
            CopyBio(out.get(), content);
            ERR_clear_error();
            return true;
        }
    }
    ERR_clear_error();
    return false;
}

bool SignMessage(X509* cert, const void* data, int count, bool detached, CsList<unsigned char>& out)
{
    out.RemoveAll();
    EVP_PKEY* key = CsCertStore::GetPrivateKey(cert);
    if (cert == nullptr || key == nullptr || data == nullptr || count < 0)
    {
        return false;
    }
    Bio in(BIO_new_mem_buf(data, count));
    // CMS_sign adds the content type, the signing time and the message digest as signed attributes.
    const unsigned int flags = CMS_BINARY | CMS_PARTIAL | (detached ? CMS_DETACHED : 0U);
    // CMS_PARTIAL leaves the message open so that the signer can be added with SHA-256 chosen
    // explicitly. CMS_final then reads the data, computes its digest and signs. In detached mode
    // the data is still digested but not stored in the message.
    Cms cms(CMS_sign(nullptr, nullptr, nullptr, nullptr, flags));
    bool ok = cms && CMS_add1_signer(cms.get(), cert, key, EVP_sha256(), CMS_BINARY) != nullptr &&
              CMS_final(cms.get(), in.get(), nullptr, flags) == 1 && CopyCms(cms.get(), out);
    ERR_clear_error();
    return ok;
}

bool SignMessage(const CsCertInfo& cert, const void* data, int count, bool detached, CsList<unsigned char>& out)
{
    X509* found = FindCert(cert);
    const bool ok = found != nullptr && SignMessage(found, data, count, detached, out);
    X509_free(found);
    return ok;
}

// Hands out the content only after the signature and the chain have passed, so a failure leaves
// the list empty. No separate content is supplied to CMS_verify, so a detached message fails here.
bool VerifyMessage(const void* message, int count, CsList<unsigned char>& content)
{
    content.RemoveAll();
    Cms cms = ReadCms(message, count);
    CertStack intermediates;
    auto store = TrustStore(intermediates);
    if (!cms || !store || !ContentTypesAgree(cms.get()))
    {
        ERR_clear_error();
        return false;
    }
    Bio out(BIO_new(BIO_s_mem()));
    const bool ok = CMS_verify(cms.get(), intermediates.get(), store.get(), nullptr, out.get(), CMS_BINARY) == 1;
    ERR_clear_error();
    if (ok)
    {
        CopyBio(out.get(), content);
    }
    return ok;
}

// Checks in stages: the content types, the first signer's chain, then the signature against a
// supplied digest or, if none fits, against the content. The message is modified, because the
// signers' certificates get attached to it.
bool VerifyDetachedMessage(CMS_ContentInfo* message, const CsList<std::shared_ptr<CsHashData>>& digests,
                           const void* content, int length)
{
    if (message == nullptr)
    {
        return false;
    }
    STACK_OF(CMS_SignerInfo)* signers = CMS_get0_SignerInfos(message);
    if (signers == nullptr || sk_CMS_SignerInfo_num(signers) < 1)
    {
        return false;
    }
    CMS_SignerInfo* signer = sk_CMS_SignerInfo_value(signers, 0);
    if (!ContentTypesAgree(message))
    {
        ERR_clear_error();
        return false;
    }
    CertStack intermediates;
    auto store = TrustStore(intermediates);
    if (!store)
    {
        return false;
    }
    // The signer's certificate from the message, and its chain to a trusted root.
    STACK_OF(X509)* messageCerts = CMS_get1_certs(message);
    // Frees the stack and its references on every return below; it may hold null when the message
    // carries no certificates.
    CertStack messageHolder(messageCerts);
    // Links each signer to its certificate, which the next call and CMS_SignerInfo_verify rely on.
    // Only a negative result is an error; a signer left without a match shows up as a null
    // signerCert and is refused below.
    if (CMS_set1_signers_certs(message, messageCerts, 0) < 0)
    {
        ERR_clear_error();
        return false;
    }
    X509* signerCert = nullptr;
    CMS_SignerInfo_get0_algs(signer, nullptr, &signerCert, nullptr, nullptr);
    std::unique_ptr<X509_STORE_CTX, decltype(&X509_STORE_CTX_free)> ctx(X509_STORE_CTX_new(), X509_STORE_CTX_free);
    for (int i = 0; messageCerts != nullptr && i < sk_X509_num(messageCerts); ++i)
    {
        // Both stacks free their certificates, so the second one needs references of its own. The
        // message's certificates serve only as intermediates and gain no trust by being in it.
        X509_up_ref(sk_X509_value(messageCerts, i));
        sk_X509_push(intermediates.get(), sk_X509_value(messageCerts, i));
    }
    // The chain is checked for the purpose CMS_verify checks it for in VerifyMessage: S/MIME signing.
    if (signerCert == nullptr || !ctx ||
        X509_STORE_CTX_init(ctx.get(), store.get(), signerCert, intermediates.get()) != 1 ||
        X509_STORE_CTX_set_default(ctx.get(), "smime_sign") != 1 || X509_verify_cert(ctx.get()) != 1)
    {
        ERR_clear_error();
        return false;
    }
    X509_ALGOR* digestAlgorithm = nullptr;
    CMS_SignerInfo_get0_algs(signer, nullptr, nullptr, &digestAlgorithm, nullptr);
    const ASN1_OBJECT* oid = nullptr;
    X509_ALGOR_get0(&oid, nullptr, nullptr, digestAlgorithm);
    char oidText[80] = {};
    // The last argument asks for the dotted number instead of a name, which is the form
    // HashAlgorithmFromOid compares.
    OBJ_obj2txt(oidText, sizeof oidText, oid, 1);
    const int algorithm = HashAlgorithmFromOid(oidText);
    const bool hasAttributes = CMS_signed_get_attr_count(signer) > 0;
    // A digest computed elsewhere can be used only with signed attributes, because the signature
    // then covers a message-digest attribute and not the content directly. An unrecognised
    // algorithm (-1) goes on to CMS_verify.
    if (hasAttributes && algorithm >= 0)
    {
        for (int i = 0; i < digests.GetSize(); ++i)
        {
            const std::shared_ptr<CsHashData>& digest = digests[i];
            // Empty entries and other algorithms are skipped. The first match decides the result,
            // and later digests of the same algorithm are not tried.
            if (!digest || digest->GetAlgorithm() != algorithm)
            {
                continue;
            }
            // The signature over the signed attributes, then their message digest against the one given.
            if (CMS_SignerInfo_verify(signer) != 1)
            {
                ERR_clear_error();
                return false;
            }
            const ASN1_OCTET_STRING* messageDigest = static_cast<const ASN1_OCTET_STRING*>(
                CMS_signed_get0_data_by_OBJ(signer, OBJ_nid2obj(NID_pkcs9_messageDigest), -3, V_ASN1_OCTET_STRING));
            // The lengths are compared first, 32 bytes for SHA-256 for example, so memcmp stays
            // within both buffers.
            return messageDigest != nullptr && ASN1_STRING_length(messageDigest) == digest->GetSize() &&
                   std::memcmp(ASN1_STRING_get0_data(messageDigest), digest->GetData(),
                               static_cast<std::size_t>(digest->GetSize())) == 0;
        }
    }
    // Without content the BIO is null, and CMS_verify then reads the content stored in the
    // message.
    Bio data(content != nullptr ? BIO_new_mem_buf(content, length) : nullptr);
    // Chain building is left out because it was done above with the S/MIME purpose; the signatures
    // and the content digest are still checked.
    const bool ok = CMS_verify(message, intermediates.get(), store.get(), data.get(), nullptr,
                               CMS_BINARY | CMS_NO_SIGNER_CERT_VERIFY) == 1;
    ERR_clear_error();
    return ok;
}

// Adds one dotted identifier per signer and keeps repeats, so two SHA-256 signers give
// 2.16.840.1.101.3.4.2.1 twice.
CsList<CString> GetDigestAlgorithmOids(const void* der, int count)
{
    CsList<CString> result;
    Cms cms = ReadCms(der, count);
    if (!cms)
    {
        return result;
    }
    STACK_OF(CMS_SignerInfo)* signers = CMS_get0_SignerInfos(cms.get());
    for (int i = 0; signers != nullptr && i < sk_CMS_SignerInfo_num(signers); ++i)
    {
        X509_ALGOR* algorithm = nullptr;
        CMS_SignerInfo_get0_algs(sk_CMS_SignerInfo_value(signers, i), nullptr, nullptr, &algorithm, nullptr);
        const ASN1_OBJECT* oid = nullptr;
        X509_ALGOR_get0(&oid, nullptr, nullptr, algorithm);
        char text[80];
        if (oid != nullptr && OBJ_obj2txt(text, sizeof text, oid, 1) > 0)
        {
            result.Add(CString(text));
        }
    }
    return result;
}

CsPrivateKey AcquirePrivateKey(X509* cert)
{
    EVP_PKEY* key = CsCertStore::GetPrivateKey(cert);
    if (key == nullptr)
    {
        return CsPrivateKey();
    }
    // The returned object frees its key, so it needs its own reference; the key then outlives the
    // certificate, as the CsCertInfo overload requires.
    EVP_PKEY_up_ref(key);
    return CsPrivateKey(key);
}

CsPrivateKey AcquirePrivateKey(const CsCertInfo& cert)
{
    X509* found = FindCert(cert);
    CsPrivateKey key = AcquirePrivateKey(found);
    X509_free(found);
    return key;
}

bool SignData(int digestAlgorithm, X509* cert, const void* data, int count, CsList<unsigned char>& out)
{
    out.RemoveAll();
    CsPrivateKey key = AcquirePrivateKey(cert);
    const EVP_MD* md = nullptr;
    switch (digestAlgorithm)
    {
    case HashAlgorithm::haSHA1:
        md = EVP_sha1();
        break;
    case HashAlgorithm::haSHA256:
        md = EVP_sha256();
        break;
    case HashAlgorithm::haSHA384:
        md = EVP_sha384();
        break;
    case HashAlgorithm::haSHA512:
        md = EVP_sha512();
        break;
    default:
        // MD5 and unknown values sign nothing.
        return false;
    }
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    std::size_t size = 0;
    // Called without an output buffer, EVP_DigestSign only reports the largest size the signature
    // can have, 256 bytes for a 2048-bit RSA key.
    bool ok = key && data != nullptr && count >= 0 && ctx &&
              EVP_DigestSignInit(ctx.get(), nullptr, md, nullptr, key.GetKey()) == 1 &&
              EVP_DigestSign(ctx.get(), nullptr, &size, static_cast<const unsigned char*>(data),
                             static_cast<std::size_t>(count)) == 1;
    if (ok)
    {
        out.SetSize(static_cast<int>(size));
        ok = EVP_DigestSign(ctx.get(), out.GetData(), &size, static_cast<const unsigned char*>(data),
                            static_cast<std::size_t>(count)) == 1;
        // The second call stores the actual size, which may be below the maximum for some key
        // types, so the list is cut to it, or emptied on failure.
        out.SetSize(ok ? static_cast<int>(size) : 0);
    }
    ERR_clear_error();
    return ok;
}

bool SignData(int digestAlgorithm, const CsCertInfo& cert, const void* data, int count, CsList<unsigned char>& out)
{
    X509* found = FindCert(cert);
    const bool ok = found != nullptr && SignData(digestAlgorithm, found, data, count, out);
    X509_free(found);
    return ok;
}

bool ExportKey(X509* cert, int kind, CsList<unsigned char>& out)
{
    WipeList(out);
    // Starting from null makes the i2d functions allocate the buffer, which must then be freed
    // through OpenSSL.
    unsigned char* der = nullptr;
    // Stays -1 for a kind other than 1 or 2 and for a missing key, so one test below catches these
    // cases and encoding errors alike.
    int length = -1;
    if (kind == 1)
    {
        EVP_PKEY* key = CsCertStore::GetPrivateKey(cert);
        length = key != nullptr ? i2d_PrivateKey(key, &der) : -1;
    }
    else if (kind == 2 && cert != nullptr)
    {
        length = i2d_PUBKEY(X509_get0_pubkey(cert), &der);
    }
    ERR_clear_error();
    if (length <= 0)
    {
        return false;
    }
    out.SetSize(length);
    std::memcpy(out.GetData(), der, static_cast<std::size_t>(length));
    // Clears the buffer before freeing it, since for kind 1 it holds the private key.
    OPENSSL_clear_free(der, static_cast<std::size_t>(length));
    return true;
}

bool ExportKey(const CsCertInfo& cert, int kind, CsList<unsigned char>& out)
{
    X509* found = FindCert(cert);
    const bool ok = found != nullptr && ExportKey(found, kind, out);
    X509_free(found);
    return ok;
}

// Matches the RSASSA-PSS identifier in dotted form; a PKCS #1 v1.5 identifier such as
// 1.2.840.113549.1.1.11 gives false.
bool IsRsaPssOid(const CString& oid)
{
    return oid == "1.2.840.113549.1.1.10";
}
} // namespace CsCrypto
