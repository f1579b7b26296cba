// SPDX-License-Identifier: MIT
// The certificate dialog's text, built without a window.
#include "viewer/app/CsCertificateDlg.h"

#include "AppTestSupport.h"
#include "isdoc/io/CsISDOCResMgr.h"
#include "isdoc/io/CsSignatureTexts.h"
#include "viewer/app/CsLectorix.h"
#include "viewer/app/CsReaderSettings.h"

#include <gtest/gtest.h>
#include <openssl/x509_vfy.h>

#include <memory>
#include <string>

namespace
{
// Checks the text the certificate dialog builds, by calling the static functions of
// CsCertificateDlg without opening a window. The fixture gives each test a configuration folder of
// its own and a settings object, which the document tests hand to a CsLectorix. Those tests open a
// sample, take the signer's record from the reader and pass it with a state number to
// BuildCertificateText. The table test fills the records by hand instead, so that refusals the
// samples don't have can be checked too. The program folder, the resource folder and the language
// are set through static calls, so each change stays in force until another call replaces it.
class CsCertificateDlgTest : public ::testing::Test
{
protected:
    CsCertificateDlgTest() : m_config("XDG_CONFIG_HOME", m_scratch.Path().c_str())
    {
        // Set before the settings object is created, so that the object is built with the test
        // data folder already in place.
        CsReaderSettings::SetProgramFolder(VELMORA_VIEWER_DATA_DIR);
        m_pSettings = std::make_shared<CsReaderSettings>();
    }
    // The program folder is static and outlives the fixture; setting it back to empty keeps this
    // value from reaching tests that run later in the same process.
    ~CsCertificateDlgTest() override { CsReaderSettings::SetProgramFolder(CString()); }

    // The order of these members matters: they are initialised from top to bottom, and m_config
    // takes its value from m_scratch's path. They are destroyed in reverse, so the folder goes
    // last.
    AppTest::ScratchFolder m_scratch;
    AppTest::ScopedEnv m_config;
    std::shared_ptr<CsReaderSettings> m_pSettings;
};
} // namespace

TEST_F(CsCertificateDlgTest, EachSignatureStateHasItsText)
{
    struct Case
    {
        int state;
        const char* text;
    };
    // States 0 to 4 have a sentence each. The rows -1 and 5 lie just outside that range on either
    // side and must both give the general "could not be verified" text.
    const Case cases[] = {
        {0, "Doklad není elektronicky podepsán."},
        {1, "Elektronický podpis není platný: doklad byl po podpisu změněn, nebo podpis nepatří k dokladu."},
        {2, "Elektronický podpis je platný."},
        {3, "Certifikát podpisu nelze načíst."},
        {4, "Elektronický podpis je platný, ale certifikát podpisu v době kontroly neplatí."},
        {-1, "Elektronický podpis se nepodařilo ověřit."},
        {5, "Elektronický podpis se nepodařilo ověřit."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.state);
        EXPECT_STREQ(c.text, CsCertificateDlg::SignatureStateText(c.state).GetString());
    }
}

TEST_F(CsCertificateDlgTest, SignedDocumentShowsSignerValidityAndTrust)
{
    CsLectorix reader(m_pSettings);
    ASSERT_TRUE(reader.Open(CString(AppTest::SamplePath("dsig-demo_priklad-podepsany.isdoc"))).IsOk());
    const CsCertInfo signer = reader.GetSignatureCertInfo();
    ASSERT_TRUE(signer.IsLoaded());
    // State 2 is passed by hand. SignatureStateText(2) alone would say that the signature is
    // valid, but with this signer's untrusted chain the text must open with a different sentence,
    // as the next check shows.
    const std::string text = CsCertificateDlg::BuildCertificateText(2, signer).Str();

    // The sample's signer is a self-signed test certificate: its chain leads to no trusted root, which the first
    // lines say (with the folder of trusted authorities) and the trust line says why.
    EXPECT_EQ(0u, text.find("Podpis dokumentu je neporušený, ale certifikát podepisujícího nevede k důvěryhodné "
                            "certifikační autoritě.\r\nCertifikační autoritě začnete důvěřovat, když její certifikát "
                            "(PEM nebo DER) uložíte do složky "));
    // The start of the folder's path depends on the configuration folder, so the text is checked
    // in two pieces around it: the first ends at "složky " and this one goes on from the fixed
    // tail of the path.
    EXPECT_NE(std::string::npos, text.find("/velmora/certificates/Root.\r\n\r\nDržitel certifikátu: Jan Novák\r\n"));
    EXPECT_NE(std::string::npos, text.find("\r\nPlatnost: 13.10.2014 - 31.12.2039\r\n"));
    EXPECT_NE(std::string::npos, text.find("\r\nVydavatel: Jan Novák\r\n"));
    // Only the first four bytes of the serial number are compared, as hexadecimal pairs separated
    // by spaces.
    EXPECT_NE(std::string::npos, text.find("\r\nSériové číslo: 0b 6c f5 78"));
    // The trust line must be the last one, with no line break after it. Its start is therefore the
    // text's size less the line's length, in bytes: with a text of 500 and a line of 120 it is
    // 380. The search finds the line break before it, at 378, hence the + 2.
    EXPECT_EQ(text.size() - std::string("Důvěryhodnost: certifikát nevede k důvěryhodné kořenové autoritě "
                                        "(certifikát je podepsaný sám sebou a není mezi důvěryhodnými)")
                                .size(),
              text.find("\r\nDůvěryhodnost: certifikát nevede") + 2);
    // The labels are Czech, so this English one must not turn up.
    EXPECT_EQ(std::string::npos, text.find("Certificate Name"));
}

