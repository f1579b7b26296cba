// SPDX-License-Identifier: MIT
#include "xml/CsXmlDSignature.h"

#include "../common/TestCertificates.h"
#include "IsdocSamples.h"
#include "common/CsBase64.h"
#include "common/CsCertStore.h"
#include "xml/CsLibXml2Layer.h"
#include "xml/CsSoapMsg.h"
#include "xml/CsXmlAttribute.h"
#include "xml/CsXmlDSignatureOpenSSLExecutor.h"
#include "xml/CsXmlDoc.h"
#include "xml/CsXmlDocPtr.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using VR = CsSignatureValidationResult;
namespace TC = TestCertificates;

namespace
{
// The tests edit this text by exact search after signing: "100.00" is the amount they tamper with
// and "<Extensions/>" is the spot a signature is moved into. Changing either literal turns those
// edits into no-ops, so keep it in step with the Replace calls below.
const char* const kInvoice = "<Invoice xmlns=\"http://isdoc.cz/namespace/2013\" id=\"inv\"><ID>FV-1</ID>"
                             "<LegalMonetaryTotal><PayableAmount>100.00</PayableAmount></LegalMonetaryTotal>"
                             "<Extensions/></Invoice>";

// Changes the first occurrence only, and returns the text as it came when from is not found. A
// case built on a pattern that no longer occurs therefore verifies the undamaged document and
// fails by its verdict, not here. An empty from matches at position 0, so to would land in front
// of the text.
std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    if (at != std::string::npos)
    {
        text.replace(at, from.size(), to);
    }
    return text;
}

// The length is passed along because DER bytes may contain zeros, at which a plain C string would
// end.
std::string Base64(const std::string& bytes)
{
    return CsBase64::ToBase64(bytes.data(), static_cast<int>(bytes.size())).GetString();
}

// The search resumes one character after the last hit, so overlapping hits count too: "aa" occurs
// twice in "aaa".
int Count(const std::string& text, const std::string& part)
{
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    {
        ++count;
    }
    return count;
}

// Returns the first stretch from open to the next close with both markers included, or an empty
// text when either is missing. In "x<a>1</a>" the markers are found at 1 and 5, so the result is 5
// + 4 - 1 = 8 characters from position 1: "<a>1</a>".
std::string Between(const std::string& text, const std::string& open, const std::string& close)
{
    const std::size_t start = text.find(open);
    const std::size_t end = text.find(close, start);
    if (start == std::string::npos || end == std::string::npos)
    {
        return "";
    }
    return text.substr(start, end + close.size() - start);
}

// Returns the raw status of std::system, of which the callers only use that 0 means success. The
// command goes through the shell, so a tool that is not installed gives a non-zero status just
// like one that refuses its input.
int RunCommand(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str());
}
} // namespace

// Signers are made once per test program: a CA whose certificate sits in the user's "Root" folder, a signer it
// issued (in "MY" with its key), an expired signer, a second signer and a self-signed one without trust.
class CsXmlDSignatureTest : public ::testing::Test
{
protected:
    // The order matters: the data home is set before the store folders are asked for, the CA
    // exists before the certificates it issues, and the key files are written before a test looks
    // a signer up.
    static void SetUpTestSuite()
    {
        s_pScratch = new IsdocSamples::ScratchFolder();
        const std::string data = s_pScratch->PathOf("data");
        // The last argument replaces a value already in the environment, so the tests do not use
        // the certificate folders of whoever runs them.
        setenv("XDG_DATA_HOME", data.c_str(), 1);
        // The two numbers are the start and end of validity in seconds from now. Starting an hour
        // ago makes the certificate valid at once, and 3650L * 86400 is ten years of days.
        s_Ca = TC::MakeCert("Velmora Test CA", nullptr, -3600, 3650L * 86400, true);
        s_Signer = TC::MakeCert("Velmora Signer", &s_Ca, -3600, 365L * 86400, false, "Velmora s.r.o.");
        // Valid from 400 to 30 days ago: a proper certificate of the same CA whose only difference
        // that matters here is that its time is over.
        s_Expired = TC::MakeCert("Velmora Expired", &s_Ca, -400L * 86400, -30L * 86400, false);
        s_Second = TC::MakeCert("Velmora Second", &s_Ca, -3600, 365L * 86400, false);
        s_Untrusted = TC::MakeCert("Velmora Stranger", nullptr, -3600, 365L * 86400, false);
        const std::string folder = CsCertStore::GetFolder(CsCertStore::storeMy).GetString();
        TC::WriteP12(folder + "/signer.p12", s_Signer);
        TC::WriteP12(folder + "/expired.p12", s_Expired);
        TC::WriteP12(folder + "/second.p12", s_Second);
        TC::WriteP12(folder + "/stranger.p12", s_Untrusted);
        // Only the CA goes into the "Root" folder. The signers it issued get their trust through
        // it, while the self-signed stranger has no path to it although its key is in "MY" like
        // the others.
        TC::WriteText(std::string(CsCertStore::GetFolder(CsCertStore::storeRoot).GetString()) + "/ca.pem",
                      TC::Pem(s_Ca.Cert()));
        // The same signer as loose PEM files, which SignWithXmlsec1 hands to the command line
        // tool.
        TC::WriteText(s_pScratch->PathOf("signer.pem"), TC::Pem(s_Signer.Cert()));
        TC::WriteText(s_pScratch->PathOf("signer.key"), TC::KeyPem(s_Signer.Key()));
    }
    static void TearDownTestSuite()
    {
        // Only the scratch folder is tied to the suite by hand; the certificate pairs are static
        // objects and live until the program ends.
        delete s_pScratch;
        s_pScratch = nullptr;
    }

