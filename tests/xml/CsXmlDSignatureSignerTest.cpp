// SPDX-License-Identifier: MIT
// Who signed: documents signed in the test with certificates made at test time, in every KeyInfo layout, each
// with its verdict, the signer chosen by its key, the chain's trust and its reason, warnings; compared with
// the xmlsec1 command where it has a verdict of its own.
#include "xml/CsXmlDSignature.h"
#include "xml/CsXmlDSignatureOpenSSLExecutor.h"

#include "../common/TestCertificates.h"
#include "IsdocSamples.h"
#include "common/CsBase64.h"
#include "common/CsCertStore.h"
#include "common/CsDateTime.h"

#include <gtest/gtest.h>
#include <openssl/ec.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

using VR = CsSignatureValidationResult;
using SR = CsSignatureReport;
namespace TC = TestCertificates;

namespace
{
// The amount 100.00 occurs once in this body; the tampering test overwrites exactly those six
// characters with 900.00, so a change here has to keep them.
const char* const kBody = "<ID>FV-7</ID><LegalMonetaryTotal><PayableAmount>100.00</PayableAmount>"
                          "</LegalMonetaryTotal><Extensions/>";
const char* const kNs = "http://isdoc.cz/namespace/2013";
const char* const kRsaSha256 = "http://www.w3.org/2001/04/xmldsig-more#rsa-sha256";
const char* const kRsaSha1 = "http://www.w3.org/2000/09/xmldsig#rsa-sha1";
const char* const kEcdsaSha256 = "http://www.w3.org/2001/04/xmldsig-more#ecdsa-sha256";
const char* const kSha256 = "http://www.w3.org/2001/04/xmlenc#sha256";
const char* const kSha1 = "http://www.w3.org/2000/09/xmldsig#sha1";
const char* const kC14N = "http://www.w3.org/TR/2001/REC-xml-c14n-20010315";
const char* const kExcC14N = "http://www.w3.org/2001/10/xml-exc-c14n#";
const char* const kEnveloped = "http://www.w3.org/2000/09/xmldsig#enveloped-signature";

// Returns the raw status of std::system, which is good only for a comparison with 0: a command
// that fails and a shell that cannot find it both give a non-zero value. The output is discarded,
// so a failing run leaves no message in the test log.
int RunCommand(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str());
}

// The string is only a container of bytes. Its size is passed along, so zero bytes inside a DER
// certificate do not cut it short.
std::string Base64(const std::string& bytes)
{
    return CsBase64::ToBase64(bytes.data(), static_cast<int>(bytes.size())).GetString();
}

// Gives the bare X509Certificate element without its X509Data, so that each test can group and
// order certificates as its layout needs.
std::string CertElement(const TC::Pair& pair)
{
    return "<X509Certificate>" + Base64(TC::Der(pair.Cert())) + "</X509Certificate>";
}

// Re-signs a certificate after a change (its issuer's key, or its own when self-signed).
void Resign(const TC::Pair& pair, const TC::Pair* issuer)
{
    // The signature covers the certificate's whole body, so a changed extension or date leaves the
    // old one wrong until this runs. The issuer's name inside the certificate is not touched: the
    // issuer given must be the one the certificate was made with.
    X509_sign(pair.Cert(), issuer != nullptr ? issuer->Key() : pair.Key(), EVP_sha256());
}

// The value is in OpenSSL's configuration syntax, for example "critical,digitalSignature". The
// certificate is changed in place and signed anew on each call, so several extensions can be added
// one after another and the last signature covers them all.
void AddExtension(const TC::Pair& pair, const TC::Pair* issuer, int nid, const char* value)
{
    X509V3_CTX ctx;
    // The values are given as text and need no configuration database, so the context is told that
    // there is none.
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer != nullptr ? issuer->Cert() : pair.Cert(), pair.Cert(), nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    // The position -1 appends. X509_add_ext stores a copy of its own, which is why the extension
    // made here still has to be freed.
    X509_add_ext(pair.Cert(), ext, -1);
    X509_EXTENSION_free(ext);
    Resign(pair, issuer);
}

// The signature template: one Reference (with the attribute text given: URI="" or nothing) and the
// enveloped-signature transform; no KeyInfo (put in after signing, since it is not signed).
std::string Template(const std::string& method, const std::string& digest, const std::string& uriAttribute,
                     const std::string& c14n = kExcC14N)
{
    // DigestValue and SignatureValue stay empty for xmlsec1 to fill in. The c14n argument sets
    // only how SignedInfo is canonicalised; the Reference has just the enveloped-signature
    // transform, so its content goes through the default, inclusive canonicalisation. The
    // attribute text needs its own leading space, as in " URI=\"\"", because it is joined directly
    // to the element's name.
    return std::string("<Invoice xmlns=\"") + kNs + "\" version=\"6.0.1\">" + kBody +
           "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo><CanonicalizationMethod Algorithm=\"" +
           c14n + "\"/><SignatureMethod Algorithm=\"" + method + "\"/><Reference" + uriAttribute +
           "><Transforms><Transform Algorithm=\"" + kEnveloped + "\"/></Transforms><DigestMethod Algorithm=\"" +
           digest + "\"/><DigestValue/></Reference></SignedInfo><SignatureValue/></Signature></Invoice>";
}

