// SPDX-License-Identifier: MIT
#pragma once

#include "common/CommonExport.h"
#include "common/CsList.h"
#include "common/IQvnArchivable.h"
#include "platform/CArray.h"
#include "platform/COleDateTime.h"
#include "platform/CString.h"

typedef struct x509_st X509;
typedef struct stack_st_X509 STACK_OF_X509;

class CArchive;
class CsArchive;

// The captions of CsCertInfo::Describe, with English defaults.
struct COMMON_API CsCertInfoLabels
{
    CString sLabelCertificateName = "Certificate Name";
    CString sLabelOrganization = "Organization";
    CString sLabelSubject = "Certificate Subject";
    CString sLabelValid = "Valid";
    CString sLabelIssuerName = "Issuer Name";
    CString sLabelIssuerDetail = "Issuer Detail";
    CString sLabelSerialNo = "Serial No";
    CString sDatePattern = "dd.MM.yyyy";
    CString sLabelVersion = "Certificate version";
    CString sLabelSignatureAlgorithm = "Signature Algorithm";
    CString sLabelPublicKeyLength = "Public Key Length";
};

// A flat description of one X.509 certificate: names, serial number, thumbprint, validity, key length.
// Records are copied by value between the libraries; a record keeps no handle, and operations that need
// the certificate itself find it again in the record's store (CsCertStore). The record of a signer also
// carries the result of the chain check (iChainTrust), kept apart from the signature's own verdict.
class COMMON_API CsCertInfo : public IQvnArchivable
{
public:
    // Result of the chain check against the trusted roots.
    enum ChainTrust
    {
        ChainNotChecked = -1,
        ChainUntrusted = 0,
        ChainTrusted = 1
    };
    // Why a checked chain is untrusted (TrustReasonNone when trusted or not checked).
    enum TrustReason
    {
        TrustReasonNone = 0,
        // Self-signed, or its issuer is unknown: the chain does not lead to a trusted root.
        TrustReasonNoTrustedRoot = 1,
        // The certificate, or a certificate of its chain or its issuer, is in the "Disallowed" store.
        TrustReasonDisallowed = 2,
        // Its key usage or extended key usage does not allow signing documents (a TLS server certificate).
        TrustReasonKeyUsage = 3,
        // Another fault of the chain (an expired or damaged issuer ...): GetChainError says which.
        TrustReasonChainInvalid = 4
    };
    // What the chain check found, translated from OpenSSL's verification error once, so that every text shown
    // for it is the program's own (ChainFaultNone when the chain is trusted or was not checked).
    enum ChainFault
    {
        ChainFaultNone = 0,
        // The certificate signed itself and is not a trusted root.
        ChainFaultSelfSigned = 1,
        // The chain ends in a self-signed certificate that is not a trusted root.
        ChainFaultSelfSignedInChain = 2,
        // An issuer's certificate is nowhere to be found.
        ChainFaultIssuerMissing = 3,
        ChainFaultNotYetValid = 4,
        ChainFaultExpired = 5,
        // A certificate's signature does not match its issuer's key, or cannot be read.
        ChainFaultBadSignature = 6,
        ChainFaultRevoked = 7,
        // An issuer that is no certification authority, or may not issue certificates.
        ChainFaultNotAuthority = 8,
        ChainFaultTooLong = 9,
        // A certificate of the chain is not meant for this use, or its authority is not trusted for it.
        ChainFaultPurpose = 10,
        // A key or digest of the chain that is too weak.
        ChainFaultWeak = 11,
        // An unknown critical extension or a damaged one.
        ChainFaultExtension = 12,
        ChainFaultOther = 13
    };

    CsCertInfo();
    // Cleared, then filled from the certificate when it is not null (the certificate is not taken over).
    explicit CsCertInfo(X509* cert);
    CsCertInfo(const CsCertInfo& other) = default;
    CsCertInfo& operator=(const CsCertInfo& other) = default;
    ~CsCertInfo() override = default;

    void Clear();
    void Empty() { Clear(); }
    // Fills every field from the certificate and sets bLoaded; a null certificate changes nothing.
    void LoadFromContext(X509* cert);
    // A record of the DER certificate given as Base64; a cleared record when it is not a certificate.
    static CsCertInfo FromBase64Certificate(const CString& base64);

    CString GetIssuerName() const { return sIssuerName; }
    CString GetSerialNo() const { return sSerialNo; }
    CString GetCryptHash() const { return sCryptHash; }
    CString GetIssuedFor() const { return sIssuedFor; }
    CString GetIssuer() const { return sIssuer; }
    COleDateTime GetValidFrom() const { return dtValidFrom; }
    COleDateTime GetValidTo() const { return dtValidToIncl; }
    CString GetCertificateName() const { return sCertificateName; }
    CString GetOrganizationName() const { return sOwnerOrganizationName; }
    int GetStore() const { return Store; }
    long GetPublicKeyLength() const { return lPublicKeyLength; }
    int GetCertificateVersion() const { return iCertificateVersion; }
    CString GetSignatureAlgorithmIdentifier() const { return sSignatureAlgorithmIdentifier; }
    int HasPrivateKey() const { return bHasPrivateKey; }
    CString GetDescription() const { return sDescription; }
    int IsLoaded() const { return bLoaded; }
    CString GetSignatureAlgorithmName() const;
    int GetChainTrust() const { return iChainTrust; }
    // True only when the chain was checked and leads to a trusted root.
    bool IsChainTrusted() const { return iChainTrust == ChainTrusted; }
    // Why the chain check said no (OpenSSL's verification error text, in English, for logs and tests: the user is
    // told GetChainFault in the program's words); empty otherwise.
    CString GetChainError() const { return sChainError; }
    ChainFault GetChainFault() const { return static_cast<ChainFault>(iChainFault); }
    // The fault for an OpenSSL verification error code (X509_V_ERR_...); ChainFaultNone for X509_V_OK.
    static ChainFault ChainFaultOf(int verifyError);
    TrustReason GetTrustReason() const { return static_cast<TrustReason>(iTrustReason); }

