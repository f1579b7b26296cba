// SPDX-License-Identifier: MIT
#include "viewer/app/CsReaderSettings.h"

#include "AppTestSupport.h"
#include "viewer/app/CsIniFile.h"
#include "viewer/app/CsReaderLanguage.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{
// Settings and the registry file under a scratch $XDG_CONFIG_HOME, the data files under a fixed program folder.
class CsReaderSettingsTest : public ::testing::Test
{
protected:
    // The initialiser can use m_scratch because that member is declared, and so constructed,
    // before m_config. Every default path the tests expect outside the program folder lies under
    // this scratch folder.
    CsReaderSettingsTest() : m_config("XDG_CONFIG_HOME", m_scratch.Path().c_str())
    {
        // The program folder is static state shared by all settings objects, so it is set before a
        // test body constructs one.
        CsReaderSettings::SetProgramFolder("/opt/velmora");
    }
    // Resetting the static folder to an empty string keeps this fixture's value from reaching
    // other tests in the same process.
    ~CsReaderSettingsTest() override { CsReaderSettings::SetProgramFolder(CString()); }

    // Only joins the strings; nothing is created on disk, so the result may name a file or folder
    // that does not exist.
    std::string Config(const std::string& relative) const { return m_scratch.Path() + "/" + relative; }

    // Keep this above m_config: members are built in declaration order and destroyed in reverse,
    // so the folder exists for as long as the variable points to it.
    AppTest::ScratchFolder m_scratch;
    AppTest::ScopedEnv m_config;
};
} // namespace

TEST_F(CsReaderSettingsTest, DefaultsLieInTheSettingsAndProgramFolders)
{
    // No Load here: the constructor alone has to supply every default. %DOCUMENT_ID% stays in the
    // path as literal text.
    const CsReaderSettings settings;
    EXPECT_EQ(Config("QUORVANE/Lectorix/Docs"), settings.GetDocumentStorage().Str());
    EXPECT_EQ(Config("QUORVANE/Lectorix/Supplements/%DOCUMENT_ID%"), settings.GetSupplementStorage().Str());
    EXPECT_STREQ("/opt/velmora/Xsl/QvnDetail.xsl", settings.GetDetailTemplate());
    EXPECT_STREQ("/opt/velmora/Xsl/QvnReport.xsl", settings.GetReportTemplate());
    EXPECT_EQ(15, settings.GetStatusRowPercent());
    EXPECT_EQ(Config("QUORVANE/Lectorix/Lectorix.ini"), CsReaderSettings::IniFilePath().Str());
}

TEST_F(CsReaderSettingsTest, LoadReadsSectionPathsAndKeepsDefaultsForMissingKeys)
{
    CsReaderSettings settings;
    EXPECT_FALSE(settings.Load(CString(Config("none.ini"))));
    EXPECT_EQ(Config("QUORVANE/Lectorix/Docs"), settings.GetDocumentStorage().Str());

    // Values longer than 259 characters are kept whole.
    const std::string longFolder = "/data/" + std::string(300, 'd');
    // The same key stands first in a foreign section, so a lookup that ignored sections would
    // return /wrong. The section and key are written in unusual case and the equals sign has
    // spaces around it, none of which may affect the result. The value is 6 + 300 = 306 characters
    // long.
    const std::string ini =
        m_scratch.Write("a.ini", "[other]\nDocumentStorage=/wrong\n[PATHS]\ndocumentstorage = " + longFolder + "\n");
    ASSERT_TRUE(settings.Load(CString(ini)));
    EXPECT_EQ(longFolder, settings.GetDocumentStorage().Str());
    EXPECT_EQ(Config("QUORVANE/Lectorix/Supplements/%DOCUMENT_ID%"), settings.GetSupplementStorage().Str());
    EXPECT_STREQ("/opt/velmora/Xsl/QvnDetail.xsl", settings.GetDetailTemplate());

    // A settings file that is a FIFO or a folder is not read, nor waited on: the defaults stay.
    ASSERT_EQ(0, mkfifo(Config("fifo.ini").c_str(), 0600));
    ASSERT_EQ(0, mkdir(Config("folder.ini").c_str(), 0700));
    for (const char* name : {"fifo.ini", "folder.ini"})
    {
        // A new object is needed, since the one above now holds the long folder and could not show
        // that the defaults stay.
        CsReaderSettings fresh;
        // Opening a FIFO for reading normally blocks until a writer appears, and none does here,
        // so a plain open would hang the test instead of failing it.
        EXPECT_FALSE(fresh.Load(CString(Config(name)))) << name;
        EXPECT_EQ(Config("QUORVANE/Lectorix/Docs"), fresh.GetDocumentStorage().Str());
    }
}

