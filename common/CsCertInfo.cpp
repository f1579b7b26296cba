// SPDX-License-Identifier: MIT
#include "common/CsCertInfo.h"

#include "common/CsArchive.h"
#include "common/CsBase64.h"
#include "common/CsCertStore.h"
#include "common/CsDateTime.h"
#include "common/CsTextMarks.h"
#include "common/CsTrustedRoots.h"
#include "platform/CArchive.h"

#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>
#include <strings.h>

#include <ctime>
#include <memory>
#include <string>

namespace
{
// Turns X.509 certificates into display texts, dates and flags, finds them in numbered certificate
// stores and decides whether one is trusted for signing. LoadFromContext is the step that fills
// the fields from an OpenSSL certificate; the store searches and the Base64 entry go through it.
// CheckTrust builds on CheckChainDetailed and then applies the Disallowed store and the key usage.
// Certificates listed by an open store are borrowed, so one that outlives the store needs its own
// reference. The small deleter types release OpenSSL objects and close stores on each way out of a
// function.
struct BnFree
{
    void operator()(BIGNUM* bn) const { BN_free(bn); }
};
struct StoreFree
{
    void operator()(X509_STORE* store) const { X509_STORE_free(store); }
};
struct StoreCtxFree
{
    void operator()(X509_STORE_CTX* ctx) const { X509_STORE_CTX_free(ctx); }
};
// sk_X509_free releases the stack alone. sk_X509_pop_free would also drop a reference on each
// certificate, which this code never took when it pushed them.
struct StackFree
{
    // The stack holds borrowed certificates.
    void operator()(STACK_OF(X509) * stack) const { sk_X509_free(stack); }
};
// unique_ptr does not call its deleter for a null pointer, so a store that failed to open never
// reaches Close.
struct CertStoreClose
{
    void operator()(CsCertStore* store) const { CsCertStore::Close(store); }
};
using StoreHolder = std::unique_ptr<CsCertStore, CertStoreClose>;

// Gives the first attribute of that type as UTF-8, or an empty text when it is absent or cannot be
// converted. Callers can't tell these cases from an attribute that is present but empty.
CString EntryText(const X509_NAME* name, int nid)
{
    const int index = X509_NAME_get_index_by_NID(name, nid, -1);
    // The lookup returns -1 for an attribute that is not there and -2 for an identifier OpenSSL
    // does not know; both end here.
    if (index < 0)
    {
        return CString();
    }
    unsigned char* utf8 = nullptr;
    const int length = ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, index)));
    if (length < 0)
    {
        return CString();
    }
    CString text(reinterpret_cast<const char*>(utf8), length);
    // ASN1_STRING_to_UTF8 allocates the buffer, so it has to be released with OPENSSL_free once
    // the text is copied.
    OPENSSL_free(utf8);
    return text;
}

// The simple display name of the system's certificate functions: the common name, else the organisational
// unit, else the organisation, else the e-mail address, else the first attribute.
CString SimpleDisplayName(const X509_NAME* name)
{
    if (name == nullptr)
    {
        return CString();
    }
    for (int nid : {NID_commonName, NID_organizationalUnitName, NID_organizationName, NID_pkcs9_emailAddress})
    {
        CString text = EntryText(name, nid);
        // An attribute that is present but empty counts as missing: a name with an empty CN, no OU
        // and O=Firma shows as "Firma".
        if (!text.IsEmpty())
        {
            return text;
        }
    }
    if (X509_NAME_entry_count(name) > 0)
    {
        return EntryText(name, OBJ_obj2nid(X509_NAME_ENTRY_get_object(X509_NAME_get_entry(name, 0))));
    }
    return CString();
}

// A value of a name as the certificate holds it, in double quotes (a quote in it doubled) where it holds a character
// that would read as part of the name's form or has spaces at its ends, as the system's certificate functions write
// it: unquoted, a subject "Jan Novák, O=Ministerstvo" would read as a name and an organisation of its own. A value
// that is no text shows as "#" and the hex digits of its bytes. A character that draws nothing shows as the mark
// (CsTextMarks, as an identifier's), the controls a text may hold (TAB, CR, LF) too: a line break in a name would
// start a line of its own in the certificate dialog ("Důvěryhodnost: ..."), a NUL end what is shown of it, and an
// invisible character make one name look like another.
CString ValueText(const X509_NAME_ENTRY* entry)
{
    const ASN1_STRING* data = X509_NAME_ENTRY_get_data(entry);
    unsigned char* utf8 = nullptr;
    const int length = data != nullptr ? ASN1_STRING_to_UTF8(&utf8, data) : -1;
    if (length < 0)
    {
        // The failed conversion leaves an entry in OpenSSL's error queue, which belongs to the
        // thread; it is removed so that a later call is not blamed for it.
        ERR_clear_error();
        return data != nullptr ? "#" + HexText(ASN1_STRING_get0_data(data), ASN1_STRING_length(data), 0, "")
                               : CString();
    }
    std::string value;
    for (int i = 0; i < length; ++i)
    {
        const char c = static_cast<char>(utf8[i]);
        // Working byte by byte does not damage UTF-8: the bytes of a multi-byte character are all
        // 0x80 or above, so a byte below 0x20 or equal to 0x7F is a control character of its own.
        // The length-based loop also carries on past a NUL.
        value += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? std::string(CsTextMarks::Mark) : std::string(1, c);
    }
    OPENSSL_free(utf8);
    value = CsTextMarks::Shown(value, CsTextMarks::kIdentifier);
    // The empty test must come first, because front() and back() need at least one character. An
    // empty value therefore shows as a pair of quotes. "#" is in the list so that a text such as
    // "#0aff" is quoted and can't be taken for the hex form above.
    const bool quoted = value.empty() || value.front() == ' ' || value.back() == ' ' ||
                        value.find_first_of(",+=\";<>#") != std::string::npos;
    if (!quoted)
    {
        return CString(std::move(value));
    }
    std::string text = "\"";
    // Doubling keeps an inner quote from ending the value: a"b becomes "a""b".
    for (const char c : value)
    {
        text += c == '"' ? "\"\"" : std::string(1, c);
    }
    return CString(text + "\"");
}