TEST_F(CsCertificateDlgTest, PackageShowsTheSignerOfItsMainDocument)
{
    // The signed sample as the main document of a package: the signer comes from that document, not from the
    // ZIP file, which carries no signature of its own.
    const std::string package = AppTest::WriteSignedPackage(m_scratch);
    ASSERT_FALSE(package.empty());

    CsLectorix reader(m_pSettings);
    ASSERT_TRUE(reader.Open(CString(package.c_str())).IsOk());
    // Without this the test could pass on the path of a plain document, which the test above
    // covers already.
    ASSERT_TRUE(reader.IsPackage());
    // Unlike the test above, the state is the reader's own result, so both the verification and
    // the signer have to reach the main document inside the package.
    const std::string text =
        CsCertificateDlg::BuildCertificateText(reader.VerifySignature(), reader.GetSignatureCertInfo()).Str();
    EXPECT_NE(std::string::npos, text.find("\r\n\r\nDržitel certifikátu: Jan Novák\r\n"));
    EXPECT_NE(std::string::npos, text.find("\r\nPlatnost: 13.10.2014 - 31.12.2039\r\n"));
}

TEST_F(CsCertificateDlgTest, UnsignedOrMissingDocumentShowsOnlyTheState)
{
    CsLectorix reader(m_pSettings);
    ASSERT_TRUE(reader.Open(CString(AppTest::SamplePath("isdoc-pdf_test001.isdoc"))).IsOk());
    EXPECT_FALSE(reader.GetSignatureCertInfo().IsLoaded());
    // The whole text is compared, so a record that isn't loaded must add no signer, validity or
    // trust line after the state and its blank line.
    EXPECT_STREQ("Doklad není elektronicky podepsán.\r\n\r\n",
                 CsCertificateDlg::BuildCertificateText(0, reader.GetSignatureCertInfo()).GetString());

    // A closed reader must still answer, with a record that isn't loaded.
    reader.Close();
    EXPECT_FALSE(reader.GetSignatureCertInfo().IsLoaded());
    EXPECT_STREQ("Elektronický podpis se nepodařilo ověřit.\r\n\r\n",
                 CsCertificateDlg::BuildCertificateText(-1, CsCertInfo()).GetString());
}