    // Finds the record by the certificate's subject name, so the signers in "MY" need distinct
    // names. The private key flag is set here by hand; the tests that pass a record without it
    // show that signing is then refused.
    static CsCertInfo Record(const TC::Pair& pair)
    {
        CsCertInfo info = CsCertInfo::FindBySubject(CsCertInfo(pair.Cert()).GetCertificateName(), CsCertStore::storeMy);
        info.bHasPrivateKey = 1;
        return info;
    }

    // SignXmlMemoryX509 replaces the text it is given, so the copy in text carries the result. A
    // refused signing becomes an empty string, which callers must check before using it; the
    // reason can still be read from GetLastSigningReason right afterwards.
    static std::string Sign(const TC::Pair& pair, const std::string& xml,
                            HashAlgorithm::HashAlgorithmEnum algorithm = HashAlgorithm::haSHA256,
                            CsXmlDSignature::TemplateForm form = CsXmlDSignature::FormExclusiveC14N)
    {
        CString text(xml.c_str());
        if (!CsXmlDSignature::SignXmlMemoryX509(algorithm, Record(pair), text, form))
        {
            return "";
        }
        return text.GetString();
    }

    static VR::ValidationResult Verify(const std::string& xml)
    {
        return CsXmlDSignature::VerifyXmlMemoryX509Signature(CString(xml.c_str()));
    }

    // Signs a template with the xmlsec1 command (which accepts forms we refuse); empty when it cannot.
    static std::string SignWithXmlsec1(const std::string& xml, const std::string& extra = "")
    {
        const std::string in = s_pScratch->Write("template.xml", xml);
        const std::string out = s_pScratch->PathOf("xmlsec1-signed.xml");
        // With the output of an earlier call gone, what is read at the end can only come from this
        // run.
        std::filesystem::remove(out);
        // The certificate after the comma is loaded along with the key, which lets xmlsec1 fill
        // the empty X509Data of a template. The extra options stand before the file name, as
        // options for the whole run.
        const std::string command = "xmlsec1 --sign " + extra + " --privkey-pem " + s_pScratch->PathOf("signer.key") +
                                    "," + s_pScratch->PathOf("signer.pem") + " --output " + out + " " + in;
        if (RunCommand(command) != 0)
        {
            return "";
        }
        return IsdocSamples::ReadFile(out);
    }

    // With --insecure the tool does not check the certificate itself, so this answers only whether
    // digests and signature value match. Expired and self-signed signers pass here; trust is
    // tested separately through CsCertInfo.
    static bool Xmlsec1Verifies(const std::string& path, const std::string& extra = "")
    {
        return RunCommand("xmlsec1 --verify --insecure " + extra + " " + path) == 0;
    }

    // Static because googletest builds a new fixture object for each test, while the folder and
    // the keys are made once in SetUpTestSuite.
    static IsdocSamples::ScratchFolder* s_pScratch;
    static TC::Pair s_Ca, s_Signer, s_Expired, s_Second, s_Untrusted;
};

IsdocSamples::ScratchFolder* CsXmlDSignatureTest::s_pScratch = nullptr;
TC::Pair CsXmlDSignatureTest::s_Ca, CsXmlDSignatureTest::s_Signer, CsXmlDSignatureTest::s_Expired,
    CsXmlDSignatureTest::s_Second, CsXmlDSignatureTest::s_Untrusted;