// KeyInfo can go in after signing because it lies outside SignedInfo, which SignatureValue covers,
// and inside Signature, which the enveloped-signature transform removes before the document is
// digested. One signing recipe therefore serves every layout.
std::string WithKeyInfo(std::string signedXml, const std::string& keyInfo)
{
    const std::string close = "</SignatureValue>";
    const std::size_t at = signedXml.find(close);
    // Without a closing SignatureValue there is no signed document to extend. The empty string
    // passes that on, and the tests assert that their document is not empty.
    if (at == std::string::npos)
    {
        return "";
    }
    // The element follows SignatureValue directly, the place the XML Signature schema gives it,
    // and it takes the default namespace of Signature, so the text needs no xmlns.
    signedXml.insert(at + close.size(), "<KeyInfo>" + keyInfo + "</KeyInfo>");
    return signedXml;
}
} // namespace

// The certificates and the scratch folder are made once and shared by the tests of this suite.
// Tests read the pairs and must not change them: a certificate altered in one test would be
// altered for those that run after it.
class CsXmlDSignatureSignerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The order matters here: the scratch folder must exist before the variable can point into
        // it, and the variable must be set before CsCertStore is asked for its folders further
        // down. The stores are then those of this test run and not the user's own.
        s_pScratch = new IsdocSamples::ScratchFolder();
        setenv("XDG_DATA_HOME", s_pScratch->PathOf("data").c_str(), 1);
        // The two numbers are offsets in seconds from now: valid since an hour ago and for 3650
        // days, that is 3650 * 86400 = 315,360,000 seconds. The start in the past keeps a
        // certificate from being not yet valid at the moment it is used.
        s_Ca = TC::MakeCert("Velmora Test CA", nullptr, -3600, 3650L * 86400, true);
        s_Signer = TC::MakeCert("Velmora Signer", &s_Ca, -3600, 365L * 86400, false, "Velmora s.r.o.");
        AddExtension(s_Signer, &s_Ca, NID_key_usage, "critical,digitalSignature,nonRepudiation");
        // Has the same name and organisation as the signer but a key of its own and no issuer.
        // Only the key and the chain tell the two apart, so a check that went by the name would
        // take one for the other.
        s_Impostor = TC::MakeCert("Velmora Signer", nullptr, -3600, 365L * 86400, false, "Velmora s.r.o.");
        // Anyone can make a certificate of the signer's own public key under a name of their choosing.
        s_Twin = TC::MakeCert("Velmora Twin", nullptr, -3600, 365L * 86400, false, "", 0, s_Signer.pKey);
        // The whole period lies in the past, from 400 days ago to 30 days ago; the next
        // certificate mirrors it in the future. Both are issued by the test authority, so the
        // dates are what their chains fail on.
        s_Expired = TC::MakeCert("Velmora Expired", &s_Ca, -400L * 86400, -30L * 86400, false);
        s_NotYet = TC::MakeCert("Velmora Future", &s_Ca, 30L * 86400, 400L * 86400, false);
        s_Tls = TC::MakeCert("www.velmora.example", &s_Ca, -3600, 365L * 86400, false);
        // Key usage allows key encipherment only, neither digitalSignature nor nonRepudiation. Its
        // signature still verifies and its authority is trusted, so the expected distrust comes
        // from the usage alone.
        AddExtension(s_Tls, &s_Ca, NID_key_usage, "critical,keyEncipherment");
        AddExtension(s_Tls, &s_Ca, NID_ext_key_usage, "serverAuth");
        s_Weak = TC::MakeCert("Velmora Weak", &s_Ca, -3600, 365L * 86400, false, "", 0, TC::MakeKey(1024));
        // EVP_EC_gen hands over ownership of the key; the shared_ptr takes it and frees it with
        // EVP_PKEY_free, as the default delete would not fit an OpenSSL object.
        s_Ec = TC::MakeCert("Velmora EC", &s_Ca, -3600, 365L * 86400, false, "",  0,
                            std::shared_ptr<EVP_PKEY>(EVP_EC_gen("P-256"), EVP_PKEY_free));
        s_Forever = TC::MakeCert("Velmora Forever", &s_Ca, -3600, 365L * 86400, false);
        // X509_getm_notAfter returns the date inside the certificate itself, so this writes
        // straight into the signed body and the signature made by MakeCert no longer matches. The
        // next line has to follow before the certificate is used.
        ASN1_TIME_set_string(X509_getm_notAfter(s_Forever.Cert()), "99991231235959Z");
        Resign(s_Forever, &s_Ca);
        // An intermediate authority that was withdrawn, and a signer it issued.
        s_BadCa = TC::MakeCert("Velmora Withdrawn CA", &s_Ca, -3600, 3650L * 86400, true);
        s_BadCaSigner = TC::MakeCert("Velmora Withdrawn Signer", &s_BadCa, -3600, 365L * 86400, false);
        // An ordinary certificate from the trusted authority. Only its own entry in the Disallowed
        // store, written below, makes it untrusted.
        s_Banned = TC::MakeCert("Velmora Banned", &s_Ca, -3600, 365L * 86400, false);

        // Only the root goes into the Root store. The withdrawn intermediate chains to this same
        // root, so the chain of its signer would be complete if the Disallowed entry did not
        // count.
        TC::WriteText(std::string(CsCertStore::GetFolder(CsCertStore::storeRoot).GetString()) + "/ca.pem",
                      TC::Pem(s_Ca.Cert()));
        const std::string disallowed = CsCertStore::GetFolder(CsCertStore::storeDisallowed).GetString();
        // The authority is listed here but the signer it issued is not, which shows that an entry
        // works on the certificates below it too.
        TC::WriteText(disallowed + "/withdrawn-ca.pem", TC::Pem(s_BadCa.Cert()));
        TC::WriteText(disallowed + "/banned.pem", TC::Pem(s_Banned.Cert()));
    }
    static void TearDownTestSuite()
    {
        delete s_pScratch;
        s_pScratch = nullptr;
    }

    // The template signed by xmlsec1 with the pair's key, then the KeyInfo put in; empty when xmlsec1 fails.
    static std::string SignWithKey(const TC::Pair& pair, const std::string& xml, const std::string& keyInfo)
    {
        // The file names are fixed, so each call overwrites the files of the one before. The
        // signed text is read back before returning, which makes successive calls independent; two
        // calls at the same time would mix their files.
        const std::string key = s_pScratch->Write("key.pem", TC::KeyPem(pair.Key()));
        const std::string in = s_pScratch->Write("template.xml", xml);
        const std::string out = s_pScratch->PathOf("signed.xml");
        // Without this, a run in which xmlsec1 writes nothing could leave the previous document in
        // place. Removing a file that does not exist is no error, so the first call passes as
        // well.
        std::filesystem::remove(out);
        if (RunCommand("xmlsec1 --sign --privkey-pem " + key + " --output " + out + " " + in) != 0)
        {
            return "";
        }
        return WithKeyInfo(IsdocSamples::ReadFile(out), keyInfo);
    }

    // The usual form: an empty URI, which means the whole document, and exclusive canonicalisation
    // of SignedInfo. A test that needs another form calls SignWithKey with a template of its own.
    static std::string Signed(const TC::Pair& pair, const std::string& keyInfo, const char* method = kRsaSha256,
                              const char* digest = kSha256)
    {
        return SignWithKey(pair, Template(method, digest, " URI=\"\""), keyInfo);
    }

    // xmlsec1's own verdict, with the embedded certificates and no chain check: true when it says OK.
    static bool Xmlsec1Verifies(const std::string& xml)
    {
        // Any non-zero status reads as a refusal, also when xmlsec1 could not run at all.
        return RunCommand("xmlsec1 --verify --insecure " + s_pScratch->Write("check.xml", xml)) == 0;
    }

    static IsdocSamples::ScratchFolder* s_pScratch;
    static TC::Pair s_Ca, s_Signer, s_Impostor, s_Twin, s_Expired, s_NotYet, s_Tls, s_Weak, s_Ec, s_Forever, s_BadCa,
        s_BadCaSigner, s_Banned;
};

