// SPDX-License-Identifier: MIT
#include "IoTestSupport.h"
#include "ZipTestSupport.h"
#include "isdoc/io/CsIsDocDocumentRecognitier.h"
#include "isdoc/io/CsIsDocInvoiceFactory.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
const char kSigned[] = "dsig-demo_priklad-podepsany.isdoc";
const char kUnsigned[] = "dsig-demo_priklad.isdoc";

std::string Tampered()
{
    std::string text = IoTest::ReadFile(IoTest::SamplePath(kSigned));
    IoTest::ReplaceAll(text, "<ID>FV-111999/2011</ID>", "<ID>FV-111999/2012</ID>");
    return text;
}
} // namespace

TEST(CsIsDocSignatureCheckTest, VerdictsOnFilesAndPackages)
{
    IoTest::ScratchFolder folder;
    IoTest::ScratchFolder temp;
    IoTest::ScopedTempDir tempDir(temp.Path().string());
    const std::string signedText = IoTest::ReadFile(IoTest::SamplePath(kSigned));
    ASSERT_TRUE(ZipTest::Write(folder.PathOf("signed.isdocx"), {{"doc.isdoc", signedText}}));
    ASSERT_TRUE(ZipTest::Write(folder.PathOf("tampered.ISDOCX"), {{"doc.isdoc", Tampered()}}));
    ASSERT_TRUE(ZipTest::Write(folder.PathOf("empty.isdocx"), {{"doc.pdf", "%PDF"}}));
    const struct
    {
        const char* name;
        std::string path;
        CsSignatureValidationResult::ValidationResult verdict;
    } cases[] = {
        {"signed sample", IoTest::SamplePath(kSigned), CsSignatureValidationResult::Valid},
        {"unsigned sample", IoTest::SamplePath(kUnsigned), CsSignatureValidationResult::NoSignature},
        {"changed after signing", folder.Write("tampered.isdoc", Tampered()), CsSignatureValidationResult::Invalid},
        {"signed main document of a package", folder.PathOf("signed.isdocx"), CsSignatureValidationResult::Valid},
        {"changed main document, extension in capitals", folder.PathOf("tampered.ISDOCX"),
         CsSignatureValidationResult::Invalid},
        {"package without main document", folder.PathOf("empty.isdocx"), CsSignatureValidationResult::Error},
        {"extension xml", folder.Write("signed.xml", signedText), CsSignatureValidationResult::Error},
        {"missing file", folder.PathOf("missing.isdoc"), CsSignatureValidationResult::Error},
    };
    CsIsDocFillFactoryPtr factory = CsIsDocDocumentRecognitier::GetDocumentFactory(CString(IoTest::SamplePath(kSigned)));
    ASSERT_NE(nullptr, factory.Ptr());
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.verdict, CsIsDocInvoiceFactory::FromFactory(factory)->AuthenticateDocument(CString(c.path)));
        EXPECT_EQ(0u, temp.CountEntries());
    }
}

TEST(CsIsDocSignatureCheckTest, CurrentDocumentVerdictAndCertificate)
{
    const struct
    {
        const char* file;
        CsSignatureValidationResult::ValidationResult verdict;
        bool certificate;
    } cases[] = {
        {kSigned, CsSignatureValidationResult::Valid, true},
        {kUnsigned, CsSignatureValidationResult::NoSignature, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        const ISDOCRecognizedPackage package =
            CsIsDocDocumentRecognitier::LoadISDOCDocumentComplete(CString(IoTest::SamplePath(c.file)));
        ASSERT_EQ(1, package.m_bComplete);
        CsIsDocInvoiceFactory* factory = CsIsDocInvoiceFactory::FromFactory(package.m_pFactory);
        EXPECT_EQ(c.verdict, factory->AuthenticateCurrentDocument());
        const CsCertInfo info = factory->GetSignatureCertInfo();
        EXPECT_EQ(c.certificate ? 1 : 0, info.IsLoaded());
        if (c.certificate)
        {
            EXPECT_NE(-1, info.GetIssuedFor().Find("Jan Nov"));
        }
    }
}
