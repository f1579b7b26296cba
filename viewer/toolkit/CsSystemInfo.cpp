// SPDX-License-Identifier: MIT
#include "viewer/toolkit/CsSystemInfo.h"

#include "common/CsFileUtils.h"

#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>
#include <wx/fileconf.h>
#include <wx/log.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>

namespace
{
// Keeps registry-style keys in an ini file through wxFileConfig and answers questions about the
// system from uname, the user database and os-release. The registry calls share one course: build
// the path from root and subkey, silence logging, take this lock, open the file afresh, act, and
// flush after a change. The lock serialises the threads of this process; no settings stay in
// memory between calls. Questions that have a meaning only on Windows get fixed answers.
std::mutex g_registryLock;

// A root other than the three named falls into the current user's branch, so it shares the keys
// there.
CString RootName(HKEY root)
{
    switch (root)
    {
    case HKEY_CLASSES_ROOT:
        return "HKEY_CLASSES_ROOT";
    case HKEY_LOCAL_MACHINE:
        return "HKEY_LOCAL_MACHINE";
    case HKEY_USERS:
        return "HKEY_USERS";
    default:
        return "HKEY_CURRENT_USER";
    }
}

// "Software\Quorvane\Velmora" under a root becomes the group "/HKEY_CURRENT_USER/Software/Quorvane/Velmora".
// A key name "." or ".." would lead the file's path out of the key, even out of the root: such a subkey names no
// key, and the result is false.
bool GroupPath(HKEY root, const CString& subkey, wxString& group)
{
    std::string path = "/" + RootName(root).Str();
    std::string part;
    // The backslash added at the end closes the last part inside the loop, so it is checked and
    // appended like the others. Empty parts are dropped: "A\\B\" and "A\B" give the same group,
    // and an empty subkey gives the root itself.
    for (const char c : subkey.Str() + "\\")
    {
        if (c == '\\' || c == '/')
        {
            if (part == "." || part == "..")
            {
                return false;
            }
            if (!part.empty())
            {
                path += "/" + part;
            }
            part.clear();
        }
        else
        {
            part += c;
        }
    }
    group = wxString::FromUTF8(path);
    return true;
}

// The entry of a value under its key; false for a value name that would be read as a path ("/", ".", "..").
bool EntryPath(HKEY root, const CString& subkey, const CString& value, wxString& entry)
{
    const std::string& name = value.Str();
    if (name.find('/') != std::string::npos || name == "." || name == ".." || !GroupPath(root, subkey, entry))
    {
        return false;
    }
    entry += wxS("/") + wxString::FromUTF8(name);
    return true;
}

// Every registry call runs under a wxLogNull: a damaged file (or one the file cannot be written to) makes the
// call fail quietly, as every toolkit call does, instead of a logged error that a GUI process shows as a box.
std::unique_ptr<wxFileConfig> OpenRegistry()
{
    const CString path = GetRegistryFilePath();
    // The folder has to exist before a later Flush can write the file.
    CsFileUtils::CreateFolderTree(CsFileUtils::GetFolderPart(path));
    auto config = std::make_unique<wxFileConfig>(wxString(), wxString(), wxString::FromUTF8(path.GetString()),
                                                 wxString(), wxCONFIG_USE_LOCAL_FILE);
    // Values are stored as given: no "%VAR%" expansion, no escapes of our own.
    config->SetExpandEnvVars(false);
    // Masks the permissions of group and others, so the file is created for its owner alone.
    config->SetUmask(0077);
    return config;
}

// A file that cannot be opened gives an empty string, which OsReleaseText takes as the sign to try
// the second location.
std::string ReadFile(const char* path)
{
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

CString OsReleaseText()
{
    std::string text = ReadFile("/etc/os-release");
    if (text.empty())
    {
        text = ReadFile("/usr/lib/os-release");
    }
    return CString(text);
}

// The name of type t stands at index t - 1, and kOsIds runs in the same order. A new entry must go
// to the same place in both tables, and the upper bound of 23 in GetOsTypeName and GetOsTypeId
// must grow with it.
const char* const kOsNames[] = {
    " 95",   " 95 OSR2",        " 98",          " 98 SE",       " ME",         " NT351",
    " NT40", " 2000",           " XP",          " 2003",        " Vista",      " Server 2008",
    " 7",    " Server 2008 R2", " 8",           " Server 2012", " 8.1",        " Server 2012 R2",
    " 10",   " Server 2016",    " Server 2019", " 11",          " Server 2022"};
const char* const kOsIds[] = {
    "WIN_95",   "WIN_95OSR2",        "WIN_98",          "WIN_98SE",        "WIN_ME",         "WIN_NT351",
    "WIN_NT40", "WIN_2000",          "WIN_XP",          "WIN_2003",        "WIN_VISTA",      "WIN_SERVER_2008",
    "WIN_7",    "WIN_SERVER_2008R2", "WIN_8",           "WIN_SERVER_2012", "WIN_8_1",        "WIN_SERVER_2012R2",
    "WIN_10",   "WIN_SERVER_2016",   "WIN_SERVER_2019", "WIN_11",          "WIN_SERVER_2022"};
} // namespace

CString GetModuleFolder()
{
    return CsFileUtils::ExcludeTrailingBackslash(CsFileUtils::GetModuleFolder(nullptr));
}

CString GetRegistryFilePath()
{
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    std::string folder;
    // Only an absolute path counts, as the XDG base directory rules ask; an unset, empty or
    // relative value falls back to .config under HOME.
    if (configHome != nullptr && configHome[0] == '/')
    {
        folder = configHome;
    }
    else
    {
        const char* home = std::getenv("HOME");
        folder = std::string(home != nullptr ? home : "") + "/.config";
    }
    return CString(folder + "/velmora/registry.ini");
}

// Deletes a key only when it has no subkeys; its own values go with it. A missing key is a failure
// here, unlike in DeleteRegistryTree.
BOOL DeleteRegistryKey(HKEY parent, const CString& subkey, BOOL closeParent)
{
    (void)closeParent;
    wxString group;
    if (!GroupPath(parent, subkey, group))
    {
        return FALSE;
    }
    // Declared before the lock and the config, so it is destroyed after them: whatever the config
    // still writes in its destructor happens under the lock and without messages.
    wxLogNull quiet;
    std::lock_guard<std::mutex> lock(g_registryLock);
    auto config = OpenRegistry();
    if (!config->HasGroup(group))
    {
        return FALSE;
    }
    // Groups are counted at the current path, so the config steps into the key, counts its direct
    // subgroups and returns to the root before anything is deleted.
    config->SetPath(group);
    const bool hasSubkeys = config->GetNumberOfGroups(false) > 0;
    config->SetPath(wxS("/"));
    if (hasSubkeys)
    {
        return FALSE;
    }
    // DeleteGroup changes the config in memory and Flush writes the file, so both must succeed for
    // TRUE.
    return config->DeleteGroup(group) && config->Flush() ? TRUE : FALSE;
}

BOOL DeleteRegistryTree(HKEY parent, const CString& subkey, BOOL closeParent)
{
    (void)closeParent;
    wxString group;
    if (!GroupPath(parent, subkey, group))
    {
        return FALSE;
    }
    wxLogNull quiet;
    std::lock_guard<std::mutex> lock(g_registryLock);
    auto config = OpenRegistry();
    if (!config->HasGroup(group))
    {
        // The tree is already absent, which is the state the caller asked for, so this counts as
        // success.
        return TRUE;
    }
    return config->DeleteGroup(group) && config->Flush() ? TRUE : FALSE;
}

DWORD ReadRegistryDword(const CString& subkey, const CString& value, DWORD defaultValue, HKEY root)
{
    wxString entry;
    if (!EntryPath(root, subkey, value, entry))
    {
        return defaultValue;
    }
    wxLogNull quiet;
    std::lock_guard<std::mutex> lock(g_registryLock);
    auto config = OpenRegistry();
    wxString text;
    if (!config->Read(entry, &text))
    {
        return defaultValue;
    }
    unsigned long long number = 0;
    // Text that is no number, or one beyond 32 bits, gives the default: 4294967295 is accepted and
    // 4294967296 is not.
    if (!text.ToULongLong(&number) || number > 0xFFFFFFFFull)
    {
        return defaultValue;
    }
    return static_cast<DWORD>(number);
}

CString ReadRegistryString(const CString& subkey, const CString& value, HKEY root, BOOL view64)
{
    (void)view64;
    wxString entry;
    if (!EntryPath(root, subkey, value, entry))
    {
        return CString();
    }
    wxLogNull quiet;
    std::lock_guard<std::mutex> lock(g_registryLock);
    auto config = OpenRegistry();
    wxString text;
    if (!config->Read(entry, &text))
    {
        return CString();
    }
    // UTF-8 in both directions: WriteRegistryString decodes the text from it and this encodes it
    // again.
    return CString(text.utf8_str().data());
}

BOOL WriteRegistryDword(const CString& subkey, const CString& value, DWORD data, HKEY root)
{
    wxString entry;
    if (!EntryPath(root, subkey, value, entry))
    {
        return FALSE;
    }
    wxLogNull quiet;
    std::lock_guard<std::mutex> lock(g_registryLock);
    auto config = OpenRegistry();
    // Stored as unsigned decimal text, the form ReadRegistryDword parses.
    const bool ok = config->Write(entry, wxString::Format(wxS("%u"), static_cast<unsigned>(data)));
    return ok && config->Flush() ? TRUE : FALSE;
}

BOOL WriteRegistryString(const CString& subkey, const CString& value, const CString& text, HKEY root, BOOL view64)
{
    (void)view64;
    wxString entry;
    if (!EntryPath(root, subkey, value, entry))
    {
        return FALSE;
    }
    wxLogNull quiet;
    std::lock_guard<std::mutex> lock(g_registryLock);
    auto config = OpenRegistry();
    const bool ok = config->Write(entry, wxString::FromUTF8(text.GetString()));
    return ok && config->Flush() ? TRUE : FALSE;
}

// The value lies outside 1 to 23, so GetOsTypeName answers with the bare "Microsoft Windows" and
// GetOsTypeId with "UNKNOWN".
int GetOsType()
{
    return -1;
}

CString GetOsTypeName(int type)
{
    CString name("Microsoft Windows");
    // The range check keeps the index inside the table: type 13 reads entry 12 and gives
    // "Microsoft Windows 7".
    if (type >= 1 && type <= 23)
    {
        name += kOsNames[type - 1];
    }
    return name;
}

CString GetOsTypeId(int type)
{
    return type >= 1 && type <= 23 ? CString(kOsIds[type - 1]) : CString("UNKNOWN");
}

BOOL IsWorkstation()
{
    return FALSE;
}

CString GetServicePackText()
{
    return CString();
}

CString GetArchitectureText()
{
    utsname name{};
    if (uname(&name) != 0)
    {
        return CString();
    }
    const std::string machine = name.machine;
    // Machine names are matched against fixed lists; one in neither list gives an empty text
    // rather than a guess.
    if (machine == "x86_64" || machine == "aarch64" || machine == "ppc64le" || machine == "s390x" ||
        machine == "riscv64")
    {
        return "64-bit";
    }
    // Searching backwards from position 0 tests for a prefix, so "armv7l" matches.
    if (machine == "i386" || machine == "i686" || machine.rfind("armv", 0) == 0)
    {
        return "32-bit";
    }
    return CString();
}

CString GetUserLogonName()
{
    // Looks up the effective user, the same identity IsUserAdmin tests. An id without an entry in
    // the user database gives an empty name.
    const passwd* user = getpwuid(geteuid());
    return user != nullptr ? CString(user->pw_name) : CString();
}

CString GetComputerDnsDomain()
{
    char domain[256] = {};
    // One byte is held back so the zeroed buffer stays terminated. Linux reports "(none)" when no
    // domain is set, which counts as empty here.
    if (getdomainname(domain, sizeof domain - 1) != 0 || std::string(domain) == "(none)")
    {
        return CString();
    }
    return CString(domain);
}

CString ReadOsReleaseValue(const CString& osRelease, const CString& key)
{
    std::istringstream lines(osRelease.Str());
    std::string line;
    // The equals sign belongs to the prefix, so the key "ID" does not match a line that starts
    // with "ID_LIKE=".
    const std::string prefix = key.Str() + "=";
    while (std::getline(lines, line))
    {
        if (line.rfind(prefix, 0) != 0)
        {
            continue;
        }
        std::string value = line.substr(prefix.size());
        // Strips one matching pair of quotes, so "A B" in quotes becomes A B. The length check
        // keeps a lone quote from counting as both ends; escapes inside the value stay as they
        // are.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        {
            value = value.substr(1, value.size() - 2);
        }
        return CString(value);
    }
    return CString();
}

