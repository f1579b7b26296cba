// SPDX-License-Identifier: MIT
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// Scratch folders and the real ISDOC samples and published schemas the XML tests read in place.
namespace IsdocSamples
{
inline std::string SharedPath(const std::string& relative)
{
    return std::string(VELMORA_SHARED_DIR) + "/isdoc/" + relative;
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// One real sample and what the schema of its version says about it.
struct Sample
{
    const char* file;
    const char* version;
    // The invoice schema file (without "-dsig") of that version.
    const char* schema;
    bool valid;
    // Line of the first error of an invalid sample.
    int errorLine;
};

inline const Sample kSamples[] = {
    {"acts_as_isdoc_sample_invoice.isdoc", "5.2", "isdoc-invoice-5.2.xsd", true, 0},
    {"czreg_invoice.isdoc", "5.2", "isdoc-invoice-5.2.xsd", true, 0},
    {"dsig-demo_priklad.isdoc", "6.0.1", "isdoc-invoice-6.0.1.xsd", true, 0},
    {"dsig-demo_priklad-podepsany.isdoc", "6.0.1", "isdoc-invoice-6.0.1.xsd", true, 0},
    {"isdoc-pdf_ABRAGx_ISDOC_FV-1-2021.isdoc", "6.0.1", "isdoc-invoice-6.0.1.xsd", true, 0},
    {"isdoc2ubl_example1.isdoc", "6.0.1", "isdoc-invoice-6.0.1.xsd", true, 0},
    {"isdoc-pdf_test001.isdoc", "6.0.2", "isdoc-invoice-6.0.2.xsd", true, 0},
    {"isdoc4j_minimal-invoice.isdoc", "6.0.2", "isdoc-invoice-6.0.2.xsd", true, 0},
    // Not invoices: a CommonDocument root, and an Invoice root outside any namespace.
    {"xseman_sample-commondocument.isdoc", "6.0.2", "isdoc-invoice-6.0.2.xsd", false, 2},
    {"adawolfa_sample-no-reference.isdoc", "6.0.1", "isdoc-invoice-6.0.1.xsd", false, 2},
};

// A folder from mkdtemp, removed with its content.
class ScratchFolder
{
public:
    ScratchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmora-xml-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr)
        {
            m_path = pattern;
        }
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string PathOf(const std::string& name) const { return (m_path / name).string(); }
    std::string Write(const std::string& name, const std::string& content) const
    {
        const std::string path = PathOf(name);
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};
} // namespace IsdocSamples
