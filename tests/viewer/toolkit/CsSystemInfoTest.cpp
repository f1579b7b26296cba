// SPDX-License-Identifier: MIT
#include "viewer/toolkit/CsSystemInfo.h"

#include "viewer/toolkit/CFileVersionInfo.h"
#include "viewer/toolkit/CsProcessInfo.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <wx/log.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

namespace
{
// The registry file lives under a scratch $XDG_CONFIG_HOME for the test's length.
class CsRegistryTest : public ::testing::Test
{
protected:
    // Saves the caller's variable before anything that can fail, because TearDown also runs after
    // a failed assertion here and restores from what was saved.
    void SetUp() override
    {
        const char* previous = std::getenv("XDG_CONFIG_HOME");
        // Kept apart from the text, so that a variable set to an empty string is put back as empty
        // and not removed.
        m_bHadPrevious = previous != nullptr;
        // Copied into a string because setenv below may invalidate the pointer that getenv
        // returned; a null pointer must not reach the std::string either.
        m_strPrevious = previous != nullptr ? previous : "";
        std::string pattern = (std::filesystem::temp_directory_path() / "toolkit-registry-XXXXXX").string();
        // mkdtemp replaces the six X in place, so it needs a writable buffer, and afterwards
        // pattern holds the name of the folder it created.
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        m_strFolder = pattern;
        setenv("XDG_CONFIG_HOME", m_strFolder.c_str(), 1);
    }
    void TearDown() override
    {
        if (m_bHadPrevious)
        {
            setenv("XDG_CONFIG_HOME", m_strPrevious.c_str(), 1);
        }
        else
        {
            unsetenv("XDG_CONFIG_HOME");
        }
        std::filesystem::remove_all(m_strFolder);
    }
    std::string m_strFolder;
    std::string m_strPrevious;
    bool m_bHadPrevious = false;
};
} // namespace

TEST_F(CsRegistryTest, ValuesRoundTripAndTreesAreDeletedWhole)
{
    const CString key("Software\\Quorvane\\Velmora");
    EXPECT_EQ(7u, ReadRegistryDword(key, "Language", 7));
    EXPECT_TRUE(WriteRegistryDword(key, "Language", 1029));
    EXPECT_EQ(1029u, ReadRegistryDword(key, "Language", 7));
    EXPECT_TRUE(WriteRegistryString(key, "Folder", "/home/u/Faktury č. 1"));
    EXPECT_STREQ("/home/u/Faktury č. 1", ReadRegistryString(key, "Folder").GetString());
    EXPECT_EQ(5u, ReadRegistryDword(key, "Folder", 5)); // not a number
    EXPECT_TRUE(ReadRegistryString(key, "Missing").IsEmpty());
    EXPECT_EQ(GetRegistryFilePath().Str(), m_strFolder + "/velmora/registry.ini");

    // A key with two subkeys, each with subkeys of its own, goes as a whole.
    const CString layout("Software\\Quorvane\\Velmora\\Layout");
    EXPECT_TRUE(WriteRegistryDword(layout + "\\Bar1\\Pane", "Width", 10));
    EXPECT_TRUE(WriteRegistryDword(layout + "\\Bar2\\Pane", "Width", 20));
    EXPECT_FALSE(DeleteRegistryKey(HKEY_CURRENT_USER, layout));
    EXPECT_TRUE(DeleteRegistryTree(HKEY_CURRENT_USER, layout));
    // The default of 0 comes back instead of the stored 10, so the value two levels down went too,
    // while the parent key's Language below stays.
    EXPECT_EQ(0u, ReadRegistryDword(layout + "\\Bar1\\Pane", "Width", 0));
    EXPECT_EQ(1029u, ReadRegistryDword(key, "Language", 7));
    EXPECT_TRUE(DeleteRegistryTree(HKEY_CURRENT_USER, layout)); // already gone
    // Roots are kept apart.
    EXPECT_EQ(3u, ReadRegistryDword(key, "Language", 3, HKEY_LOCAL_MACHINE));
}