// The X.500 text of a name, most specific part first, parts separated by ", " and the values of one part by " + "
// ("CN=Jan, O=Firma, C=CZ"), each value as the certificate holds it (ValueText): no escapes of the name's string
// form (RFC 4514, 2.4), which a reader would take for part of the value.
CString X500Text(const X509_NAME* name)
{
    if (name == nullptr)
    {
        return CString();
    }
    CString text;
    int part = -1;
    // Certificates usually list a name from the general to the specific, so the walk runs
    // backwards: C=CZ, O=Firma, CN=Jan becomes "CN=Jan, O=Firma, C=CZ".
    for (int i = X509_NAME_entry_count(name) - 1; i >= 0; --i)
    {
        const X509_NAME_ENTRY* entry = X509_NAME_get_entry(name, i);
        const ASN1_OBJECT* object = X509_NAME_ENTRY_get_object(entry);
        const int nid = OBJ_obj2nid(object);
        CString field = nid != NID_undef ? CString(OBJ_nid2sn(nid)) : CString();
        // An attribute type without a short name shows as its dotted number; the last argument 1
        // asks for digits rather than a name. "?" is left for a type that gives no text.
        if (field.IsEmpty())
        {
            char oid[128];
            field = OBJ_obj2txt(oid, sizeof oid, object, 1) > 0 ? CString(oid) : CString("?");
        }
        // part holds the set index of the entry written before, and -1 means none yet. Entries
        // with the same index belong to one multi-valued part: CN and OU sharing index 2 are
        // joined by " + ", an entry of index 1 follows after ", ".
        if (part >= 0)
        {
            text += X509_NAME_ENTRY_set(entry) == part ? " + " : ", ";
        }
        part = X509_NAME_ENTRY_set(entry);
        text += field + "=" + ValueText(entry);
    }
    return text;
}

// The certificate's UTC time in seconds since 1970; false when it cannot be read.
bool UtcSeconds(const ASN1_TIME* time, long long& seconds)
{
    std::tm tm{};
    // The null test is needed because ASN1_TIME_to_tm reads a null time as the current moment and
    // would report success for a date that is not there.
    if (time == nullptr || ASN1_TIME_to_tm(time, &tm) != 1)
    {
        return false;
    }
    // timegm takes the fields as UTC; mktime would shift them by the local time zone.
    seconds = static_cast<long long>(timegm(&tm));
    return true;
}

// The certificate's UTC time as a local date; an invalid date when it cannot be read. A time whose local form
// leaves the dates a record can hold (9999-12-31 23:59:59 UTC is already in the year 10000 east of Greenwich)
// is shown as the last, or first, representable moment.
COleDateTime LocalDate(const ASN1_TIME* time)
{
    COleDateTime date;
    long long utc = 0;
    if (!UtcSeconds(time, utc))
    {
        date.SetStatus(COleDateTime::invalid);
        return date;
    }
    date = COleDateTime(static_cast<std::time_t>(utc));
    if (date.GetStatus() != COleDateTime::valid)
    {
        // The sign of the UTC value tells which end of the range was passed: a moment after 1970
        // can only have run past year 9999, an earlier one below year 100.
        if (utc > 0)
        {
            date.SetDateTime(9999, 12, 31, 23, 59, 59);
        }
        else
        {
            date.SetDateTime(100, 1, 1, 0, 0, 0);
        }
    }
    return date;
}

CString SerialText(const X509* cert)
{
    std::unique_ptr<BIGNUM, BnFree> bn(ASN1_INTEGER_to_BN(X509_get0_serialNumber(cert), nullptr));
    if (!bn)
    {
        return CString();
    }
    // The number's own bytes, without the redundant leading bytes of its DER encoding, so that the text is the
    // same whichever way the certificate was encoded.
    const int length = BN_num_bytes(bn.get());
    // A serial number of zero has no bytes in BIGNUM form. One zero byte is kept for it, so it
    // shows as "00" rather than as an empty text, which stands for a number that could not be
    // read.
    std::vector<unsigned char> bytes(static_cast<std::size_t>(length > 0 ? length : 1), 0);
    if (length > 0)
    {
        BN_bn2bin(bn.get(), bytes.data());
    }
    // Lowercase digits with a blank between bytes: a number encoded as 00 A1 B2 gives "a1 b2".
    // IsSameCertificate compares this form literally, so a change of format would stop matching
    // serial numbers already archived.
    return HexText(bytes.data(), static_cast<int>(bytes.size()), 0, " ");
}

// SHA-1 over the whole encoded certificate: 20 bytes, written as 40 lowercase digits without
// separators. FindInStore compares this text exactly, and the trusted root list is asked with it,
// so the format has to stay the same.
CString Thumbprint(const X509* cert)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (X509_digest(cert, EVP_sha1(), digest, &length) != 1)
    {
        return CString();
    }
    return HexText(digest, static_cast<int>(length), 0, "");
}

bool EqualsNoCase(const CString& a, const CString& b)
{
    // The lengths are compared first because strcasecmp stops at the first zero byte and would
    // call two texts equal that differ only behind it.
    return a.GetLength() == b.GetLength() && strcasecmp(a.GetString(), b.GetString()) == 0;
}

