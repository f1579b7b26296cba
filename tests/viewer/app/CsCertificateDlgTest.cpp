// SPDX-License-Identifier: MIT
// The certificate dialog's text, built without a window.
#include "viewer/app/CsCertificateDlg.h"

#include "AppTestSupport.h"
#include "viewer/app/CsLectorix.h"
#include "viewer/app/CsReaderSettings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
class CsCertificateDlgTest : public ::testing::Test
{
protected:
    CsCertificateDlgTest() : m_config("XDG_CONFIG_HOME", m_scratch.Path().c_str())
    {
        CsReaderSettings::SetProgramFolder(VELMORA_VIEWER_DATA_DIR);
        m_pSettings = std::make_shared<CsReaderSettings>();
    }
    ~CsCertificateDlgTest() override { CsReaderSettings::SetProgramFolder(CString()); }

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
    const std::string text = CsCertificateDlg::BuildCertificateText(2, signer).Str();

    // The sample's signer is a self-signed test certificate: its chain leads to no trusted root, which the first
    // lines say (with the folder of trusted authorities) and the trust line says why.
    EXPECT_EQ(0u, text.find("Podpis dokumentu je neporušený, ale certifikát podepisujícího nevede k důvěryhodné "
                            "certifikační autoritě.\r\nCertifikační autoritě začnete důvěřovat, když její certifikát "
                            "(PEM nebo DER) uložíte do složky "));
    EXPECT_NE(std::string::npos, text.find("/velmora/certificates/Root.\r\n\r\nDržitel certifikátu: Jan Novák\r\n"));
    EXPECT_NE(std::string::npos, text.find("\r\nPlatnost: 13.10.2014 - 31.12.2039\r\n"));
    EXPECT_NE(std::string::npos, text.find("\r\nVydavatel: Jan Novák\r\n"));
    EXPECT_NE(std::string::npos, text.find("\r\nSériové číslo: 0b 6c f5 78"));
    EXPECT_EQ(text.size() - std::string("Důvěryhodnost: certifikát nevede k důvěryhodné kořenové autoritě "
                                        "(self-signed certificate)")
                                .size(),
              text.find("\r\nDůvěryhodnost: certifikát nevede") + 2);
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
    ASSERT_TRUE(reader.IsPackage());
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
    EXPECT_STREQ("Doklad není elektronicky podepsán.\r\n\r\n",
                 CsCertificateDlg::BuildCertificateText(0, reader.GetSignatureCertInfo()).GetString());

    reader.Close();
    EXPECT_FALSE(reader.GetSignatureCertInfo().IsLoaded());
    EXPECT_STREQ("Elektronický podpis se nepodařilo ověřit.\r\n\r\n",
                 CsCertificateDlg::BuildCertificateText(-1, CsCertInfo()).GetString());
}

TEST_F(CsCertificateDlgTest, TrustLineSaysWhyTheChainWasRefused)
{
    CsCertInfo record;
    record.iChainTrust = CsCertInfo::ChainUntrusted;
    record.sChainError = "unable to get local issuer certificate";
    EXPECT_STREQ("Důvěryhodnost: certifikát nevede k důvěryhodné kořenové autoritě (unable to get local issuer "
                 "certificate)",
                 CsCertificateDlg::TrustText(record).GetString());
    record.iChainTrust = CsCertInfo::ChainNotChecked;
    EXPECT_STREQ("Důvěryhodnost: řetěz certifikátů nebyl ověřen", CsCertificateDlg::TrustText(record).GetString());
}