    // False unless loaded. Compared in UTC with the certificate's own times when the record was filled from a
    // certificate; a record read from an archive compares its local dates. An unreadable date is not valid.
    bool IsValidNow() const;
    // Both loaded, and the same name, issuer name and serial number (case-sensitive).
    bool IsSameCertificate(const CsCertInfo& other) const;
    bool operator==(const CsCertInfo& other) const { return IsSameCertificate(other); }
    bool IsTrustedRootThumbprint() const;
    bool CanExportPrivateKey() const;

    // The certificate of this record in its store, chosen exactly by thumbprint (or, for records without one,
    // by issuer and serial number); null when not found. The caller frees it with X509_free; it carries its
    // private key when the store has one.
    X509* FindInStore() const;
    bool Reload();
    // The first certificate of the store whose subject name contains the subject text (ignoring case) and,
    // when given, whose issuer name and serial number equal those given (ignoring case). A cleared record
    // (Store -1) when none matches.
    static CsCertInfo FindBySubject(const CString& subject, const CString& issuerName, const CString& serialNo,
                                    int store);
    static CsCertInfo FindBySubject(const CString& subject, const CString& issuerName, int store);
    static CsCertInfo FindBySubject(const CString& subject, int store);
    static CsCertInfo FindInAnyStore(const CString& subject, const CString& issuerName);
    static CsList<CsCertInfo> ListStore(int store);
    static CsList<CsCertInfo> ListAllStores();

    // Builds the chain of the certificate to a trusted root (CsCertStore::CreateTrustStore, the thumbprint
    // list, intermediates from the "CA" store and the extra certificates given) and checks it now. names
    // receives the certificate names along the chain. freeContext frees the certificate afterwards.
    static bool CheckChain(X509* cert, CStringArray& names, bool freeContext);
    static bool CheckChain(X509* cert, CStringArray& names, bool freeContext, STACK_OF_X509* extra, CString* error);
    static bool CheckChainOfBase64Certificate(const CString& base64, CStringArray& names);
    // CheckChain without freeing; code receives OpenSSL's verification error and built (when not null) the chain
    // as far as it was built (the caller frees it with sk_X509_pop_free).
    static bool CheckChainDetailed(X509* cert, CStringArray& names, STACK_OF_X509* extra, CString* error, int* code,
                                   STACK_OF_X509** built);
    // The names of a chain in order (the chain freed when freeChain is set); true when one was added.
    static bool GetChainNames(STACK_OF_X509* chain, CStringArray& names, bool freeChain);
    // Runs CheckChain for the certificate this record describes and records the result in iChainTrust,
    // iTrustReason and sChainError: a chain through a certificate of the "Disallowed" store (or issued by
    // one there) is untrusted, and so is a certificate whose key usage does not allow signing.
    void CheckTrust(X509* cert, STACK_OF_X509* extra);
    // True when the certificate's key usage and extended key usage (where present) allow signing documents.
    static bool AllowsSigning(X509* cert);
    // True when the certificate, or a certificate of the list, is in the "Disallowed" store or was issued by
    // one there.
    static bool IsDisallowed(X509* cert, STACK_OF_X509* chain);

    // An empty text when not loaded; otherwise ten lines separated by CR LF.
    CString Describe(CsCertInfoLabels labels) const;
    CString Describe() const { return Describe(CsCertInfoLabels()); }

    // The framework archive form, schema 5 (schemas 1 to 5 are read). Raises the framework's archive
    // exceptions when the stream ends early.
    void LoadFromArchive(CArchive& ar);
    void StoreToArchive(CArchive& ar) const;
    // The keyed form.
    void Serialize(CsArchive& archive) override;

    CString sIssuerName;
    CString sSerialNo;
    CString sCryptHash;
    CString sIssuedFor;
    CString sIssuer;
    COleDateTime dtValidFrom;
    COleDateTime dtValidToIncl;
    CString sCertificateName;
    CString sOwnerOrganizationName;
    int Store;
    long lPublicKeyLength;
    int iCertificateVersion;
    CString sSignatureAlgorithmIdentifier;
    int bHasPrivateKey;
    CString sDescription;
    int bLoaded;
    // Not persisted: set by CheckTrust.
    int iChainTrust;
    CString sChainError;
    int iTrustReason;
    int iChainFault;
    // Not persisted: the validity bounds in seconds since 1970 UTC, set with bUtcValidity by LoadFromContext.
    long long tValidFromUtc;
    long long tValidToUtc;
    int bUtcValidity;
};

// The display name of a signature algorithm identifier ("RsaSHA256"); empty for unknown ones.
COMMON_API CString SignatureAlgorithmName(const CString& oid);
// The certificate of a Base64 DER text, or null. The caller frees it with X509_free.
COMMON_API X509* CertContextFromBase64(const CString& base64);

COMMON_API CArchive& operator<<(CArchive& ar, const CsCertInfo& info);
COMMON_API CArchive& operator>>(CArchive& ar, CsCertInfo& info);
