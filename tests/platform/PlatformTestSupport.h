// SPDX-License-Identifier: MIT
#pragma once

#include "platform/CException.h"

#include <gtest/gtest.h>
#include <locale.h>
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

// A scratch folder made from a mkdtemp template, removed with everything in it when the fixture ends.
class ScratchFolder
{
public:
    ScratchFolder()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "platform-test-XXXXXX").string();
        if (mkdtemp(tmpl.data()) == nullptr)
        {
            throw std::runtime_error("mkdtemp failed");
        }
        m_path = tmpl;
    }
    ~ScratchFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string File(const char* name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

// Sets LC_ALL (numbers, collation, character classes) of the process to a locale with a decimal comma for the
// lifetime of the object, when the machine has one; Active() tells whether it did.
class CommaLocale
{
public:
    CommaLocale()
    {
        const char* old = setlocale(LC_ALL, nullptr);
        m_old = old != nullptr ? old : "C";
        for (const char* name : {"cs_CZ.UTF-8", "cs_CZ.utf8", "de_DE.UTF-8", "de_DE.utf8"})
        {
            if (setlocale(LC_ALL, name) != nullptr)
            {
                m_active = true;
                break;
            }
        }
    }
    ~CommaLocale() { setlocale(LC_ALL, m_old.c_str()); }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    bool Active() const { return m_active; }

private:
    std::string m_old;
    bool m_active = false;
};

// Runs the statement, expects it to throw the framework exception E by pointer, and deletes it.
#define EXPECT_THROWS_FRAMEWORK(statement, E)                                                                          \
    do                                                                                                                 \
    {                                                                                                                  \
        bool caught_ = false;                                                                                          \
        try                                                                                                            \
        {                                                                                                              \
            statement;                                                                                                 \
        }                                                                                                              \
        catch (E * e_)                                                                                                 \
        {                                                                                                              \
            caught_ = true;                                                                                            \
            e_->Delete();                                                                                              \
        }                                                                                                              \
        EXPECT_TRUE(caught_) << "expected " #E " from " #statement;                                                    \
    } while (false)
