// SPDX-License-Identifier: MIT
#include "isdoc/model/CsIDSupplement.h"

#include "common/HashAlgorithm.h"
#include "isdoc/model/CsIsDocFillerBase.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
// Digests of the three bytes "abc" (Base64), as published for each algorithm.
constexpr const char* kAbcMD5 = "kAFQmDzST7DWlj99KOF/cg==";
constexpr const char* kAbcSHA1 = "qZk+NkcGgWq6PiVxeFDCbJzQ2J0=";
constexpr const char* kAbcSHA256 = "ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0=";
constexpr const char* kAbcSHA384 = "ywB1P0WjXou1oD1pmsZQBycsMqsO3tFjGotgWkP/W+2AhgcroefMI1i67KE0yCWn";
constexpr const char* kAbcSHA512 =
    "3a81oZNherrMQXNJriBBMRLm+k6JqX6iCp7u5ktV05ohkpkqJ0/BqDa6PCOj/uu9RU1EI2Q86A4qmslPpUyknw==";

// The three prefixes end in "#" because Uri appends the bare algorithm name. SHA-256 and SHA-512
// are listed under the encryption prefix and SHA-384 under the "more" prefix, so the prefix cannot
// be guessed from the name.
constexpr const char* kDsig = "http://www.w3.org/2000/09/xmldsig#";
constexpr const char* kDsigMore = "http://www.w3.org/2001/04/xmldsig-more#";
constexpr const char* kXmlEnc = "http://www.w3.org/2001/04/xmlenc#";

// The joined std::string is a temporary, but CString copies its text before it disappears.
CString Uri(const char* space, const char* name)
{
    return CString((std::string(space) + name).c_str());
}

// A scratch folder of its own for each test, removed with the fixture.
class CsIDSupplementTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp creates the folder and overwrites the six X characters in place. It therefore
        // needs a writable buffer, and the pattern holds the real folder name only after the call.
        std::string pattern = (std::filesystem::temp_directory_path() / "supplement-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
    }

    void TearDown() override
    {
        // With an error code, remove_all reports problems without throwing, so a failed cleanup
        // does not fail the test.
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    // Creates or overwrites a file in the scratch folder and returns its full path. Binary mode
    // keeps the bytes exactly as given, which the digests depend on. The stream is a temporary
    // that closes at the end of its statement, so the content is written out before the path is
    // returned.
    CString WriteFile(const char* name, const std::string& content)
    {
        const std::filesystem::path path = m_folder / name;
        std::ofstream(path, std::ios::binary) << content;
        return CString(path.string().c_str());
    }

    // Builds a path without creating anything, which is how the tests name a missing file.
    CString PathOf(const char* name) const { return CString((m_folder / name).string().c_str()); }

    std::filesystem::path m_folder;
};

// A failed ASSERT leaves just this helper, not the test that called it; the calling test would run
// on with the failure recorded.
void MarkFilledAndValid(CsSupplementPtr& supplement)
{
    supplement->SetFilled();
    ASSERT_EQ(supplement->IsSet(), 1);
}
} // namespace

TEST_F(CsIDSupplementTest, ChecksTheFileWithTheMethodItNames)
{
    const CString path = WriteFile("abc.txt", "abc");
    struct Case
    {
        const char* name;
        CString method;
        const char* digest;
    };
    // A digest URI and its rsa form name the same hash: "sha256" and "rsa-sha256" both expect
    // kAbcSHA256. The signature part of the name plays no role in the check.
    const Case cases[] = {
        {"md5", Uri(kDsig, "md5"), kAbcMD5},
        {"sha1", Uri(kDsig, "sha1"), kAbcSHA1},
        {"sha256 digest uri", Uri(kXmlEnc, "sha256"), kAbcSHA256},
        {"sha384 digest uri", Uri(kDsigMore, "sha384"), kAbcSHA384},
        {"sha512 digest uri", Uri(kXmlEnc, "sha512"), kAbcSHA512},
        {"rsa-sha256 form", Uri(kDsigMore, "rsa-sha256"), kAbcSHA256},
        {"rsa-sha384 form", Uri(kDsigMore, "rsa-sha384"), kAbcSHA384},
        {"rsa-sha512 form", Uri(kDsigMore, "rsa-sha512"), kAbcSHA512},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CsSupplementPtr supplement;
        supplement->SetFullDiskPath(path);
        supplement->SetDigestMethod(c.method);
        supplement->SetDigestValue(c.digest);
        EXPECT_EQ(supplement->CheckDigestValue(), 1);

        const std::string bytes = "abc";
        // The overload for bytes in memory must agree with the one that reads the file. It takes a
        // non-const pointer, hence the cast.
        EXPECT_EQ(supplement->CheckDigestValue(reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data())), 3), 1);

        // Base64 is case-sensitive: a digest that differs only in letter case is another digest.
        CString lower(c.digest);
        // Each digest in the table contains capital letters, so lowering it really produces a
        // different text.
        lower.MakeLower();
        supplement->SetDigestValue(lower);
        EXPECT_EQ(supplement->CheckDigestValue(), 0);
    }
}