bool ContainsNoCase(const CString& text, const CString& part)
{
    // An empty part is found at the start of any text, so a search with an empty subject lets each
    // certificate through this test.
    return strcasestr(text.GetString(), part.GetString()) != nullptr;
}

// These errors make CheckChainDetailed try a second time. They are the same three that
// ChainFaultOf reports as ChainFaultIssuerMissing, so the two lists should change together.
bool IsIssuerMissing(int verifyError)
{
    return verifyError == X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT ||
           verifyError == X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY ||
           verifyError == X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE;
}

// A self-signed certificate in the chain that is on the list of trusted root thumbprints is a trust anchor
// even when the system's store does not hold it.
int AcceptListedRoots(int ok, X509_STORE_CTX* ctx)
{
    // OpenSSL calls this for checks that passed as well as for those that failed; a pass goes
    // through unchanged.
    if (ok == 1)
    {
        return 1;
    }
    const int error = X509_STORE_CTX_get_error(ctx);
    // Only the two errors about an unknown self-signed certificate can be lifted. An expired date
    // or a bad signature falls through to 0 and ends the verification, even when the root is
    // listed.
    if (error == X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN || error == X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT)
    {
        if (CsTrustedRoots::Contains(Thumbprint(X509_STORE_CTX_get_current_cert(ctx))))
        {
            // The error is reset because the context keeps it after the callback returns, and
            // CheckChainDetailed reads it from there. Returning 1 lets the verification go on, so
            // the remaining checks of the chain still run.
            X509_STORE_CTX_set_error(ctx, X509_V_OK);
            return 1;
        }
    }
    return 0;
}
} // namespace

CsCertInfo::CsCertInfo()
{
    // Clear only sets the status of the dates and leaves their value alone, so they get a defined
    // value here first.
    dtValidFrom = COleDateTime(0.0);
    dtValidToIncl = COleDateTime(0.0);
    Clear();
}

CsCertInfo::CsCertInfo(X509* cert) : CsCertInfo()
{
    // A null certificate leaves the cleared state, with bLoaded 0, by which callers recognise that
    // nothing was loaded.
    if (cert != nullptr)
    {
        LoadFromContext(cert);
    }
}

void CsCertInfo::Clear()
{
    sIssuerName.Empty();
    sSerialNo.Empty();
    sCryptHash.Empty();
    sIssuedFor.Empty();
    sIssuer.Empty();
    dtValidFrom.SetStatus(COleDateTime::invalid);
    dtValidToIncl.SetStatus(COleDateTime::invalid);
    sCertificateName.Empty();
    sOwnerOrganizationName.Empty();
    // -1 stands for no store. Loading a certificate does not set the number; FindBySubject and
    // ListStore write it afterwards.
    Store = -1;
    lPublicKeyLength = 0;
    iCertificateVersion = 0;
    sSignatureAlgorithmIdentifier.Empty();
    bHasPrivateKey = 0;
    sDescription.Empty();
    bLoaded = 0;
    iChainTrust = ChainNotChecked;
    sChainError.Empty();
    iTrustReason = TrustReasonNone;
    iChainFault = ChainFaultNone;
    tValidFromUtc = 0;
    tValidToUtc = 0;
    bUtcValidity = 0;
}

void CsCertInfo::LoadFromContext(X509* cert)
{
    // Null leaves the object as it was; it does not clear it. Store and the trust results are not
    // touched by loading either, so an object that is used again keeps them until Clear or
    // CheckTrust.
    if (cert == nullptr)
    {
        return;
    }
    const X509_NAME* subject = X509_get_subject_name(cert);
    const X509_NAME* issuer = X509_get_issuer_name(cert);
    sSerialNo = SerialText(cert);
    sIssuerName = SimpleDisplayName(issuer);
    sCryptHash = Thumbprint(cert);
    sIssuedFor = X500Text(subject);
    sIssuer = X500Text(issuer);
    dtValidFrom = LocalDate(X509_get0_notBefore(cert));
    dtValidToIncl = LocalDate(X509_get0_notAfter(cert));
    // The flag is set only when both times were read. IsValidNow relies on it before it uses
    // either number, because a failed read leaves the old value in place.
    bUtcValidity = UtcSeconds(X509_get0_notBefore(cert), tValidFromUtc) &&
                           UtcSeconds(X509_get0_notAfter(cert), tValidToUtc)
                       ? 1
                       : 0;
    sCertificateName = SimpleDisplayName(subject);
    sOwnerOrganizationName = EntryText(subject, NID_organizationName);
    const EVP_PKEY* key = X509_get0_pubkey(cert);
    // 0 means that the public key could not be decoded, for example because its algorithm is
    // unknown.
    lPublicKeyLength = key != nullptr ? EVP_PKEY_get_bits(key) : 0;
    // The encoding counts versions from zero: a version 3 certificate holds 2.
    iCertificateVersion = static_cast<int>(X509_get_version(cert)) + 1;
    const X509_ALGOR* algorithm = nullptr;
    X509_get0_signature(nullptr, &algorithm, cert);
    sSignatureAlgorithmIdentifier.Empty();
    // The algorithm is kept as a dotted number, independent of the names OpenSSL has for it;
    // SignatureAlgorithmName turns it into a display name later.
    if (algorithm != nullptr)
    {
        const ASN1_OBJECT* oid = nullptr;
        X509_ALGOR_get0(&oid, nullptr, nullptr, algorithm);
        char text[128];
        if (oid != nullptr && OBJ_obj2txt(text, sizeof text, oid, 1) > 0)
        {
            sSignatureAlgorithmIdentifier = text;
        }
    }
    bHasPrivateKey = CsCertStore::GetPrivateKey(cert) != nullptr ? 1 : 0;
    sDescription = EntryText(subject, NID_description);
    bLoaded = 1;
    // Attributes or a key that could not be read may have left errors in the queue although
    // loading as a whole went on.
    ERR_clear_error();
}

