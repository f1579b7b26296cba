// SPDX-License-Identifier: MIT
// What the viewer shows of who signed: the band, the status line, the tree's image and the certificate dialog's first
// lines, from verdicts and from documents signed in the test by a trusted signer, an impostor with its name, a signer
// of an unknown authority and an expired signer.
#include "viewer/app/CsSignaturePresentation.h"

#include "AppTestSupport.h"
#include "SignedDocuments.h"
#include "isdoc/io/CsISDOCResMgr.h"
#include "viewer/app/CsCertificateDlg.h"
#include "viewer/app/CsDocumentTreeFiller.h"
#include "viewer/app/CsLectorix.h"
#include "viewer/app/CsReaderSettings.h"
#include "xml/CsXmlDSignature.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace
{
namespace SP = CsSignaturePresentation;

// Shared by the tests below, because the same sentence is expected in two places: in the band and
// as the opening line of the certificate dialog.
const char* const kUntrustedBand =
    "Podpis dokumentu je neporušený, ale certifikát podepisujícího nevede k důvěryhodné certifikační autoritě.";

// Makes a verdict without signing anything. State and chain trust are set independently, so
// combinations can be tried that would be hard to get from a real document.
CsSignatureVerdict Verdict(int state, int chainTrust)
{
    CsSignatureVerdict verdict;
    verdict.iState = state;
    // The value -2 belongs to this test and means that there is no signer: the record keeps its
    // defaults and is never marked as loaded. Verdict(0, -2), for example, is a document without a
    // signature.
    if (chainTrust != -2)
    {
        verdict.signer.bLoaded = 1;
        // Subject and issuer are the same name, and the chain trust is whatever the caller passes.
        // The outcome therefore has to follow from the chain trust, as the names do not vary
        // between cases.
        verdict.signer.sIssuedFor = "CN=Velmora Dodavatel s.r.o.";
        verdict.signer.sIssuer = "CN=Velmora Dodavatel s.r.o.";
        verdict.signer.iChainTrust = chainTrust;
    }
    return verdict;
}

// Gives each test its own configuration and data folders, so certificates and settings of the
// person running it do not decide whom the viewer trusts.
class CsSignaturePresentationTest : public ::testing::Test
{
protected:
    // Both variables are built from the scratch path, which works because m_scratch is declared
    // before them: members are initialised in the order of declaration, not in the order of this
    // list.
    CsSignaturePresentationTest()
        : m_config("XDG_CONFIG_HOME", m_scratch.Path().c_str()),
          m_data("XDG_DATA_HOME", (m_scratch.Path() + "/data").c_str())
    {
        // The program folder is set first, so that it is already in place when the settings object
        // is created.
        CsReaderSettings::SetProgramFolder(VELMORA_VIEWER_DATA_DIR);
        m_pSettings = std::make_shared<CsReaderSettings>();
    }
    // The folder is static and would otherwise carry over into tests that run later in the same
    // process.
    ~CsSignaturePresentationTest() override { CsReaderSettings::SetProgramFolder(CString()); }

    // Must stay the first member. It is then built before the two variables that use its path, and
    // destroyed after they have been taken back.
    AppTest::ScratchFolder m_scratch;
    AppTest::ScopedEnv m_config;
    AppTest::ScopedEnv m_data;
    std::shared_ptr<CsReaderSettings> m_pSettings;
};
} // namespace

