// SPDX-License-Identifier: MIT
#include "viewer/app/CsLectorix.h"

#include "AppTestSupport.h"
#include "viewer/app/CsReaderSettings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
class CsLectorixTest : public ::testing::Test
{
protected:
    CsLectorixTest() : m_config("XDG_CONFIG_HOME", m_scratch.Path().c_str())
    {
        CsReaderSettings::SetProgramFolder(VELMORA_VIEWER_DATA_DIR);
        m_pSettings = std::make_shared<CsReaderSettings>();
    }
    ~CsLectorixTest() override { CsReaderSettings::SetProgramFolder(CString()); }

    AppTest::ScratchFolder m_scratch;
    AppTest::ScopedEnv m_config;
    std::shared_ptr<CsReaderSettings> m_pSettings;
};
} // namespace

TEST_F(CsLectorixTest, OpensEveryInvoiceSampleAndRendersIt)
{
    for (const std::string& sample : AppTest::SampleFiles())
    {
        SCOPED_TRACE(sample);
        CsLectorix reader(m_pSettings);
        const CsReaderResult result = reader.Open(CString(sample));
        const bool commonDocument = sample.find("commondocument") != std::string::npos;
        // Without a namespace the document type is in neither ISDOC namespace: no ISDOC document.
        const bool noNamespace = sample.find("adawolfa") != std::string::npos;
        if (commonDocument || noNamespace)
        {
            EXPECT_FALSE(result.IsOk());
            EXPECT_FALSE(reader.IsLoaded());
            EXPECT_EQ(3, result.GetRecords().GetAt(0).GetType());
            continue;
        }
        ASSERT_TRUE(result.IsOk());
        EXPECT_EQ(0, result.GetRecords().GetCount());
        EXPECT_TRUE(reader.IsLoaded());
        EXPECT_FALSE(reader.GetLocalCurrencyCode().IsEmpty());
        const std::string page = reader.RenderHtml().Str();
        EXPECT_NE(std::string::npos, page.find("<h1>Faktura"));
        const std::string source = reader.BuildSourcePage().Str();
        EXPECT_NE(std::string::npos, source.find("Invoice"));
    }
}

TEST_F(CsLectorixTest, BrokenFilesGiveRecordsAndLeaveNothingLoaded)
{
    struct Case
    {
        const char* name;
        const char* content;
    };
    const Case cases[] = {
        {"not XML", "this is no XML"},
        {"empty", ""},
        {"other root", "<Order xmlns=\"http://isdoc.cz/namespace/2013\"><DocumentType>1</DocumentType></Order>"},
        {"lower-case root", "<invoice xmlns=\"http://isdoc.cz/namespace/2013\" version=\"6.0.2\"><DocumentType>1"
                            "</DocumentType></invoice>"},
        {"unsupported version",
         "<Invoice xmlns=\"http://isdoc.cz/namespace/2013\" version=\"5.4\"><DocumentType>1</DocumentType></Invoice>"},
        {"unsupported type", "<Invoice xmlns=\"http://isdoc.cz/namespace/2013\" "
                             "version=\"6.0.2\"><DocumentType>7</DocumentType></Invoice>"},
        {"external entity", "<!DOCTYPE Invoice [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"
                            "<Invoice xmlns=\"http://isdoc.cz/namespace/2013\" version=\"6.0.2\"><DocumentType>&e;"
                            "</DocumentType></Invoice>"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CsLectorix reader(m_pSettings);
        const std::string path = m_scratch.Write("broken.isdoc", c.content);
        const CsReaderResult result = reader.Open(CString(path));
        EXPECT_FALSE(result.IsOk());
        EXPECT_FALSE(reader.IsLoaded());
        ASSERT_GE(result.GetRecords().GetCount(), 1);
        EXPECT_EQ(3, result.GetRecords().GetAt(0).GetType());
        EXPECT_FALSE(reader.WriteHtml(CString(m_scratch.Path() + "/page.html")));
        EXPECT_TRUE(reader.BuildSourcePage().IsEmpty());
    }
    CsLectorix reader(m_pSettings);
    EXPECT_FALSE(reader.Open(CString(m_scratch.Path() + "/missing.isdoc")).IsOk());
    EXPECT_EQ(-1, reader.VerifySignature());
}

TEST_F(CsLectorixTest, CloseKeepsThePathAndReopeningReloads)
{
    const CString sample(AppTest::SamplePath("isdoc-pdf_test001.isdoc"));
    CsLectorix reader(m_pSettings);
    ASSERT_TRUE(reader.Open(sample).IsOk());
    EXPECT_STREQ("CZK", reader.GetLocalCurrencyCode());
    EXPECT_FALSE(reader.IsLocalCurrencyEur());
    reader.Close();
    EXPECT_FALSE(reader.IsLoaded());
    EXPECT_EQ(sample, reader.GetDisplayPath());
    ASSERT_TRUE(reader.Open(sample).IsOk());
    ASSERT_TRUE(reader.Open(sample).IsOk());

    CsLectorix pane(m_pSettings);
    ASSERT_TRUE(pane.ShareDocument(reader));
    EXPECT_EQ(reader.RenderHtml(), pane.RenderHtml());
    const CString page(m_scratch.Path() + "/page.html");
    ASSERT_TRUE(pane.WriteHtml(page));
    EXPECT_EQ(pane.RenderHtml().Str(), AppTest::ReadFile(page.GetString()));
    EXPECT_FALSE(pane.WriteHtml(CString(m_scratch.Path() + "/no/such/folder/page.html")));
}
