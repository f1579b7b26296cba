// SPDX-License-Identifier: MIT
#include "common/CsCrypto.h"

#include "Sandbox.h"
#include "TestCertificates.h"
#include "common/CsAsn1Element.h"
#include "common/CsCertStore.h"
#include "common/CsCryptoHash.h"

#include <gtest/gtest.h>
#include <openssl/cms.h>
#include <openssl/x509v3.h>

#include <cstdlib>
#include <string>
#include <utility>

namespace TC = TestCertificates;

// Checks the CsCrypto helpers against each other and against messages made by the openssl command,
// then the DER header reader CsAsn1Element. The pass-phrase test makes keys and round-trips a text
// with the same digest and algorithm numbers. Both message tests point XDG_DATA_HOME at a Sandbox
// before they use the certificate store, write certificates built in the test into the store
// folders as files, and verify messages against them. The helpers in the anonymous namespace
// change one property of a message or certificate so that its effect shows alone. The variable
// belongs to the whole process, so both tests unset it at their end.
TEST(CsCryptoTest, SymmetricKeysTakeTheirSecretFromThePassPhraseDigest)
{
    struct Case
    {
        const char* name;
        int digest;
        int algorithm;
        bool created;
        // Expected length of m_Secret in bytes; 0 goes with each refused request, so a failed call
        // must leave the new key without a secret.
        std::size_t secret;
    };
    // The digest's length decides which keys can be made. SHA-256 gives 32 bytes and SHA-1 gives
    // 20: AES takes the 32 and refuses the 20, DES refuses the 32, and RC2 under number 3 takes
    // the 20 as they are. Numbers 4 and 5 end with fewer bytes than the digest has, 16 and 5.
    const Case cases[] = {
        {"AES with SHA-256", HashAlgorithm::haSHA256, 0, true, 32},
        {"AES with SHA-1 (20 bytes)", HashAlgorithm::haSHA1, 0, false, 0},
        {"DES with SHA-256 (not 8 bytes)", HashAlgorithm::haSHA256, 1, false, 0},
        {"RC2", HashAlgorithm::haSHA1, 3, true, 20},
        {"RC2 40 bits padded", HashAlgorithm::haSHA256, 4, true, 16},
        {"RC2 40 bits", HashAlgorithm::haSHA256, 5, true, 5},
        {"RC4", HashAlgorithm::haSHA256, 6, true, 32},
        {"no algorithm 7", HashAlgorithm::haSHA256, 7, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new key for each row, so that a secret from the row before cannot satisfy the size
        // check.
        CsCrypto::CsSymmetricKey key;
        EXPECT_EQ(c.created, CsCrypto::CreateSymmetricKey("heslo", c.digest, c.algorithm, key));
        EXPECT_EQ(c.secret, key.m_Secret.size());
        // Number 4 keeps 5 bytes of key and fills up to 16 with zeros: 16 - 5 = 11 zero bytes from
        // index 5 on.
        if (c.algorithm == 4 && c.created)
        {
            EXPECT_EQ(std::vector<unsigned char>(11, 0),
                      std::vector<unsigned char>(key.m_Secret.begin() + 5, key.m_Secret.end()));
        }
        if (c.created)
        {
            // The accented letters take more than one byte each in UTF-8, so a round trip that
            // counted letters instead of bytes would cut the text.
            const CString cipherText = CsCrypto::EncryptTextToBase64("Žluťoučký kůň", "heslo", c.digest, c.algorithm);
            ASSERT_FALSE(cipherText.IsEmpty());
            EXPECT_EQ(CString("Žluťoučký kůň"),
                      CsCrypto::DecryptBase64Text(cipherText, "heslo", c.digest, c.algorithm));
            // RC4 is a stream cipher and has no padding: a wrong key yields wrong bytes but no
            // error, so an empty result cannot be expected of it.
            if (c.algorithm != 6)
            {
                // A block cipher's padding does not check out under another key.
                EXPECT_TRUE(CsCrypto::DecryptBase64Text(cipherText, "jiné", c.digest, c.algorithm).IsEmpty());
            }
        }
    }
}

// Takes one text through encryption, signing and verification with a signer whose key is found
// through the user's store. The order matters: VerifyMessage has to fail before the CA file is
// written and succeed after it, and the detached checks rely on that file being there.
TEST(CsCryptoTest, MessagesRoundTripAndCheckTheSignersTrust)
{
    Sandbox sandbox;
    setenv("XDG_DATA_HOME", sandbox.Path().c_str(), 1);
    const TC::Pair ca = TC::MakeCert("Crypto CA", nullptr, -60, 86400, true);
    // Issued by the CA above, so the signer's chain has two certificates and ends at the CA.
    const TC::Pair signer = TC::MakeCert("Crypto Signer", &ca, -60, 86400, false);
    const std::string my = CsCertStore::GetFolder(CsCertStore::storeMy).GetString();
    // A PKCS#12 file can carry the private key beside the certificate, which the HasPrivateKey
    // check below depends on.
    TC::WriteP12(my + "/signer.p12", signer);
    const CsCertInfo record = CsCertInfo::FindBySubject("Crypto Signer", CsCertStore::storeMy);
    ASSERT_TRUE(record.HasPrivateKey());
    const std::string text = "Faktura 2025/001";

    CsList<unsigned char> enveloped;
    ASSERT_TRUE(CsCrypto::EncryptMessage(record, text.data(), static_cast<int>(text.size()), enveloped));
    CsList<unsigned char> opened;
    // The call gets the message alone and no record, so it has to find the recipient's key by
    // itself.
    ASSERT_TRUE(CsCrypto::DecryptMessage(enveloped.GetData(), static_cast<int>(enveloped.GetSize()), opened));
    EXPECT_EQ(text,
              std::string(reinterpret_cast<const char*>(opened.GetData()), static_cast<std::size_t>(opened.GetSize())));

    CsList<unsigned char> signedMessage;
    // With false the message carries its content, which is why VerifyMessage can hand the text
    // back later.
    ASSERT_TRUE(CsCrypto::SignMessage(record, text.data(), static_cast<int>(text.size()), false, signedMessage));
    const CsList<CString> oids =
        CsCrypto::GetDigestAlgorithmOids(signedMessage.GetData(), static_cast<int>(signedMessage.GetSize()));
    ASSERT_EQ(1, oids.GetSize());
    // This is the identifier of SHA-256. SignMessage has no digest parameter, so the choice is its
    // own.
    EXPECT_EQ(CString("2.16.840.1.101.3.4.2.1"), oids[0]);
    // With just the first 49 bytes the message ends early, and the answer is an empty list, not a
    // partial one.
    EXPECT_EQ(0, CsCrypto::GetDigestAlgorithmOids(signedMessage.GetData(), 49).GetSize());

    // The signer's chain does not reach a trusted root until its CA is in the user's "Root" store.
    CsList<unsigned char> content;
    // The same bytes are verified here and again after the CA is written, so the store alone turns
    // false into true.
    EXPECT_FALSE(CsCrypto::VerifyMessage(signedMessage.GetData(), static_cast<int>(signedMessage.GetSize()), content));
    // No call announces the new file, so the verification below has to see the store as it is now,
    // not as it was at the failed attempt.
    TC::WriteText(std::string(CsCertStore::GetFolder(CsCertStore::storeRoot).GetString()) + "/ca.pem",
                  TC::Pem(ca.Cert()));
    ASSERT_TRUE(CsCrypto::VerifyMessage(signedMessage.GetData(), static_cast<int>(signedMessage.GetSize()), content));
    EXPECT_EQ(text, std::string(reinterpret_cast<const char*>(content.GetData()),
                                static_cast<std::size_t>(content.GetSize())));

    // Detached: checked against a digest computed elsewhere, or against the content.
    CsList<unsigned char> detached;
    ASSERT_TRUE(CsCrypto::SignMessage(record, text.data(), static_cast<int>(text.size()), true, detached));
    // d2i_CMS_ContentInfo moves the pointer it is given past the bytes it read, so it works on a
    // copy.
    const unsigned char* p = detached.GetData();
    CMS_ContentInfo* cms = d2i_CMS_ContentInfo(nullptr, &p, static_cast<long>(detached.GetSize()));
    ASSERT_NE(nullptr, cms);
    std::shared_ptr<CsHashData> digest;
    ASSERT_TRUE(CsCrypto::ComputeHash(HashAlgorithm::haSHA256, text.data(), text.size(), digest));
    CsList<std::shared_ptr<CsHashData>> digests;
    digests.Add(digest);
    // With null content and length 0, the digest in the list stands for the text.
    EXPECT_TRUE(CsCrypto::VerifyDetachedMessage(cms, digests, nullptr, 0));
    std::shared_ptr<CsHashData> wrong;
    ASSERT_TRUE(CsCrypto::ComputeHash(HashAlgorithm::haSHA256, "jiná", 4, wrong));
    CsList<std::shared_ptr<CsHashData>> wrongDigests;
    wrongDigests.Add(wrong);
    EXPECT_FALSE(CsCrypto::VerifyDetachedMessage(cms, wrongDigests, nullptr, 0));
    // With an empty list the content itself is checked: the signed text passes, and the single
    // letter below fails.
    EXPECT_TRUE(CsCrypto::VerifyDetachedMessage(cms, CsList<std::shared_ptr<CsHashData>>(), text.data(),
                                                static_cast<int>(text.size())));
    EXPECT_FALSE(CsCrypto::VerifyDetachedMessage(cms, CsList<std::shared_ptr<CsHashData>>(), "x", 1));
    // The test owns the parsed message and frees it once, after four verifications that all had to
    // leave it usable.
    CMS_ContentInfo_free(cms);

    CsList<unsigned char> signature;
    EXPECT_TRUE(
        CsCrypto::SignData(HashAlgorithm::haSHA256, record, text.data(), static_cast<int>(text.size()), signature));
    // A 2048-bit RSA key gives signatures of 2048 / 8 = 256 bytes.
    EXPECT_EQ(256, signature.GetSize());
    EXPECT_FALSE(
        CsCrypto::SignData(HashAlgorithm::haMD5, record, text.data(), static_cast<int>(text.size()), signature));
    CsList<unsigned char> exported;
    // For this record kinds 1 and 2 can be exported and 3 is refused; the return values are
    // checked, not the bytes.
    EXPECT_TRUE(CsCrypto::ExportKey(record, 1, exported));
    EXPECT_TRUE(CsCrypto::ExportKey(record, 2, exported));
    EXPECT_FALSE(CsCrypto::ExportKey(record, 3, exported));
    unsetenv("XDG_DATA_HOME");
}

namespace
{
// The DER object identifier of id-data (1.2.840.113549.1.7.1); its last byte 5 makes digestedData.
const std::string kIdData("\x06\x09\x2A\x86\x48\x86\xF7\x0D\x01\x07\x01", 11);

// The message with its inner content type (the first id-data in it: the encapsulated content's type, which comes
// before the signed attributes) turned into digestedData; the signature stays as it was.
std::string WithInnerTypeChanged(std::string der)
{
    // The pattern starts with the tag 06 and length 09, so it matches a whole identifier. The
    // later copy in the signed attributes keeps its value, and that makes the two types disagree.
    const std::size_t at = der.find(kIdData);
    if (at != std::string::npos)
    {
        // One byte replaces another, so the DER lengths around it stay right and the message still
        // parses.
        der[at + kIdData.size() - 1] = 0x05;
    }
    return der;
}

// The caller owns the result and frees it with CMS_ContentInfo_free; bytes that do not parse give
// null.
CMS_ContentInfo* ReadDer(const std::string& der)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(der.data());
    return d2i_CMS_ContentInfo(nullptr, &p, static_cast<long>(der.size()));
}

// A certificate of the CA for the subject with the given extended key usage.
TC::Pair SignerWithUsage(const std::string& name, const TC::Pair& ca, const char* usage)
{
    TC::Pair pair = TC::MakeCert(name, &ca, -60, 86400, false);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, ca.Cert(), pair.Cert(), nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, NID_ext_key_usage, usage);
    // The certificate stores its own copy, so the extension is freed right after; -1 appends it
    // behind the others.
    X509_add_ext(pair.Cert(), ext, -1);
    X509_EXTENSION_free(ext);
    // The signature covers the extensions, so the CA has to sign again after the change; with the
    // old signature the chain would fail whatever the usage.
    X509_sign(pair.Cert(), ca.Key(), EVP_sha256());
    return pair;
}
} // namespace

