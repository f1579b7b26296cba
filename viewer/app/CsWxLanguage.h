// SPDX-License-Identifier: MIT
#pragma once

#include "platform/CString.h"

#include <string>
#include <utility>
#include <vector>

// wxWidgets' own texts (the help window's tabs and buttons, stock button labels) in the program's language, not the
// system's. Czech comes from wx's catalogue of the system (Debian's wx3.2-i18n); Slovak, which that package lacks,
// from the program's own catalogue file beside it (wxstd-sk.txt). GTK's own texts (printing, the file dialogs) are
// GTK's catalogues' (CsGtkLanguage).
class CsWxLanguage
{
public:
    using Catalogue = std::vector<std::pair<std::string, std::string>>;

    // Installs wx's translations for the language (CsReaderLanguage::Czech or Slovak) in place of any set before;
    // folder: the program's data folder. Without a catalogue wx's texts stay English.
    static void Apply(int language, const CString& folder);
    // The catalogue file's pairs (English text, translation); comments, blank lines and lines without a tab are
    // skipped. Empty when the file cannot be read.
    static Catalogue ReadCatalogue(const CString& path);
    // The pairs as a GNU message catalogue (.mo) image in UTF-8, which is the form wx loads.
    static std::string MakeMessageCatalogue(const Catalogue& pairs);
};