// Decodes the text and parses the bytes as a DER certificate. The caller owns the result and frees
// it with X509_free; null means an empty text or bytes that are no certificate.
X509* CertContextFromBase64(const CString& base64)
{
    const CsList<unsigned char> bytes(base64);
    if (bytes.GetSize() == 0)
    {
        return nullptr;
    }
    // d2i_X509 moves the pointer it is given past the data it has read, so it gets a copy and not
    // the list's own pointer.
    const unsigned char* p = bytes.GetData();
    X509* cert = d2i_X509(nullptr, &p, static_cast<long>(bytes.GetSize()));
    ERR_clear_error();
    return cert;
}

CsCertInfo CsCertInfo::FromBase64Certificate(const CString& base64)
{
    CsCertInfo info;
    if (X509* cert = CertContextFromBase64(base64))
    {
        // The fields are copies, so the certificate can be released right after loading. Without a
        // certificate the caller gets an info with bLoaded 0.
        info.LoadFromContext(cert);
        X509_free(cert);
    }
    return info;
}

// Maps the dotted number kept by LoadFromContext to a short name. An unlisted algorithm gives an
// empty text, so Describe then shows its label with nothing behind it.
CString SignatureAlgorithmName(const CString& oid)
{
    // The second number is that of the MD5 digest itself rather than of RSA with MD5; both give
    // the same name.
    if (oid == "1.2.840.113549.1.1.4" || oid == "1.2.840.113549.2.5")
    {
        return "RsaMD5";
    }
    if (oid == "1.2.840.113549.1.1.5")
    {
        return "RsaSHA1";
    }
    if (oid == "1.2.840.113549.1.1.11")
    {
        return "RsaSHA256";
    }
    if (oid == "1.2.840.113549.1.1.12")
    {
        return "RsaSHA384";
    }
    if (oid == "1.2.840.113549.1.1.13")
    {
        return "RsaSHA512";
    }
    if (oid == "1.2.840.113549.1.1.10")
    {
        return "RsaPSS";
    }
    if (oid == "1.2.840.10045.4.1")
    {
        return "EcdsaSHA1";
    }
    if (oid == "1.2.840.10045.4.3.1")
    {
        return "EcdsaSHA224";
    }
    if (oid == "1.2.840.10045.4.3.2")
    {
        return "EcdsaSHA256";
    }
    if (oid == "1.2.840.10045.4.3.3")
    {
        return "EcdsaSHA384";
    }
    if (oid == "1.2.840.10045.4.3.4")
    {
        return "EcdsaSHA512";
    }
    if (oid == "1.3.101.112")
    {
        return "Ed25519";
    }
    return CString();
}

CString CsCertInfo::GetSignatureAlgorithmName() const
{
    return SignatureAlgorithmName(sSignatureAlgorithmIdentifier);
}

bool CsCertInfo::IsValidNow() const
{
    if (!bLoaded)
    {
        return false;
    }
    // A certificate whose validity dates could not be read is not valid: an unreadable date must not lift the
    // bound it stands for.
    if (dtValidFrom.GetStatus() != COleDateTime::valid || dtValidToIncl.GetStatus() != COleDateTime::valid)
    {
        return false;
    }
    // The certificate's own UTC times where they are known: local dates may be clamped or shifted by the zone.
    if (bUtcValidity)
    {
        const long long now = static_cast<long long>(std::time(nullptr));
        // Both ends count as valid, so a certificate still passes in the very second of its end
        // time.
        return tValidFromUtc <= now && now <= tValidToUtc;
    }
    // Reached when no UTC times are known, for example after reading an archive into a new object:
    // the archive holds only the local dates.
    const COleDateTime now = COleDateTime::GetCurrentTime();
    return !(dtValidToIncl < now) && !(now < dtValidFrom);
}

bool CsCertInfo::IsSameCertificate(const CsCertInfo& other) const
{
    // Two infos that were never loaded are not the same, although all their fields are equal. A
    // serial number is unique only within one issuer, so the issuer has to match too.
    return bLoaded && other.bLoaded && sCertificateName == other.sCertificateName && sIssuerName == other.sIssuerName &&
           sSerialNo == other.sSerialNo;
}

bool CsCertInfo::IsTrustedRootThumbprint() const
{
    return CsTrustedRoots::Contains(sCryptHash);
}

bool CsCertInfo::CanExportPrivateKey() const
{
    if (!bHasPrivateKey)
    {
        return false;
    }
    // The flag only tells what was found at loading time, so the key is looked up again through
    // the certificate in its store.
    X509* cert = FindInStore();
    const bool result = cert != nullptr && CsCertStore::GetPrivateKey(cert) != nullptr;
    // Releases the reference FindInStore took for its caller; X509_free accepts null when nothing
    // was found.
    X509_free(cert);
    return result;
}

// Returns the certificate behind this info with a reference of its own, which the caller must
// release with X509_free. Null means that the info is not loaded, the store did not open or the
// certificate is not in it.
X509* CsCertInfo::FindInStore() const
{
    if (!bLoaded)
    {
        return nullptr;
    }
    StoreHolder store(CsCertStore::Open(Store));
    if (!store)
    {
        return nullptr;
    }
    // The certificate is chosen exactly: by its thumbprint, or without one by issuer and serial number (with
    // the name), never by a part of its name.
    for (X509* cert : store->GetCertificates())
    {
        const CsCertInfo candidate(cert);
        const bool same = !sCryptHash.IsEmpty() ? candidate.sCryptHash == sCryptHash : IsSameCertificate(candidate);
        if (same)
        {
            // The holder closes the store on return, so without the extra reference the caller's
            // pointer would depend on a closed store.
            X509_up_ref(cert);
            return cert;
        }
    }
    return nullptr;
}