TEST_F(CsRegistryTest, SubkeysAndValueNamesThatWouldLeaveTheirKeyAreRefused)
{
    // ".." as a part of the subkey would lead out of the key and out of its root.
    const CString escapes[] = {"Software\\..\\..\\HKEY_LOCAL_MACHINE\\Evil", "..\\HKEY_LOCAL_MACHINE", "Software\\.\\X",
                               "Software/../../HKEY_USERS"};
    for (const CString& subkey : escapes)
    {
        SCOPED_TRACE(subkey.GetString());
        EXPECT_FALSE(WriteRegistryDword(subkey, "Value", 1));
        EXPECT_FALSE(WriteRegistryString(subkey, "Value", "x"));
        EXPECT_EQ(9u, ReadRegistryDword(subkey, "Value", 9));
        EXPECT_TRUE(ReadRegistryString(subkey, "Value").IsEmpty());
        EXPECT_FALSE(DeleteRegistryKey(HKEY_CURRENT_USER, subkey));
        // The tree call reports success for a key that is merely absent, as the test above shows,
        // so FALSE here means that the path itself was rejected.
        EXPECT_FALSE(DeleteRegistryTree(HKEY_CURRENT_USER, subkey));
    }
    EXPECT_FALSE(WriteRegistryDword("Software", "../../HKEY_LOCAL_MACHINE/Evil", 1));
    EXPECT_FALSE(WriteRegistryDword("Software", "..", 1));
    // Nothing was written anywhere, the machine root least of all.
    EXPECT_FALSE(std::filesystem::exists(m_strFolder + "/velmora/registry.ini") &&
                 std::filesystem::file_size(m_strFolder + "/velmora/registry.ini") > 0);
    // From HKEY_CURRENT_USER/Software, two ".." steps reach the top and then
    // HKEY_LOCAL_MACHINE/Evil, so a followed escape would show here as 1 and not as the default 0.
    EXPECT_EQ(0u, ReadRegistryDword("Evil", "Value", 0, HKEY_LOCAL_MACHINE));
    // Names with dots that are not "." or ".." are ordinary names.
    EXPECT_TRUE(WriteRegistryDword("Software\\Quorvane\\v1.2", "a.b", 3));
    EXPECT_EQ(3u, ReadRegistryDword("Software\\Quorvane\\v1.2", "a.b", 0));
}

TEST_F(CsRegistryTest, ADamagedFileFailsQuietly)
{
    // Every message the calls log is counted: a GUI process would show each one in a box.
    class Counting : public wxLog
    {
    public:
        int m_iCount = 0;

    protected:
        // Takes the record before wxLog formats it, so nothing is shown and the count covers
        // errors and warnings alike.
        void DoLogRecord(wxLogLevel, const wxString&, const wxLogRecordInfo&) override { ++m_iCount; }
    };
    auto* counting = new Counting;
    wxLog* previous = wxLog::SetActiveTarget(counting);
    std::filesystem::create_directories(m_strFolder + "/velmora");
    {
        // The unnamed stream closes at the end of the statement, so the text is on disk before the
        // first read. It mixes group headers without a closing bracket, a line without an equals
        // sign, stray brackets and a value without a name.
        std::ofstream(m_strFolder + "/velmora/registry.ini") << "[HKEY_CURRENT_USER/Software\nno equals sign\n]]\n"
                                                             << "=value without name\n[unclosed\n";
    }
    EXPECT_EQ(4u, ReadRegistryDword("Software", "Language", 4));
    EXPECT_TRUE(ReadRegistryString("Software", "Folder").IsEmpty());
    WriteRegistryDword("Software", "Language", 1029);
    DeleteRegistryTree(HKEY_CURRENT_USER, "Software\\Layout");
    // A folder where the file should be: nothing can be read or written.
    std::filesystem::remove(m_strFolder + "/velmora/registry.ini");
    std::filesystem::create_directories(m_strFolder + "/velmora/registry.ini");
    EXPECT_EQ(4u, ReadRegistryDword("Software", "Language", 4));
    EXPECT_FALSE(WriteRegistryDword("Software", "Language", 1029));
    wxLog::FlushActive();
    EXPECT_EQ(0, counting->m_iCount);
    // Putting the old target back returns the counter, which the test owns and deletes; the count
    // therefore has to be read before this.
    delete wxLog::SetActiveTarget(previous);
}