// Runs the presentation functions over a table of verdicts. Only the colour also depends on
// whether the document itself is valid; the band's text, the status record and the tree's image
// follow from the verdict alone.
TEST_F(CsSignaturePresentationTest, OnlyATrustedSignerIsInOrder)
{
    // -2: no signer record at all.
    struct Case
    {
        int state;
        int chainTrust;
        int valid;
        SP::Band band;
        const char* bandText;
        int recordType;
        // Only the start is compared, as a record may go on with the names of the signer and the
        // issuer.
        const char* recordStart;
        int image;
    };
    const char* const ok = "Podpis dokumentu je v pořádku.";
    const char* const invalid = "Podpis dokumentu není platný. Detail naleznete v informačním panelu.";
    const char* const unchecked = "Podpis dokumentu nelze ověřit. Detail naleznete v informačním panelu.";
    const char* const untrustedLine = "Elektronický podpis je neporušený, ale certifikátu podepisujícího nelze "
                                      "důvěřovat. Certifikát podpisu nevede k důvěryhodné certifikační autoritě. "
                                      "Podepsal: ";
    // The first two rows differ only in validity: with broken business rules the band turns from
    // green to orange, while its text still says the signature is in order. In state 2 a chain
    // that was not checked, or a missing signer, counts the same as an untrusted one. State 4 is
    // red even with a trusted chain, though its record is type 2 and not 3.
    const Case cases[] = {
        {2, CsCertInfo::ChainTrusted, 1, SP::BandGreen, ok, 1, "Elektronický podpis je platný.", 4},
        {2, CsCertInfo::ChainTrusted, 0, SP::BandOrange, ok, 1, "Elektronický podpis je platný.", 4},
        {2, CsCertInfo::ChainUntrusted, 1, SP::BandOrange, kUntrustedBand, 2, untrustedLine, 6},
        {2, CsCertInfo::ChainNotChecked, 1, SP::BandOrange, kUntrustedBand, 2, untrustedLine, 6},
        {2, -2, 1, SP::BandOrange, kUntrustedBand, 2, "Elektronický podpis je neporušený", 6},
        {0, -2, 1, SP::BandOrange, unchecked, 3, "Doklad není elektronicky podepsán.", 6},
        {4, CsCertInfo::ChainTrusted, 1, SP::BandRed, invalid, 2, "Elektronický podpis je platný, ale certifikát", 6},
        {1, CsCertInfo::ChainTrusted, 1, SP::BandRed, invalid, 3, "Elektronický podpis není platný", 5},
        {3, -2, 1, SP::BandRed, invalid, 3, "Certifikát podpisu nelze načíst.", 5},
        {-1, -2, 1, SP::BandRed, invalid, 3, "Elektronický podpis se nepodařilo ověřit.", 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.state) + " chain " + std::to_string(c.chainTrust) + " valid " +
                     std::to_string(c.valid));
        const CsSignatureVerdict verdict = Verdict(c.state, c.chainTrust);
        EXPECT_EQ(c.band, SP::BandOf(verdict, c.valid));
        EXPECT_STREQ(c.bandText, SP::BandText(verdict).GetString());
        const CsStatusRecord record = SP::StatusRecord(verdict);
        EXPECT_EQ(c.recordType, record.GetType());
        // A position of 0 means that the record begins with the expected text; finding it further
        // on is not enough.
        EXPECT_EQ(0u, std::string(record.GetText().GetString()).find(c.recordStart)) << record.GetText().GetString();
        EXPECT_EQ(c.image, SP::TreeImage(verdict));
    }
    // A reason other than the missing authority (here the Disallowed store) is said in the dialog's first lines too.
    CsSignatureVerdict disallowed = Verdict(2, CsCertInfo::ChainUntrusted);
    // The reason is set by hand, as Verdict leaves it out. The dialog is then expected to give the
    // band's sentence, the reason and the advice on trusting an authority, each on a line of its
    // own.
    disallowed.strTrust = CsISDOCResMgr::LoadStringA(1612);
    EXPECT_EQ(0u, std::string(SP::DialogHead(disallowed).GetString())
                      .find(std::string(kUntrustedBand) + "\r\n" + disallowed.strTrust.GetString() +
                            "\r\nCertifikační autoritě začnete důvěřovat"));
    EXPECT_NE(std::string::npos,
              std::string(SP::StatusRecord(disallowed).GetText().GetString()).find(disallowed.strTrust.GetString()));
    // Without a record the names are said to be unknown, never left blank.
    EXPECT_NE(std::string::npos,
              std::string(SP::StatusRecord(Verdict(2, -2)).GetText().GetString()).find("Podepsal: neznámý;"));
}

