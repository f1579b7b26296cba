// SPDX-License-Identifier: MIT
#pragma once

#include "platform/CString.h"
#include "xml/CsXmlDoc.h"
#include "xml/CsXmlDocPtr.h"

#include <minizip/unzip.h>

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

// The text in UTF-16LE, without a byte order mark.
inline std::string Utf16Le(const std::string& utf8)
{
    std::string out;
    for (const char16_t unit : PlatformUtf8ToUtf16(utf8))
    {
        out += static_cast<char>(unit & 0xFF);
        out += static_cast<char>(unit >> 8);
    }
    return out;
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The bytes of one entry of a ZIP package; empty when it cannot be read.
inline std::string ReadZipEntry(const std::string& zipPath, const char* entry)
{
    std::string bytes;
    unzFile zip = unzOpen(zipPath.c_str());
    if (zip == nullptr)
    {
        return bytes;
    }
    if (unzLocateFile(zip, entry, 1) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK)
    {
        char buffer[4096];
        int read = 0;
        while ((read = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0)
        {
            bytes.append(buffer, static_cast<std::size_t>(read));
        }
        unzCloseCurrentFile(zip);
    }
    unzClose(zip);
    return bytes;
}

// One real sample and what the schema of its version says about it.
struct Sample
{
    const char* file;
    // The main document inside an .isdocx package, or null for a plain .isdoc file.
    const char* entry;
    const char* version;
    // The invoice schema file (without "-dsig") of that version.
    const char* schema;
    bool valid;
    // Line of the first error of an invalid sample.
    int errorLine;
};

inline const Sample kSamples[] = {
    {"acts_as_isdoc_sample_invoice.isdoc", nullptr, "5.2", "isdoc-invoice-5.2.xsd", true, 0},
    {"czreg_invoice.isdoc", nullptr, "5.2", "isdoc-invoice-5.2.xsd", true, 0},
    {"dsig-demo_priklad.isdoc", nullptr, "6.0.1", "isdoc-invoice-6.0.1.xsd", true, 0},
    {"dsig-demo_priklad-podepsany.isdoc", nullptr, "6.0.1", "isdoc-invoice-6.0.1.xsd", true, 0},
    {"isdoc-pdf_ABRAGx_ISDOC_FV-1-2021.isdoc", nullptr, "6.0.1", "isdoc-invoice-6.0.1.xsd", true, 0},
    {"isdoc2ubl_example1.isdoc", nullptr, "6.0.1", "isdoc-invoice-6.0.1.xsd", true, 0},
    {"isdoc-pdf_test001.isdoc", nullptr, "6.0.2", "isdoc-invoice-6.0.2.xsd", true, 0},
    {"isdoc4j_minimal-invoice.isdoc", nullptr, "6.0.2", "isdoc-invoice-6.0.2.xsd", true, 0},
    {"node-isdoc-pdf_test000.isdocx", "FV-1_2021.isdoc", "6.0.1", "isdoc-invoice-6.0.1.xsd", true, 0},
    // Not invoices: a CommonDocument root, and an Invoice root outside any namespace.
    {"xseman_sample-commondocument.isdoc", nullptr, "6.0.2", "isdoc-invoice-6.0.2.xsd", false, 2},
    {"adawolfa_sample-no-reference.isdoc", nullptr, "6.0.1", "isdoc-invoice-6.0.1.xsd", false, 2},
};

// The sample's document as text (unpacked from its package where it has one).
inline std::string SampleText(const Sample& sample)
{
    const std::string path = SharedPath(std::string("samples/") + sample.file);
    return sample.entry == nullptr ? ReadFile(path) : ReadZipEntry(path, sample.entry);
}

// A schema of <root> with int <n> children and a defaulted "kind" attribute, for tests of
// validation and default attributes.
inline constexpr char kDefaultsSchema[] = R"x(<?xml version="1.0"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema">
  <xs:element name="root">
    <xs:complexType>
      <xs:sequence><xs:element name="n" type="xs:int" maxOccurs="unbounded"/></xs:sequence>
      <xs:attribute name="kind" type="xs:string" default="plain"/>
    </xs:complexType>
  </xs:element>
</xs:schema>)x";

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

// A path of the sample's document: the shared file itself, or its main document unpacked into scratch.
inline std::string SamplePath(const Sample& sample, const ScratchFolder& scratch)
{
    if (sample.entry == nullptr)
    {
        return SharedPath(std::string("samples/") + sample.file);
    }
    return scratch.Write(sample.entry, SampleText(sample));
}

// Loads the bytes into the document from a file of the scratch folder, or from a text; Load's result.
inline int LoadBytes(CsXmlDocPtr& doc, const std::string& bytes, bool fromFile, const ScratchFolder& scratch)
{
    if (fromFile)
    {
        doc->SetXmlFilePath(CString(scratch.Write("doc.xml", bytes).c_str()));
        return doc->Load();
    }
    return doc->Load(CString(bytes.data(), static_cast<int>(bytes.size())), 1);
}
} // namespace IsdocSamples
