// SPDX-License-Identifier: MIT
#include "common/CsCertInfo.h"

#include "Sandbox.h"
#include "TestCertificates.h"
#include "common/CsArchive.h"
#include "common/CsBase64.h"
#include "common/CsCertStore.h"
#include "platform/CArchive.h"
#include "platform/CFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace TC = TestCertificates;

namespace
{
// The user's certificate stores live in a scratch data folder for the length of a test.
class CsCertInfoTest : public ::testing::Test
{
protected:
    // Points XDG_DATA_HOME at the scratch folder before any store is touched. The old value is
    // copied into a string first, because setenv may invalidate the pointer that getenv returned.
    void SetUp() override
    {
        const char* previous = std::getenv("XDG_DATA_HOME");
        m_strPrevious = previous != nullptr ? previous : "";
        m_bHadPrevious = previous != nullptr;
        setenv("XDG_DATA_HOME", m_Sandbox.Path().c_str(), 1);
    }
    // Puts the environment back for later tests in the same process. A variable that was not set
    // is removed again rather than set to an empty string, which other code could tell apart.
    void TearDown() override
    {
        if (m_bHadPrevious)
        {
            setenv("XDG_DATA_HOME", m_strPrevious.c_str(), 1);
        }
        else
        {
            unsetenv("XDG_DATA_HOME");
        }
    }
    // Asks CsCertStore for the folder, so a test writes its file exactly where the code under test
    // looks for it. It has to be called after SetUp, since the folder depends on XDG_DATA_HOME.
    std::string StoreFile(int store, const std::string& name) const
    {
        return std::string(CsCertStore::GetFolder(store).GetString()) + "/" + name;
    }

    // As a member it outlives TearDown, so the environment no longer points at the scratch folder
    // by the time the sandbox is destroyed.
    Sandbox m_Sandbox;
    std::string m_strPrevious;
    // Keeps "not set" apart from "set but empty", which m_strPrevious alone cannot do.
    bool m_bHadPrevious = false;
};
} // namespace

TEST_F(CsCertInfoTest, RecordDescribesTheCertificate)
{
    // The two numbers are the start and end of validity in seconds from now, here from a minute
    // ago until a day ahead. A null issuer makes the certificate sign itself.
    const TC::Pair ca = TC::MakeCert("Test CA", nullptr, -60, 86400, true);
    const TC::Pair cert = TC::MakeCert("Jan Novák", &ca, -60, 86400, false, "Firma s.r.o.", 0x00ABCDEF);
    const CsCertInfo info(cert.Cert());
    ASSERT_TRUE(info.IsLoaded());
    EXPECT_EQ(CString("Jan Novák"), info.GetCertificateName());
    EXPECT_EQ(CString("Test CA"), info.GetIssuerName());
    EXPECT_EQ(CString("Firma s.r.o."), info.GetOrganizationName());
    // Most specific part first: this certificate's name was encoded with CN before O.
    EXPECT_EQ(CString("O=Firma s.r.o., CN=Jan Novák"), info.GetIssuedFor());
    // DER puts a zero byte before 0xAB to keep the number positive; the record shows only the
    // three significant bytes, in lower case with spaces between.
    EXPECT_EQ(CString("ab cd ef"), info.GetSerialNo());
    // Forty hexadecimal digits are 20 bytes, the length of a SHA-1 digest.
    EXPECT_EQ(40, info.GetCryptHash().GetLength());
    // This is the version as people count it; an X.509 v3 certificate holds the number 2 in its
    // encoding.
    EXPECT_EQ(3, info.GetCertificateVersion());
    EXPECT_EQ(2048, info.GetPublicKeyLength());
    EXPECT_EQ(CString("1.2.840.113549.1.1.11"), info.GetSignatureAlgorithmIdentifier());
    EXPECT_EQ(CString("RsaSHA256"), info.GetSignatureAlgorithmName());
    EXPECT_FALSE(info.HasPrivateKey());
    EXPECT_TRUE(info.IsValidNow());
    // A record built straight from a certificate belongs to no store until one is assigned.
    EXPECT_EQ(-1, info.GetStore());
    const CString text = info.Describe();
    // Position 0 means that the description has to begin with these two lines, not merely contain
    // them.
    EXPECT_EQ(0, text.Find("Certificate Name: Jan Novák\r\nOrganization: Firma s.r.o.\r\n"));
    EXPECT_GE(text.Find("\r\nSerial No: ab cd ef"), 0);
    // The inner search finds where the serial number line starts; no line break may follow, so it
    // is the last line and has no trailing break.
    EXPECT_EQ(-1, text.Find("\r\n", text.Find("Serial No")));

    // The Base64 form gives the same record; text that is no certificate a cleared one.
    const std::string der = TC::Der(cert.Cert());
    const CsCertInfo fromText =
        CsCertInfo::FromBase64Certificate(CsBase64::ToBase64(der.data(), static_cast<int>(der.size())));
    EXPECT_TRUE(fromText.IsSameCertificate(info));
    EXPECT_EQ(info.GetCryptHash(), fromText.GetCryptHash());
    // "AAAA" is valid Base64 for three zero bytes, so it is the certificate parsing that has to
    // fail, not the decoding.
    EXPECT_FALSE(CsCertInfo::FromBase64Certificate("AAAA").IsLoaded());
    EXPECT_FALSE(CsCertInfo(nullptr).IsLoaded());
    EXPECT_TRUE(CsCertInfo(nullptr).Describe().IsEmpty());
    EXPECT_FALSE(CsCertInfo(nullptr).IsValidNow());
}