// Runs four digests in two template forms, eight signatures in all. Each is checked by our own
// verification and by xmlsec1, so an error made alike in our signing and verifying would still
// show.
TEST_F(CsXmlDSignatureTest, SignThenVerifyRoundTripsForEveryDigest)
{
    struct Case
    {
        const char* name;
        HashAlgorithm::HashAlgorithmEnum algorithm;
        // The fragments keep the part before "#" because a bare "sha256" would also be found in
        // "rsa-sha256", and a wrong digest method would then go unnoticed.
        const char* digest;
        const char* method;
    };
    const Case cases[] = {
        {"SHA-1", HashAlgorithm::haSHA1, "xmldsig#sha1", "xmldsig#rsa-sha1"},
        {"SHA-256", HashAlgorithm::haSHA256, "xmlenc#sha256", "xmldsig-more#rsa-sha256"},
        {"SHA-384", HashAlgorithm::haSHA384, "xmldsig-more#sha384", "xmldsig-more#rsa-sha384"},
        // SHA-512 is signed as RSA-SHA512, not RSA-SHA384.
        {"SHA-512", HashAlgorithm::haSHA512, "xmlenc#sha512", "xmldsig-more#rsa-sha512"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (auto form : {CsXmlDSignature::FormExclusiveC14N, CsXmlDSignature::FormIsdocXPath})
        {
            const std::string signedXml = Sign(s_Signer, kInvoice, c.algorithm, form);
            ASSERT_FALSE(signedXml.empty());
            // The prefix stops at "20" because the SHA-1 identifier lies under 2000/09 and the
            // others under 2001/04.
            EXPECT_NE(signedXml.find(std::string("DigestMethod Algorithm=\"http://www.w3.org/20")), std::string::npos);
            EXPECT_NE(signedXml.find(c.digest), std::string::npos);
            EXPECT_NE(signedXml.find(c.method), std::string::npos);
            EXPECT_EQ(VR::Valid, Verify(signedXml));
            // The standard tool agrees with our signature.
            EXPECT_TRUE(Xmlsec1Verifies(s_pScratch->Write("ours.xml", signedXml)));
        }
    }
}

// A refused algorithm must return 0 and leave the caller's text byte for byte as it was, with no
// other digest taken in its stead.
TEST_F(CsXmlDSignatureTest, Md5IsNeitherSignedNorReplaced)
{
    CString text(kInvoice);
    EXPECT_EQ(0, CsXmlDSignature::SignXmlMemoryX509(HashAlgorithm::haMD5, Record(s_Signer), text));
    EXPECT_STREQ(kInvoice, text.GetString());
}

// Each damaged document is made from one good signature by editing its text, so a case differs
// from the valid one in a single respect. The verdict tells apart a document that was changed
// (Invalid), one that cannot be judged (Error) and one whose certificate cannot be read
// (BadCertificate).
TEST_F(CsXmlDSignatureTest, VerdictsOfDamagedAndHostileSignatures)
{
    const std::string good = Sign(s_Signer, kInvoice);
    ASSERT_FALSE(good.empty());
    // The first "<Signature" is the outer element, since SignedInfo and SignatureValue come inside
    // it, and "</Signature>" does not match "</SignatureValue>".
    const std::string signature = Between(good, "<Signature", "</Signature>");
    const std::string certificate = Between(good, "<X509Certificate>", "</X509Certificate>");
    // KeyInfo lies inside the signature and is not covered by the digest, so the swap leaves the
    // digest correct. It is the signature value that no longer fits, because it is then checked
    // with the second signer's public key.
    const std::string otherCert = "<X509Certificate>" + Base64(TC::Der(s_Second.Cert())) + "</X509Certificate>";
    struct Case
    {
        const char* name;
        std::string xml;
        VR::ValidationResult expected;
    };
    // The checks after the loop pick entries by position: 2 is the tampered amount, 3 the missing
    // key information and 6 the wrapped signature. Add new cases at the end or adjust those
    // indexes.
    const Case cases[] = {
        {"valid", good, VR::Valid},
        {"no signature", kInvoice, VR::NoSignature},
        {"tampered amount", Replace(good, "100.00", "900.00"), VR::Invalid},
        {"no key information", Replace(good, Between(good, "<KeyInfo>", "</KeyInfo>"), ""), VR::Error},
        {"certificate text is not a certificate", Replace(good, certificate, "<X509Certificate>AAAA</X509Certificate>"),
         VR::BadCertificate},
        {"certificate does not match the signing key", Replace(good, certificate, otherCert), VR::Invalid},
        // Still correct for the enveloped transform, which removes the signature wherever it is: only a
        // signature that is a child of the root is verified; this one is not (no verdict, with the reason).
        {"signature wrapped inside the extensions",
         Replace(Replace(good, signature, ""), "<Extensions/>", "<Extensions>" + signature + "</Extensions>"),
         VR::Error},
        {"expired signer", Sign(s_Expired, kInvoice), VR::ValidCertificateExpired},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, Verify(c.xml));
    }
    // The wrapped signature is one the standard tool still calls valid.
    EXPECT_TRUE(Xmlsec1Verifies(s_pScratch->Write("wrapped.xml", cases[6].xml)));
    // Error alone does not say what was wrong, so the report has to name the place of the
    // signature here and the missing key in the next check.
    EXPECT_EQ(VR::ReasonNotChildOfRoot,
              CsXmlDSignature::VerifyXmlMemoryX509SignatureReport(CString(cases[6].xml.c_str())).GetReason());
    EXPECT_EQ(VR::ReasonNoKey,
              CsXmlDSignature::VerifyXmlMemoryX509SignatureReport(CString(cases[3].xml.c_str())).GetReason());
    // A tampered document has no reason beyond its verdict.
    EXPECT_EQ(VR::ReasonNone,
              CsXmlDSignature::VerifyXmlMemoryX509SignatureReport(CString(cases[2].xml.c_str())).GetReason());
}