// The same presentation, now from real signatures: each document is signed, opened and verified
// through the reader, so the verdict is the one the library reaches and not one set by the test.
TEST_F(CsSignaturePresentationTest, SignedDocumentsAreShownByWhoSigned)
{
    AppTest::SignedDocuments documents(m_scratch);
    struct Case
    {
        AppTest::Signer signer;
        const char* name;
        int state;
        int chainTrust;
        const char* chainError; // part of it
        SP::Band band;
        int recordType;
        int image;
    };
    // The impostor carries the trusted signer's name in a certificate it issued itself, so a
    // decision based on the name would show it green. The signer's columns are compared only for
    // state 2; in the expired row they are not read.
    const Case cases[] = {
        {AppTest::Signer::Trusted, "trusted.isdoc", 2, CsCertInfo::ChainTrusted, "", SP::BandGreen, 1, 4},
        {AppTest::Signer::Impostor, "impostor.isdoc", 2, CsCertInfo::ChainUntrusted, "self-signed", SP::BandOrange, 2,
         6},
        {AppTest::Signer::UntrustedIssuer, "foreign.isdoc", 2, CsCertInfo::ChainUntrusted, "issuer", SP::BandOrange, 2,
         6},
        {AppTest::Signer::Expired, "expired.isdoc", 4, CsCertInfo::ChainNotChecked, "", SP::BandRed, 2, 6},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = documents.Sign(c.signer, c.name);
        ASSERT_FALSE(path.empty());
        // A fresh reader for each document, so no verdict of the one before can be taken for this
        // one. The settings are shared.
        CsLectorix reader(m_pSettings);
        ASSERT_TRUE(reader.Open(CString(path.c_str())).IsOk());
        // The business rules of the sample hold: only the signature decides the colour.
        ASSERT_TRUE(reader.ValidateBusinessRules().IsOk());
        EXPECT_EQ(c.state, reader.VerifySignature());
        // Read after VerifySignature, so that it holds the result of that call.
        const CsSignatureVerdict& verdict = reader.GetSignatureVerdict();
        if (c.state == 2)
        {
            ASSERT_TRUE(verdict.signer.IsLoaded());
            EXPECT_EQ(c.chainTrust, verdict.signer.GetChainTrust());
            EXPECT_NE(std::string::npos, std::string(verdict.signer.GetChainError().GetString()).find(c.chainError))
                << verdict.signer.GetChainError().GetString();
            // The name is the same for each signer that gets here, trusted or not, which shows
            // that the chain and not the name makes the difference.
            EXPECT_EQ(CString(AppTest::SignedDocuments::SignerName()), verdict.signer.GetCertificateName());
        }
        EXPECT_EQ(c.band, SP::BandOf(verdict, reader.IsValid()));
        const CsStatusRecord record = SP::StatusRecord(verdict);
        EXPECT_EQ(c.recordType, record.GetType());
        EXPECT_EQ(c.image, SP::TreeImage(verdict));
        // Leaves the impostor and the signer of the unknown authority. The expired signer also
        // gets a record of type 2, but with another sentence, so its state excludes it.
        if (c.recordType == 2 && c.state == 2)
        {
            // The warning names the signer and who issued its certificate, each isolated from the sentence.
            const std::string text = record.GetText().GetString();
            EXPECT_NE(
                std::string::npos,
                text.find(
                    "Podepsal: \xE2\x81\xA8O=\"Velmora Dodavatel, a.s.\", CN=Velmora Dodavatel s.r.o.\xE2\x81\xA9;"))
                << text;
            // The impostor's certificate is its own issuer, so the warning gives the same name
            // twice. For the other signer the foreign authority is named.
            const std::string issuer = c.signer == AppTest::Signer::Impostor
                                           ? "O=\"Velmora Dodavatel, a.s.\", CN=Velmora Dodavatel s.r.o."
                                           : "CN=Velmora Foreign CA";
            const std::string isolatedIssuer = "\xE2\x81\xA8" + issuer + "\xE2\x81\xA9";
            // Checks that the record ends with the issuer: the position of the phrase, plus its
            // length, plus the length of the isolated name must come to the length of the whole
            // text.
            EXPECT_EQ(text.size(), text.find("vydavatel certifikátu: " + isolatedIssuer) +
                                       std::string("vydavatel certifikátu: ").size() + isolatedIssuer.size())
                << text;
        }

        // The certificate dialog says it in its first lines and names the folder of trusted authorities.
        const std::string dialog =
            CsCertificateDlg::BuildCertificateText(reader.VerifySignature(), reader.GetSignatureCertInfo()).Str();
        const std::string folder = std::string(SP::TrustedRootFolder().GetString());
        // Advice on where trusted authorities are kept helps only when the missing trust is the
        // problem. The orange cases must name the folder and close the paragraph with a blank
        // line; the green and red ones must mention neither the folder nor the sentence about the
        // authority.
        if (c.band == SP::BandOrange)
        {
            EXPECT_EQ(0u, dialog.find(std::string(kUntrustedBand) + "\r\n")) << dialog;
            EXPECT_NE(std::string::npos, dialog.find(folder + ".\r\n\r\n")) << dialog;
        }
        else
        {
            EXPECT_EQ(std::string::npos, dialog.find(kUntrustedBand));
            EXPECT_EQ(std::string::npos, dialog.find(folder));
        }
    }
}

