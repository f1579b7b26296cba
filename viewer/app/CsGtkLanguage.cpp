// SPDX-License-Identifier: MIT
#include "viewer/app/CsGtkLanguage.h"

#include "common/CsFileUtils.h"
#include "platform/CString.h"
#include "viewer/app/CsReaderLanguage.h"
#include "viewer/toolkit/CsLauncher.h"

#include <libintl.h>

#include <clocale>
#include <cstdlib>
#include <string>

namespace
{
constexpr const char* LanguageVariable = "LANGUAGE";
// GTK's texts and the names of its settings; both are shown in its dialogs.
constexpr const char* GtkDomains[] = {"gtk30", "gtk30-properties"};

struct UserSetting
{
    bool bKept = false;
    std::string strValue;
};

UserSetting& User()
{
    static UserSetting user;
    return user;
}

void Keep()
{
    UserSetting& user = User();
    if (user.bKept)
    {
        return;
    }
    user.bKept = true;
    const char* value = std::getenv(LanguageVariable);
    user.strValue = value != nullptr ? value : "";
}

// GTK's catalogue of the language in the folder of catalogues ("cs" or "sk", the name of its subfolder), or empty
// when the folder has none.
CString CatalogueOf(int language, const CString& localeFolder)
{
    const CString code = language == CsReaderLanguage::Slovak ? "sk" : "cs";
    if (localeFolder.IsEmpty())
    {
        return CString();
    }
    CString file;
    file.Format("%s/%s/LC_MESSAGES/%s.mo", localeFolder.GetString(), code.GetString(), GtkDomains[0]);
    return CsFileUtils::FileExists(file) ? code : CString();
}
} // namespace

void CsGtkLanguage::KeepUserSetting()
{
    Keep();
    // An empty value is no value to gettext.
    setenv(LanguageVariable, User().strValue.c_str(), 0);
    // The language chosen here is this program's: the programs it starts (a PDF viewer, the calculator) keep the
    // user's own.
    CsLauncher::SetProgramsVariable(LanguageVariable, User().strValue.c_str());
}

void CsGtkLanguage::Apply(int language)
{
    Keep();
    // The program's character type stays the C locale's (ASCII), in which gettext would turn every accented letter
    // into a question mark; GTK takes its texts as UTF-8.
    for (const char* domain : GtkDomains)
    {
        bind_textdomain_codeset(domain, "UTF-8");
    }
    const char* folder = bindtextdomain(GtkDomains[0], nullptr);
    const CString catalogue = CatalogueOf(language, folder != nullptr ? CString(folder) : CString());
    if (!catalogue.IsEmpty())
    {
        setenv(LanguageVariable, catalogue.GetString(), 1);
        // Any messages locale but "C" lets $LANGUAGE count. Setting it also makes gettext drop the texts it has
        // looked up in the language before.
        const char* own = language == CsReaderLanguage::Slovak ? "sk_SK.UTF-8" : "cs_CZ.UTF-8";
        if (std::setlocale(LC_MESSAGES, "C.UTF-8") == nullptr)
        {
            std::setlocale(LC_MESSAGES, own);
        }
        return;
    }
    // The system's language, as the user set it up.
    const UserSetting& user = User();
    setenv(LanguageVariable, user.strValue.c_str(), 1);
    if (std::setlocale(LC_MESSAGES, "") == nullptr)
    {
        std::setlocale(LC_MESSAGES, "C");
    }
}