// The check registers the Id attributes inside the signature, as libxml2 registers ID values, in tables that stop
// growing: a document of more Id attributes than the bound is not read for the check at all, by path or as text.
TEST_F(CsXmlDSignatureTest, IdsTheCheckRegistersAreBoundedAsEveryRead)
{
    const std::string good = Sign(s_Signer, kInvoice);
    ASSERT_FALSE(good.empty());
    // The object goes in as the last child of the signature. The enveloped transform leaves the
    // whole signature out of the digest and SignedInfo stays untouched, so the added elements do
    // not affect validity and an Error can only come from the bound. For a count of 2 it holds p0
    // and p1; the values differ because an ID must be unique in a document.
    const auto withIds = [&](int count)
    {
        std::string object = "<Object>";
        for (int i = 0; i < count; ++i)
        {
            object += "<p Id=\"p" + std::to_string(i) + "\"/>";
        }
        return Replace(good, "</Signature>", object + "</Object></Signature>");
    };
    const struct
    {
        const char* name;
        std::string xml;
        VR::ValidationResult expected;
    } cases[] = {
        {"a thousand Id attributes in an object of the signature", withIds(1000), VR::Valid},
        {"more Id attributes than the bound", withIds(CsLibXml2Layer::MAX_ID_ATTRIBUTES + 1), VR::Error},
    };
    // The text and the file take separate entry points, and the bound has to give the same verdict
    // in both.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, Verify(c.xml));
        EXPECT_EQ(c.expected,
                  CsXmlDSignature::VerifyXmlFileX509Signature(CString(s_pScratch->Write("ids.xml", c.xml).c_str())));
    }
}

// xmlsec1 signs templates that our own signing does not produce, and confirms that the result is
// intact. Our verification must still answer Error with the matching reason, since what such a
// signature covers is not simply the whole document as it stands.
TEST_F(CsXmlDSignatureTest, ForeignReferencesAndTransformsAreNotVerifiedAndSayWhy)
{
    // Together with tail this is an unsigned template: DigestValue, SignatureValue and X509Data
    // are empty and xmlsec1 fills them in. The references of each case go in between.
    const std::string head = "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
                             "<CanonicalizationMethod Algorithm=\"http://www.w3.org/2001/10/xml-exc-c14n#\"/>"
                             "<SignatureMethod Algorithm=\"http://www.w3.org/2001/04/xmldsig-more#rsa-sha256\"/>";
    const std::string tail = "</SignedInfo><SignatureValue/><KeyInfo><X509Data/></KeyInfo></Signature>";
    const std::string enveloped = "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>";
    const std::string sha256 = "<DigestMethod Algorithm=\"http://www.w3.org/2001/04/xmlenc#sha256\"/><DigestValue/>";
    // The file has to exist, because xmlsec1 reads it to compute the digest when it signs and
    // again when it verifies.
    const std::string local = s_pScratch->Write("referenced.txt", "outside the document");
    // Left open so that the signature becomes the last child of Invoice. Being a child of the
    // root, it is refused for its references or transforms and not for its place.
    const std::string invoiceOpen = "<Invoice xmlns=\"http://isdoc.cz/namespace/2013\" id=\"inv\"><ID>FV-1</ID>"
                                    "<LegalMonetaryTotal><PayableAmount>100.00</PayableAmount></LegalMonetaryTotal>";
    struct Case
    {
        const char* name;
        std::string references;
        // A document without a DTD does not say which attribute is an ID, so "#inv" resolves only
        // when the tool is told that id of Invoice is one. The same options are used for signing
        // and for verifying.
        std::string xmlsec1Options;
        VR::Reason reason;
    };
    // The last case starts with a reference that would be accepted alone, which shows that the
    // check looks beyond the first one. "#inv" names the root element and is refused all the same:
    // only the empty URI stands for the whole document.
    const Case cases[] = {
        {"reference to a local file", "<Reference URI=\"file://" + local + "\">" + sha256 + "</Reference>", "",
         VR::ReasonForeignReference},
        {"XSLT transform",
         "<Reference URI=\"\"><Transforms>" + enveloped +
             "<Transform Algorithm=\"http://www.w3.org/TR/1999/REC-xslt-19991116\">"
             "<xsl:stylesheet xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\" version=\"1.0\">"
             "<xsl:template match=\"/\"><x/></xsl:template></xsl:stylesheet></Transform></Transforms>" +
             sha256 + "</Reference>",
         "", VR::ReasonTransform},
        {"reference to a sub-element by id",
         "<Reference URI=\"#inv\"><Transforms>" + enveloped + "</Transforms>" + sha256 + "</Reference>",
         "--id-attr:id Invoice", VR::ReasonForeignReference},
        {"MD5 digest",
         "<Reference URI=\"\"><Transforms>" + enveloped +
             "</Transforms><DigestMethod Algorithm=\"http://www.w3.org/2001/04/xmldsig-more#md5\"/><DigestValue/>"
             "</Reference>",
         "", VR::ReasonMd5},
        {"whole document and a second reference",
         "<Reference URI=\"\"><Transforms>" + enveloped + "</Transforms>" + sha256 +
             "</Reference><Reference URI=\"file://" + local + "\">" + sha256 + "</Reference>",
         "", VR::ReasonForeignReference},
    };
    // Counts the cases xmlsec1 could sign. At least four of the five are required at the end, so
    // one may be skipped, but a machine without the tool fails the test and does not pass it with
    // nothing checked.
    int checked = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string signedXml =
            SignWithXmlsec1(invoiceOpen + head + c.references + tail + "</Invoice>", c.xmlsec1Options);
        if (signedXml.empty())
        {
            // This xmlsec1 build refuses the form itself (MD5 in some builds): nothing left to refuse.
            continue;
        }
        ++checked;
        EXPECT_TRUE(Xmlsec1Verifies(s_pScratch->Write("foreign.xml", signedXml), c.xmlsec1Options));
        // Intact, but of a form that is not verified: no verdict (not "changed after signing"), and why.
        const CsSignatureReport report = CsXmlDSignature::VerifyXmlMemoryX509SignatureReport(CString(signedXml.c_str()));
        EXPECT_EQ(VR::Error, report.GetState());
        EXPECT_EQ(c.reason, report.GetReason());
        EXPECT_EQ(VR::Error, Verify(signedXml));
    }
    EXPECT_GE(checked, 4);
}