TEST_F(CsReaderSettingsTest, SaveRoundTripsAndKeepsOtherSections)
{
    // The [Window] section is nothing the settings set themselves; it is there to show that Save
    // merges into an existing file rather than replacing it.
    const std::string ini = m_scratch.Write("deep/er/Lectorix.ini", "[Window]\nLeft=10\n");
    CsReaderSettings settings;
    settings.SetDocumentStorage("/home/u/Doklady a faktury");
    settings.SetSupplementStorage("/home/u/Přílohy/%DOCUMENT_ID%");
    settings.SetDetailTemplate("/home/u/detail.xsl");
    ASSERT_TRUE(settings.Save(CString(ini)));

    // Reading into a second object proves that the values, including the non-ASCII path, come from
    // the file and not from memory.
    CsReaderSettings reread;
    ASSERT_TRUE(reread.Load(CString(ini)));
    EXPECT_STREQ("/home/u/Doklady a faktury", reread.GetDocumentStorage());
    EXPECT_STREQ("/home/u/Přílohy/%DOCUMENT_ID%", reread.GetSupplementStorage());
    EXPECT_STREQ("/home/u/detail.xsl", reread.GetDetailTemplate());
    CsIniFile file;
    ASSERT_TRUE(file.Load(CString(ini)));
    EXPECT_STREQ("10", file.GetValue("Window", "Left", ""));

    // A new file in folders that do not exist yet.
    EXPECT_TRUE(settings.Save(CString(Config("new/folders/Lectorix.ini"))));
}

TEST_F(CsReaderSettingsTest, SaveReportsAFolderItCannotWrite)
{
    // Permission bits do not stop root, so the save below would succeed and the expectation would
    // fail.
    if (geteuid() == 0)
    {
        GTEST_SKIP() << "root writes into read-only folders";
    }
    const std::string folder = m_scratch.Path() + "/locked";
    // Mode 0500 lets the owner list and enter the folder but not create a file in it.
    ASSERT_EQ(0, mkdir(folder.c_str(), 0500));
    CsReaderSettings settings;
    EXPECT_FALSE(settings.Save(CString(folder + "/Lectorix.ini")));
}

TEST_F(CsReaderSettingsTest, SaveReportsATargetThatIsAFolder)
{
    const std::string target = m_scratch.Path() + "/Lectorix.ini";
    // Mode 0700 leaves the folder writable, so the failure comes from the target's type, not from
    // permissions, and the test holds for root too.
    ASSERT_EQ(0, mkdir(target.c_str(), 0700));
    CsReaderSettings settings;
    EXPECT_FALSE(settings.Save(CString(target)));
}

