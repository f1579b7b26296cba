// SPDX-License-Identifier: MIT
#pragma once

#include "platform/CString.h"
#include "tests/ScratchFolder.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// A scratch folder from mkdtemp, removed with everything in it when the test ends. IsValid() is false when mkdtemp
// failed.
class Sandbox
{
public:
    // An empty base means the system's temporary folder. A given base must already exist, since
    // mkdtemp creates only the last folder.
    explicit Sandbox(const std::string& base = "")
    {
        std::string folder = base.empty() ? std::filesystem::temp_directory_path().string() : base;
        std::string pattern = folder + "/common-test-XXXXXX";
        // mkdtemp replaces the X characters in place, so it needs the string's writable buffer. On
        // failure m_strPath stays empty, which IsValid and the destructor rely on.
        if (mkdtemp(pattern.data()) != nullptr)
        {
            m_strPath = pattern;
        }
    }
    ~Sandbox()
    {
        if (!m_strPath.empty())
        {
            TestFiles::RemoveTree(m_strPath);
        }
    }
    // A copy would hold the same path, and whichever object went first would remove the other's
    // folder.
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    bool IsValid() const { return !m_strPath.empty(); }
    // Check IsValid first: with an empty m_strPath, "a" would become "/a".
    std::string Path(const std::string& relative = "") const
    {
        return relative.empty() ? m_strPath : m_strPath + "/" + relative;
    }
    CString Text(const std::string& relative = "") const { return CString(Path(relative)); }

    // Creates the missing parent folders; returns the file's full path.
    std::string Write(const std::string& relative, const std::string& content) const
    {
        std::filesystem::create_directories(std::filesystem::path(Path(relative)).parent_path());
        // The temporary stream closes at the end of this statement, so the content is written
        // before the path is returned.
        std::ofstream(Path(relative), std::ios::binary) << content;
        return Path(relative);
    }
    // A missing file reads as an empty string, just like an empty one.
    std::string Read(const std::string& relative) const
    {
        std::ifstream file(Path(relative), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    }

private:
    std::string m_strPath;
};