// Whether a second signature is allowed depends on the one already there. The XPath form ignores
// all signatures and tolerates a later one; the enveloped form leaves out only itself, so anything
// added afterwards changes its digest.
TEST_F(CsXmlDSignatureTest, TwoSignaturesOfEachForm)
{
    // The ISDOC filter leaves every signature out of the digest, so a second signature keeps the first valid.
    const std::string xpathOnce = Sign(s_Signer, kInvoice, HashAlgorithm::haSHA256, CsXmlDSignature::FormIsdocXPath);
    const std::string xpathTwice = Sign(s_Second, xpathOnce, HashAlgorithm::haSHA256, CsXmlDSignature::FormIsdocXPath);
    ASSERT_FALSE(xpathTwice.empty());
    // The blank in the pattern keeps "<SignatureMethod" and "<SignatureValue" out of the count.
    EXPECT_EQ(2, Count(xpathTwice, "<Signature "));
    EXPECT_EQ(VR::Valid, Verify(xpathTwice));
    // With two signers in the document, the certificate reported is that of the first signature.
    EXPECT_EQ(CString("Velmora Signer"),
              CsXmlDSignature::GetX509MemorySignatureCert(CString(xpathTwice.c_str())).GetCertificateName());

    // The plain enveloped form covers what follows it: a second signature would break the first, so signing
    // such a document is refused, in memory and in a file, and the file stays as it was.
    const std::string envelopedOnce = Sign(s_Signer, kInvoice);
    ASSERT_FALSE(envelopedOnce.empty());
    EXPECT_EQ("", Sign(s_Second, envelopedOnce));
    // Read the reason directly after the signing it belongs to: the successful signing at the end
    // of this test sets it back to ReasonNone.
    EXPECT_EQ(VR::ReasonExistingSignature, CsXmlDSignature::GetLastSigningReason());
    // Choosing the XPath form for the second signature does not help, as it is the existing
    // enveloped signature that would be broken.
    EXPECT_EQ("", Sign(s_Second, envelopedOnce, HashAlgorithm::haSHA256, CsXmlDSignature::FormIsdocXPath));
    const std::string path = s_pScratch->Write("signed-once.xml", envelopedOnce);
    EXPECT_EQ(0, CsXmlDSignature::SignXmlFileX509(HashAlgorithm::haSHA256, Record(s_Second), CString(path.c_str())));
    EXPECT_EQ(VR::ReasonExistingSignature, CsXmlDSignature::GetLastSigningReason());
    EXPECT_EQ(envelopedOnce, IsdocSamples::ReadFile(path));
    EXPECT_EQ(VR::Valid, CsXmlDSignature::VerifyXmlFileX509Signature(CString(path.c_str())));
    EXPECT_TRUE(Xmlsec1Verifies(path));
    // After the ISDOC form, the exclusive form may follow: both verify.
    const std::string mixed = Sign(s_Second, xpathOnce);
    ASSERT_FALSE(mixed.empty());
    EXPECT_EQ(VR::ReasonNone, CsXmlDSignature::GetLastSigningReason());
    EXPECT_EQ(VR::Valid, Verify(mixed));
}