// Separates the strength of the key from the trust in the chain: the signers here lead to a
// trusted authority, so an orange band can come from the key alone.
TEST_F(CsSignaturePresentationTest, WeakKeyIsShownLikeAnUntrustedSigner)
{
    AppTest::SignedDocuments documents(m_scratch);
    using VR = CsSignatureValidationResult;
    const char* const weakBand =
        "Podpis dokumentu je neporušený, ale klíč podepisujícího je příliš slabý na to, aby mu bylo možné důvěřovat.";
    // Ends with a space, just where the description of the key begins. A check further down uses
    // the length of this text as the expected position of the key.
    const std::string weakLine =
        "Elektronický podpis je neporušený, ale certifikátu podepisujícího nelze důvěřovat. Klíč certifikátu podpisu ";
    struct Case
    {
        AppTest::Signer signer;
        const char* name;
        int state;
        VR::Reason reason;
        SP::Band band;
        std::string bandText;
        int recordType;
        std::string record; // its start
        const char* key;    // the key named in the lines, or nullptr
        int image;
    };
    // The limit depends on the kind of key: 256 bits are enough for EC, while 1024 bits are too
    // few for RSA. The rows hold a key on each side of both limits: 1024 and 2048 for RSA, 192 and
    // 256 for EC.
    const Case cases[] = {
        {AppTest::Signer::Rsa512, "rsa-512.isdoc", 2, VR::ReasonWeakKey, SP::BandOrange, weakBand, 2, weakLine,
         "(RSA, 512 bitů) je příliš slabý: lze jej prolomit a podpis padělat; bezpečná délka je nejméně 2048 bitů.", 6},
        {AppTest::Signer::ShortKey, "rsa-1024.isdoc", 2, VR::ReasonWeakKey, SP::BandOrange, weakBand, 2, weakLine,
         "(RSA, 1024 bitů)", 6},
        {AppTest::Signer::Trusted, "rsa-2048.isdoc", 2, VR::ReasonNone, SP::BandGreen, "Podpis dokumentu je v pořádku.",
         1, "Elektronický podpis je platný.", nullptr, 4},
        {AppTest::Signer::EcP256, "ec-256.isdoc", 2, VR::ReasonNone, SP::BandGreen, "Podpis dokumentu je v pořádku.", 1,
         "Elektronický podpis je platný.", nullptr, 4},
        {AppTest::Signer::EcP192, "ec-192.isdoc", 2, VR::ReasonWeakKey, SP::BandOrange, weakBand, 2, weakLine,
         "(EC, 192 bitů) je příliš slabý: lze jej prolomit a podpis padělat; bezpečná délka je nejméně 256 bitů.", 6},
        // DSA is refused before its key is judged: red for the refusal, the key a warning line of its own.
        {AppTest::Signer::Dsa1024, "dsa-1024.isdoc", -1, VR::ReasonAlgorithm, SP::BandRed,
         "Podpis dokumentu není platný. Detail naleznete v informačním panelu.", 3,
         "Elektronický podpis se nepodařilo ověřit. Podpis nebyl ověřen: používá nepodporovaný algoritmus.",
         "(DSA, 1024 bitů)", 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = documents.Sign(c.signer, c.name);
        ASSERT_FALSE(path.empty());
        // The library keeps the state and says why.
        const CsSignatureReport report =
            CsXmlDSignature::VerifyXmlMemoryX509SignatureReport(CString(AppTest::ReadFile(path).c_str()));
        EXPECT_EQ(c.state, report.GetState());
        EXPECT_EQ(c.reason, report.GetReason());
        // The warning must be there exactly when the row names a key. That includes DSA, where the
        // reason is the algorithm and the short key is reported besides.
        EXPECT_EQ(c.key != nullptr, report.HasWarning(CsSignatureReport::WarningShortKey));
        // Guards the premise of this test: if the chain were not trusted, the orange band would
        // prove nothing about the key.
        EXPECT_EQ(CsCertInfo::ChainTrusted, report.GetSigner().GetChainTrust());

        CsLectorix reader(m_pSettings);
        ASSERT_TRUE(reader.Open(CString(path.c_str())).IsOk());
        ASSERT_TRUE(reader.ValidateBusinessRules().IsOk());
        EXPECT_EQ(c.state, reader.VerifySignature());
        const CsSignatureVerdict& verdict = reader.GetSignatureVerdict();
        EXPECT_EQ(c.band, SP::BandOf(verdict, reader.IsValid()));
        EXPECT_EQ(c.bandText, SP::BandText(verdict).Str());
        EXPECT_EQ(c.image, SP::TreeImage(verdict));
        const CsStatusRecords records = SP::StatusRecords(verdict);
        std::string all;
        int keyLines = 0;
        for (int i = 0; i < records.GetCount(); ++i)
        {
            const std::string text = records.GetAt(i).GetText().Str();
            all += text + "\n";
            // Counts the records that name the key, not the occurrences, so a key split off into a
            // second record would raise the number to 2.
            keyLines += c.key != nullptr && text.find(c.key) != std::string::npos ? 1 : 0;
            // A weak key never reads as a valid signature.
            if (c.key != nullptr)
            {
                EXPECT_EQ(std::string::npos, text.find("Elektronický podpis je platný")) << all;
            }
        }
        // The checks below read the first record, so the test stops here if there is none.
        ASSERT_GE(records.GetCount(), 1);
        EXPECT_EQ(c.recordType, records.GetAt(0).GetType()) << all;
        EXPECT_EQ(0u, records.GetAt(0).GetText().Str().find(c.record)) << all;
        // The key is named once: in the signer's line of a valid signature, or as a warning below a refusal.
        EXPECT_EQ(c.key != nullptr ? 1 : 0, keyLines) << all;
        if (c.state == 2 && c.key != nullptr)
        {
            // The first record begins with c.record, and the key must follow at once: its position
            // equals the length of that text.
            EXPECT_EQ(c.record.size(), records.GetAt(0).GetText().Str().find(c.key)) << all;
            EXPECT_NE(std::string::npos,
                      records.GetAt(0).GetText().Str().find("Podepsal: \xE2\x81\xA8O=\"Velmora Dodavatel, a.s.\", CN="))
                << all;
        }
        // The certificate dialog opens with the band's line and the key, and does not send the user to the folder
        // of trusted authorities, which already holds the signer's.
        const std::string dialog = CsCertificateDlg::BuildCertificateText(verdict).Str();
        if (c.state == 2 && c.key != nullptr)
        {
            // The dialog breaks the line where the status record runs on: the band's sentence,
            // then the sentence about the key on a line of its own.
            EXPECT_EQ(0u, dialog.find(c.bandText + "\r\nKlíč certifikátu podpisu " + c.key)) << dialog;
            EXPECT_EQ(std::string::npos, dialog.find(SP::TrustedRootFolder().Str())) << dialog;
        }
    }

    // A weak key and a chain nobody vouches for: both reasons, and where trusted authorities go.
    CsSignatureVerdict both = Verdict(2, CsCertInfo::ChainUntrusted);
    // Verdict knows nothing of keys, so the flag and its sentence are set here. The chain is
    // untrusted as well, which the signed documents above do not cover.
    both.bWeakKey = true;
    both.strWeakKey = "Klíč certifikátu podpisu (RSA, 1024 bitů) je příliš slabý.";
    EXPECT_EQ(SP::BandOrange, SP::BandOf(both, 1));
    // Of the two problems, the band names the missing authority; the weak key is left to the
    // record and the dialog.
    EXPECT_STREQ(kUntrustedBand, SP::BandText(both).GetString());
    EXPECT_NE(std::string::npos,
              SP::StatusRecord(both).GetText().Str().find(CsISDOCResMgr::LoadStringA(1611).Str() + " " +
                                                          both.strWeakKey.Str() + " Podepsal: "));
    // The missing authority is already in the band's sentence, so the line after it goes straight
    // to the key. The advice on trusting an authority follows, unlike in the weak key cases with a
    // trusted chain.
    const std::string head = SP::DialogHead(both).Str();
    EXPECT_EQ(0u, head.find(std::string(kUntrustedBand) + "\r\n" + both.strWeakKey.Str() +
                            "\r\nCertifikační autoritě začnete důvěřovat"))
        << head;
}

TEST_F(CsSignaturePresentationTest, TrustedRootFolderIsTheStoresRootUnderTheDataFolder)
{
    // The fixture sets XDG_DATA_HOME to the data folder under the scratch path, and the store's
    // own path is expected below that.
    EXPECT_EQ(CString((m_scratch.Path() + "/data/velmora/certificates/Root").c_str()), SP::TrustedRootFolder());
}

// Starts from one signed document and spoils copies of it in different ways, to see that the
// reader tells a changed document, a refused form and a weak algorithm apart, and that the dialog
// words them as the records do.
TEST_F(CsSignaturePresentationTest, ReasonsAndWarningsStandBesideTheStatesText)
{
    AppTest::SignedDocuments documents(m_scratch);
    const std::string trusted = documents.Sign(AppTest::Signer::Trusted, "trusted.isdoc");
    ASSERT_FALSE(trusted.empty());
    // Changed after signing: a party's name in the signed document.
    std::string text = AppTest::ReadFile(trusted);
    const std::size_t name = text.find("<Name>");
    ASSERT_NE(std::string::npos, name);
    // Only the text of the element grows, so the document still opens and keeps to the business
    // rules. The signature is the one thing that no longer fits.
    text.insert(name + std::string("<Name>").size(), "Jiný ");
    const std::string changed = m_scratch.Write("changed.isdoc", text);
    // A form the policy refuses: the reference names an element instead of the whole document.
    text = AppTest::ReadFile(trusted);
    const std::size_t uri = text.find("URI=\"\"");
    ASSERT_NE(std::string::npos, uri);
    // The six characters replaced are exactly the text searched for above. The file was read again
    // before this, so the changed name is not part of this copy.
    text.replace(uri, 6, "URI=\"#elsewhere\"");
    const std::string refused = m_scratch.Write("refused.isdoc", text);

    struct Case
    {
        std::string path;
        int state;
        SP::Band band;
        // In the order in which the records are expected, as they are compared by position.
        std::vector<std::pair<int, std::string>> records; // type and start of each status record
    };
    const Case cases[] = {
        {trusted, 2, SP::BandGreen, {{1, "Elektronický podpis je platný."}}},
        {changed,
         1,
         SP::BandRed,
         {{3, "Elektronický podpis není platný: doklad byl po podpisu změněn, nebo podpis nepatří k dokladu."}}},
        {refused,
         -1,
         SP::BandRed,
         {{3, "Elektronický podpis se nepodařilo ověřit. Podpis nebyl ověřen: odkazuje na soubor nebo na jinou část "
              "dokumentu místo celého dokladu."}}},
        {documents.Sign(AppTest::Signer::Trusted, "sha1.isdoc", HashAlgorithm::haSHA1),
         2,
         SP::BandGreen,
         {{1, "Elektronický podpis je platný."}, {2, "Podpis používá slabý algoritmus "}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        // One of the documents is signed while the table is being built, so its path could not be
        // checked earlier.
        ASSERT_FALSE(c.path.empty());
        CsLectorix reader(m_pSettings);
        ASSERT_TRUE(reader.Open(CString(c.path.c_str())).IsOk());
        ASSERT_TRUE(reader.ValidateBusinessRules().IsOk());
        EXPECT_EQ(c.state, reader.VerifySignature());
        const CsSignatureVerdict& verdict = reader.GetSignatureVerdict();
        EXPECT_EQ(c.band, SP::BandOf(verdict, reader.IsValid()));
        const CsStatusRecords records = SP::StatusRecords(verdict);
        std::string all;
        for (int i = 0; i < records.GetCount(); ++i)
        {
            all += std::to_string(records.GetAt(i).GetType()) + " " + records.GetAt(i).GetText().GetString() + "\n";
        }
        // A weak digest is named in a warning of its own, after the signature method's.
        const int expected = static_cast<int>(c.records.size());
        // At least the expected number, because the document signed with SHA-1 may get a further
        // warning. The loop below also relies on it when it reads the records by index.
        ASSERT_GE(records.GetCount(), expected) << all;
        for (int i = 0; i < expected; ++i)
        {
            EXPECT_EQ(c.records[i].first, records.GetAt(i).GetType()) << all;
            EXPECT_EQ(0u, std::string(records.GetAt(i).GetText().GetString()).find(c.records[i].second)) << all;
        }
        // The other rows must match exactly: a refusal, a changed document or a plain valid
        // signature may not bring records nobody expected.
        if (c.state != 2 || c.records.size() == 1)
        {
            EXPECT_EQ(expected, records.GetCount()) << all;
        }
        // The certificate dialog opens with the same lines.
        const std::string dialog = CsCertificateDlg::BuildCertificateText(verdict).Str();
        std::string head;
        for (int i = 0; i < records.GetCount(); ++i)
        {
            head += (i ? "\r\n" : "") + std::string(records.GetAt(i).GetText().GetString());
        }
        // A refusal has its state and its reason in one record, separated by a space, while the
        // dialog puts them on two lines. The offset of 1 skips the full stop, so the space is what
        // is replaced: "ověřit. Podpis" becomes "ověřit.", a line break and "Podpis".
        if (c.state == -1)
        {
            head.replace(head.find(". Podpis nebyl") + 1, 1, "\r\n");
        }
        // The blank line after the joined records is part of the check, so the dialog may not slip
        // a line in between them and what follows.
        EXPECT_EQ(0u, dialog.find(head + "\r\n\r\n")) << dialog;
    }
}