TEST_F(CsIDSupplementTest, NeverChecksWhatCannotBeVerified)
{
    const CString path = WriteFile("abc.txt", "abc");
    const CString empty = WriteFile("empty.txt", "");
    struct Case
    {
        const char* name;
        CString path;
        CString method;
        CString digest;
    };
    // The first rows give the check nothing to hash, while the later ones use a readable file and
    // spoil the method or the stated digest instead. The "SHA1" row shows that method URIs are
    // matched with regard to letter case.
    const Case cases[] = {
        // Two empty digests are no match: a missing file with no stated digest is not valid.
        {"missing file, empty digest", PathOf("missing.txt"), Uri(kDsig, "sha1"), ""},
        {"no path, empty digest", "", Uri(kDsig, "sha1"), ""},
        {"empty file, empty digest", empty, Uri(kDsig, "sha1"), ""},
        {"folder", CString(m_folder.string().c_str()), Uri(kDsig, "sha1"), kAbcSHA1},
        {"missing file, stated digest", PathOf("missing.txt"), Uri(kDsig, "sha1"), kAbcSHA1},
        // An unknown or absent method cannot be verified, even when the SHA-1 digest would match.
        {"empty method", path, "", kAbcSHA1},
        {"unknown method", path, "http://example.com/digest#sha1", kAbcSHA1},
        {"method in other letter case", path, Uri(kDsig, "SHA1"), kAbcSHA1},
        {"empty stated digest", path, Uri(kDsig, "sha1"), ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CsSupplementPtr supplement;
        supplement->SetFullDiskPath(c.path);
        supplement->SetDigestMethod(c.method);
        supplement->SetDigestValue(c.digest);
        EXPECT_EQ(supplement->CheckDigestValue(), 0);
    }

    // The buffer form refuses a length of 0 even with a usable pointer, and a null pointer even
    // with a length of 3. No digest is stated here, so an empty result must not count as equal to
    // an empty digest.
    CsSupplementPtr buffer;
    buffer->SetDigestMethod(Uri(kDsig, "sha1"));
    BYTE byte = 0;
    EXPECT_EQ(buffer->CheckDigestValue(&byte, 0), 0);
    EXPECT_EQ(buffer->CheckDigestValue(nullptr, 3), 0);
}

TEST_F(CsIDSupplementTest, CalculatesWithSha1WhenNoMethodIsNamed)
{
    CsSupplementPtr supplement;
    supplement->SetFullDiskPath(WriteFile("abc.txt", "abc"));
    // The mark is set beforehand so that the check below can show that calculating a new digest
    // clears it.
    supplement->SetIsDigestValid(1);
    // With no method named, SHA-1 is used and its URI is stored next to the digest. The check
    // further down depends on that, since it refuses to work without a method.
    supplement->CalculateDigestValue();

    EXPECT_EQ(supplement->GetDigestMethod(), HashAlgorithm::ToUri(HashAlgorithm::haSHA1));
    EXPECT_EQ(supplement->GetDigestValue(), kAbcSHA1);
    EXPECT_EQ(supplement->IsDigestValid(), 0);
    EXPECT_EQ(supplement->IsFilled(), 0);
    EXPECT_EQ(supplement->CheckDigestValue(), 1);

    // Other bytes in the same file no longer match.
    supplement->SetFullDiskPath(WriteFile("abc.txt", "abd"));
    EXPECT_EQ(supplement->CheckDigestValue(), 0);
}

TEST_F(CsIDSupplementTest, CalculatesWithTheNamedMethodAndKeepsItForAMissingFile)
{
    CsSupplementPtr supplement;
    supplement->SetFullDiskPath(WriteFile("abc.txt", "abc"));
    supplement->SetDigestMethod(Uri(kXmlEnc, "sha256"));
    supplement->CalculateDigestValue();
    EXPECT_EQ(supplement->GetDigestValue(), kAbcSHA256);
    EXPECT_EQ(supplement->GetDigestMethod(), Uri(kXmlEnc, "sha256"));

    supplement->SetFullDiskPath(PathOf("missing.txt"));
    supplement->SetDigestMethod(Uri(kDsig, "md5"));
    // A missing file leaves the method as named but gives an empty digest, so the SHA-256 value
    // from the first calculation does not survive beside the md5 method.
    supplement->CalculateDigestValue();
    EXPECT_EQ(supplement->GetDigestMethod(), Uri(kDsig, "md5"));
    EXPECT_TRUE(supplement->GetDigestValue().IsEmpty());
}

TEST_F(CsIDSupplementTest, BookkeepingLeavesTheSupplementSetAndDataClearsTheDigestMark)
{
    CsSupplementPtr supplement;
    MarkFilledAndValid(supplement);
    // The digest mark, the disk path and the archive flag are not document data. Setting them
    // leaves the supplement set, and the later two calls leave the digest mark alone.
    supplement->SetIsDigestValid(1);
    supplement->SetFullDiskPath("/somewhere/a.pdf");
    supplement->SetExistsInArchive(1);
    EXPECT_EQ(supplement->IsSet(), 1);
    EXPECT_EQ(supplement->IsDigestValid(), 1);

    // The file name is document data, so changing it clears the digest mark together with the
    // filled and valid marks.
    supplement->SetFileName("a.pdf");
    EXPECT_EQ(supplement->IsDigestValid(), 0);
    EXPECT_EQ(supplement->IsFilled(), 0);
    EXPECT_EQ(supplement->IsValid(), 0);

    // Checking changes nothing, not even the digest mark.
    supplement->SetIsDigestValid(1);
    supplement->SetFilled();
    // No method is named, so this check answers 0. The digest mark still stays at 1, because the
    // result is just returned and not stored.
    supplement->CheckDigestValue();
    EXPECT_EQ(supplement->IsDigestValid(), 1);
    EXPECT_EQ(supplement->IsFilled(), 1);
}

TEST_F(CsIDSupplementTest, CopiesAndAssignsValues)
{
    CsSupplementPtr source;
    source->SetFileName("faktura.pdf");
    source->SetDigestMethod(Uri(kDsig, "sha1"));
    source->SetDigestValue(kAbcSHA1);
    source->SetIsPreview(1);
    // The path is handled as plain text here, so no such file has to exist.
    source->SetFullDiskPath("/tmp/x/faktura.pdf");
    source->SetExistsInArchive(1);
    // The mark is set last because data setters such as SetFileName clear it.
    source->SetIsDigestValid(1);

    CsSupplementPtr copy = source.Clone();
    ASSERT_NE(copy.Ptr(), source.Ptr());
    // The new object is held by this one handle, so the clone left no extra reference behind.
    EXPECT_EQ(copy->GetRefCount(), 1);
    EXPECT_EQ(copy->GetFileName(), "faktura.pdf");
    // The digest mark is copied with the data, so the copy does not need a new check to carry it.
    EXPECT_EQ(copy->IsDigestValid(), 1);
    copy->SetFileName("jina.pdf");
    EXPECT_EQ(source->GetFileName(), "faktura.pdf");

    CsSupplementPtr target;
    // The source was never marked as filled, so IsSet staying at 1 after the assignment shows that
    // the target keeps its own marks.
    target->SetFilled();
    *target = *source;
    EXPECT_EQ(target->GetDigestValue(), kAbcSHA1);
    EXPECT_EQ(target->GetFullDiskPath(), "/tmp/x/faktura.pdf");
    EXPECT_EQ(target->IsSet(), 1);
    *target = *target;
    // Assigning an object to itself must not empty its values.
    EXPECT_EQ(target->GetFileName(), "faktura.pdf");
}
