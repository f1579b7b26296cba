// SPDX-License-Identifier: MIT
#include "IoTestSupport.h"
#include "ZipTestSupport.h"
#include "isdoc/io/CsISDOCResMgr.h"
#include "isdoc/io/CsIsDocDocumentRecognitier.h"
#include "isdoc/io/CsIsDocInvoiceFactory.h"
#include "isdoc/io/CsSignatureTexts.h"
#include "xml/CsXmlDoc.h"
#include "xml/CsXmlDocPtr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// Checks signature verdicts against two sample invoices, one signed and one not. The signed sample
// is also the raw material for the harder cases: edited after signing, packed into archives, or
// with its signature element moved. The tests ask for a verdict by file path and for the document
// a factory currently holds, then check the certificate, the report and the report's texts. Text
// checks depend on the language last given to the resource manager, so it is set before each group
// of texts is read.
const char kSigned[] = "dsig-demo_priklad-podepsany.isdoc";
const char kUnsigned[] = "dsig-demo_priklad.isdoc";

// Edits one invoice number and leaves the signature element as it was, so the signed content no
// longer matches its signature. The edit keeps the XML well formed, which makes the expected
// verdict Invalid rather than Error.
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
    // Temporary files go to a folder of their own, apart from the test's inputs, so that anything
    // left behind can be counted. Being declared after temp, this object is destroyed before the
    // folder it points to.
    IoTest::ScopedTempDir tempDir(temp.Path().string());
    const std::string signedText = IoTest::ReadFile(IoTest::SamplePath(kSigned));
    ASSERT_TRUE(ZipTest::Write(folder.PathOf("signed.isdocx"), {{"doc.isdoc", signedText}}));
    ASSERT_TRUE(ZipTest::Write(folder.PathOf("tampered.ISDOCX"), {{"doc.isdoc", Tampered()}}));
    ASSERT_TRUE(ZipTest::Write(folder.PathOf("empty.isdocx"), {{"doc.pdf", "%PDF"}}));
    // Info-ZIP unzip writes the second entry, another invoice, under the signed one's name.
    ASSERT_TRUE(
        ZipTest::Write(folder.PathOf("versioned.isdocx"),
                       {{"doc.isdoc", signedText}, {"doc.isdoc;1", IoTest::ReadFile(IoTest::SamplePath(kUnsigned))}}));
    // NoSignature is expected only for a document that can be read and has no signature; a missing
    // file, a package with no main document or an unaccepted extension gives Error. The xml case
    // holds the same text as the valid sample, so its extension alone makes the difference.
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
        {"signed main document beside another invoice of its name and a VMS version", folder.PathOf("versioned.isdocx"),
         CsSignatureValidationResult::Error},
        {"extension xml", folder.Write("signed.xml", signedText), CsSignatureValidationResult::Error},
        {"missing file", folder.PathOf("missing.isdoc"), CsSignatureValidationResult::Error},
    };
    // One factory, made from the signed sample, serves all the cases. The verdict must therefore
    // follow the path passed in, not the document the factory was made for or the case before.
    CsIsDocFillFactoryPtr factory = CsIsDocDocumentRecognitier::GetDocumentFactory(CString(IoTest::SamplePath(kSigned)));
    ASSERT_NE(nullptr, factory.Ptr());
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.verdict, CsIsDocInvoiceFactory::FromFactory(factory)->AuthenticateDocument(CString(c.path)));
        // Counted after each case, not once at the end, so a leftover file is reported under the
        // case that made it, the Error cases included.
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
        // AuthenticateCurrentDocument takes no path; it judges the document that this load left
        // with the package's factory.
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