// Replaces the whole object with a fresh search result. When the certificate is gone, the object
// ends up cleared, Store included, and a second Reload can't find it again. The search takes
// references to this object's own fields; that works because the result is complete before the
// assignment overwrites them.
bool CsCertInfo::Reload()
{
    *this = FindBySubject(sCertificateName, sIssuerName, sSerialNo, Store);
    return bLoaded != 0;
}

// Takes the first certificate whose subject contains the given text, ignoring case; issuer and
// serial number must match in full. A short subject such as "Jan" also fits "CN=Jana", so the
// issuer and serial number are what make a search exact.
CsCertInfo CsCertInfo::FindBySubject(const CString& subject, const CString& issuerName, const CString& serialNo,
                                     int store)
{
    CsCertInfo result;
    StoreHolder opened(CsCertStore::Open(store));
    if (!opened)
    {
        return result;
    }
    for (X509* cert : opened->GetCertificates())
    {
        // Tested before the info is built, because loading reads all fields and also looks for a
        // private key.
        if (!ContainsNoCase(X500Text(X509_get_subject_name(cert)), subject))
        {
            continue;
        }
        CsCertInfo candidate(cert);
        bool match = true;
        // The serial number is compared only together with an issuer, as it identifies a
        // certificate only within that issuer. Without an issuer the subject alone decides.
        if (!issuerName.IsEmpty() && !serialNo.IsEmpty())
        {
            match = EqualsNoCase(candidate.sIssuerName, issuerName) && EqualsNoCase(candidate.sSerialNo, serialNo);
        }
        else if (!issuerName.IsEmpty())
        {
            match = EqualsNoCase(candidate.sIssuerName, issuerName);
        }
        if (match)
        {
            // FindInStore and Reload open the store by this number, which loading leaves at -1.
            candidate.Store = store;
            return candidate;
        }
    }
    return result;
}

CsCertInfo CsCertInfo::FindBySubject(const CString& subject, const CString& issuerName, int store)
{
    return FindBySubject(subject, issuerName, CString(), store);
}

CsCertInfo CsCertInfo::FindBySubject(const CString& subject, int store)
{
    return FindBySubject(subject, CString(), CString(), store);
}

CsCertInfo CsCertInfo::FindInAnyStore(const CString& subject, const CString& issuerName)
{
    CsCertInfo result;
    // The stores are searched in the order of their numbers, so a certificate that is in several
    // of them is reported from the lowest one.
    for (int store = 1; store <= 11; ++store)
    {
        result = FindBySubject(subject, issuerName, store);
        if (result.bLoaded)
        {
            return result;
        }
    }
    return result;
}

CsList<CsCertInfo> CsCertInfo::ListStore(int store)
{
    CsList<CsCertInfo> list;
    StoreHolder opened(CsCertStore::Open(store));
    // A store that can't be opened gives an empty list, the same as a store without certificates.
    if (!opened)
    {
        return list;
    }
    for (X509* cert : opened->GetCertificates())
    {
        CsCertInfo info(cert);
        info.Store = store;
        list.Add(info);
    }
    return list;
}

CsList<CsCertInfo> CsCertInfo::ListAllStores()
{
    // Stores 10 and 11 both name "UserDS", so its certificates appear twice.
    CsList<CsCertInfo> all;
    for (int store = 1; store <= 11; ++store)
    {
        const CsList<CsCertInfo> list = ListStore(store);
        for (int i = 0; i < list.GetSize(); ++i)
        {
            all.Add(list[i]);
        }
    }
    return all;
}

// Appends one display name per certificate, in the order of the chain, and does not empty names
// first; CheckChainDetailed does that itself. Returns whether a name was added, so an empty chain
// gives false.
bool CsCertInfo::GetChainNames(STACK_OF_X509* chain, CStringArray& names, bool freeChain)
{
    if (chain == nullptr)
    {
        return false;
    }
    bool added = false;
    for (int i = 0; i < sk_X509_num(chain); ++i)
    {
        names.Add(SimpleDisplayName(X509_get_subject_name(sk_X509_value(chain, i))));
        added = true;
    }
    if (freeChain)
    {
        // With freeChain the caller hands over both the stack and one reference on each
        // certificate in it. A chain that is still owned by a verification context must be passed
        // with false.
        sk_X509_pop_free(chain, X509_free);
    }
    return added;
}

bool CsCertInfo::CheckChain(X509* cert, CStringArray& names, bool freeContext)
{
    return CheckChain(cert, names, freeContext, nullptr, nullptr);
}

bool CsCertInfo::CheckChain(X509* cert, CStringArray& names, bool freeContext, STACK_OF_X509* extra, CString* error)
{
    const bool result = CheckChainDetailed(cert, names, extra, error, nullptr, nullptr);
    if (freeContext)
    {
        // With freeContext the caller gives up the certificate whatever the outcome, and must not
        // use it afterwards.
        X509_free(cert);
    }
    return result;
}