TEST(CsProcessInfoTest, FindsAChildByNameIgnoringCase)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        execlp("sleep", "sleep", "30", static_cast<char*>(nullptr));
        // Reached when the exec fails; _exit leaves without flushing buffers or running exit
        // handlers copied from the test process.
        _exit(127);
    }
    // The child is found once it runs the new program.
    CsProcessInfo found;
    // Until the exec takes effect the child still runs the test program's image, so its name is
    // polled: up to 100 tries with 10 ms pauses, about one second.
    for (int attempt = 0; attempt < 100 && found.GetProcessId() != static_cast<DWORD>(child); ++attempt)
    {
        const CsProcessInfo info = CsProcessInfo::GetProcessInfo(static_cast<DWORD>(child));
        if (info.IsValid() && info.GetModuleBaseName() == "sleep")
        {
            found = info;
        }
        usleep(10000);
    }
    EXPECT_EQ(static_cast<DWORD>(child), found.GetProcessId());
    EXPECT_TRUE(CsProcessInfo::FindByName("SLEEP").IsValid());
    EXPECT_GT(CsProcessInfo::GetProcessCount(), 1);
    kill(child, SIGKILL);
    // Reaps the killed child, which would otherwise stay behind as a zombie while the test process
    // lives.
    waitpid(child, nullptr, 0);

    const CsProcessInfo none = CsProcessInfo::FindByName("no-such-program.exe");
    EXPECT_FALSE(none.IsValid());
    EXPECT_EQ(static_cast<DWORD>(-1), none.GetProcessId());
}

TEST(CsSystemInfoTest, VersionOsReleaseAndRights)
{
    CFileVersionInfo program;
    ASSERT_TRUE(program.CreateFromModule(nullptr));
    // The version the program reports is the one the project declares (read from its build file here, not
    // from the constants the program was compiled with).
    const std::string build = [] {
        // The test data folder need not exist: its path is resolved by name.
        const std::filesystem::path data(VELMORA_TEST_DATA_DIR);
        // Drops the last two parts of the data path by name alone, so /p/tests/data, for example,
        // leads to /p/CMakeLists.txt.
        std::ifstream in(data.parent_path().parent_path() / "CMakeLists.txt");
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }();
    // The matches are iterators into build, so that string must stay alive and unchanged while
    // they are used.
    std::smatch declared;
    ASSERT_TRUE(std::regex_search(build, declared, std::regex(R"(project\(Velmora VERSION (\d+)\.(\d+)\.(\d+))")));
    // The index counts down from the major number: for a declared 1.2.3 the parts 3 to 0 are 1, 2,
    // 3 and 0, and the text is 1.2.3.0.
    EXPECT_EQ(std::stoi(declared[1].str()), program.GetFileVersion(3));
    EXPECT_EQ(std::stoi(declared[2].str()), program.GetFileVersion(2));
    EXPECT_EQ(std::stoi(declared[3].str()), program.GetFileVersion(1));
    EXPECT_EQ(0, program.GetFileVersion(0));
    EXPECT_EQ(program.GetFileVersionText().Str(),
              declared[1].str() + "." + declared[2].str() + "." + declared[3].str() + ".0");
    EXPECT_FALSE(program.GetLegalCopyright().IsEmpty());
    CFileVersionInfo other;
    // A failed Create leaves an object that can still be asked: it gives an empty version text and
    // a major number of 0.
    EXPECT_FALSE(other.Create("/bin/sh"));
    EXPECT_TRUE(other.GetFileVersionText().IsEmpty());
    EXPECT_EQ(0, other.GetFileVersion(3));

    const CString release("NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n");
    // The quotes around a value are taken off, a bare value such as that of ID passes as it is,
    // and a missing key gives an empty string.
    EXPECT_STREQ("Debian GNU/Linux 12 (bookworm)", ReadOsReleaseValue(release, "PRETTY_NAME").GetString());
    EXPECT_STREQ("debian", ReadOsReleaseValue(release, "ID").GetString());
    EXPECT_TRUE(ReadOsReleaseValue(release, "VERSION").IsEmpty());
    EXPECT_EQ(geteuid() == 0, IsUserAdmin() != 0);
    EXPECT_FALSE(IsUacEnabled());
    EXPECT_STREQ("Microsoft Windows 11", GetOsTypeName(22).GetString());
    EXPECT_STREQ("UNKNOWN", GetOsTypeId(0).GetString());
    CsWmiOperatingSystem os;
    EXPECT_TRUE(QueryWmiOperatingSystem(os));
    EXPECT_FALSE(os.strBuildNumber.IsEmpty());
    EXPECT_FALSE(GetModuleFolder().IsEmpty());
    EXPECT_NE('/', GetModuleFolder()[GetModuleFolder().GetLength() - 1]);
}