// The names of the subject and the issuer show each value as the certificate holds it, never with the escapes of the
// name's string form; a value that would read as more of the name (a comma, a "+", an "=") stands in quotes.
TEST(CsCertInfoNames, ValuesShowAsTheCertificateHoldsThem)
{
    const struct
    {
        const char* name;
        // The values are std::string, not char pointers, so that a NUL inside one counts:
        // "Banka\0a.s." is built with its full length of 10.
        std::vector<std::pair<const char*, std::string>> entries; // as encoded, the most general first
        int multiValued;                                          // the entry that joins the one before, or -1
        // The parts stand in the reverse of the encoded order, while values joined in one part
        // keep theirs. A quote inside a quoted value is doubled, so "Jan" with its own quotes
        // shows as """Jan""". An ampersand or a backslash alone calls for no quotes.
        const char* shown;
    } cases[] = {
        {"plain",
         {{"C", "CZ"}, {"O", "Velmora s.r.o."}, {"CN", "Jan Novák"}},
         -1,
         "CN=Jan Novák, O=Velmora s.r.o., C=CZ"},
        {"a comma in the organisation",
         {{"C", "CZ"}, {"O", "Pěšina a synové, a.s."}, {"CN", "Pavel Pěšina"}},
         -1,
         "CN=Pavel Pěšina, O=\"Pěšina a synové, a.s.\", C=CZ"},
        {"an ampersand and a backslash", {{"O", "Novák & syn\\Brno"}}, -1, "O=Novák & syn\\Brno"},
        {"what would read as another part",
         {{"O", "Firma"}, {"CN", "Jan, O=Ministerstvo"}},
         -1,
         "CN=\"Jan, O=Ministerstvo\", O=Firma"},
        {"quotes, a plus, spaces at the ends",
         {{"CN", "\"Jan\""}, {"OU", "A+B"}, {"L", " Praha "}},
         -1,
         "L=\" Praha \", OU=\"A+B\", CN=\"\"\"Jan\"\"\""},
        {"one part of two values",
         {{"C", "CZ"}, {"CN", "Jan Novák"}, {"serialNumber", "ICA-1"}},
         2,
         "CN=Jan Novák + serialNumber=ICA-1, C=CZ"},
        // What draws nothing shows as the mark: a line of its own, the end of what is shown, one name like another.
        {"a line break, a NUL, a tab, a zero-width space",
         {{"O", std::string("Banka\0a.s.", 10)}, {"CN", "Jan\nDůvěryhodnost: v pořádku\tNov\u200Bák"}},
         -1,
         "CN=Jan\uFFFDDůvěryhodnost: v pořádku\uFFFDNov\uFFFDák, O=Banka\uFFFDa.s."},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), X509_free);
        X509_NAME* name = X509_NAME_new();
        for (std::size_t i = 0; i < test.entries.size(); ++i)
        {
            const auto& [field, value] = test.entries[i];
            // The length is passed explicitly, so a NUL does not end the value. Location -1
            // appends the entry; the last argument joins it to the part before when it is -1 and
            // starts a new part when it is 0. With multiValued 2, the serialNumber at index 2
            // joins the CN; with multiValued -1 no index matches and each entry stands alone.
            X509_NAME_add_entry_by_txt(
                name, field, MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(value.c_str()),
                static_cast<int>(value.size()), -1, static_cast<int>(i) == test.multiValued ? -1 : 0);
        }
        // OpenSSL copies the name into the certificate here and in the next call, so the original
        // still has to be freed afterwards.
        X509_set_subject_name(cert.get(), name);
        X509_set_issuer_name(cert.get(), name);
        X509_NAME_free(name);
        CsCertInfo info;
        info.LoadFromContext(cert.get());
        // The comparison ends at the first NUL, so one left unreplaced in the shown text would cut
        // it short and fail the case.
        EXPECT_STREQ(test.shown, info.GetIssuedFor().GetString());
        EXPECT_STREQ(test.shown, info.GetIssuer().GetString());
    }
}