// Verifies the certificate against the system's trust store and fills names with the chain as far
// as it was built, also on failure. error is written only on failure, code on either outcome and
// built when there is a chain. None of the three is touched when cert is null or the setup fails,
// so callers must give them starting values.
bool CsCertInfo::CheckChainDetailed(X509* cert, CStringArray& names, STACK_OF_X509* extra, CString* error,
                                    int* code, STACK_OF_X509** built)
{
    names.RemoveAll();
    if (cert == nullptr)
    {
        return false;
    }
    bool result = false;
    // Locals are destroyed in reverse order, so the verification context goes before the trust
    // store it points to.
    std::unique_ptr<X509_STORE, StoreFree> trust(CsCertStore::CreateTrustStore());
    std::unique_ptr<X509_STORE_CTX, StoreCtxFree> ctx(X509_STORE_CTX_new());
    std::unique_ptr<STACK_OF(X509), StackFree> untrusted(sk_X509_new_null());
    StoreHolder intermediates(CsCertStore::Open(CsCertStore::storeCA));
    if (trust && ctx && untrusted)
    {
        if (intermediates)
        {
            // Intermediates only help to find a path and grant no trust of their own. The stack
            // borrows them, so the store has to stay open until the verification is over.
            for (X509* ca : intermediates->GetCertificates())
            {
                sk_X509_push(untrusted.get(), ca);
            }
        }
        for (int i = 0; extra != nullptr && i < sk_X509_num(extra); ++i)
        {
            sk_X509_push(untrusted.get(), sk_X509_value(extra, i));
        }
        // X509_STORE_CTX_init copies the store's callbacks into the context, so the callback has
        // to be in place before that call.
        X509_STORE_set_verify_cb(trust.get(), AcceptListedRoots);
        bool initialised = X509_STORE_CTX_init(ctx.get(), trust.get(), cert, untrusted.get()) == 1;
        result = initialised && X509_verify_cert(ctx.get()) == 1;
        if (initialised && !result && IsIssuerMissing(X509_STORE_CTX_get_error(ctx.get())))
        {
            // No certificate of the issuer's name signed this one. The chain OpenSSL builds by the name alone says
            // what is wrong with the issuer named (a certificate changed after it was signed, say) rather than
            // that there is none.
            X509_STORE_CTX_cleanup(ctx.get());
            // With null the next init falls back to OpenSSL's own issuer check. The change takes
            // effect only because the context is cleaned up and initialised again. Error, code and
            // names below then describe this second run.
            X509_STORE_set_check_issued(trust.get(), nullptr);
            initialised = X509_STORE_CTX_init(ctx.get(), trust.get(), cert, untrusted.get()) == 1;
            result = initialised && X509_verify_cert(ctx.get()) == 1;
        }
        if (initialised)
        {
            if (!result && error != nullptr)
            {
                *error = X509_verify_cert_error_string(X509_STORE_CTX_get_error(ctx.get()));
            }
            if (code != nullptr)
            {
                *code = X509_STORE_CTX_get_error(ctx.get());
            }
            // The context owns its chain and frees it on return, so the caller gets a copy with
            // references of its own, to be released with sk_X509_pop_free.
            if (built != nullptr && X509_STORE_CTX_get0_chain(ctx.get()) != nullptr)
            {
                *built = X509_chain_up_ref(X509_STORE_CTX_get0_chain(ctx.get()));
            }
            GetChainNames(X509_STORE_CTX_get0_chain(ctx.get()), names, false);
            // A verified certificate should not come back without names, so its own name and that
            // of its issuer stand in for the chain.
            if (result && names.GetSize() == 0)
            {
                const CsCertInfo info(cert);
                names.Add(info.sCertificateName);
                names.Add(info.sIssuerName);
            }
        }
    }
    ERR_clear_error();
    return result;
}

bool CsCertInfo::CheckChainOfBase64Certificate(const CString& base64, CStringArray& names)
{
    // The decoded certificate is handed over to CheckChain, which frees it. A text that is no
    // certificate arrives there as null and gives false with empty names.
    return CheckChain(CertContextFromBase64(base64), names, true);
}

void CsCertInfo::CheckTrust(X509* cert, STACK_OF_X509* extra)
{
    // The chain as far as it could be built: a certificate of KeyInfo that is not part of it plays no part.
    CStringArray names;
    CString error;
    // Starting values matter here: CheckChainDetailed may return without writing to any of the
    // three.
    int code = X509_V_OK;
    STACK_OF(X509)* chain = nullptr;
    const bool chained = CheckChainDetailed(cert, names, extra, &error, &code, &chain);
    iChainTrust = chained ? ChainTrusted : ChainUntrusted;
    sChainError = chained ? CString() : error;
    iTrustReason = TrustReasonNone;
    iChainFault = chained ? ChainFaultNone : ChainFaultOf(code);
    // Asked first, so that a disallowed certificate is reported as such even when its chain is
    // also broken. iChainFault still holds the fault of the chain itself, or none.
    if (IsDisallowed(cert, chain))
    {
        iChainTrust = ChainUntrusted;
        iTrustReason = TrustReasonDisallowed;
        sChainError = "certificate is in the Disallowed store";
    }
    else if (!chained)
    {
        // A chain that ends at no trusted root, rather than one with a fault of its own.
        const bool noRoot = iChainFault == ChainFaultSelfSigned || iChainFault == ChainFaultSelfSignedInChain ||
                            iChainFault == ChainFaultIssuerMissing;
        // A self-signed certificate that is not listed gives NoTrustedRoot, whereas an expired one
        // gives ChainInvalid.
        iTrustReason = noRoot ? TrustReasonNoTrustedRoot : TrustReasonChainInvalid;
    }
    else if (!AllowsSigning(cert))
    {
        // Reached only with a good chain: iChainTrust was already set to trusted above and is
        // taken back here.
        iChainTrust = ChainUntrusted;
        iTrustReason = TrustReasonKeyUsage;
        sChainError = "key usage does not allow signing";
    }
    // Releases the references made for this call; a null chain is accepted.
    sk_X509_pop_free(chain, X509_free);
}