// The report of the current document and its texts in both languages: the policy's reason of a signature that
// is not verified, the chain of a self-signed signer, the signer's names, the SHA-1 warnings.
TEST(CsIsDocSignatureCheckTest, ReportAndItsTextsInBothLanguages)
{
    // The destructor also runs when an ASSERT leaves the test early, so the language chosen here
    // does not carry over into later tests.
    struct ResMgrReset
    {
        ~ResMgrReset() { CsISDOCResMgr::UninitializeManager(); }
    } reset;
    IoTest::ScratchFolder folder;
    std::string wrapped = IoTest::ReadFile(IoTest::SamplePath(kSigned));
    // The space after the name keeps longer element names that begin the same way from matching.
    const std::size_t start = wrapped.find("<Signature ");
    const std::size_t end = wrapped.find("</Signature>");
    ASSERT_NE(std::string::npos, start);
    ASSERT_NE(std::string::npos, end);
    // 12 is the length of the closing tag, so the cut includes it: with start 100 and end 500, 412
    // characters are taken.
    const std::string signature = wrapped.substr(start, end + 12 - start);
    wrapped.erase(start, signature.size());
    // Searched after the erase, because removing the signature shifts every position behind it.
    const std::size_t extensions = wrapped.find("</Invoice>");
    wrapped.insert(extensions, "<Extensions>" + signature + "</Extensions>");

    const struct
    {
        const char* name;
        std::string path;
        CsSignatureValidationResult::ValidationResult state;
        // These two flags say which text must be non-empty. An Invalid signature has neither: its
        // state already says what is wrong.
        bool reason;
        bool trustText;
    } cases[] = {
        {"self-signed sample", IoTest::SamplePath(kSigned), CsSignatureValidationResult::Valid, false, true},
        {"changed after signing", folder.Write("tampered.isdoc", Tampered()), CsSignatureValidationResult::Invalid,
         false, false},
        {"signature inside extensions", folder.Write("wrapped.isdoc", wrapped), CsSignatureValidationResult::Error,
         true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CsIsDocFillFactoryPtr factory = CsIsDocDocumentRecognitier::GetDocumentFactory(CString(c.path.c_str()));
        ASSERT_NE(nullptr, factory.Ptr());
        CsIsDocInvoiceFactory* invoiceFactory = CsIsDocInvoiceFactory::FromFactory(factory);
        CsXmlDocPtr source;
        ASSERT_EQ(1, source->Load(CString(IoTest::ReadFile(c.path).c_str()), 1));
        // The source has to be set before the report is asked for, since neither the report nor
        // the verdict call names a document.
        invoiceFactory->SetCurrentSource(source);
        const CsSignatureReport report = invoiceFactory->GetSignatureReport();
        EXPECT_EQ(c.state, report.GetState());
        EXPECT_EQ(c.state, invoiceFactory->AuthenticateCurrentDocument());
        // The certificate must be the same by both routes, for the signatures that do not verify
        // too.
        EXPECT_EQ(report.GetSigner().GetCryptHash(), invoiceFactory->GetSignatureCertInfo().GetCryptHash());
        // The report is built once and its texts are read under each language, so it must not hold
        // text fixed in one of them.
        for (auto language : {CsISDOCResMgr::Czech, CsISDOCResMgr::Slovak})
        {
            ASSERT_EQ(TRUE, CsISDOCResMgr::InitManager(language));
            const CString reason = CsSignatureTexts::ReasonText(report);
            const CString trust = CsSignatureTexts::TrustText(report);
            EXPECT_EQ(c.reason, !reason.IsEmpty());
            EXPECT_EQ(c.trustText, !trust.IsEmpty());
            if (c.reason)
            {
                EXPECT_EQ(CsISDOCResMgr::LoadStringA(1601), reason);
            }
            if (c.trustText)
            {
                EXPECT_EQ(CsISDOCResMgr::LoadStringA(1611), trust);
                EXPECT_NE(-1, CsSignatureTexts::SignerText(report).Find("Jan Nov"));
            }
        }
    }
    // The signature texts exist in both languages and keep their format arguments.
    for (unsigned int id : {1601u, 1602u, 1603u, 1604u, 1605u, 1606u, 1607u, 1608u, 1609u, 1610u, 1611u, 1612u, 1613u,
                            1614u, 1615u, 1616u, 1617u, 1618u, 1619u, 1620u, 1621u, 1622u, 1623u, 1624u, 1625u})
    {
        SCOPED_TRACE(id);
        ASSERT_EQ(TRUE, CsISDOCResMgr::InitManager(CsISDOCResMgr::Czech));
        // Kept in a variable before the switch to Slovak, as the same id then gives the other
        // language's text.
        const CString czech = CsISDOCResMgr::LoadStringA(id);
        ASSERT_EQ(TRUE, CsISDOCResMgr::InitManager(CsISDOCResMgr::Slovak));
        const CString slovak = CsISDOCResMgr::LoadStringA(id);
        EXPECT_FALSE(czech.IsEmpty());
        EXPECT_FALSE(slovak.IsEmpty());
        EXPECT_NE(czech, slovak);
        for (const CString& text : {czech, slovak})
        {
            // Counts every percent sign, not format arguments as such, so a literal "%%" would add
            // two and fail. Ids not named here must have none.
            const int arguments = id == 1615 ? 2 : id == 1621 ? 1 : id == 1622 ? 3 : 0;
            EXPECT_EQ(arguments, static_cast<int>(std::count(text.Str().begin(), text.Str().end(), '%')));
        }
    }
    // Every reason a signature is not verified for has a sentence of its own, which the records and the certificate
    // dialog show beside "not verified".
    std::vector<CString> sentences;
    // Walks the enumerators by number, so a reason added between the two bounds is tested without
    // a change here, while one added after the last bound is not.
    for (int reason = CsSignatureValidationResult::ReasonNoKey;
         reason <= CsSignatureValidationResult::ReasonTooManySignatures; ++reason)
    {
        // These three are skipped, so the test says nothing about their sentences.
        if (reason == CsSignatureValidationResult::ReasonExistingSignature ||
            reason == CsSignatureValidationResult::ReasonSignedNotVerified ||
            reason == CsSignatureValidationResult::ReasonWeakKey)
        {
            continue;
        }
        SCOPED_TRACE(reason);
        // State and reason are set by hand, which reaches every reason without a document that
        // causes it.
        CsSignatureReport report;
        report.m_eState = CsSignatureValidationResult::Error;
        report.m_eReason = static_cast<CsSignatureValidationResult::Reason>(reason);
        ASSERT_EQ(TRUE, CsISDOCResMgr::InitManager(CsISDOCResMgr::Slovak));
        const CString slovak = CsSignatureTexts::ReasonText(report);
        ASSERT_EQ(TRUE, CsISDOCResMgr::InitManager(CsISDOCResMgr::Czech));
        const CString czech = CsSignatureTexts::ReasonText(report);
        EXPECT_FALSE(czech.IsEmpty());
        EXPECT_NE(czech, slovak);
        // Looked up before it is added, or it would find itself. Only the Czech sentences are
        // collected, so uniqueness is checked in that language.
        EXPECT_EQ(sentences.end(), std::find(sentences.begin(), sentences.end(), czech));
        sentences.push_back(czech);
    }
}
