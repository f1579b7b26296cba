// SPDX-License-Identifier: MIT
#pragma once

// GTK's own texts (the file and print dialogs, the labels of its stock items), and those GLib, GIO and the C library
// translate (their error messages in GTK's dialogs), in the program's language, as wx's texts and the program's own
// are. They come from gettext catalogues, in the languages gettext takes from $LANGUAGE, which counts only while the
// messages locale is not "C"; they reach the screen as UTF-8 only while the character type is UTF-8.
//
// setlocale and setenv are not thread-safe, and once the toolkit runs there are always other threads (WebKit's,
// GLib's, the start-up workers) that read the locale and the environment. So both are set once, in main before any
// thread starts: the character type C.UTF-8 (numbers and dates keep the C locale), and $LANGUAGE listing the
// program's language first and the other one after it. A language switch later changes only gettext's bindings,
// which gettext guards with its own lock: the switch to the language $LANGUAGE lists first binds the domains to
// their own folders again, the switch to the other one binds them to a private folder that holds that language's
// catalogues alone, so gettext passes on to it. Where GTK has no catalogue of the program's language, its texts
// follow the system's locale and the user's own $LANGUAGE, and a switch leaves them so until the next start.
namespace CsGtkLanguage
{
// In main, before any thread starts: sets the character type, the messages locale and $LANGUAGE for the program's
// language (CsReaderLanguage::Czech or Slovak), and keeps the user's own $LANGUAGE for the programs it starts.
void PrepareProcess(int language);
// GTK's texts in the language from now on, where PrepareProcess made room for it; dialogs made before keep theirs.
// Changes neither the environment nor the locale.
void Apply(int language);
} // namespace CsGtkLanguage
