// SPDX-License-Identifier: MIT
#pragma once

#include "common/CommonExport.h"
#include "common/CsCertInfo.h"
#include "common/CsHashData.h"
#include "common/CsList.h"
#include "platform/CString.h"

#include <memory>
#include <vector>

typedef struct x509_st X509;
typedef struct evp_pkey_st EVP_PKEY;
typedef struct evp_cipher_st EVP_CIPHER;
typedef struct CMS_ContentInfo_st CMS_ContentInfo;

// Symmetric keys from pass phrases, PKCS #7 (CMS) messages, signing with a certificate's key and key export,
// over OpenSSL 3. Certificates are X509 objects that carry their private key when they came from the personal
// store (CsCertStore); records are found again in their store. Nothing throws: failure is false or empty.
namespace CsCrypto
{
// A symmetric key: the cipher and the secret taken from the digest of a pass phrase.
class COMMON_API CsSymmetricKey
{
public:
    CsSymmetricKey() = default;
    virtual ~CsSymmetricKey();
    CsSymmetricKey(const CsSymmetricKey&) = delete;
    CsSymmetricKey& operator=(const CsSymmetricKey&) = delete;

    bool IsCreated() const { return m_pCipher != nullptr; }

    const EVP_CIPHER* m_pCipher = nullptr;
    std::vector<unsigned char> m_Secret;
    // RC2's effective key length in bits; 0 for the cipher's default.
    int m_iEffectiveBits = 0;
};

// A certificate's private key; moves, never copies. Null when the certificate has none.
class COMMON_API CsPrivateKey
{
public:
    CsPrivateKey() = default;
    explicit CsPrivateKey(EVP_PKEY* key);
    CsPrivateKey(CsPrivateKey&& other) noexcept;
    CsPrivateKey& operator=(CsPrivateKey&& other) noexcept;
    CsPrivateKey(const CsPrivateKey&) = delete;
    CsPrivateKey& operator=(const CsPrivateKey&) = delete;
    ~CsPrivateKey();

    EVP_PKEY* GetKey() const { return m_pKey; }
    explicit operator bool() const { return m_pKey != nullptr; }

private:
    EVP_PKEY* m_pKey = nullptr;
};

// The cipher name of a symmetric algorithm number: 0 AES, 1 DES, 2 DESX, 3 RC2, 4 and 5 RC2 with 40 effective
// bits, 6 RC4; false for any other number.
COMMON_API bool SymmetricAlgorithmName(int algorithm, CString& name);
// The secret is the pass phrase's digest (the whole digest; for 4 its first 5 bytes padded with zeros to 16, for
// 5 its first 5 bytes). A secret whose length the cipher does not take fails.
COMMON_API bool CreateSymmetricKey(const CString& passPhrase, int digestAlgorithm, int symmetricAlgorithm,
                                   CsSymmetricKey& key);
// Block ciphers in CBC mode with a zero vector and PKCS #7 padding; RC4 as a stream.
COMMON_API bool SymmetricEncrypt(const void* data, int count, const CString& passPhrase, int digestAlgorithm,
                                 int symmetricAlgorithm, CsList<unsigned char>& out);
COMMON_API bool SymmetricDecrypt(const void* data, int count, const CString& passPhrase, int digestAlgorithm,
                                 int symmetricAlgorithm, CsList<unsigned char>& out);
COMMON_API CString EncryptTextToBase64(const CString& text, const CString& passPhrase, int digestAlgorithm,
                                       int symmetricAlgorithm);
COMMON_API CString DecryptBase64Text(const CString& base64, const CString& passPhrase, int digestAlgorithm,
                                     int symmetricAlgorithm);

// CMS enveloped data for one recipient (RC4 content encryption).
COMMON_API bool EncryptMessage(X509* cert, const void* data, int count, CsList<unsigned char>& out);
COMMON_API bool EncryptMessage(const CsCertInfo& cert, const void* data, int count, CsList<unsigned char>& out);
// With the keys of the current user's personal store ("MY").
COMMON_API bool DecryptMessage(const void* message, int count, CsList<unsigned char>& content);
// CMS signed data with SHA-256, a signing time and the signer's certificate; the certificate must carry its key.
COMMON_API bool SignMessage(X509* cert, const void* data, int count, bool detached, CsList<unsigned char>& out);
COMMON_API bool SignMessage(const CsCertInfo& cert, const void* data, int count, bool detached,
                            CsList<unsigned char>& out);
// The signature with the certificate inside the message, whose chain must lead to a trusted root for S/MIME
// signing. Each signer's signed content type must be the message's inner content type (without signed
// attributes the content must be plain data).
COMMON_API bool VerifyMessage(const void* message, int count, CsList<unsigned char>& content);
// A detached or attached signed message checked against digests computed elsewhere (the first one of the
// signer's digest algorithm), else against the content given, else against its own content. The signer's
// chain must lead to a trusted root for S/MIME signing, and the content types must agree, as for VerifyMessage.
COMMON_API bool VerifyDetachedMessage(CMS_ContentInfo* message, const CsList<std::shared_ptr<CsHashData>>& digests,
                                      const void* content, int length);
// The digest algorithm identifiers of a signed message's signers; empty for anything else.
COMMON_API CsList<CString> GetDigestAlgorithmOids(const void* der, int count);

COMMON_API CsPrivateKey AcquirePrivateKey(X509* cert);
COMMON_API CsPrivateKey AcquirePrivateKey(const CsCertInfo& cert);
// PKCS #1 v1.5 signature of the data's digest, most significant byte first.
COMMON_API bool SignData(int digestAlgorithm, X509* cert, const void* data, int count, CsList<unsigned char>& out);
COMMON_API bool SignData(int digestAlgorithm, const CsCertInfo& cert, const void* data, int count,
                         CsList<unsigned char>& out);
// Kind 1: the private key (PKCS #8 DER); kind 2: the public key (SubjectPublicKeyInfo DER). The CryptoAPI
// blob kinds 3 and 4 have no form here and fail.
COMMON_API bool ExportKey(X509* cert, int kind, CsList<unsigned char>& out);
COMMON_API bool ExportKey(const CsCertInfo& cert, int kind, CsList<unsigned char>& out);

COMMON_API bool IsRsaPssOid(const CString& oid);
} // namespace CsCrypto
