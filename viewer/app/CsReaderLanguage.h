// SPDX-License-Identifier: MIT
#pragma once

#include "platform/CString.h"
#include "platform/WinTypes.h"

// The user-interface language (0 Czech, 1 Slovak): where it is stored, how it is decided on the first start, and
// which language files carry its texts. The stored value lives in the program's registry file
// ($XDG_CONFIG_HOME/Quorvane/registry.ini, section "SOFTWARE\Quorvane\QUORVANE Lectorix", key "Language"). The
// accounting editions, which decide the first language, are marker paths named in the same file (section
// "SOFTWARE\Quorvane\Editions", keys "TarvexSK", "TarvexSK SQL", "Tarvex", "Tarvex SQL"): an edition counts as
// installed when its path exists. None is named by default.
class CsReaderLanguage
{
public:
    enum Language
    {
        Czech = 0,
        Slovak = 1,
    };

    static CString RegistryFilePath();
    // The stored language, -1 when none is stored or the value is no number.
    static int ReadStoredLanguage();
    // FALSE when the registry file could not be written.
    static BOOL WriteStoredLanguage(int language);

    // The stored language when there is one (any value but 0 or 1 counts as Czech), else the accounting editions,
    // else the system's language.
    static int DetectLanguage();
    // Slovak when only a Slovak edition is installed, Czech when only a Czech one; otherwise the system language.
    static int DetectFromEditions(BOOL slovakEdition, BOOL czechEdition, const CString& systemLanguage);
    // The first set of $LC_ALL, $LC_MESSAGES and $LANG, as the C library chooses the messages' language.
    static CString SystemLanguage();
    // TRUE when the locale name is Slovak ("sk", "sk_SK.UTF-8", ...).
    static BOOL IsSlovakLocale(const CString& locale);

    // The viewer's language table file for the language, in the program's folder.
    static CString LanguageFileName(int language);
    // The help book for the language.
    static CString HelpFileName(int language);
};