// These are only the definitions; the pairs are empty until SetUpTestSuite fills them, so nothing
// may use them during static initialisation.
IsdocSamples::ScratchFolder* CsXmlDSignatureSignerTest::s_pScratch = nullptr;
TC::Pair CsXmlDSignatureSignerTest::s_Ca, CsXmlDSignatureSignerTest::s_Signer, CsXmlDSignatureSignerTest::s_Impostor,
    CsXmlDSignatureSignerTest::s_Twin, CsXmlDSignatureSignerTest::s_Expired, CsXmlDSignatureSignerTest::s_NotYet,
    CsXmlDSignatureSignerTest::s_Tls, CsXmlDSignatureSignerTest::s_Weak, CsXmlDSignatureSignerTest::s_Ec,
    CsXmlDSignatureSignerTest::s_Forever, CsXmlDSignatureSignerTest::s_BadCa, CsXmlDSignatureSignerTest::s_BadCaSigner,
    CsXmlDSignatureSignerTest::s_Banned;

TEST_F(CsXmlDSignatureSignerTest, SignerStateChainAndReasonForEachCertificateAndLayout)
{
    struct Case
    {
        const char* name;
        std::string xml;
        // The state speaks of the signature and the certificate's dates, while the next two
        // columns speak of the chain. They vary independently: the impostor's document is Valid
        // and its chain untrusted.
        VR::ValidationResult state;
        int chain;
        CsCertInfo::TrustReason trust;
        const char* signer;
        // A bit mask compared as a whole, so a warning that is not expected fails the row just as
        // a missing one does.
        int warnings;
        // xmlsec1 takes its key from the first X509Data, or from a certificate that is not the signer's; where
        // that differs from the key that verifies, it has no verdict of its own to compare with.
        bool xmlsec1Compares = true;
    };
    const std::string signerData = "<X509Data>" + CertElement(s_Signer) + "</X509Data>";
    // Every document is signed while this array is built, before the first check. In the last row
    // the document is signed with s_Signer's key but carries only s_Expired: no key in KeyInfo
    // verifies, so the state is Invalid, yet that certificate is still reported as the signer,
    // with its own chain error. In the twin rows two certificates hold the very key that signed,
    // so verification alone cannot choose between them and the chain has to decide.
    const Case cases[] = {
        {"signer alone", Signed(s_Signer, signerData), VR::Valid, CsCertInfo::ChainTrusted, CsCertInfo::TrustReasonNone,
         "CN=Velmora Signer", 0},
        {"signer first, then its authority",
         Signed(s_Signer, "<X509Data>" + CertElement(s_Signer) + CertElement(s_Ca) + "</X509Data>"), VR::Valid,
         CsCertInfo::ChainTrusted, CsCertInfo::TrustReasonNone, "CN=Velmora Signer", 0},
        {"authority first, then the signer",
         Signed(s_Signer, "<X509Data>" + CertElement(s_Ca) + CertElement(s_Signer) + "</X509Data>"), VR::Valid,
         CsCertInfo::ChainTrusted, CsCertInfo::TrustReasonNone, "CN=Velmora Signer", 0},
        {"two X509Data: a subject name, then the certificate",
         Signed(s_Signer, "<X509Data><X509SubjectName>CN=Velmora Signer</X509SubjectName></X509Data>" + signerData),
         VR::Valid, CsCertInfo::ChainTrusted, CsCertInfo::TrustReasonNone, "CN=Velmora Signer", 0},
        {"two X509Data: the authority, then the signer",
         Signed(s_Signer, "<X509Data>" + CertElement(s_Ca) + "</X509Data>" + signerData), VR::Valid,
         CsCertInfo::ChainTrusted, CsCertInfo::TrustReasonNone, "CN=Velmora Signer", 0, false},
        {"self-signed impostor with the signer's name",
         Signed(s_Impostor, "<X509Data>" + CertElement(s_Impostor) + "</X509Data>"), VR::Valid,
         CsCertInfo::ChainUntrusted, CsCertInfo::TrustReasonNoTrustedRoot, "CN=Velmora Signer", 0},
        {"impostor's signature beside the genuine certificate",
         Signed(s_Impostor, "<X509Data>" + CertElement(s_Signer) + CertElement(s_Impostor) + "</X509Data>"), VR::Valid,
         CsCertInfo::ChainUntrusted, CsCertInfo::TrustReasonNoTrustedRoot, "CN=Velmora Signer", 0, false},
        // Both keys verify: the certificate whose chain is trusted is the signer's, wherever it stands.
        {"a self-signed twin of the signer's key first, then the genuine certificate",
         Signed(s_Signer, "<X509Data>" + CertElement(s_Twin) + CertElement(s_Signer) + "</X509Data>"), VR::Valid,
         CsCertInfo::ChainTrusted, CsCertInfo::TrustReasonNone, "CN=Velmora Signer", 0, false},
        {"the genuine certificate first, then the twin",
         Signed(s_Signer, "<X509Data>" + CertElement(s_Signer) + CertElement(s_Twin) + "</X509Data>"), VR::Valid,
         CsCertInfo::ChainTrusted, CsCertInfo::TrustReasonNone, "CN=Velmora Signer", 0, false},
        {"the twin and its authority in one X509Data, the genuine certificate in another",
         Signed(s_Signer, "<X509Data>" + CertElement(s_Twin) + CertElement(s_Ca) + "</X509Data>" + signerData),
         VR::Valid, CsCertInfo::ChainTrusted, CsCertInfo::TrustReasonNone, "CN=Velmora Signer", 0, false},
        {"the twin alone", Signed(s_Signer, "<X509Data>" + CertElement(s_Twin) + "</X509Data>"), VR::Valid,
         CsCertInfo::ChainUntrusted, CsCertInfo::TrustReasonNoTrustedRoot, "CN=Velmora Twin", 0},
        {"expired signer", Signed(s_Expired, "<X509Data>" + CertElement(s_Expired) + "</X509Data>"),
         VR::ValidCertificateExpired, CsCertInfo::ChainUntrusted, CsCertInfo::TrustReasonChainInvalid,
         "CN=Velmora Expired", 0},
        {"signer not yet valid", Signed(s_NotYet, "<X509Data>" + CertElement(s_NotYet) + "</X509Data>"),
         VR::ValidCertificateExpired, CsCertInfo::ChainUntrusted, CsCertInfo::TrustReasonChainInvalid,
         "CN=Velmora Future", 0},
        {"TLS server certificate", Signed(s_Tls, "<X509Data>" + CertElement(s_Tls) + "</X509Data>"), VR::Valid,
         CsCertInfo::ChainUntrusted, CsCertInfo::TrustReasonKeyUsage, "CN=www.velmora.example", 0},
        {"1024-bit key, RSA-SHA1 and SHA-1",
         Signed(s_Weak, "<X509Data>" + CertElement(s_Weak) + "</X509Data>", kRsaSha1, kSha1), VR::Valid,
         CsCertInfo::ChainTrusted, CsCertInfo::TrustReasonNone, "CN=Velmora Weak",
         SR::WarningShortKey | SR::WarningSha1Signature | SR::WarningSha1Digest},
        {"ECDSA P-256", Signed(s_Ec, "<X509Data>" + CertElement(s_Ec) + "</X509Data>", kEcdsaSha256), VR::Valid,
         CsCertInfo::ChainTrusted, CsCertInfo::TrustReasonNone, "CN=Velmora EC", 0},
        {"valid until 9999-12-31", Signed(s_Forever, "<X509Data>" + CertElement(s_Forever) + "</X509Data>"), VR::Valid,
         CsCertInfo::ChainTrusted, CsCertInfo::TrustReasonNone, "CN=Velmora Forever", 0},
        {"signer in the Disallowed store", Signed(s_Banned, "<X509Data>" + CertElement(s_Banned) + "</X509Data>"),
         VR::Valid, CsCertInfo::ChainUntrusted, CsCertInfo::TrustReasonDisallowed, "CN=Velmora Banned", 0},
        {"issuer in the Disallowed store",
         Signed(s_BadCaSigner, "<X509Data>" + CertElement(s_BadCaSigner) + CertElement(s_BadCa) + "</X509Data>"),
         VR::Valid, CsCertInfo::ChainUntrusted, CsCertInfo::TrustReasonDisallowed, "CN=Velmora Withdrawn Signer", 0},
        {"key of another certificate", Signed(s_Signer, "<X509Data>" + CertElement(s_Expired) + "</X509Data>"),
         VR::Invalid, CsCertInfo::ChainUntrusted, CsCertInfo::TrustReasonChainInvalid, "CN=Velmora Expired", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Empty means that signing failed, so there is nothing to verify. The assertion ends the
        // whole test, not just this row.
        ASSERT_FALSE(c.xml.empty());
        const SR report = CsXmlDSignature::VerifyXmlMemoryX509SignatureReport(CString(c.xml.c_str()));
        EXPECT_EQ(c.state, report.GetState());
        // The short call must give the same verdict as the full report.
        EXPECT_EQ(c.state, CsXmlDSignature::VerifyXmlMemoryX509Signature(CString(c.xml.c_str())));
        // The row has no column for the reason; it follows from the expected warnings. The
        // 1024-bit row has the short-key bit and so expects ReasonWeakKey beside a Valid state,
        // the others ReasonNone.
        const bool weakKey = (c.warnings & SR::WarningShortKey) != 0;
        EXPECT_EQ(weakKey ? VR::ReasonWeakKey : VR::ReasonNone, report.GetReason());
        const CsCertInfo& signer = report.GetSigner();
        // The checks below read this certificate, so the test stops here if none was found. That
        // holds for the Invalid row as well.
        ASSERT_TRUE(signer.IsLoaded());
        // Find gives -1 when the text is absent. A search is used because the subject may hold
        // more than the common name: the signer's also has an organisation.
        EXPECT_NE(-1, signer.GetIssuedFor().Find(c.signer)) << signer.GetIssuedFor().GetString();
        EXPECT_EQ(c.chain, signer.GetChainTrust());
        EXPECT_EQ(c.trust, signer.GetTrustReason()) << signer.GetChainError().GetString();
        // Trust needs all three: a trusted chain, a valid signature and a key that is long enough.
        // The 1024-bit row has the first two and is still not trusted.
        EXPECT_EQ(c.chain == CsCertInfo::ChainTrusted && report.IsSignatureValid() && !weakKey,
                  report.IsSignerTrusted());
        EXPECT_EQ(c.warnings, report.GetWarnings());
        // The same signer through the record operations the viewer uses.
        EXPECT_EQ(signer.GetCryptHash(),
                  CsXmlDSignature::GetX509MemorySignatureCert(CString(c.xml.c_str())).GetCryptHash());
        // xmlsec1 verifies the signature itself (the validity period aside) exactly when we find it valid.
        if (c.xmlsec1Compares)
        {
            // For the expired and the future signer xmlsec1 accepts the signature, so
            // IsSignatureValid has to be true there although the state is ValidCertificateExpired.
            EXPECT_EQ(report.IsSignatureValid(), Xmlsec1Verifies(c.xml));
        }
    }
}

TEST_F(CsXmlDSignatureSignerTest, WeakKeyKeepsTheStateAndSaysWhyItsSignerIsNotTrusted)
{
    const char* const kDsaSha1 = "http://www.w3.org/2000/09/xmldsig#dsa-sha1";
    struct Case
    {
        const char* name;
        std::shared_ptr<EVP_PKEY> key;
        const char* method;
        VR::ValidationResult state;
        VR::Reason reason;
        bool weak;
        const char* type;
        // The length as the key reports it, which need not be the number in the curve's name: the
        // order of secp160r1 has 161 bits, so that row expects 161.
        int bits;
        int minimum;
    };
    // The minimum is inclusive: RSA 2048 against 2048 and P-256 against 256 pass without a
    // warning. It depends on the type of key, which is why 256 bits are enough for EC while 1024
    // are too few for RSA.
    const Case cases[] = {
        {"RSA 512", TC::MakeKey(512), kRsaSha256, VR::Valid, VR::ReasonWeakKey, true, "RSA", 512, 2048},
        {"RSA 1024", TC::MakeKey(1024), kRsaSha256, VR::Valid, VR::ReasonWeakKey, true, "RSA", 1024, 2048},
        {"RSA 2048", TC::MakeKey(2048), kRsaSha256, VR::Valid, VR::ReasonNone, false, "RSA", 2048, 2048},
        {"EC P-256", TC::MakeEcKey("P-256"), kEcdsaSha256, VR::Valid, VR::ReasonNone, false, "EC", 256, 256},
        {"EC P-192", TC::MakeEcKey("P-192"), kEcdsaSha256, VR::Valid, VR::ReasonWeakKey, true, "EC", 192, 256},
        {"EC secp160r1", TC::MakeEcKey("secp160r1"), kEcdsaSha256, VR::Valid, VR::ReasonWeakKey, true, "EC", 161, 256},
        // The policy refuses DSA before any key is judged: its reason stays, the short key is a warning.
        {"DSA 1024", TC::MakeDsaKey(1024), kDsaSha1, VR::Error, VR::ReasonAlgorithm, true, "DSA", 1024, 2048},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A key that could not be generated stops the test here, before a certificate is made from
        // it.
        ASSERT_NE(nullptr, c.key);
        // Each key gets a certificate from the trusted authority, valid now. The chain is
        // therefore trusted in every row, and what keeps a signer from being trusted is the key
        // or, for DSA, the algorithm.
        const TC::Pair pair = TC::MakeCert("Velmora Key", &s_Ca, -3600, 365L * 86400, false, "", 0, c.key);
        const std::string xml = SignWithKey(pair, Template(c.method, kSha256, " URI=\"\""),
                                            "<X509Data>" + CertElement(pair) + "</X509Data>");
        ASSERT_FALSE(xml.empty());
        // Nothing is wrong with the signature itself: xmlsec1 verifies each.
        EXPECT_TRUE(Xmlsec1Verifies(xml));
        const SR report = CsXmlDSignature::VerifyXmlMemoryX509SignatureReport(CString(xml.c_str()));
        EXPECT_EQ(c.state, report.GetState());
        EXPECT_EQ(c.reason, report.GetReason());
        EXPECT_EQ(c.weak, report.HasWarning(SR::WarningShortKey));
        EXPECT_EQ(CsCertInfo::ChainTrusted, report.GetSigner().GetChainTrust());
        // The DSA row is false on both counts, the state being Error and the key short; the short
        // RSA and EC keys are false through the key alone.
        EXPECT_EQ(c.state == VR::Valid && !c.weak, report.IsSignerTrusted());
        EXPECT_EQ(CString(c.type), report.GetSignerKeyType());
        EXPECT_EQ(c.bits, report.GetSigner().GetPublicKeyLength());
        EXPECT_EQ(c.minimum, report.GetSignerKeyMinimum());
    }
}

// KeyInfo's certificates are read up to a bound. A signer's certificate past it is not looked for, so a key that does
// not verify would prove nothing of the content: the bound is the reason, and nothing is said to have changed.
TEST_F(CsXmlDSignatureSignerTest, CertificatesPastTheBoundAreTheReasonAndNotAChange)
{
    // The position counts from 0, so (16, 15) puts the signer's certificate last of 16. A position
    // outside the range, such as -1, gives the authority's certificates only.
    const auto certificates = [](int count, int signerAt)
    {
        std::string data = "<X509Data>";
        for (int i = 0; i < count; ++i)
        {
            data += CertElement(i == signerAt ? s_Signer : s_Ca);
        }
        return data + "</X509Data>";
    };
    // The bound is 16 certificates over the whole of KeyInfo: 16 in one X509Data and 1 in a second
    // make 17 and are refused. The number decides and not the place, so the signer's certificate
    // standing first of 17 does not help.
    const struct
    {
        const char* name;
        std::string keyInfo;
        VR::ValidationResult state;
        VR::Reason reason;
    } cases[] = {
        {"16 certificates, the signer's last", certificates(16, 15), VR::Valid, VR::ReasonNone},
        {"the signer's 17th", certificates(17, 16), VR::Error, VR::ReasonTooManyCertificates},
        {"the signer's 40th", certificates(40, 39), VR::Error, VR::ReasonTooManyCertificates},
        {"the signer's first of 17", certificates(17, 0), VR::Error, VR::ReasonTooManyCertificates},
        {"the 17th in a second X509Data", certificates(16, -1) + certificates(1, 0), VR::Error,
         VR::ReasonTooManyCertificates},
        {"500 certificates of the authority, then the signer's", certificates(501, 500), VR::Error,
         VR::ReasonTooManyCertificates},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string xml = Signed(s_Signer, c.keyInfo);
        ASSERT_FALSE(xml.empty());
        // The counter is a running total, so only the difference around the call says what this
        // document cost. Signing is done by the separate xmlsec1 process and does not enter into
        // it.
        const long before = CsXmlDSignatureOpenSSLExecutor::GetEngineVerificationCount();
        const SR report = CsXmlDSignature::VerifyXmlMemoryX509SignatureReport(CString(xml.c_str()));
        EXPECT_EQ(c.state, report.GetState());
        EXPECT_EQ(c.reason, report.GetReason());
        // A refusal must come before the engine runs, hence 0; an accepted document costs exactly
        // one run, even with the signer's certificate in the sixteenth place.
        EXPECT_EQ(c.state == VR::Error ? 0 : 1, CsXmlDSignatureOpenSSLExecutor::GetEngineVerificationCount() - before);
    }
}

TEST_F(CsXmlDSignatureSignerTest, ReferenceWithoutUriIsTheWholeDocument)
{
    // The form of the ISDOC 5.1 example: no URI attribute, enveloped-signature only, RSA-SHA1, C14N 1.0.
    struct Case
    {
        const char* name;
        std::string uriAttribute;
        const TC::Pair* pair;
        VR::ValidationResult state;
    };
    // The second and third rows differ only in the URI attribute and expect the same state, which
    // is how the missing attribute is shown to mean the same as an empty one.
    const Case cases[] = {
        {"no URI, expired signer", "", &s_Expired, VR::ValidCertificateExpired},
        {"no URI, signer valid now", "", &s_Signer, VR::Valid},
        {"URI empty", " URI=\"\"", &s_Signer, VR::Valid},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string xml = SignWithKey(*c.pair, Template(kRsaSha1, kSha1, c.uriAttribute, kC14N),
                                            "<X509Data>" + CertElement(*c.pair) + "</X509Data>");
        ASSERT_FALSE(xml.empty());
        // Makes sure that the signed text still has the form the row is about: no URI attribute
        // when none was given, and one when it was.
        EXPECT_EQ(c.uriAttribute.empty(), xml.find("URI=") == std::string::npos);
        EXPECT_TRUE(Xmlsec1Verifies(xml));
        const SR report = CsXmlDSignature::VerifyXmlMemoryX509SignatureReport(CString(xml.c_str()));
        EXPECT_EQ(c.state, report.GetState());
        EXPECT_TRUE(report.HasWarning(SR::WarningSha1Signature));
        // Changed content is caught in this form too.
        std::string tampered = xml;
        // The new text is as long as the old one. The first match is the amount in the body, since
        // the Base64 values further on contain no full stop.
        tampered.replace(tampered.find("100.00"), 6, "900.00");
        EXPECT_FALSE(Xmlsec1Verifies(tampered));
        // For the expired signer too the result is Invalid: a changed document outranks the
        // certificate's dates.
        EXPECT_EQ(VR::Invalid, CsXmlDSignature::VerifyXmlMemoryX509Signature(CString(tampered.c_str())));
    }
}

TEST_F(CsXmlDSignatureSignerTest, DatesAreComparedInUtcAndShownWithinRange)
{
    const char* previous = std::getenv("TZ");
    // The value is copied before TZ is set, because setenv may change or release the text that
    // getenv pointed to. After that, previous serves only to tell whether the variable existed.
    const std::string saved = previous != nullptr ? previous : "";
    // Prague is ahead of UTC, which makes the end date a test of the range: 9999-12-31 23:59:59
    // UTC is already 00:59:59 on 1 January 10000 there, past the last year COleDateTime can hold.
    // The date expected below is therefore the one in UTC.
    setenv("TZ", "Europe/Prague", 1);
    tzset();
    const CsCertInfo forever(s_Forever.Cert());
    EXPECT_TRUE(forever.IsValidNow());
    EXPECT_EQ(COleDateTime::valid, forever.GetValidTo().GetStatus());
    EXPECT_EQ(CString("31.12.9999"), CsDateTime::Format(forever.GetValidTo(), "dd.MM.yyyy"));
    EXPECT_EQ(-1, forever.Describe().Find("-1"));
    EXPECT_FALSE(CsCertInfo(s_Expired.Cert()).IsValidNow());
    EXPECT_FALSE(CsCertInfo(s_NotYet.Cert()).IsValidNow());
    // The zone belongs to the whole process, so it is put back for the tests that follow. An unset
    // TZ is restored by removing it, as an empty value would mean something else. The checks above
    // are EXPECT and not ASSERT, so a failed one still reaches this point.
    if (previous != nullptr)
    {
        setenv("TZ", saved.c_str(), 1);
    }
    else
    {
        unsetenv("TZ");
    }
    tzset();
}

TEST_F(CsXmlDSignatureSignerTest, CertificateAlgorithmsAreNamed)
{
    // A certificate signed with an ECDSA key (its own).
    const TC::Pair ecSelf = TC::MakeCert("Velmora EC Root", nullptr, -3600, 86400, true, "", 0,
                                         std::shared_ptr<EVP_PKEY>(EVP_EC_gen("P-256"), EVP_PKEY_free));
    // The name tells the algorithm of the issuer's signature, not that of the certificate's own
    // key. s_Ec would not do here: it holds an EC key but is signed by the authority, whose
    // signatures are RSA, as the check of s_Signer below shows.
    EXPECT_EQ(CString("EcdsaSHA256"), CsCertInfo(ecSelf.Cert()).GetSignatureAlgorithmName());
    EXPECT_EQ(CString("EcdsaSHA384"), SignatureAlgorithmName("1.2.840.10045.4.3.3"));
    EXPECT_EQ(CString("RsaSHA256"), CsCertInfo(s_Signer.Cert()).GetSignatureAlgorithmName());
    EXPECT_EQ(256, CsCertInfo(s_Ec.Cert()).GetPublicKeyLength());
}

// The check costs one verification by the engine (one digest of the document) whatever KeyInfo holds, and a signature
// whose checking would cost more than its document's size says (references by the thousand, an inclusive
// canonicalisation over hundreds of namespace declarations) is refused before the engine runs.
TEST_F(CsXmlDSignatureSignerTest, TheCheckRunsTheEngineOnceAndRefusesCostlyShapesBeforeIt)
{
    // Puts the declarations on the root element, before its version attribute, so they are in
    // scope at the signature. It is applied to the template before signing, so the documents it
    // makes carry a genuine signature.
    const auto withNamespaces = [](std::string xml, int count)
    {
        std::string declarations;
        for (int i = 0; i < count; ++i)
        {
            declarations += " xmlns:n" + std::to_string(i) + "=\"urn:unused:" + std::to_string(i) + "\"";
        }
        return xml.insert(xml.find(" version="), declarations);
    };
    // Adds references behind the one that was signed. This changes SignedInfo after signing, so
    // the signature no longer matches; the rows that use it expect the refusal for the number of
    // references, which comes before that could be noticed.
    const auto withReferences = [](std::string xml, int count, const std::string& reference)
    {
        std::string references;
        for (int i = 0; i < count; ++i)
        {
            references += reference;
        }
        return xml.insert(xml.find("</SignedInfo>"), references);
    };
    std::string others;
    // Certificates of keys of their own (some test certificates share the signer's key).
    const TC::Pair* const pairs[] = {&s_Ca, &s_Impostor, &s_Expired, &s_Weak, &s_Ec};
    // Goes round the five certificates three times, which gives 15. One more in the row itself
    // brings KeyInfo to the bound of 16, still allowed.
    for (int i = 0; i < 15; ++i)
    {
        others += CertElement(*pairs[i % 5]);
    }
    const std::string signerData = "<X509Data>" + CertElement(s_Signer) + "</X509Data>";
    const std::string plain = Signed(s_Signer, signerData);
    const std::string xadesReference = "<Reference URI=\"#props\" Type=\"http://uri.etsi.org/01903#SignedProperties\">"
                                       "<DigestMethod Algorithm=\"" + std::string(kSha256) +
                                       "\"/><DigestValue>AA==</DigestValue></Reference>";
    const std::string wholeReference = "<Reference URI=\"\"><DigestMethod Algorithm=\"" + std::string(kSha256) +
                                       "\"/><DigestValue>AA==</DigestValue></Reference>";
    // Signed properties of the signature's own, for the references to point at.
    std::string withProperties = plain;
    // The Object lands inside Signature, which the enveloped-signature transform removes, so the
    // document's digest is unaffected. The search does not stop at SignatureValue, because the
    // closing bracket is part of the text searched for.
    withProperties.insert(withProperties.find("</Signature>"), "<Object><SignedProperties Id=\"props\"/></Object>");
    struct Case
    {
        const char* name;
        std::string xml;
        VR::ValidationResult state;
        VR::Reason reason;
        long engineRuns;
    };
    // The template has two default declarations of its own, on Invoice and on Signature, so 30
    // added ones make the 32 of the third row. The references add up likewise: 30 inserted and the
    // signed one make 31. The row without the signer's certificate still costs one run and ends as
    // Invalid, as 16 keys that do not fit must not mean 16 digests of the document.
    const Case cases[] = {
        {"16 certificates, the signer's last",
         Signed(s_Signer, "<X509Data>" + others + CertElement(s_Signer) + "</X509Data>"), VR::Valid, VR::ReasonNone, 1},
        {"16 certificates, none the signer's", Signed(s_Signer, "<X509Data>" + others + CertElement(s_Ca) + "</X509Data>"),
         VR::Invalid, VR::ReasonNone, 1},
        {"inclusive C14N, 32 declarations in scope at the signature (the bound)",
         SignWithKey(s_Signer, withNamespaces(Template(kRsaSha256, kSha256, " URI=\"\"", kC14N), 30), signerData),
         VR::Valid, VR::ReasonNone, 1},
        {"inclusive C14N, 250 unused declarations on the root",
         SignWithKey(s_Signer, withNamespaces(Template(kRsaSha256, kSha256, " URI=\"\"", kC14N), 250), signerData),
         VR::Error, VR::ReasonTooManyNamespaces, 0},
        {"exclusive C14N and a reference without one (canonicalised inclusively), 250 declarations",
         SignWithKey(s_Signer, withNamespaces(Template(kRsaSha256, kSha256, " URI=\"\""), 250), signerData), VR::Error,
         VR::ReasonTooManyNamespaces, 0},
        {"two references to signed properties", withReferences(withProperties, 2, xadesReference), VR::Error,
         VR::ReasonTooManyReferences, 0},
        {"16,000 references to signed properties", withReferences(withProperties, 16000, xadesReference), VR::Error,
         VR::ReasonTooManyReferences, 0},
        {"31 references to the whole document", withReferences(plain, 30, wholeReference), VR::Error,
         VR::ReasonTooManyReferences, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.xml.empty());
        const long before = CsXmlDSignatureOpenSSLExecutor::GetEngineVerificationCount();
        const SR report = CsXmlDSignature::VerifyXmlMemoryX509SignatureReport(CString(c.xml.c_str()));
        // Checked apart from the state, since a document could be refused with the right reason
        // and still have run the engine first.
        EXPECT_EQ(c.engineRuns, CsXmlDSignatureOpenSSLExecutor::GetEngineVerificationCount() - before);
        EXPECT_EQ(c.state, report.GetState());
        EXPECT_EQ(c.reason, report.GetReason());
    }
}