CString GetWindowsVersionText()
{
    utsname name{};
    const CString release = uname(&name) == 0 ? CString(name.release) : CString();
    CString pretty = ReadOsReleaseValue(OsReleaseText(), "PRETTY_NAME");
    // Without a PRETTY_NAME the kernel's own name stands in, and "Linux" if uname fails as well.
    if (pretty.IsEmpty())
    {
        pretty = uname(&name) == 0 ? CString(name.sysname) : CString("Linux");
    }
    CString text;
    text.Format("%s (%s)", pretty.GetString(), release.GetString());
    return text;
}

CString GetNetFrameworkVersion()
{
    return CString();
}

BOOL IsNetFrameworkInstalled(int, int)
{
    return FALSE;
}

BOOL IsUserAdmin()
{
    // The effective user id decides, so a program started with raised rights counts as an
    // administrator.
    return geteuid() == 0 ? TRUE : FALSE;
}

BOOL IsUacEnabled()
{
    return FALSE;
}

BOOL QueryWmiOperatingSystem(CsWmiOperatingSystem& record)
{
    utsname name{};
    // Tested before the record is touched, so FALSE leaves it as the caller passed it. A missing
    // PRETTY_NAME is no failure and only leaves the caption empty.
    if (uname(&name) != 0)
    {
        return FALSE;
    }
    record.strBuildNumber = name.release;
    record.strCaption = ReadOsReleaseValue(OsReleaseText(), "PRETTY_NAME");
    record.strVersion = name.version;
    record.strArchitecture = GetArchitectureText();
    return TRUE;
}

CString GetComputerDisplayName()
{
    char name[256] = {};
    // The last byte stays zero because a name that is cut short need not be terminated. A failed
    // call or an empty name gives "localhost", so the result is never empty.
    if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0')
    {
        return CString("localhost");
    }
    return CString(name);
}