// The verdict says only that the document is unchanged since it was signed with the key of its
// certificate. Callers who care who signed must ask the certificate for its chain as well: the
// stranger's signature is Valid although its chain is untrusted.
TEST_F(CsXmlDSignatureTest, SignerChainIsCheckedApartFromTheVerdict)
{
    const std::string trusted = Sign(s_Signer, kInvoice);
    const std::string stranger = Sign(s_Untrusted, kInvoice);
    EXPECT_EQ(VR::Valid, Verify(trusted));
    EXPECT_EQ(VR::Valid, Verify(stranger));

    const CsCertInfo trustedInfo = CsXmlDSignature::GetX509MemorySignatureCert(CString(trusted.c_str()));
    EXPECT_TRUE(trustedInfo.IsLoaded());
    EXPECT_TRUE(trustedInfo.IsChainTrusted());
    const CsCertInfo strangerInfo = CsXmlDSignature::GetX509MemorySignatureCert(CString(stranger.c_str()));
    EXPECT_TRUE(strangerInfo.IsLoaded());
    EXPECT_EQ(CsCertInfo::ChainUntrusted, strangerInfo.GetChainTrust());
    EXPECT_FALSE(strangerInfo.GetChainError().IsEmpty());
    // An unsigned document gives a record that is not loaded, so test IsLoaded before using its
    // other values.
    EXPECT_FALSE(CsXmlDSignature::GetX509MemorySignatureCert(CString(kInvoice)).IsLoaded());
}

// Takes xmlsec1 as the reference for each signed sample in the shared folder, so a sample added
// there is covered without a change here.
TEST_F(CsXmlDSignatureTest, RealSignedSamplesVerifyAsXmlsec1Says)
{
    int signedSamples = 0;
    for (const auto& entry : std::filesystem::directory_iterator(IsdocSamples::SharedPath("samples")))
    {
        if (entry.path().extension() != ".isdoc")
        {
            continue;
        }
        SCOPED_TRACE(entry.path().filename().string());
        const std::string path = entry.path().string();
        const VR::ValidationResult ours = CsXmlDSignature::VerifyXmlFileX509Signature(CString(path.c_str()));
        if (IsdocSamples::ReadFile(path).find("<Signature") == std::string::npos)
        {
            EXPECT_EQ(VR::NoSignature, ours);
            continue;
        }
        ++signedSamples;
        // Both states mean an intact signature. They are joined because xmlsec1, run with
        // --insecure, does not object to an expired certificate.
        const bool valid = ours == VR::Valid || ours == VR::ValidCertificateExpired;
        // The comparison works both ways: a sample that xmlsec1 rejects must not come out as valid
        // here either.
        EXPECT_EQ(Xmlsec1Verifies(path), valid);
        // Self-signed test certificates: valid signatures, untrusted signers.
        const CsCertInfo signer = CsXmlDSignature::GetX509FileSignatureCert(CString(path.c_str()));
        EXPECT_TRUE(signer.IsLoaded());
        EXPECT_FALSE(signer.IsChainTrusted());
    }
    // Without a signed sample the loop would have compared nothing and still passed.
    EXPECT_GE(signedSamples, 1);
}

TEST_F(CsXmlDSignatureTest, EngineIsStartedPerVerificationUntilASigningKeepsIt)
{
    // Earlier tests may have left the shared executor running, and the signing below may start it
    // again. The second call therefore brings the count to 0 before the verifications are
    // observed.
    CsXmlDSignature::Uninitialize();
    const std::string good = Sign(s_Signer, kInvoice);
    CsXmlDSignature::Uninitialize();
    ASSERT_EQ(0, CsXmlDSignatureOpenSSLExecutor::GetEngineInitCount());
    // Run twice to show that a verification stops the engine it started, and that the next one can
    // start it anew.
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(VR::Valid, Verify(good));
        EXPECT_EQ(0, CsXmlDSignatureOpenSSLExecutor::GetEngineInitCount());
    }
    // A document keeps the XML layer up, so the shared executor outlives the signing.
    CsXmlDocPtr doc;
    ASSERT_EQ(1, doc->Load(CString(kInvoice), 1));
    CsXmlDocPtr signedDoc = doc->SignX509(HashAlgorithm::haSHA256, Record(s_Signer));
    ASSERT_TRUE(signedDoc);
    // From here the count stays at 1: the verification that follows uses the executor the signing
    // left behind and does not start a second one.
    EXPECT_EQ(1, CsXmlDSignatureOpenSSLExecutor::GetEngineInitCount());
    EXPECT_EQ(VR::Valid, signedDoc->ValidateX509Signature());
    EXPECT_EQ(1, CsXmlDSignatureOpenSSLExecutor::GetEngineInitCount());
    // The engine can be taken down while both documents still exist; the count returns to 0
    // whatever they hold.
    CsXmlDSignature::Uninitialize();
    EXPECT_EQ(0, CsXmlDSignatureOpenSSLExecutor::GetEngineInitCount());
}