// Every reason the chain check gives has a text of our own in both languages, in the dialog's trust line and in the
// status pane's sentence; OpenSSL's English text is never shown.
TEST_F(CsCertificateDlgTest, TrustLineSaysWhyTheChainWasRefusedInTheProgramsLanguage)
{
    struct Case
    {
        int reason;
        int verifyError;
        const char* czech;
        const char* slovak;
    };
    // The two X509_V_OK rows are refusals without an OpenSSL error, so their text has to come from
    // the trust reason alone. The out-of-memory row stands for codes without a more exact sentence
    // and expects the general one.
    const Case cases[] = {
        {CsCertInfo::TrustReasonNoTrustedRoot, X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT,
         "certifikát je podepsaný sám sebou a není mezi důvěryhodnými",
         "certifikát je podpísaný sám sebou a nie je medzi dôveryhodnými"},
        {CsCertInfo::TrustReasonNoTrustedRoot, X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN,
         "řetězec končí certifikátem podepsaným sám sebou, který není mezi důvěryhodnými",
         "reťazec končí certifikátom podpísaným sám sebou, ktorý nie je medzi dôveryhodnými"},
        {CsCertInfo::TrustReasonNoTrustedRoot, X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY,
         "certifikát vydavatele není k dispozici", "certifikát vydavateľa nie je k dispozícii"},
        {CsCertInfo::TrustReasonChainInvalid, X509_V_ERR_CERT_NOT_YET_VALID, "certifikát v řetězci ještě neplatí",
         "certifikát v reťazci ešte neplatí"},
        {CsCertInfo::TrustReasonChainInvalid, X509_V_ERR_CERT_HAS_EXPIRED, "platnost certifikátu v řetězci skončila",
         "platnosť certifikátu v reťazci skončila"},
        {CsCertInfo::TrustReasonChainInvalid, X509_V_ERR_CERT_SIGNATURE_FAILURE,
         "podpis certifikátu v řetězci nesouhlasí s klíčem jeho vydavatele",
         "podpis certifikátu v reťazci nesúhlasí s kľúčom jeho vydavateľa"},
        {CsCertInfo::TrustReasonChainInvalid, X509_V_ERR_CERT_REVOKED, "certifikát v řetězci byl odvolán",
         "certifikát v reťazci bol odvolaný"},
        {CsCertInfo::TrustReasonChainInvalid, X509_V_ERR_INVALID_CA,
         "vydavatel certifikátu není oprávněn vydávat certifikáty",
         "vydavateľ certifikátu nie je oprávnený vydávať certifikáty"},
        {CsCertInfo::TrustReasonChainInvalid, X509_V_ERR_PATH_LENGTH_EXCEEDED,
         "řetězec certifikátů je delší, než je dovoleno", "reťazec certifikátov je dlhší, ako je dovolené"},
        {CsCertInfo::TrustReasonChainInvalid, X509_V_ERR_INVALID_PURPOSE,
         "certifikát v řetězci není určen k tomuto použití", "certifikát v reťazci nie je určený na toto použitie"},
        {CsCertInfo::TrustReasonChainInvalid, X509_V_ERR_CA_MD_TOO_WEAK,
         "certifikát v řetězci používá příliš slabý klíč nebo algoritmus",
         "certifikát v reťazci používa príliš slabý kľúč alebo algoritmus"},
        {CsCertInfo::TrustReasonChainInvalid, X509_V_ERR_UNHANDLED_CRITICAL_EXTENSION,
         "certifikát v řetězci má neznámé nebo chybné rozšíření",
         "certifikát v reťazci má neznáme alebo chybné rozšírenie"},
        {CsCertInfo::TrustReasonChainInvalid, X509_V_ERR_OUT_OF_MEM, "řetězec certifikátů nelze ověřit",
         "reťazec certifikátov nie je možné overiť"},
        {CsCertInfo::TrustReasonDisallowed, X509_V_OK, "certifikát je v úložišti zakázaných certifikátů",
         "certifikát je v úložisku zakázaných certifikátov"},
        {CsCertInfo::TrustReasonKeyUsage, X509_V_OK, "použití klíče certifikátu nedovoluje podepisování",
         "použitie kľúča certifikátu nedovoľuje podpisovanie"},
    };
    CsISDOCResMgr::SetResourceFolder(VELMORA_FAKTURON_TEXTS_DIR);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.czech);
        CsCertInfo record;
        record.bLoaded = TRUE;
        record.iChainTrust = CsCertInfo::ChainUntrusted;
        record.iTrustReason = c.reason;
        record.iChainFault = CsCertInfo::ChainFaultOf(c.verifyError);
        // OpenSSL's own English text is put into the record on purpose: the last check of the loop
        // can then show that it doesn't leak into the line.
        record.sChainError = X509_verify_cert_error_string(c.verifyError);
        for (const auto& [language, reason] :
             {std::pair{CsISDOCResMgr::Czech, c.czech}, std::pair{CsISDOCResMgr::Slovak, c.slovak}})
        {
            // The language is switched before either text is read, because both are made in the
            // language set last.
            ASSERT_TRUE(CsISDOCResMgr::InitManager(language));
            EXPECT_STREQ(reason, CsSignatureTexts::ChainReasonText(record).GetString());
            const std::string line = CsCertificateDlg::TrustText(record).Str();
            // The line must end with the reason in parentheses. A reason of 30 bytes in a line of
            // 80 has to start, with its opening parenthesis, at 80 - 30 - 2 = 48.
            EXPECT_EQ(line.size() - std::string(reason).size() - 2, line.find(std::string("(") + reason + ")")) << line;
            EXPECT_EQ(std::string::npos, line.find(record.sChainError.GetString())) << line;
        }
    }
    // The status pane's sentence for a chain fault ends with the same words.
    CsSignatureReport report;
    report.m_eState = CsSignatureValidationResult::Valid;
    report.m_Signer.bLoaded = TRUE;
    report.m_Signer.iChainTrust = CsCertInfo::ChainUntrusted;
    report.m_Signer.iTrustReason = CsCertInfo::TrustReasonChainInvalid;
    report.m_Signer.iChainFault = CsCertInfo::ChainFaultOf(X509_V_ERR_CERT_HAS_EXPIRED);
    report.m_Signer.sChainError = X509_verify_cert_error_string(X509_V_ERR_CERT_HAS_EXPIRED);
    ASSERT_TRUE(CsISDOCResMgr::InitManager(CsISDOCResMgr::Slovak));
    EXPECT_STREQ("Reťazec certifikátov podpisu nie je platný: platnosť certifikátu v reťazci skončila.",
                 CsSignatureTexts::TrustText(report).GetString());
    // Back to Czech, which the last expectation of this test needs after the Slovak sentence
    // above.
    ASSERT_TRUE(CsISDOCResMgr::InitManager(CsISDOCResMgr::Czech));
    CsCertInfo trusted;
    trusted.iChainTrust = CsCertInfo::ChainTrusted;
    // A trusted chain has no reason to explain, so the text is empty.
    EXPECT_STREQ("", CsSignatureTexts::ChainReasonText(trusted).GetString());
    CsISDOCResMgr::SetResourceFolder(CString());

    CsCertInfo record;
    record.iChainTrust = CsCertInfo::ChainNotChecked;
    // A chain that was not checked has a line of its own, without a reason in parentheses.
    EXPECT_STREQ("Důvěryhodnost: řetěz certifikátů nebyl ověřen", CsCertificateDlg::TrustText(record).GetString());
}
