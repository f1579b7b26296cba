// SPDX-License-Identifier: MIT
#pragma once

// The fuzz targets hand their input to the library as files, as the viewer does. Each process gets one
// private folder (mkdtemp, mode 0700) that is emptied after every input and removed when the process ends.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

class FuzzScratch
{
public:
    static FuzzScratch& Get()
    {
        static FuzzScratch scratch;
        return scratch;
    }

    // The input written under the name; returns its full path.
    std::string Write(const std::string& name, const uint8_t* data, size_t size)
    {
        const std::string path = m_strPath + "/" + name;
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        return path;
    }

    std::string Path(const std::string& name) const { return m_strPath + "/" + name; }

    // Removes everything an input left in the folder.
    void Clear()
    {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(m_strPath, error))
        {
            std::filesystem::remove_all(entry.path(), error);
        }
    }

    ~FuzzScratch()
    {
        std::error_code error;
        std::filesystem::remove_all(m_strPath, error);
    }

private:
    FuzzScratch()
    {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/velmora-fuzz-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
        {
            abort();
        }
        m_strPath = pattern;
    }

    std::string m_strPath;
};