TEST_F(CsCertInfoTest, ValidityPeriod)
{
    struct Case
    {
        const char* name;
        // Both limits are seconds relative to now. The nearest to the present is a minute away,
        // which leaves room for the time the test itself takes.
        long from;
        long to;
        bool valid;
    };
    const Case cases[] = {{"now", -60, 3600, true}, {"expired", -7200, -3600, false}, {"not yet", 3600, 7200, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The temporary pair lives until the end of the whole expression, so the certificate
        // pointer is still valid while the record is built from it.
        EXPECT_EQ(c.valid, CsCertInfo(TC::MakeCert("X", nullptr, c.from, c.to, false).Cert()).IsValidNow());
    }
    // A certificate whose dates cannot be read is not valid.
    CsCertInfo unreadable(TC::MakeCert("X", nullptr, -60, 3600, false).Cert());
    // The period itself covers the present, so the status of the start date is the only thing that
    // can make the answer false.
    unreadable.dtValidFrom.SetStatus(COleDateTime::invalid);
    EXPECT_FALSE(unreadable.IsValidNow());
}

TEST_F(CsCertInfoTest, ChainIsCheckedAgainstTheTrustedRoots)
{
    const TC::Pair root = TC::MakeCert("Velmora Root", nullptr, -60, 86400, true);
    const TC::Pair intermediate = TC::MakeCert("Velmora Intermediate", &root, -60, 86400, true);
    const TC::Pair leaf = TC::MakeCert("Velmora Leaf", &intermediate, -60, 86400, false);
    CStringArray names;
    // The stores are still empty, so no chain can end in a trusted root.
    EXPECT_FALSE(CsCertInfo::CheckChain(leaf.Cert(), names, false));

    TC::WriteText(StoreFile(CsCertStore::storeRoot, "root.pem"), TC::Pem(root.Cert()));
    // Without the intermediate the chain does not reach the root; from the "CA" store it does.
    EXPECT_FALSE(CsCertInfo::CheckChain(leaf.Cert(), names, false));
    // The root was written as PEM and this one as DER; the folders accept both. The stores are
    // looked up again at each check, so a file added between two calls changes the answer.
    TC::WriteText(StoreFile(CsCertStore::storeCA, "intermediate.der"), TC::Der(intermediate.Cert()));
    ASSERT_TRUE(CsCertInfo::CheckChain(leaf.Cert(), names, false));
    // An assertion, not an expectation, because the lines below index into the list. The order
    // runs from the leaf up to the root.
    ASSERT_EQ(3, names.GetSize());
    EXPECT_EQ(CString("Velmora Leaf"), names[0]);
    EXPECT_EQ(CString("Velmora Root"), names[2]);

    CsCertInfo record(leaf.Cert());
    // Loading a certificate does not check its chain; the state changes only when CheckTrust is
    // called.
    EXPECT_EQ(CsCertInfo::ChainNotChecked, record.GetChainTrust());
    record.CheckTrust(leaf.Cert(), nullptr);
    EXPECT_TRUE(record.IsChainTrusted());
    // It has the same issuer as the trusted leaf, so the chain is complete and the dates are what
    // is wrong with it.
    const TC::Pair expired = TC::MakeCert("Velmora Old", &intermediate, -7200, -3600, false);
    // The record is used again on purpose: the new result has to replace the earlier trusted one
    // and bring an error text with it.
    record.CheckTrust(expired.Cert(), nullptr);
    EXPECT_FALSE(record.IsChainTrusted());
    EXPECT_FALSE(record.GetChainError().IsEmpty());
}

// Authorities of one name with keys of their own (an authority renewed with a new key, or two named alike), in the
// "Root" folder or among the intermediates: a certificate is trusted through the one whose key signed it, whichever
// of them is read first; one that none of them signed keeps the fault of its named issuer's signature.
TEST_F(CsCertInfoTest, TheIssuerIsTheCertificateOfItsNameWhoseKeySigned)
{
    const TC::Pair first = TC::MakeCert("Velmora Test CA", nullptr, -60, 86400, true, "", 0, TC::MakeEcKey("P-256"));
    const TC::Pair second = TC::MakeCert("Velmora Test CA", nullptr, -60, 86400, true, "", 0, TC::MakeEcKey("P-256"));
    // It is never written to a store. What it signs names an issuer that two stored roots match by
    // name, yet neither of their keys verifies the signature.
    const TC::Pair stranger = TC::MakeCert("Velmora Test CA", nullptr, -60, 86400, true, "", 0, TC::MakeEcKey("P-256"));
    const TC::Pair root = TC::MakeCert("Velmora Root", nullptr, -60, 86400, true, "", 0, TC::MakeEcKey("P-256"));
    // Both intermediates have the same name and the same issuer, so only their keys tell them
    // apart.
    const TC::Pair firstBelow = TC::MakeCert("Velmora Sub CA", &root, -60, 86400, true, "", 0, TC::MakeEcKey("P-256"));
    const TC::Pair secondBelow = TC::MakeCert("Velmora Sub CA", &root, -60, 86400, true, "", 0, TC::MakeEcKey("P-256"));
    // Each certificate of a pair serves as the signer in one of the cases, so the test covers both
    // places in the reading order.
    TC::WriteText(StoreFile(CsCertStore::storeRoot, "a.pem"), TC::Pem(first.Cert()));
    TC::WriteText(StoreFile(CsCertStore::storeRoot, "b.pem"), TC::Pem(second.Cert()));
    TC::WriteText(StoreFile(CsCertStore::storeRoot, "root.pem"), TC::Pem(root.Cert()));
    TC::WriteText(StoreFile(CsCertStore::storeCA, "a.pem"), TC::Pem(firstBelow.Cert()));
    TC::WriteText(StoreFile(CsCertStore::storeCA, "b.pem"), TC::Pem(secondBelow.Cert()));
    const struct
    {
        const char* name;
        // A reference to one of the pairs above, which outlive the array; no key or certificate is
        // copied.
        const TC::Pair& issuer;
        bool trusted;
        CsCertInfo::ChainFault fault;
    } cases[] = {
        {"signed by the root read first", first, true, CsCertInfo::ChainFaultNone},
        {"signed by the root read second", second, true, CsCertInfo::ChainFaultNone},
        {"signed by the intermediate read first", firstBelow, true, CsCertInfo::ChainFaultNone},
        {"signed by the intermediate read second", secondBelow, true, CsCertInfo::ChainFaultNone},
        {"signed by a key no root of the name holds", stranger, false, CsCertInfo::ChainFaultBadSignature},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        const TC::Pair signer = TC::MakeCert("Velmora Dodavatel", &test.issuer, -60, 86400, false);
        CsCertInfo record(signer.Cert());
        record.CheckTrust(signer.Cert(), nullptr);
        EXPECT_EQ(test.trusted, record.IsChainTrusted()) << record.GetChainError().GetString();
        // The stranger's case expects a bad signature, not a missing issuer, because certificates
        // of that name were found. The error text is added to the failure message.
        EXPECT_EQ(test.fault, record.GetChainFault()) << record.GetChainError().GetString();
    }
}

TEST_F(CsCertInfoTest, StoresAreFoldersAndCertificatesAreFoundExactly)
{
    // Store numbers run from 1 to 11; the numbers just outside give an empty name.
    EXPECT_TRUE(StoreName(0).IsEmpty());
    EXPECT_TRUE(StoreName(12).IsEmpty());
    EXPECT_EQ(CString("MY"), StoreName(1));
    EXPECT_EQ(CString("UserDS"), StoreName(11));

    // Two certificates with the same name and issuer name: the record finds its own, by thumbprint.
    const TC::Pair first = TC::MakeCert("Signer", nullptr, -60, 86400, false);
    const TC::Pair second = TC::MakeCert("Signer", nullptr, -60, 86400, false);
    TC::WriteP12(StoreFile(CsCertStore::storeMy, "a-first.p12"), first);
    TC::WriteP12(StoreFile(CsCertStore::storeMy, "b-second.p12"), second);
    CsCertInfo wanted(second.Cert());
    // FindInStore searches the store that the record names, and a record made from a certificate
    // names none, so it has to be set first.
    wanted.Store = CsCertStore::storeMy;
    X509* found = wanted.FindInStore();
    ASSERT_NE(nullptr, found);
    EXPECT_EQ(0, X509_cmp(found, second.Cert()));
    // The private key comes from the .p12 file and is looked up through the found certificate, so
    // this has to come before the certificate is freed.
    EXPECT_NE(nullptr, CsCertStore::GetPrivateKey(found));
    // FindInStore hands its caller a reference of its own, which has to be released here.
    X509_free(found);
    // Same name and issuer name as the stored pair but never stored, so a match by name alone
    // would wrongly find something.
    CsCertInfo stranger(TC::MakeCert("Signer", nullptr, -60, 86400, false).Cert());
    stranger.Store = CsCertStore::storeMy;
    EXPECT_EQ(nullptr, stranger.FindInStore());

    // The lower-case text finds "Signer", so case does not matter. Two stored certificates match,
    // which is why no particular one is expected.
    const CsCertInfo bySubject = CsCertInfo::FindBySubject("signer", CsCertStore::storeMy);
    EXPECT_TRUE(bySubject.IsLoaded());
    EXPECT_TRUE(bySubject.HasPrivateKey());
    EXPECT_EQ(CsCertStore::storeMy, bySubject.GetStore());
    const CsCertInfo none = CsCertInfo::FindBySubject("nobody", CsCertStore::storeMy);
    EXPECT_FALSE(none.IsLoaded());
    // A failed search gives a cleared record, not one that keeps the store searched.
    EXPECT_EQ(-1, none.GetStore());

    TC::WriteText(StoreFile(CsCertStore::storeUserDS, "other.pem"), TC::Pem(first.Cert()));
    const CsList<CsCertInfo> all = CsCertInfo::ListAllStores();
    int userDs = 0;
    for (int i = 0; i < all.GetSize(); ++i)
    {
        // Counts store numbers from storeUserDS upwards; the one file written there is expected to
        // appear twice in the list.
        userDs += all[i].GetStore() >= CsCertStore::storeUserDS ? 1 : 0;
    }
    EXPECT_EQ(2, userDs);
}

TEST_F(CsCertInfoTest, ArchiveFormsRoundTrip)
{
    const TC::Pair cert = TC::MakeCert("Archived", nullptr, -60, 86400, false, "Org");
    CsCertInfo written(cert.Cert());
    // The store and the description do not come from the certificate, so they are set by hand;
    // without distinct values their loss in the archive would go unnoticed.
    written.Store = 4;
    written.sDescription = "described";
    const std::string path = m_Sandbox.Path("cert.bin");
    {
        CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&file, CArchive::store);
        ar << written;
        // Closing the archive flushes its buffer into the file, which has to happen while the file
        // is still open.
        ar.Close();
    }
    {
        CFile file(path.c_str(), CFile::modeRead);
        CArchive ar(&file, CArchive::load);
        CsCertInfo read;
        ar >> read;
        EXPECT_TRUE(read.IsSameCertificate(written));
        EXPECT_EQ(written.sCryptHash, read.sCryptHash);
        EXPECT_EQ(written.sDescription, read.sDescription);
        EXPECT_EQ(written.sIssuedFor, read.sIssuedFor);
        EXPECT_EQ(written.dtValidToIncl, read.dtValidToIncl);
        EXPECT_EQ(4, read.Store);
        EXPECT_EQ(written.lPublicKeyLength, read.lPublicKeyLength);
    }
    // The keyed form through the settings archive.
    const std::string keyed = m_Sandbox.Path("cert.keyed");
    {
        CFile file(keyed.c_str(), CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&file, CArchive::store);
        {
            // The settings archive holds a pointer to the one beneath, so it gets a scope of its
            // own that ends before the other is closed.
            CsArchive archive(&ar);
            archive.ExchangeObject(written, "Cert", ".");
        }
        ar.Close();
    }
    {
        CFile file(keyed.c_str(), CFile::modeRead);
        CArchive ar(&file, CArchive::load);
        CsArchive archive(&ar);
        CsCertInfo read;
        // The same call writes or reads depending on the direction of the archive, and the key has
        // to be the one used for writing.
        archive.ExchangeObject(read, "Cert", ".");
        EXPECT_TRUE(read.IsSameCertificate(written));
        EXPECT_EQ(written.sCryptHash, read.sCryptHash);
        EXPECT_EQ(written.dtValidFrom.GetDay(), read.dtValidFrom.GetDay());
        EXPECT_EQ(4, read.Store);
    }
}

