// SPDX-License-Identifier: MIT
#pragma once

#include "common/CommonExport.h"
#include "platform/CString.h"

#include <vector>

typedef struct x509_st X509;
typedef struct evp_pkey_st EVP_PKEY;
typedef struct x509_store_st X509_STORE;

// The current user's certificate stores. Each numbered store is a folder of our own under the user's data
// folder ($XDG_DATA_HOME/velmora/certificates/<store name>) holding PEM or DER certificates; the personal
// store "MY" also reads PKCS #12 files (without a pass phrase), which bring the private keys. The root
// stores ("Root", "AuthRoot") also hold the system's trusted certificates (Debian's ca-certificates).
// An opened store owns one reference of each certificate it holds; certificates handed out are further
// references (X509_up_ref) that the caller frees with X509_free.
class COMMON_API CsCertStore
{
public:
    enum StoreNumber
    {
        storeMy = 1,
        storeRoot = 2,
        storeTrust = 3,
        storeCA = 4,
        storeAddressBook = 5,
        storeTrustedPublisher = 6,
        storeDisallowed = 7,
        storeAuthRoot = 8,
        storeTrustedPeople = 9,
        storeUserDS = 10,
        storeUserDS2 = 11
    };

    ~CsCertStore();
    CsCertStore(const CsCertStore&) = delete;
    CsCertStore& operator=(const CsCertStore&) = delete;

    // Null for a number without a store name. A missing folder opens as an empty store.
    static CsCertStore* Open(int number);
    // Same as delete; a null store is ignored.
    static void Close(CsCertStore* store);

    // The folder of a store; an empty text for a number without a name.
    static CString GetFolder(int number);
    // $XDG_DATA_HOME/velmora/certificates.
    static CString GetBaseFolder();

    int GetNumber() const { return m_iNumber; }
    // The certificates in enumeration order (file names sorted; the system's roots after the folder's own).
    // Borrowed: valid while the store is open.
    const std::vector<X509*>& GetCertificates() const { return m_lstCerts; }

    // The private key a certificate carries (attached when it was read from a PKCS #12 file); borrowed,
    // null when it carries none.
    static EVP_PKEY* GetPrivateKey(const X509* cert);
    // Attaches a key to the certificate; the certificate takes over the caller's reference.
    static void AttachPrivateKey(X509* cert, EVP_PKEY* key);

    // The trust anchors of the chain check: the system's trusted certificates and those of the user's
    // "Root" folder. The caller frees the result with X509_STORE_free; null when it cannot be made. Of several
    // certificates of one name (an authority renewed with a new key, two authorities named alike), a chain takes
    // as issuer the one whose key signed the certificate.
    static X509_STORE* CreateTrustStore();

private:
    explicit CsCertStore(int number) : m_iNumber(number) {}
    void ReadFolder(const CString& folder, bool withKeys);
    void ReadBundle(const char* path);
    void Add(X509* cert);

    int m_iNumber;
    std::vector<X509*> m_lstCerts;
};

// The store name of a store number ("MY", "Root" ... "UserDS"); an empty text for 0 and for numbers above 11.
COMMON_API CString StoreName(int number);
// CsCertStore::Open under the name the certificate record uses.
COMMON_API CsCertStore* OpenSystemStore(int number);
