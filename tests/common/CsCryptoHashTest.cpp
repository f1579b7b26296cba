// SPDX-License-Identifier: MIT
#include "common/CsCryptoHash.h"

#include "Sandbox.h"
#include "common/CsIncrementalHash.h"
#include "common/CsMultiHash.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// The digest as OpenSSL's command line reports it, lower-case hexadecimal.
std::string OpenSslDigest(const char* option, const std::string& path)
{
    // With -r the digest comes first and a space follows it. The quotes around the path are needed
    // because some inputs have a space in their file name.
    const std::string command = std::string("openssl dgst -") + option + " -r '" + path + "' 2>/dev/null";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe) != nullptr)
        {
            output += buffer;
        }
        pclose(pipe);
    }
    // If the command printed nothing, find returns npos and the result is an empty string, which
    // the size check in the test then reports.
    return output.substr(0, output.find(' '));
}

// Pairs the HashAlgorithm value with the option name of the command line and the digest size in
// bytes.
struct Algorithm
{
    int value;
    const char* option;
    int size;
};

const Algorithm kAlgorithms[] = {
    {HashAlgorithm::haMD5, "md5", 16},       {HashAlgorithm::haSHA1, "sha1", 20},
    {HashAlgorithm::haSHA256, "sha256", 32}, {HashAlgorithm::haSHA384, "sha384", 48},
    {HashAlgorithm::haSHA512, "sha512", 64},
};
} // namespace

TEST(CsCryptoHashTest, AgreesWithOpenSslCommandLine)
{
    Sandbox scratch;
    ASSERT_FALSE(scratch.Path().empty());
    std::string big;
    // This makes 12305 bytes, three blocks of 4096 and 17 more. The pattern repeats every 251
    // bytes, so no two blocks are alike, and its first byte is zero, so text hashing has to go by
    // length and not stop at a NUL.
    for (int i = 0; i < 3 * 4096 + 17; ++i)
    {
        big.push_back(static_cast<char>(i * 131 % 251));
    }
    const struct
    {
        const char* name;
        std::string content;
    } inputs[] = {{"empty", ""},
                  {"abc", "abc"},
                  {"czech", "P\xC5\x99\xC3\xAD\xC5\xA1"
                            "ern\xC4\x9B"},
                  {"one block", std::string(4096, 'x')},
                  {"several blocks", big}};
    for (const auto& input : inputs)
    {
        const std::string path = scratch.Write(input.name, input.content);
        for (const Algorithm& a : kAlgorithms)
        {
            SCOPED_TRACE(std::string(input.name) + " " + a.option);
            const std::string expected = OpenSslDigest(a.option, path);
            // Checked first because the hash functions return an empty text on failure, which
            // would agree with an empty reference.
            ASSERT_EQ(static_cast<size_t>(a.size * 2), expected.size());
            EXPECT_EQ(expected, CsCrypto::HashFile(a.value, CString(path), 1).Str());
            EXPECT_EQ(expected, CsCrypto::HashData(a.value, input.content.data(), input.content.size(), 1).Str());
            EXPECT_EQ(expected, CsCrypto::HashText(a.value, CString(input.content), 1).Str());

            CsCrypto::CsIncrementalHash hash;
            ASSERT_TRUE(hash.Open(a.value));
            // Steps of 1000 do not line up with the 4096-byte block: that input goes in as four
            // full pieces and one of 96. For the empty input the loop does not run, so Finish has
            // to work without any Update.
            for (size_t pos = 0; pos < input.content.size(); pos += 1000)
            {
                ASSERT_TRUE(
                    hash.Update(input.content.data() + pos, std::min<size_t>(1000, input.content.size() - pos)));
            }
            ASSERT_TRUE(hash.Finish());
            EXPECT_EQ(expected, hash.GetResult()->ToHex(0).Str());
            EXPECT_EQ(a.value, hash.GetResult()->GetAlgorithm());
        }
    }
}

TEST(CsCryptoHashTest, TextFormsOfPublishedSha1Vector)
{
    // FIPS 180-2 appendix A.1.
    EXPECT_STREQ("a9993e364706816aba3e25717850c26c9cd0d89d", CsCrypto::HashText(HashAlgorithm::haSHA1, "abc", 1));
    // The last argument chooses the text form: 1 is lower-case hexadecimal, 2 upper-case, 0
    // Base64, and a form it does not know, such as 3, gives an empty text.
    EXPECT_STREQ("A9993E364706816ABA3E25717850C26C9CD0D89D", CsCrypto::HashText(HashAlgorithm::haSHA1, "abc", 2));
    EXPECT_STREQ("qZk+NkcGgWq6PiVxeFDCbJzQ2J0=", CsCrypto::HashText(HashAlgorithm::haSHA1, "abc", 0));
    EXPECT_STREQ("", CsCrypto::HashText(HashAlgorithm::haSHA1, "abc", 3));

    std::shared_ptr<CsHashData> digest;
    ASSERT_TRUE(CsCrypto::ComputeHash(HashAlgorithm::haSHA1, "abc", 3, digest));
    // This form of Base64 writes "-" where the plain one above has "+", but keeps the "=" at the
    // end.
    EXPECT_STREQ("qZk-NkcGgWq6PiVxeFDCbJzQ2J0=", digest->ToBase64(1));
    EXPECT_EQ(20, digest->GetSize());
}

