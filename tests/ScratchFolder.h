// SPDX-License-Identifier: MIT
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace TestFiles
{
// Removes the folder with everything in it, also what a test left read-only. Only real folders are made writable (a
// file needs no permission of its own to be removed): a link is never followed, so whatever a test linked to, a device
// or a file of the system, keeps its mode, also when the tests run as root.
inline void RemoveTree(const std::string& path)
{
    const auto openUp = [](const std::filesystem::path& entry)
    {
        std::error_code error;
        if (std::filesystem::symlink_status(entry, error).type() == std::filesystem::file_type::directory)
        {
            std::filesystem::permissions(entry, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                         error);
        }
    };
    openUp(path);
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(path, error);
         it != std::filesystem::recursive_directory_iterator(); it.increment(error))
    {
        openUp(it->path());
    }
    std::filesystem::remove_all(path, error);
}

// A scratch folder made with mkdtemp in the temporary folder and removed with its contents (RemoveTree). One
// that cannot be made fails the test at once rather than leaving its files to land elsewhere.
class ScratchFolder
{
public:
    // prefix: the start of the folder's name, which tells whose leftover a folder is.
    explicit ScratchFolder(const std::string& prefix)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (mkdtemp(pattern.data()) == nullptr)
        {
            throw std::runtime_error("mkdtemp failed for " + pattern);
        }
        m_strPath = pattern;
    }
    ~ScratchFolder() { RemoveTree(m_strPath); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& Path() const { return m_strPath; }
    // Writes the file, its folders made first, and returns its path.
    std::string Write(const std::string& name, const std::string& content) const
    {
        const std::string path = m_strPath + "/" + name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

private:
    std::string m_strPath;
};
} // namespace TestFiles