// A failed signing has to be seen by the caller: a null document or a return of 0, with the source
// document or file unchanged.
TEST_F(CsXmlDSignatureTest, DocumentSigningFailsVisibly)
{
    CsXmlDocPtr doc;
    ASSERT_EQ(1, doc->Load(CString(kInvoice), 1));
    EXPECT_EQ(VR::NoSignature, doc->ValidateX509Signature());
    EXPECT_FALSE(doc->GetX509CertInfo().IsLoaded());

    // A record without a private key, or one whose certificate is not in its store, signs nothing.
    CsCertInfo noKey(s_Signer.Cert());
    EXPECT_FALSE(doc->SignX509(HashAlgorithm::haSHA256, noKey));
    // Has the subject name of the stored signer but is a newly made certificate. Since its store
    // and key flag are set as for a good record, only the certificate itself can cause the
    // refusal: finding the same name in the store must not be enough to sign with that key.
    CsCertInfo missing(TC::MakeCert("Velmora Signer", &s_Ca, -3600, 86400, false).Cert());
    missing.Store = CsCertStore::storeMy;
    missing.bHasPrivateKey = 1;
    EXPECT_FALSE(doc->SignX509(HashAlgorithm::haSHA256, missing));
    EXPECT_EQ(VR::NoSignature, doc->ValidateX509Signature());

    // A signing with an existing signature adds its own template rather than re-signing the old one.
    CsXmlDocPtr signedDoc = doc->SignX509(HashAlgorithm::haSHA384, Record(s_Signer));
    ASSERT_TRUE(signedDoc);
    EXPECT_EQ(VR::Valid, signedDoc->ValidateX509Signature());
    EXPECT_EQ(CString("Velmora Signer"), signedDoc->GetX509CertInfo().GetCertificateName());
    EXPECT_TRUE(signedDoc->GetX509CertInfo().IsChainTrusted());

    // A file is left as it was when signing fails.
    const std::string path = s_pScratch->Write("unsigned.xml", kInvoice);
    EXPECT_EQ(0, CsXmlDSignature::SignXmlFileX509(HashAlgorithm::haSHA256, missing, CString(path.c_str())));
    EXPECT_EQ(kInvoice, IsdocSamples::ReadFile(path));
    EXPECT_EQ(1, CsXmlDSignature::SignXmlFileX509(HashAlgorithm::haSHA256, Record(s_Signer), CString(path.c_str())));
    EXPECT_EQ(VR::Valid, CsXmlDSignature::VerifyXmlFileX509Signature(CString(path.c_str())));
    // A file that cannot be read is an Error and not NoSignature, so callers can tell it from an
    // unsigned document.
    EXPECT_EQ(VR::Error,
              CsXmlDSignature::VerifyXmlFileX509Signature(CString(s_pScratch->PathOf("missing.xml").c_str())));
}

// The signature is placed in one element (the head) and covers another, which is named by its ID
// attribute. The value "SoapBody" becomes the reference "#SoapBody".
TEST_F(CsXmlDSignatureTest, PartSignatureCoversTheReferencedElement)
{
    CsXmlDocPtr doc;
    ASSERT_EQ(
        1, doc->Load(CString("<m:Msg xmlns:m=\"urn:m\"><m:Head/><m:Body Id=\"SoapBody\"><m:X>1</m:X></m:Body></m:Msg>"),
                     1));
    // XPath knows no prefixes from the document by itself, so m must be bound before the two
    // SelectNode calls.
    doc->SetSelectionNamespace("xmlns:m=urn:m");
    CsXmlNodePtr head = doc->SelectNode("/m:Msg/m:Head");
    CsXmlNodePtr id = doc->SelectNode("/m:Msg/m:Body/@Id");
    ASSERT_TRUE(head);
    ASSERT_TRUE(id);
    EXPECT_FALSE(doc->SignX509Part(HashAlgorithm::haSHA256, CsCertInfo(s_Signer.Cert()), head, CsXmlAttributePtr(id)));
    CsXmlDocPtr signedDoc = doc->SignX509Part(HashAlgorithm::haSHA512, Record(s_Signer), head, CsXmlAttributePtr(id));
    ASSERT_TRUE(signedDoc);
    CString text;
    // Set before saving, since blanks added inside the body would become part of what its digest
    // covers and the saved text would no longer verify.
    signedDoc->SetIndent(0);
    ASSERT_EQ(1, signedDoc->SaveToString(text));
    const std::string xml = text.GetString();
    EXPECT_NE(xml.find("URI=\"#SoapBody\""), std::string::npos);
    // For a part, the algorithm passed in selects the digest only: SHA-512 was asked for, and the
    // signature method is still RSA-SHA256.
    EXPECT_NE(xml.find("rsa-sha256"), std::string::npos);
    EXPECT_NE(xml.find("xmlenc#sha512"), std::string::npos);
    // A signature of a part is not a signature of the whole document: not verified as one.
    EXPECT_EQ(VR::Error, signedDoc->ValidateX509Signature());
    EXPECT_EQ(VR::ReasonNotChildOfRoot, signedDoc->ValidateX509SignatureReport().GetReason());
    // The tool has to be told that Id of Body is an ID, or it could not resolve the reference.
    EXPECT_TRUE(Xmlsec1Verifies(s_pScratch->Write("part.xml", xml), "--id-attr:Id Body"));
}