// Groups OpenSSL's verification errors into the faults the system tells apart. A validity date
// that can't be read counts as its bound being broken: an unreadable end as expired, an unreadable
// start as not yet valid. A code that is not listed becomes ChainFaultOther.
CsCertInfo::ChainFault CsCertInfo::ChainFaultOf(int verifyError)
{
    switch (verifyError)
    {
    case X509_V_OK:
        return ChainFaultNone;
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
        return ChainFaultSelfSigned;
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
        return ChainFaultSelfSignedInChain;
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
        return ChainFaultIssuerMissing;
    case X509_V_ERR_CERT_NOT_YET_VALID:
    case X509_V_ERR_ERROR_IN_CERT_NOT_BEFORE_FIELD:
        return ChainFaultNotYetValid;
    case X509_V_ERR_CERT_HAS_EXPIRED:
    case X509_V_ERR_ERROR_IN_CERT_NOT_AFTER_FIELD:
        return ChainFaultExpired;
    case X509_V_ERR_CERT_SIGNATURE_FAILURE:
    case X509_V_ERR_UNABLE_TO_DECRYPT_CERT_SIGNATURE:
    case X509_V_ERR_UNABLE_TO_DECODE_ISSUER_PUBLIC_KEY:
        return ChainFaultBadSignature;
    case X509_V_ERR_CERT_REVOKED:
        return ChainFaultRevoked;
    case X509_V_ERR_INVALID_CA:
    case X509_V_ERR_KEYUSAGE_NO_CERTSIGN:
        return ChainFaultNotAuthority;
    case X509_V_ERR_PATH_LENGTH_EXCEEDED:
    case X509_V_ERR_CERT_CHAIN_TOO_LONG:
        return ChainFaultTooLong;
    case X509_V_ERR_INVALID_PURPOSE:
    case X509_V_ERR_CERT_UNTRUSTED:
    case X509_V_ERR_CERT_REJECTED:
        return ChainFaultPurpose;
    case X509_V_ERR_CA_KEY_TOO_SMALL:
    case X509_V_ERR_EE_KEY_TOO_SMALL:
    case X509_V_ERR_CA_MD_TOO_WEAK:
        return ChainFaultWeak;
    case X509_V_ERR_UNHANDLED_CRITICAL_EXTENSION:
    case X509_V_ERR_INVALID_EXTENSION:
        return ChainFaultExtension;
    default:
        return ChainFaultOther;
    }
}

bool CsCertInfo::AllowsSigning(X509* cert)
{
    if (cert == nullptr)
    {
        return false;
    }
    const uint32_t flags = X509_get_extension_flags(cert);
    // A certificate without the key usage extension is not restricted by it. With the extension,
    // one of the two bits is enough; a certificate meant only for signing other certificates has
    // neither and is refused.
    if ((flags & EXFLAG_KUSAGE) != 0 && (X509_get_key_usage(cert) & (KU_DIGITAL_SIGNATURE | KU_NON_REPUDIATION)) == 0)
    {
        return false;
    }
    if ((flags & EXFLAG_XKUSAGE) != 0)
    {
        // Usages under which documents are signed: e-mail protection (the usage of the Czech qualified and
        // commercial certificates), client authentication, code and document signing, and any usage.
        const uint32_t extended = X509_get_extended_key_usage(cert);
        const bool known = (extended & (XKU_SMIME | XKU_SSL_CLIENT | XKU_CODE_SIGN | XKU_ANYEKU)) != 0;
        bool documentSigning = false;
        // The flag word has no bits for the document signing usages, so the extension itself is
        // read and its identifiers compared. X509_get_ext_d2i allocates the list; on null the loop
        // is skipped and the flags alone decide.
        auto* usages =
            static_cast<EXTENDED_KEY_USAGE*>(X509_get_ext_d2i(cert, NID_ext_key_usage, nullptr, nullptr));
        for (int i = 0; usages != nullptr && i < sk_ASN1_OBJECT_num(usages) && !documentSigning; ++i)
        {
            char text[80];
            OBJ_obj2txt(text, sizeof text, sk_ASN1_OBJECT_value(usages, i), 1);
            const CString oid(text);
            // Document signing (RFC 9336), Microsoft document signing, Adobe authentic documents.
            documentSigning = oid == "1.3.6.1.5.5.7.3.36" || oid == "1.3.6.1.4.1.311.10.3.12" ||
                              oid == "1.2.840.113583.1.1.5";
        }
        sk_ASN1_OBJECT_pop_free(usages, ASN1_OBJECT_free);
        ERR_clear_error();
        // One accepted usage is enough, whatever else is listed. A certificate for server
        // authentication alone is refused here, even if its key usage has the digital signature
        // bit.
        if (!known && !documentSigning)
        {
            return false;
        }
    }
    return true;
}

// Looks for the certificate, or a member of its chain, in the Disallowed store, and for one issued
// directly by a certificate in that store. Since the chain members are checked too, a disallowed
// issuer higher up also counts.
bool CsCertInfo::IsDisallowed(X509* cert, STACK_OF_X509* chain)
{
    StoreHolder disallowed(CsCertStore::Open(CsCertStore::storeDisallowed));
    if (!disallowed || disallowed->GetCertificates().empty())
    {
        return false;
    }
    std::vector<X509*> candidates;
    if (cert != nullptr)
    {
        // The certificate is added by itself because the chain may be null when none could be
        // built. Being in the list twice only costs a repeated comparison.
        candidates.push_back(cert);
    }
    for (int i = 0; chain != nullptr && i < sk_X509_num(chain); ++i)
    {
        candidates.push_back(sk_X509_value(chain, i));
    }
    bool found = false;
    for (X509* candidate : candidates)
    {
        for (X509* bad : disallowed->GetCertificates())
        {
            if (X509_cmp(candidate, bad) == 0)
            {
                found = true;
            }
            // Issued by a disallowed certificate: its name and its key (the signature checks).
            else if (X509_check_issued(bad, candidate) == X509_V_OK)
            {
                EVP_PKEY* key = X509_get0_pubkey(bad);
                // The names alone prove nothing, as two authorities can carry the same one; only a
                // signature that checks with the disallowed key shows who issued the candidate.
                found = key != nullptr && X509_verify(candidate, key) == 1;
            }
            if (found)
            {
                break;
            }
        }
        if (found)
        {
            break;
        }
    }
    // A signature that did not check leaves errors in the queue although it is an ordinary outcome
    // here.
    ERR_clear_error();
    return found;
}