// Messages made by the openssl command: the signed content type must be the inner one, and both verifications
// check the signer's chain for the same purpose.
TEST(CsCryptoTest, SignedContentTypeMustBeTheInnerTypeAndBothVerificationsAgree)
{
    Sandbox sandbox;
    setenv("XDG_DATA_HOME", sandbox.Path().c_str(), 1);
    const TC::Pair ca = TC::MakeCert("Type CA", nullptr, -60, 86400, true);
    // The CA is in place from the start, so a refusal below comes from the message or the signer's
    // usage.
    TC::WriteText(std::string(CsCertStore::GetFolder(CsCertStore::storeRoot).GetString()) + "/ca.pem",
                  TC::Pem(ca.Cert()));
    const TC::Pair signer = TC::MakeCert("Type Signer", &ca, -60, 86400, false);
    sandbox.Write("signer.pem", TC::Pem(signer.Cert()));
    sandbox.Write("signer.key", TC::KeyPem(signer.Key()));
    const std::string text = "Faktura 2025/002";
    sandbox.Write("content.txt", text);
    // Signs content.txt with whatever signer.pem and signer.key hold at the time of the call, so
    // rewriting these two files changes the signer.
    auto sign = [&](const std::string& options, const std::string& name)
    {
        // -binary keeps the content's bytes free of line-end conversion, and -md sha256 matches
        // the digest computed below.
        const std::string command =
            "cd '" + sandbox.Path() + "' && openssl cms -sign -binary -md sha256 -in content.txt " +
            "-signer signer.pem -inkey signer.key -outform DER -out " + name + " " + options + " > /dev/null 2>&1";
        EXPECT_EQ(0, std::system(command.c_str())) << options;
        return sandbox.Read(name);
    };
    std::shared_ptr<CsHashData> digest;
    ASSERT_TRUE(CsCrypto::ComputeHash(HashAlgorithm::haSHA256, text.data(), text.size(), digest));
    CsList<std::shared_ptr<CsHashData>> digests;
    digests.Add(digest);
    const CsList<std::shared_ptr<CsHashData>> none;

    const std::string attached = sign("-nodetach", "attached.der");
    const std::string detached = sign("", "detached.der");
    // Without signed attributes the signature covers the content directly, and the message has no
    // signed content type.
    const std::string noAttributes = sign("-nodetach -noattr", "plain.der");
    // A message whose signed and inner types agree on another type than data.
    const std::string otherType = sign("-nodetach -econtent_type 1.2.840.113549.1.7.5", "other.der");
    // Without the identifier WithInnerTypeChanged would return the message unaltered, and the
    // changed rows would test nothing.
    ASSERT_NE(std::string::npos, attached.find(kIdData));
    ASSERT_NE(std::string::npos, detached.find(kIdData));
    struct Case
    {
        const char* name;
        std::string der;
        bool valid;
    };
    // CMS allows signed attributes to be absent only when the inner type is data, so the changed
    // message without attributes has to fail although it has no signed type to compare.
    const Case cases[] = {
        {"attached", attached, true},
        {"attached, inner type changed", WithInnerTypeChanged(attached), false},
        {"detached", detached, true},
        {"detached, inner type changed", WithInnerTypeChanged(detached), false},
        {"no signed attributes", noAttributes, true},
        {"no signed attributes, inner type changed", WithInnerTypeChanged(noAttributes), false},
        {"signed and inner type agree", otherType, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.der.empty());
        // Signed content is not encrypted, so the text can be found in a message that carries it;
        // its absence marks a detached one.
        const bool isDetached = c.der.find(text) == std::string::npos;
        CsList<unsigned char> content;
        if (!isDetached)
        {
            EXPECT_EQ(c.valid, CsCrypto::VerifyMessage(c.der.data(), static_cast<int>(c.der.size()), content));
        }
        CMS_ContentInfo* cms = ReadDer(c.der);
        ASSERT_NE(nullptr, cms);
        EXPECT_EQ(c.valid, CsCrypto::VerifyDetachedMessage(cms, none, text.data(), static_cast<int>(text.size())));
        EXPECT_EQ(c.valid, CsCrypto::VerifyDetachedMessage(cms, digests, text.data(), static_cast<int>(text.size())));
        if (!isDetached)
        {
            // With neither digest nor text given, the content inside the message has to serve,
            // which a detached one does not have.
            EXPECT_EQ(c.valid, CsCrypto::VerifyDetachedMessage(cms, none, nullptr, 0));
        }
        CMS_ContentInfo_free(cms);
    }

    // A signer certified for servers only is refused by both, one certified for e-mail protection by neither.
    for (const auto& [usage, valid] : {std::pair<const char*, bool>{"serverAuth", false}, {"emailProtection", true}})
    {
        SCOPED_TRACE(usage);
        const TC::Pair restricted = SignerWithUsage(std::string("Usage ") + usage, ca, usage);
        // Certificate and key are replaced together, because openssl needs the pair to match.
        sandbox.Write("signer.pem", TC::Pem(restricted.Cert()));
        sandbox.Write("signer.key", TC::KeyPem(restricted.Key()));
        const std::string der = sign("-nodetach", std::string(usage) + ".der");
        CsList<unsigned char> content;
        EXPECT_EQ(valid, CsCrypto::VerifyMessage(der.data(), static_cast<int>(der.size()), content));
        CMS_ContentInfo* cms = ReadDer(der);
        ASSERT_NE(nullptr, cms);
        EXPECT_EQ(valid, CsCrypto::VerifyDetachedMessage(cms, digests, nullptr, 0));
        EXPECT_EQ(valid, CsCrypto::VerifyDetachedMessage(cms, none, nullptr, 0));
        CMS_ContentInfo_free(cms);
    }
    unsetenv("XDG_DATA_HOME");
}