TEST_F(CsReaderSettingsTest, ReportTemplateFollowsLanguageAndCurrency)
{
    struct Case
    {
        const char* name;
        int euro;
        int language;
        const char* expected;
    };
    // The language picks Xsl or XslSk, and the ltf subfolder is added when the currency is not the
    // language's own, that is when euro and language differ. Euro 1 with language 0 gives Xsl/ltf,
    // while euro 1 with language 1 gives plain XslSk.
    const Case cases[] = {
        {"Czech, CZK", 0, 0, "/opt/velmora/Xsl/QvnReport.xsl"},
        {"Czech, EUR", 1, 0, "/opt/velmora/Xsl/ltf/QvnReport.xsl"},
        {"Slovak, EUR", 1, 1, "/opt/velmora/XslSk/QvnReport.xsl"},
        {"Slovak, CZK", 0, 1, "/opt/velmora/XslSk/ltf/QvnReport.xsl"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CsReaderSettings settings;
        settings.SelectReportTemplate(c.euro, c.language);
        EXPECT_STREQ(c.expected, settings.GetReportTemplate());
    }
}

// The open dialog starts where the user's files are, never in the settings folder of a new profile, where the
// default documents folder (not made yet) would lead.
TEST_F(CsReaderSettingsTest, OpenDialogStartsWhereTheUsersFilesAre)
{
    const std::string home = Config("home");
    const std::string documents = home + "/Dokumenty";
    const std::string settingsFolder = Config("QUORVANE/Lectorix");
    struct Case
    {
        const char* name;
        std::string lastOpened;
        // Empty: the default documents folder.
        std::string storage;
        // Folders made before the choice.
        std::vector<std::string> made;
        std::string expected;
    };
    // The order of choice is the last opened folder if it exists, then a chosen storage folder or
    // its existing parent, then the documents folder, then home. With Doklady/2024 chosen and only
    // Doklady made, the result is Doklady. The default Docs folder is passed over even when it
    // exists, yet a chosen folder beside it is accepted.
    const Case cases[] = {
        {"new profile", "", "", {documents}, documents},
        {"new profile without a documents folder", "", "", {}, home},
        {"default documents folder made", "", "", {documents, settingsFolder + "/Docs"}, documents},
        {"last opened folder", home + "/faktury", "", {documents, home + "/faktury"}, home + "/faktury"},
        {"last opened folder gone", home + "/faktury", "", {documents}, documents},
        {"chosen documents folder", "", home + "/Doklady", {documents, home + "/Doklady"}, home + "/Doklady"},
        {"chosen documents folder missing",
         "",
         home + "/Doklady/2024",
         {documents, home + "/Doklady"},
         home + "/Doklady"},
        {"chosen folder in the settings",
         "",
         settingsFolder + "/Moje",
         {documents, settingsFolder + "/Moje"},
         settingsFolder + "/Moje"},
        {"last opened before the chosen folder",
         home + "/faktury",
         home + "/Doklady",
         {home + "/faktury", home + "/Doklady"},
         home + "/faktury"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The cases share the same paths, so leftovers would change later results: faktury from
        // "last opened folder" would still exist in "last opened folder gone".
        std::filesystem::remove_all(home);
        std::filesystem::remove_all(settingsFolder + "/Docs");
        std::filesystem::remove_all(settingsFolder + "/Moje");
        // Home is the last fallback and must exist even for the case that makes no folders.
        std::filesystem::create_directories(home);
        for (const std::string& folder : c.made)
        {
            std::filesystem::create_directories(folder);
        }
        CsReaderSettings settings;
        // Skipping the setter keeps the default storage folder, which is treated differently from
        // a chosen one.
        if (!c.storage.empty())
        {
            settings.SetDocumentStorage(CString(c.storage.c_str()));
        }
        EXPECT_EQ(
            c.expected,
            settings.GetOpenFolder(CString(c.lastOpened.c_str()), CString(documents.c_str()), CString(home.c_str()))
                .Str());
    }
}

TEST_F(CsReaderSettingsTest, LanguageIsStoredDetectedAndNormalised)
{
    // Both variables take precedence over LANG, so the host's values must not decide in place of
    // those set below.
    AppTest::ScopedEnv all("LC_ALL", nullptr);
    AppTest::ScopedEnv messages("LC_MESSAGES", nullptr);
    {
        AppTest::ScopedEnv lang("LANG", "sk_SK.UTF-8");
        // With nothing stored the result is -1, and detection goes on to the system language.
        EXPECT_EQ(-1, CsReaderLanguage::ReadStoredLanguage());
        EXPECT_EQ(CsReaderLanguage::Slovak, CsReaderLanguage::DetectLanguage());
    }
    {
        AppTest::ScopedEnv lang("LANG", "de_DE.UTF-8");
        EXPECT_EQ(CsReaderLanguage::Czech, CsReaderLanguage::DetectLanguage());

        // Only a Slovak edition installed: Slovak whatever the system says.
        const std::string marker = m_scratch.Write("tarvex-sk", "");
        // LANG is still German, which gave Czech just above, so a Slovak result can only come from
        // this registered edition.
        m_scratch.Write("Quorvane/registry.ini", "[SOFTWARE\\Quorvane\\Editions]\nTarvexSK SQL=" + marker + "\n");
        EXPECT_EQ(CsReaderLanguage::Slovak, CsReaderLanguage::DetectLanguage());

        // The Slovak edition stays registered, so the Czech result below shows that a stored
        // choice comes before the editions.
        ASSERT_TRUE(CsReaderLanguage::WriteStoredLanguage(0));
        EXPECT_EQ(0, CsReaderLanguage::ReadStoredLanguage());
        EXPECT_EQ(CsReaderLanguage::Czech, CsReaderLanguage::DetectLanguage());

        // A stored value no language has reads as Czech.
        ASSERT_TRUE(CsReaderLanguage::WriteStoredLanguage(2));
        // Reading returns the raw number; only detection turns an unknown value into Czech.
        EXPECT_EQ(2, CsReaderLanguage::ReadStoredLanguage());
        EXPECT_EQ(CsReaderLanguage::Czech, CsReaderLanguage::DetectLanguage());
    }
}

// No fixture is needed, as the editions and the system language are passed in as arguments.
TEST(CsReaderLanguageTest, EditionsDecideBeforeTheSystemLanguage)
{
    struct Case
    {
        const char* name;
        BOOL slovak;
        BOOL czech;
        const char* system;
        int expected;
    };
    // A single installed edition decides alone; with both or none, the system language does.
    // Slovak then needs the whole language code sk, alone or before an underscore: comparing just
    // two letters would wrongly give 1 for skx_XX. Anything else, including an empty name, gives 0
    // for Czech.
    const Case cases[] = {
        {"only Slovak edition", TRUE, FALSE, "cs_CZ.UTF-8", 1},
        {"only Czech edition", FALSE, TRUE, "sk_SK.UTF-8", 0},
        {"both, Slovak system", TRUE, TRUE, "sk_SK.UTF-8", 1},
        {"none, Slovak system", FALSE, FALSE, "sk", 1},
        {"none, Czech system", FALSE, FALSE, "cs_CZ.UTF-8", 0},
        {"none, English system", FALSE, FALSE, "en_US.UTF-8", 0},
        {"none, German system", FALSE, FALSE, "de_DE", 0},
        {"none, no system language", FALSE, FALSE, "", 0},
        {"none, a name that merely starts with sk", FALSE, FALSE, "skx_XX", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, CsReaderLanguage::DetectFromEditions(c.slovak, c.czech, c.system));
    }
}