TEST(CsCryptoHashTest, UnknownAlgorithmsAndMissingFilesFail)
{
    // 2 is a gap between the known values 0, 1, 3, 4 and 5, so a plain range check would not be
    // enough.
    for (int value : {-1, 2, 6, 7})
    {
        SCOPED_TRACE(value);
        EXPECT_STREQ("", CsCrypto::HashData(value, "abc", 3, 0));
        std::shared_ptr<CsHashData> digest;
        EXPECT_FALSE(CsCrypto::ComputeHash(value, "abc", 3, digest));
        EXPECT_EQ(nullptr, digest);
        CsCrypto::CsIncrementalHash hash;
        EXPECT_FALSE(hash.Open(value));
        // A failed Open leaves the object without an algorithm, as if it had never been opened.
        EXPECT_EQ(-1, hash.GetAlgorithm());
        const WCHAR* name = nullptr;
        EXPECT_FALSE(CsCrypto::HashAlgorithmName(value, &name));
    }
    Sandbox scratch;
    EXPECT_STREQ("", CsCrypto::HashFile(HashAlgorithm::haSHA256, scratch.Text("missing"), 0));
    EXPECT_STREQ("", CsCrypto::HashFile(HashAlgorithm::haSHA256, scratch.Text(), 0));
    // A failed file hash must not replace or clear what the caller passed in; the object stays,
    // still with its initial algorithm of -1.
    std::shared_ptr<CsHashData> kept = std::make_shared<CsHashData>();
    EXPECT_FALSE(CsCrypto::ComputeFileHash(HashAlgorithm::haSHA1, "/nonexistent/velmora", kept));
    ASSERT_NE(nullptr, kept);
    EXPECT_EQ(-1, kept->GetAlgorithm());
}

TEST(CsCryptoHashTest, DigestMethodIdentifiers)
{
    struct Case
    {
        const char* uri;
        int algorithm;
    };
    const Case cases[] = {
        {"http://www.w3.org/2000/09/xmldsig#md5", 0},
        {"http://www.w3.org/2000/09/xmldsig#sha1", 1},
        {"http://www.w3.org/2001/04/xmlenc#sha256", 3},
        {"http://www.w3.org/2001/04/xmldsig-more#sha384", 4},
        {"http://www.w3.org/2001/04/xmlenc#sha512", 5},
        // RSA signature-method forms written as DigestMethod by other programs.
        {"http://www.w3.org/2001/04/xmldsig-more#rsa-sha256", 3},
        {"http://www.w3.org/2001/04/xmldsig-more#rsa-sha384", 4},
        {"http://www.w3.org/2001/04/xmldsig-more#rsa-sha512", 5},
        // Anything else names no algorithm: never a silent SHA-1.
        {"", -1},
        {"http://www.w3.org/2000/09/xmldsig#SHA1", -1},
        {"http://www.w3.org/2000/09/xmldsig#rsa-sha1", -1},
        {"sha256", -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.uri);
        // The match is exact and case-sensitive: "#SHA1" and the bare "sha256" both give -1.
        EXPECT_EQ(c.algorithm, HashAlgorithm::FromUri(c.uri));
    }
    for (int value : {0, 1, 3, 4, 5})
    {
        // Only this direction is a full round trip. The RSA forms are accepted on input, but ToUri
        // always answers with the plain digest identifier, so rsa-sha256 would come back as
        // xmlenc#sha256.
        EXPECT_EQ(value, HashAlgorithm::FromUri(HashAlgorithm::ToUri(value)));
    }
    EXPECT_STREQ("http://www.w3.org/2001/04/xmlenc#sha256", HashAlgorithm::ToUri(3));
    // SHA-384 is in the xmldsig-more namespace, while SHA-256 and SHA-512 are in xmlenc, so the
    // identifiers cannot be built from one common prefix.
    EXPECT_STREQ("http://www.w3.org/2001/04/xmldsig-more#sha384", HashAlgorithm::ToUri(4));
    EXPECT_STREQ("http://www.w3.org/2001/04/xmlenc#sha512", HashAlgorithm::ToUri(5));
    EXPECT_STREQ("", HashAlgorithm::ToUri(2));
    EXPECT_STREQ("", HashAlgorithm::ToUri(-1));
}