TEST(CsAsn1ElementTest, HeadersAreReadWithinTheirBuffer)
{
    // 0x82 says that two length bytes follow, and 0x01 0x00 is 256.
    const unsigned char longForm[] = {0x30, 0x82, 0x01, 0x00};
    std::vector<unsigned char> buffer(longForm, longForm + 4);
    buffer.resize(4 + 256, 0);
    const CsAsn1Element element(buffer.data(), buffer.data() + buffer.size());
    EXPECT_EQ(0x30, element.m_iTag);
    // Counts the length bytes without the tag: 82 01 00 is 3, and the total is 1 + 3 + 256 = 260.
    EXPECT_EQ(3, element.m_iHeaderLength);
    EXPECT_EQ(256, element.m_iContentLength);
    EXPECT_EQ(260, element.GetTotalLength());
    // The same header over a buffer that ends early is not read.
    EXPECT_FALSE(CsAsn1Element(buffer.data(), buffer.data() + 100).IsValid());
    // 0x85 announces five length bytes, more than 32 bits hold; their value, about 4.3 billion,
    // also lies far past the buffer.
    const unsigned char tooLong[] = {0x30, 0x85, 1, 1, 1, 1, 1};
    EXPECT_FALSE(CsAsn1Element(tooLong, tooLong + sizeof tooLong).IsValid());
    // A sequence of 6 content bytes: an integer (02 01 05) and an octet string (04 01 07).
    const unsigned char nested[] = {0x30, 0x06, 0x02, 0x01, 0x05, 0x04, 0x01, 0x07};
    CsAsn1Element child = CsAsn1Element(nested, nested + sizeof nested).GetFirstChild();
    EXPECT_EQ(0x02, child.m_iTag);
    child.MoveNext();
    EXPECT_EQ(0x04, child.m_iTag);
    // The second step reaches the end of the parent's content, where the element turns invalid; a
    // walk over children ends this way.
    child.MoveNext();
    EXPECT_FALSE(child.IsValid());
}
