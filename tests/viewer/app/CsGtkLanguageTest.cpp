// SPDX-License-Identifier: MIT
// GTK's texts in the program's language where GTK has a catalogue of it, and in the system's where it has none.
#include "viewer/app/CsGtkLanguage.h"

#include "AppTestSupport.h"
#include "viewer/app/CsReaderLanguage.h"
#include "viewer/app/CsTempFolder.h"
#include "viewer/toolkit/CsLauncher.h"

#include <gtest/gtest.h>
#include <libintl.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace
{
constexpr const char* SystemCatalogue = "/usr/share/locale/cs/LC_MESSAGES/gtk30.mo";
} // namespace

// A folder of GTK's catalogues that holds only the Czech one: Czech is the program's choice over any system, Slovak
// falls back to the system's language (Czech on a Czech system, GTK's English on one set up without a language).
TEST(CsGtkLanguageTest, ALanguageWithoutGtksCatalogueFallsBackToTheSystems)
{
    if (!std::filesystem::exists(SystemCatalogue) || std::setlocale(LC_MESSAGES, "cs_CZ.UTF-8") == nullptr)
    {
        GTEST_SKIP() << "needs GTK's Czech catalogue and the cs_CZ.UTF-8 locale";
    }
    AppTest::ScratchFolder folder;
    std::filesystem::create_directories(folder.Path() + "/cs/LC_MESSAGES");
    std::filesystem::copy_file(SystemCatalogue, folder.Path() + "/cs/LC_MESSAGES/gtk30.mo");
    const std::string gtkFolder = bindtextdomain("gtk30", nullptr);
    bindtextdomain("gtk30", folder.Path().c_str());
    AppTest::ScopedEnv all("LC_ALL", nullptr);
    AppTest::ScopedEnv messages("LC_MESSAGES", nullptr);
    AppTest::ScopedEnv language("LANGUAGE", nullptr);
    const struct
    {
        const char* system;
        int language;
        const char* recent;
    } cases[] = {
        {"C", CsReaderLanguage::Czech, "Naposledy použité"},
        {"C", CsReaderLanguage::Slovak, "Recent"},
        {"cs_CZ.UTF-8", CsReaderLanguage::Slovak, "Naposledy použité"},
        {"en_US.UTF-8", CsReaderLanguage::Czech, "Naposledy použité"},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(std::string(test.system) + " " + std::to_string(test.language));
        AppTest::ScopedEnv system("LANG", test.system);
        CsGtkLanguage::PrepareProcess(test.language);
        CsGtkLanguage::Apply(test.language);
        EXPECT_STREQ(test.recent, dgettext("gtk30", "Recent"));
        EXPECT_STREQ("C", std::setlocale(LC_NUMERIC, nullptr));
    }
    bindtextdomain("gtk30", gtkFolder.c_str());
    std::setlocale(LC_ALL, "C");
}

namespace
{
// The process's environment as it stands: each variable's place and text.
std::vector<std::pair<const char*, std::string>> Environment()
{
    std::vector<std::pair<const char*, std::string>> variables;
    for (char** variable = environ; *variable != nullptr; ++variable)
    {
        variables.emplace_back(*variable, *variable);
    }
    return variables;
}
} // namespace

// On a system set up without any language, the texts the C library, GLib and GTK translate come in the program's
// language with their accented letters, and follow a switch to the other language and back; the switch touches
// neither the environment nor the locale, which other threads read meanwhile. Numbers and dates keep the C locale.
TEST(CsGtkLanguageTest, SystemTextsKeepTheirLettersAndFollowASwitchWithoutTouchingTheEnvironment)
{
    for (const char* code : {"cs", "sk"})
    {
        for (const char* domain : {"gtk30", "libc", "glib20"})
        {
            if (!std::filesystem::exists(std::string("/usr/share/locale/") + code + "/LC_MESSAGES/" + domain + ".mo"))
            {
                GTEST_SKIP() << "needs the Czech and Slovak catalogues of GTK, GLib and the C library";
            }
        }
    }
    AppTest::ScopedEnv all("LC_ALL", nullptr);
    AppTest::ScopedEnv messages("LC_MESSAGES", nullptr);
    AppTest::ScopedEnv ctype("LC_CTYPE", nullptr);
    AppTest::ScopedEnv language("LANGUAGE", nullptr);
    AppTest::ScopedEnv system("LANG", "C");
    CsGtkLanguage::PrepareProcess(CsReaderLanguage::Czech);
    EXPECT_STREQ("C.UTF-8", std::setlocale(LC_CTYPE, nullptr));
    for (const int category : {LC_NUMERIC, LC_TIME, LC_MONETARY, LC_COLLATE})
    {
        EXPECT_STREQ("C", std::setlocale(category, nullptr)) << category;
    }
    const auto environment = Environment();
    const std::string locale = std::setlocale(LC_ALL, nullptr);
    const struct
    {
        int language;
        const char* denied;
        const char* recent;
        const char* opening;
    } switches[] = {
        {CsReaderLanguage::Czech, "Operace zamítnuta", "Naposledy použité", "Chyba při otevírání souboru %s: %s"},
        {CsReaderLanguage::Slovak, "Prístup odmietnutý", "Nedávne", "Chyba pri otváraní súboru %s: %s"},
        {CsReaderLanguage::Czech, "Operace zamítnuta", "Naposledy použité", "Chyba při otevírání souboru %s: %s"},
        {CsReaderLanguage::Slovak, "Prístup odmietnutý", "Nedávne", "Chyba pri otváraní súboru %s: %s"},
    };
    for (const auto& test : switches)
    {
        SCOPED_TRACE(test.language);
        CsGtkLanguage::Apply(test.language);
        EXPECT_STREQ(test.denied, std::strerror(EACCES));
        EXPECT_STREQ(test.recent, dgettext("gtk30", "Recent"));
        EXPECT_STREQ(test.opening, dgettext("glib20", "Error opening file %s: %s"));
        EXPECT_EQ(environment, Environment()) << "the switch changed the environment";
        EXPECT_EQ(locale, std::setlocale(LC_ALL, nullptr)) << "the switch changed the locale";
    }
    CsGtkLanguage::Apply(CsReaderLanguage::Czech);
    std::setlocale(LC_ALL, "C");
    CsTempFolder::Remove();
}

// The language the program sets for GTK is its own: a program it starts (the desktop's PDF viewer, the calculator)
// gets the user's value, or none where the user had none.
TEST(CsGtkLanguageTest, ProgramsItStartsKeepTheUsersOwnLanguage)
{
    AppTest::ScratchFolder scratch;
    const std::string seen = scratch.Path() + "/seen";
    const std::string program = scratch.Write("program", "#!/bin/sh\nprintf '%s' \"${LANGUAGE-none}\" > '" + seen +
                                                             ".part' && mv '" + seen + ".part' '" + seen + "'\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
    AppTest::ScopedEnv language("LANGUAGE", "cs");
    const struct
    {
        const char* programs;
        const char* expected;
    } cases[] = {{"de:en", "de:en"}, {"", "none"}, {nullptr, "cs"}};
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.expected);
        std::filesystem::remove(seen);
        CsLauncher::SetProgramsVariable("LANGUAGE", test.programs);
        ASSERT_TRUE(CsLauncher().StartProgram(CString(program.c_str())));
        for (int i = 0; i < 500 && !std::filesystem::exists(seen); ++i)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::ifstream in(seen);
        const std::string value((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(test.expected, value);
    }
    EXPECT_STREQ("cs", std::getenv("LANGUAGE"));
}