CString CsCertInfo::Describe(CsCertInfoLabels labels) const
{
    if (!bLoaded)
    {
        return CString();
    }
    CString text;
    // The arguments are not checked against the format, so both have to change together and in the
    // same order; the cast makes the key length fit %d. The temporary texts behind GetString live
    // until the end of the whole statement, so their pointers hold during the call.
    text.Format("%s: %s\r\n%s: %s\r\n%s: %s\r\n%s: %s - %s\r\n%s: %s\r\n%s: %s\r\n%s: %s\r\n%s: %d\r\n%s: %d\r\n%s: %s",
                labels.sLabelCertificateName.GetString(), sCertificateName.GetString(),
                labels.sLabelOrganization.GetString(), sOwnerOrganizationName.GetString(),
                labels.sLabelSubject.GetString(), sIssuedFor.GetString(), labels.sLabelValid.GetString(),
                CsDateTime::Format(dtValidFrom, labels.sDatePattern).GetString(),
                CsDateTime::Format(dtValidToIncl, labels.sDatePattern).GetString(), labels.sLabelIssuerName.GetString(),
                sIssuerName.GetString(), labels.sLabelIssuerDetail.GetString(), sIssuer.GetString(),
                labels.sLabelSignatureAlgorithm.GetString(), GetSignatureAlgorithmName().GetString(),
                labels.sLabelVersion.GetString(), iCertificateVersion, labels.sLabelPublicKeyLength.GetString(),
                static_cast<int>(lPublicKeyLength), labels.sLabelSerialNo.GetString(), sSerialNo.GetString());
    return text;
}

// Writes schema 5, the newest one LoadFromArchive reads. The order of the fields is the format.
// The trust results, the private key flag and the UTC times are not written, as they depend on the
// machine or are read from the certificate itself.
void CsCertInfo::StoreToArchive(CArchive& ar) const
{
    ar << static_cast<WORD>(5);
    ar << sDescription << sCryptHash << sOwnerOrganizationName;
    ar << static_cast<LONG>(iCertificateVersion) << static_cast<LONG>(lPublicKeyLength);
    ar << sSignatureAlgorithmIdentifier << sIssuerName << sSerialNo << sIssuedFor << sIssuer;
    ar << dtValidFrom << dtValidToIncl;
    ar << sCertificateName;
    ar << static_cast<LONG>(Store) << static_cast<LONG>(bLoaded);
}

void CsCertInfo::LoadFromArchive(CArchive& ar)
{
    WORD schema = 0;
    ar >> schema;
    if (schema < 1 || schema > 5)
    {
        // With an unknown schema the layout is unknown too, so nothing more is read and the object
        // keeps its values.
        return;
    }
    LONG value = 0;
    // Newer schemas put their fields in front of the older ones, so the conditions run from the
    // newest down. A schema 3 record starts with the organisation, followed by the version, key
    // length and algorithm, then the part common to all. Fields an old record lacks keep their
    // present values.
    if (schema >= 5)
    {
        ar >> sDescription;
    }
    if (schema >= 4)
    {
        ar >> sCryptHash;
    }
    if (schema >= 3)
    {
        ar >> sOwnerOrganizationName;
    }
    if (schema >= 2)
    {
        // Numbers are read through a LONG, the type they were written with; reading straight into
        // a member of another width would shift the rest of the record.
        ar >> value;
        iCertificateVersion = value;
        ar >> value;
        lPublicKeyLength = value;
        ar >> sSignatureAlgorithmIdentifier;
    }
    ar >> sIssuerName >> sSerialNo >> sIssuedFor >> sIssuer;
    ar >> dtValidFrom >> dtValidToIncl;
    ar >> sCertificateName;
    ar >> value;
    Store = value;
    ar >> value;
    bLoaded = value;
}

// Passes the same fields as StoreToArchive, in the same order, but each under a name and without a
// schema number. The names are part of the stored form, so renaming a member should leave its text
// as it is.
void CsCertInfo::Serialize(CsArchive& archive)
{
    archive.Exchange(sDescription, "sDescription");
    archive.Exchange(sCryptHash, "sCryptHash");
    archive.Exchange(sOwnerOrganizationName, "sOwnerOrganizationName");
    archive.Exchange(iCertificateVersion, "iCertificateVersion");
    archive.Exchange(lPublicKeyLength, "lPublicKeyLength");
    archive.Exchange(sSignatureAlgorithmIdentifier, "sSignatureAlgorithmIdentifier");
    archive.Exchange(sIssuerName, "sIssuerName");
    archive.Exchange(sSerialNo, "sSerialNo");
    archive.Exchange(sIssuedFor, "sIssuedFor");
    archive.Exchange(sIssuer, "sIssuer");
    archive.Exchange(dtValidFrom, "dtValidFrom");
    archive.Exchange(dtValidToIncl, "dtValidToIncl");
    archive.Exchange(sCertificateName, "sCertificateName");
    archive.Exchange(Store, "Store");
    archive.Exchange(bLoaded, "bLoaded");
}

CArchive& operator<<(CArchive& ar, const CsCertInfo& info)
{
    info.StoreToArchive(ar);
    return ar;
}

CArchive& operator>>(CArchive& ar, CsCertInfo& info)
{
    info.LoadFromArchive(ar);
    return ar;
}