// A SOAP message signs its body from its security header; only that form verifies there.
TEST_F(CsXmlDSignatureTest, SoapBodySignedInTheSecurityHeaderVerifiesAndTamperingIsCaught)
{
    CsXmlDocPtr payload;
    ASSERT_EQ(1, payload->Load(CString("<faktura xmlns=\"urn:example\"><castka>100</castka></faktura>"), 1));
    // The certificate travels either in KeyInfo itself or in a binary security token that KeyInfo
    // refers to; verification must find it in both places.
    for (int useToken : {0, 1})
    {
        SCOPED_TRACE(useToken ? "binary security token" : "certificate in KeyInfo");
        CsSoapMsgPtr message = CsSoapMsg::CreateSoap(payload);
        message->CreateWSSEUsernameToken("uzivatel", "heslo", 0, 0);
        CsXmlDocPtr signedDoc = message->SignX509(HashAlgorithm::haSHA256, Record(s_Signer), useToken);
        // On failure the message returns a document without a root element, not a null one, so the
        // root is what has to be checked.
        ASSERT_NE(nullptr, signedDoc->GetDocumentRootElement().Ptr());
        EXPECT_EQ(std::string::npos, std::string(message->GetText(0).Str()).find("Signature"))
            << "the message itself stays unsigned";
        const std::string text = signedDoc->GetText().m_Value.Str();
        const std::size_t username = text.find("<wsse:UsernameToken");
        const std::size_t token = text.find("<wsse:BinarySecurityToken");
        const std::size_t signature = text.find("Signature");
        ASSERT_NE(std::string::npos, signature) << text;
        // The positions in the text stand for the order of elements in the security header: user
        // name token, then the binary token if there is one, then the signature.
        EXPECT_LT(username, signature);
        EXPECT_NE(std::string::npos, text.find("wsu:Id=\"SoapBody\""));
        if (useToken)
        {
            EXPECT_LT(username, token);
            EXPECT_LT(token, signature);
            EXPECT_NE(std::string::npos, text.find("<wsse:Reference URI=\"#x509cert\""));
            EXPECT_NE(std::string::npos, text.find("x509-token-profile-1.0#X509v3"));
        }
        else
        {
            EXPECT_EQ(std::string::npos, token);
        }

        // The text is loaded into a new message, so the verdict rests on what was written out and
        // not on state kept from signing.
        CsSoapMsgPtr received;
        ASSERT_EQ(1, received->Load(CString(text.c_str()), 1));
        EXPECT_EQ(CsSignatureValidationResult::Valid, received->ValidateX509Signature());

        std::string tampered = text;
        // Both literals are 11 characters long, so only the amount changes and the rest of the
        // message keeps its place.
        tampered.replace(tampered.find("<castka>100"), 11, "<castka>900");
        ASSERT_EQ(1, received->Load(CString(tampered.c_str()), 1));
        EXPECT_EQ(CsSignatureValidationResult::Invalid, received->ValidateX509Signature());

        // The signed body moved into the header and another one put in its place.
        std::string wrapped = text;
        const std::size_t bodyStart = wrapped.find("<soap:Body");
        // The 12 is the length of "</soap:Body>", so the copied piece includes its end tag. The
        // copy carries its wsu:Id along, which leaves two elements answering to "SoapBody", and
        // the message must then be refused.
        wrapped.insert(wrapped.find("</wsse:Security>"), wrapped.substr(bodyStart, wrapped.find("</soap:Body>") +
                                                                                        12 - bodyStart));
        ASSERT_EQ(1, received->Load(CString(wrapped.c_str()), 1));
        EXPECT_EQ(CsSignatureValidationResult::Invalid, received->ValidateX509Signature());
    }

    // Without a private key nothing is signed, and no unsigned copy comes back.
    CsSoapMsgPtr message = CsSoapMsg::CreateSoap(payload);
    EXPECT_EQ(nullptr, message->SignX509(HashAlgorithm::haSHA256, CsCertInfo(s_Signer.Cert()), 1)
                           ->GetDocumentRootElement()
                           .Ptr());
    // A document that is not a SOAP envelope: signing gives the same empty document as a missing
    // key, and verification answers Invalid.
    CsSoapMsgPtr uninitialised;
    uninitialised->Load(CString("<a/>"), 1);
    EXPECT_EQ(nullptr,
              uninitialised->SignX509(HashAlgorithm::haSHA256, Record(s_Signer), 1)->GetDocumentRootElement().Ptr());
    EXPECT_EQ(CsSignatureValidationResult::Invalid, uninitialised->ValidateX509Signature());
    // A body without wsu:Id, and a token without a signature.
    EXPECT_EQ(CsSignatureValidationResult::Invalid, CsSoapMsg::CreateSoap(payload)->ValidateX509Signature());
    CsSoapMsgPtr tokenOnly;
    ASSERT_EQ(1, tokenOnly->Load(CString("<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                                         "<soap:Header><wsse:Security xmlns:wsse=\"http://docs.oasis-open.org/wss/2004/"
                                         "01/oasis-200401-wss-wssecurity-secext-1.0.xsd\"><wsse:BinarySecurityToken>"
                                         "AAAA</wsse:BinarySecurityToken></wsse:Security></soap:Header><soap:Body/>"
                                         "</soap:Envelope>"),
                                 1));
    EXPECT_EQ(CsSignatureValidationResult::NoSignature, tokenOnly->ValidateX509Signature());
}
