// SPDX-License-Identifier: MIT
#include "viewer/app/CsReaderLanguage.h"

#include "common/CsFileUtils.h"
#include "common/CsText.h"
#include "viewer/app/CsIniFile.h"

#include <cstdlib>

namespace
{
// Decides whether the user interface is Czech or Slovak and keeps the choice in a registry file
// shared with the edition markers. DetectLanguage takes a stored number first; without one it
// tests the marker paths of the editions, and DetectFromEditions turns to the system's locale when
// these do not single out one language. Detection writes nothing, so the result lasts only when a
// caller passes it to WriteStoredLanguage. Each call reads the file anew.
constexpr const char* ApplicationKey = "SOFTWARE\\Quorvane\\QUORVANE Lectorix";
constexpr const char* EditionsKey = "SOFTWARE\\Quorvane\\Editions";
constexpr const char* LanguageValue = "Language";

BOOL EditionInstalled(const CsIniFile& registry, const char* name)
{
    const CString marker = registry.GetValue(EditionsKey, name, CString());
    return !marker.IsEmpty() && CsFileUtils::FileExists(marker);
}
} // namespace

CString CsReaderLanguage::RegistryFilePath()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    CString home;
    // Only an absolute path counts: a relative one would make the file's place depend on the
    // current folder.
    if (config != nullptr && config[0] == '/')
    {
        home = config;
    }
    else
    {
        const char* user = std::getenv("HOME");
        home = CsFileUtils::CombinePath(user != nullptr ? user : "/", ".config");
    }
    return CsFileUtils::CombinePath(home, "Quorvane/registry.ini");
}

int CsReaderLanguage::ReadStoredLanguage()
{
    CsIniFile registry;
    if (!registry.Load(RegistryFilePath()))
    {
        return -1;
    }
    const CString value = registry.GetValue(ApplicationKey, LanguageValue, CString());
    // std::atoi alone would turn "abc" into 0, which is Czech, and detection would never run.
    if (!CsText::IsInteger(value))
    {
        return -1;
    }
    return std::atoi(value.GetString());
}

BOOL CsReaderLanguage::WriteStoredLanguage(int language)
{
    const CString path = RegistryFilePath();
    const CString folder = CsFileUtils::GetFolderPart(path);
    if (!CsFileUtils::FolderExists(folder) && !CsFileUtils::CreateFolderTree(folder))
    {
        return FALSE;
    }
    CsIniFile registry;
    // The file also holds the edition markers that DetectLanguage reads, so its entries are loaded
    // before the one value is set and everything is saved.
    registry.Load(path);
    CString value;
    value.Format("%d", language);
    registry.SetValue(ApplicationKey, LanguageValue, value);
    return registry.Save(path);
}

int CsReaderLanguage::DetectLanguage()
{
    const int stored = ReadStoredLanguage();
    // -1 stands for "nothing stored", so a -1 written to the file also leads on to the editions.
    if (stored != -1)
    {
        // A value written by another program version is read as Czech rather than as a language without texts,
        // templates or help.
        return stored == Slovak ? Slovak : Czech;
    }
    CsIniFile registry;
    registry.Load(RegistryFilePath());
    const BOOL slovak = EditionInstalled(registry, "TarvexSK") || EditionInstalled(registry, "TarvexSK SQL");
    const BOOL czech = EditionInstalled(registry, "Tarvex") || EditionInstalled(registry, "Tarvex SQL");
    return DetectFromEditions(slovak, czech, SystemLanguage());
}

int CsReaderLanguage::DetectFromEditions(BOOL slovakEdition, BOOL czechEdition, const CString& systemLanguage)
{
    if (slovakEdition && !czechEdition)
    {
        return Slovak;
    }
    if (czechEdition && !slovakEdition)
    {
        return Czech;
    }
    // Both or neither installed: with both, "sk_SK.UTF-8" gives Slovak and "en_US.UTF-8" Czech.
    return IsSlovakLocale(systemLanguage) ? Slovak : Czech;
}

CString CsReaderLanguage::SystemLanguage()
{
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    {
        const char* value = std::getenv(name);
        // A variable set to nothing counts as unset, so an empty LC_ALL lets LANG decide.
        if (value != nullptr && value[0] != '\0')
        {
            return value;
        }
    }
    return CString();
}

BOOL CsReaderLanguage::IsSlovakLocale(const CString& locale)
{
    const CString lower = CsText::ToLower(locale);
    // The separator belongs to the test: a bare "sk" prefix would also take in longer language
    // codes.
    return lower == "sk" || CsText::StartsWith(lower, "sk_") || CsText::StartsWith(lower, "sk.") ||
           CsText::StartsWith(lower, "sk@");
}

CString CsReaderLanguage::LanguageFileName(int language)
{
    return language == Slovak ? "QvnLectorixSK.dll" : "QvnLectorixCZ.dll";
}

CString CsReaderLanguage::HelpFileName(int language)
{
    return language == Slovak ? "VelmoraSK.htb" : "VelmoraCZ.htb";
}