TEST(CsCryptoHashTest, AlgorithmMappings)
{
    // Identifiers of signature algorithms are accepted as well as those of plain digests; this one
    // is RSA with SHA-256.
    EXPECT_EQ(3, CsCrypto::HashAlgorithmFromOid("1.2.840.113549.1.1.11"));
    // This is RSA-PSS, whose hash is given in its parameters, so the identifier alone names none.
    EXPECT_EQ(-1, CsCrypto::HashAlgorithmFromOid("1.2.840.113549.1.1.10"));
    EXPECT_EQ(5, CsCrypto::HashAlgorithmFromOid("2.16.840.1.101.3.4.2.3"));
    // This identifies the curve P-384, not a hash; it maps to SHA-384.
    EXPECT_EQ(4, CsCrypto::HashAlgorithmFromOid("1.3.132.0.34"));
    EXPECT_EQ(1, CsCrypto::HashAlgorithmFromOid("1.3.14.3.2.26"));
    EXPECT_EQ(0, CsCrypto::HashAlgorithmFromOid("1.2.840.113549.2.5"));
    EXPECT_EQ(-1, CsCrypto::HashAlgorithmFromOid(nullptr));

    EXPECT_EQ(0x8003u, CsCrypto::HashAlgorithmToAlgId(0));
    // Unlike the other mappings, this one does not fail for an unknown value but falls back to the
    // Windows identifier of SHA-256.
    EXPECT_EQ(0x800Cu, CsCrypto::HashAlgorithmToAlgId(2));
    EXPECT_EQ(0x800Cu, CsCrypto::HashAlgorithmToAlgId(99));
    EXPECT_EQ(0x800Eu, CsCrypto::HashAlgorithmToAlgId(5));
    const WCHAR* name = nullptr;
    ASSERT_TRUE(CsCrypto::HashAlgorithmName(3, &name));
    // The std::u16string makes this a comparison of characters; two bare pointers would be
    // compared by address.
    EXPECT_EQ(std::u16string(u"SHA256"), name);
}

TEST(CsCryptoHashTest, IncrementalHashMovesAndResets)
{
    CsCrypto::CsIncrementalHash first;
    ASSERT_TRUE(first.OpenByOid("2.16.840.1.101.3.4.2.1"));
    ASSERT_TRUE(first.Update("ab", 2));
    // The move takes place halfway through the hash: the "ab" already fed goes along, and the
    // source is left closed, so it refuses more data.
    CsCrypto::CsIncrementalHash second(std::move(first));
    EXPECT_EQ(-1, first.GetAlgorithm());
    EXPECT_FALSE(first.Update("c", 1));
    ASSERT_TRUE(second.Update("c", 1));
    // There is no result until Finish has been called, even after all the data is in.
    EXPECT_EQ(nullptr, second.GetResult());
    ASSERT_TRUE(second.Finish());
    // This is the SHA-256 of "abc", so neither the split nor the move lost a byte.
    EXPECT_STREQ("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad", second.GetResult()->ToHex(0));
    second.Reset();
    EXPECT_EQ(nullptr, second.GetResult());
    // Reset drops the algorithm together with the result, so Finish has nothing to complete.
    EXPECT_FALSE(second.Finish());
}

TEST(CsCryptoHashTest, MultiHashKeepsOneEntryPerAlgorithmInOrder)
{
    CsCrypto::CsMultiHash multi;
    // The "x" goes to no algorithm and leaves no trace: the results below are those of "abc"
    // alone.
    EXPECT_TRUE(multi.Update("x", 1)) << "an empty set succeeds";
    EXPECT_TRUE(multi.AddAlgorithm(HashAlgorithm::haSHA512));
    EXPECT_TRUE(multi.AddAlgorithm(CString("1.3.14.3.2.26")));
    // SHA-1 is already in the set through its OID. Adding it again succeeds but makes no second
    // entry, hence the two results below.
    EXPECT_TRUE(multi.AddAlgorithm(HashAlgorithm::haSHA1));
    EXPECT_FALSE(multi.AddAlgorithm(-1));
    EXPECT_FALSE(multi.AddAlgorithm(CString("1.2.3")));
    EXPECT_FALSE(multi.AddAlgorithm(2));
    ASSERT_TRUE(multi.Update("a", 1));
    ASSERT_TRUE(multi.Update("bc", 2));
    ASSERT_TRUE(multi.Finish());
    const CsList<std::shared_ptr<CsHashData>> results = multi.GetResults();
    ASSERT_EQ(2, results.GetSize());
    // The results are ordered by algorithm value, not by the order of adding: SHA-1 comes first
    // although SHA-512 was added before it.
    EXPECT_EQ(HashAlgorithm::haSHA1, results[0]->GetAlgorithm());
    EXPECT_EQ(HashAlgorithm::haSHA512, results[1]->GetAlgorithm());
    EXPECT_STREQ(CsCrypto::HashText(HashAlgorithm::haSHA512, "abc", 1), results[1]->ToHex(0));
    EXPECT_EQ(nullptr, multi.GetResult(HashAlgorithm::haMD5));
}
