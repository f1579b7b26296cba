// SPDX-License-Identifier: MIT
#include "viewer/app/CsGtkLanguage.h"

#include "common/CsFileUtils.h"
#include "platform/CString.h"
#include "viewer/app/CsReaderLanguage.h"
#include "viewer/app/CsTempFolder.h"
#include "viewer/toolkit/CsLauncher.h"

#include <langinfo.h>
#include <libintl.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace
{
constexpr const char* LanguageVariable = "LANGUAGE";
// The domain whose catalogues tell which languages GTK has.
constexpr const char* GtkDomain = "gtk30";
// The domains whose texts the program's windows show: GTK's texts and the names of its settings, GLib's and GIO's
// messages, the C library's error texts, the picture loader's and the browser's.
constexpr const char* Domains[] = {"gtk30", "gtk30-properties", "glib20", "libc", "gdk-pixbuf", "WebKitGTK-4.0"};

struct ProcessLanguages
{
    bool bUserKept = false;
    bool bUserSet = false;
    std::string strUser;
    // The languages $LANGUAGE lists ("cs", "sk"), the program's first; empty when GTK had no catalogue of it.
    std::vector<std::string> lstCodes;
    // Each domain's own folder of catalogues: where it was bound by anyone but this file.
    std::vector<std::pair<std::string, std::string>> lstFolders;
    // The private folders this file has bound domains to.
    std::vector<std::string> lstPrivate;
};

ProcessLanguages& State()
{
    static ProcessLanguages state;
    return state;
}

std::string CodeOf(int language)
{
    return language == CsReaderLanguage::Slovak ? "sk" : "cs";
}

std::string CatalogueFile(const std::string& folder, const std::string& code, const char* domain)
{
    return folder + "/" + code + "/LC_MESSAGES/" + domain + ".mo";
}

bool IsUtf8CharacterType()
{
    const char* codeset = nl_langinfo(CODESET);
    return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

// The character type in which gettext hands over accented letters as they are, instead of "?"; C.UTF-8 classifies
// and converts characters only and keeps everything else of the C locale.
void UseUtf8CharacterType()
{
    for (const char* name : {"C.UTF-8", "C.utf8", ""})
    {
        if (std::setlocale(LC_CTYPE, name) != nullptr && IsUtf8CharacterType())
        {
            return;
        }
    }
    std::setlocale(LC_CTYPE, "C");
}

// A folder that holds the language's catalogues of the domains (copies, so that removing the program's private
// folder never follows a link out of it); empty when it cannot be made.
std::string PrivateCatalogues(const std::string& code)
{
    const CString temp = CsTempFolder::GetPath();
    if (temp.IsEmpty())
    {
        return std::string();
    }
    const std::string folder = std::string(temp.GetString()) + "/gettext-" + code;
    std::error_code error;
    std::filesystem::create_directories(folder + "/" + code + "/LC_MESSAGES", error);
    if (error)
    {
        return std::string();
    }
    for (const auto& [domain, own] : State().lstFolders)
    {
        const std::string source = CatalogueFile(own, code, domain.c_str());
        const std::string copy = CatalogueFile(folder, code, domain.c_str());
        if (!std::filesystem::exists(copy, error) && std::filesystem::is_regular_file(source, error))
        {
            std::filesystem::copy_file(source, copy, error);
        }
    }
    return folder;
}
} // namespace

void CsGtkLanguage::PrepareProcess(int language)
{
    ProcessLanguages& state = State();
    if (!state.bUserKept)
    {
        state.bUserKept = true;
        const char* value = std::getenv(LanguageVariable);
        state.bUserSet = value != nullptr;
        state.strUser = value != nullptr ? value : "";
        // The language chosen here is this program's: the programs it starts (a PDF viewer, the calculator) keep
        // the user's own.
        CsLauncher::SetProgramsVariable(LanguageVariable, state.bUserSet ? state.strUser.c_str() : "");
    }
    UseUtf8CharacterType();
    const char* bound = bindtextdomain(GtkDomain, nullptr);
    const std::string folder = bound != nullptr ? bound : "";
    const std::string own = CodeOf(language);
    const std::string other =
        CodeOf(language == CsReaderLanguage::Slovak ? CsReaderLanguage::Czech : CsReaderLanguage::Slovak);
    state.lstCodes.clear();
    std::error_code error;
    if (!folder.empty() && std::filesystem::is_regular_file(CatalogueFile(folder, own, GtkDomain), error))
    {
        state.lstCodes.push_back(own);
        if (std::filesystem::is_regular_file(CatalogueFile(folder, other, GtkDomain), error))
        {
            state.lstCodes.push_back(other);
        }
    }
    if (!state.lstCodes.empty())
    {
        std::string list = state.lstCodes.front();
        for (std::size_t i = 1; i < state.lstCodes.size(); ++i)
        {
            list += ":" + state.lstCodes[i];
        }
        setenv(LanguageVariable, list.c_str(), 1);
        // Any messages locale but "C" lets $LANGUAGE count.
        const char* named = language == CsReaderLanguage::Slovak ? "sk_SK.UTF-8" : "cs_CZ.UTF-8";
        if (std::setlocale(LC_MESSAGES, "C.UTF-8") == nullptr)
        {
            std::setlocale(LC_MESSAGES, named);
        }
        return;
    }
    // The system's language, as the user set it up.
    if (state.bUserSet)
    {
        setenv(LanguageVariable, state.strUser.c_str(), 1);
    }
    else
    {
        unsetenv(LanguageVariable);
    }
    if (std::setlocale(LC_MESSAGES, "") == nullptr)
    {
        std::setlocale(LC_MESSAGES, "C");
    }
}

void CsGtkLanguage::Apply(int language)
{
    ProcessLanguages& state = State();
    // GTK takes its texts as UTF-8 whatever the character type turned out to be.
    for (const char* domain : {"gtk30", "gtk30-properties"})
    {
        bind_textdomain_codeset(domain, "UTF-8");
    }
    const std::string code = CodeOf(language);
    std::size_t position = 0;
    while (position < state.lstCodes.size() && state.lstCodes[position] != code)
    {
        ++position;
    }
    if (position == state.lstCodes.size())
    {
        return;
    }
    if (state.lstFolders.empty())
    {
        for (const char* domain : Domains)
        {
            state.lstFolders.emplace_back(domain, std::string());
        }
    }
    for (auto& [domain, own] : state.lstFolders)
    {
        const char* bound = bindtextdomain(domain.c_str(), nullptr);
        const std::string folder = bound != nullptr ? bound : "";
        if (std::find(state.lstPrivate.begin(), state.lstPrivate.end(), folder) == state.lstPrivate.end())
        {
            own = folder;
        }
    }
    // The first language of the list is found in the domains' own folders; another one in a folder where the
    // languages before it are missing. A domain without a catalogue of the language keeps its own folder and shows
    // the first language's texts, as it would have at a start in the language.
    const std::string privateFolder = position == 0 ? std::string() : PrivateCatalogues(code);
    if (position != 0 && privateFolder.empty())
    {
        return;
    }
    if (!privateFolder.empty() &&
        std::find(state.lstPrivate.begin(), state.lstPrivate.end(), privateFolder) == state.lstPrivate.end())
    {
        state.lstPrivate.push_back(privateFolder);
    }
    std::error_code error;
    for (const auto& [domain, own] : state.lstFolders)
    {
        const bool copied = !privateFolder.empty() &&
                            std::filesystem::is_regular_file(CatalogueFile(privateFolder, code, domain.c_str()), error);
        // Binding a domain again makes gettext drop the texts it looked up before.
        bindtextdomain(domain.c_str(), copied ? privateFolder.c_str() : own.c_str());
    }
}
