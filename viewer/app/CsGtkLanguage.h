// SPDX-License-Identifier: MIT
#pragma once

// GTK's own texts (the file and print dialogs, the labels of its stock items) in the program's language, as wx's
// texts and the program's own are. GTK reads them from its gettext catalogues, in the language gettext takes from
// $LANGUAGE, which counts only while the messages locale is not "C": the program sets both, and only the messages
// category of the locale, so numbers and dates keep the C locale. Where GTK has no catalogue of the language, its
// texts follow the system's locale and the user's own $LANGUAGE.
namespace CsGtkLanguage
{
// In main, before any thread starts: keeps the user's $LANGUAGE for later and makes sure the variable exists, so
// that setting it later replaces one value instead of growing the environment under other threads' feet.
void KeepUserSetting();
// GTK's texts in the language (CsReaderLanguage::Czech or Slovak) from now on, when GTK's folder of catalogues has
// one for it; dialogs made before keep theirs.
void Apply(int language);
} // namespace CsGtkLanguage