TEST_F(CsCertInfoTest, OlderArchiveSchemasKeepTheFieldsTheyLack)
{
    struct Case
    {
        WORD schema;
        // True for a schema the reader knows, false for one it refuses.
        bool consumed;
    };
    for (const Case& c : {Case{2, true}, Case{6, false}})
    {
        SCOPED_TRACE(c.schema);
        const std::string path = m_Sandbox.Path("schema.bin");
        {
            CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
            CArchive ar(&file, CArchive::store);
            // The stream is written by hand, so the order and the widths of these values are the
            // old layout itself; the LONG casts keep each number at its archived size. It holds
            // neither a description nor a thumbprint.
            ar << c.schema << LONG(3) << LONG(1024) << CString("1.2.3") << CString("Issuer") << CString("01")
               << CString("CN=S") << CString("CN=I") << COleDateTime(2024, 1, 1, 0, 0, 0)
               << COleDateTime(2026, 1, 1, 0, 0, 0) << CString("S") << LONG(2) << LONG(1);
            ar.Close();
        }
        CFile file(path.c_str(), CFile::modeRead);
        CArchive ar(&file, CArchive::load);
        CsCertInfo read;
        // Preset so that a field the reader leaves alone can be told from one it clears.
        read.sDescription = "kept";
        read.sCryptHash = "kept";
        ar >> read;
        EXPECT_EQ(CString("kept"), read.sDescription);
        EXPECT_EQ(CString("kept"), read.sCryptHash);
        // Schema 2 fills the record. Schema 6 leaves it not loaded and without a name, and even
        // then the two preset fields stay as they were.
        EXPECT_EQ(c.consumed ? 1 : 0, read.IsLoaded());
        EXPECT_EQ(CString(c.consumed ? "S" : ""), read.GetCertificateName());
    }
}
