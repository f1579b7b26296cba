// SPDX-License-Identifier: MIT
#include "viewer/app/CsWxLanguage.h"

#include "common/CsFileUtils.h"
#include "viewer/app/CsReaderLanguage.h"

#include <wx/arrstr.h>
#include <wx/translation.h>

#include <algorithm>
#include <cstdint>

namespace
{
constexpr const char* SlovakCatalogueFile = "wxstd-sk.txt";

// wx's catalogues from the system, and the Slovak one of the program for wx's own texts.
class ProgramTranslationsLoader : public wxFileTranslationsLoader
{
public:
    explicit ProgramTranslationsLoader(const CString& folder) : m_strFolder(folder) {}

    wxMsgCatalog* LoadCatalog(const wxString& domain, const wxString& lang) override
    {
        if (IsStandardDomain(domain) && lang.StartsWith(wxS("sk")))
        {
            const std::string image = CsWxLanguage::MakeMessageCatalogue(
                CsWxLanguage::ReadCatalogue(CsFileUtils::CombinePath(m_strFolder, SlovakCatalogueFile)));
            // The catalogue copies the texts into its own table; the image is needed only during the call.
            return wxMsgCatalog::CreateFromData(wxScopedCharBuffer::CreateNonOwned(image.data(), image.size()), domain);
        }
        return wxFileTranslationsLoader::LoadCatalog(domain, lang);
    }

    wxArrayString GetAvailableTranslations(const wxString& domain) const override
    {
        wxArrayString languages = wxFileTranslationsLoader::GetAvailableTranslations(domain);
        if (IsStandardDomain(domain) && languages.Index(wxS("sk")) == wxNOT_FOUND)
        {
            languages.push_back(wxS("sk"));
        }
        return languages;
    }

private:
    // wx's own catalogue, with or without its version ("wxstd-3.2").
    static bool IsStandardDomain(const wxString& domain) { return domain.StartsWith(wxS("wxstd")); }

    CString m_strFolder;
};

void PutLittleEndian(std::string& image, std::size_t offset, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
    {
        image[offset + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}
} // namespace

void CsWxLanguage::Apply(int language, const CString& folder)
{
    auto* translations = new wxTranslations;
    translations->SetLoader(new ProgramTranslationsLoader(folder));
    translations->SetLanguage(language == CsReaderLanguage::Slovak ? wxLANGUAGE_SLOVAK : wxLANGUAGE_CZECH);
    translations->AddStdCatalog();
    // Takes it over and deletes the translations set before.
    wxTranslations::Set(translations);
}

CsWxLanguage::Catalogue CsWxLanguage::ReadCatalogue(const CString& path)
{
    Catalogue pairs;
    CsFileUtils::ForEachLine(path,
                             [&pairs](const CString& text)
                             {
                                 std::string line = text.GetString();
                                 if (!line.empty() && line.back() == '\r')
                                 {
                                     line.pop_back();
                                 }
                                 const std::size_t tab = line.find('\t');
                                 if (line.empty() || line[0] == '#' || tab == std::string::npos || tab == 0)
                                 {
                                     return;
                                 }
                                 pairs.emplace_back(line.substr(0, tab), line.substr(tab + 1));
                             });
    return pairs;
}

std::string CsWxLanguage::MakeMessageCatalogue(const Catalogue& pairs)
{
    // GNU gettext's .mo layout: a header of seven 32-bit words, the tables of (length, offset) of the original and
    // of the translated texts, then the texts, each ending in NUL. The empty original carries the catalogue's
    // header, whose charset tells wx the texts are UTF-8. Originals are sorted, as readers may search them.
    Catalogue entries = pairs;
    entries.emplace_back("", "Content-Type: text/plain; charset=UTF-8\n"
                             "Plural-Forms: nplurals=3; plural=(n==1) ? 0 : (n>=2 && n<=4) ? 1 : 2;\n");
    std::sort(entries.begin(), entries.end());
    entries.erase(
        std::unique(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
        entries.end());
    const auto count = static_cast<std::uint32_t>(entries.size());
    const std::uint32_t originals = 28;
    const std::uint32_t translations = originals + 8 * count;
    std::string image(translations + 8 * count, '\0');
    PutLittleEndian(image, 0, 0x950412DE);
    PutLittleEndian(image, 4, 0);
    PutLittleEndian(image, 8, count);
    PutLittleEndian(image, 12, originals);
    PutLittleEndian(image, 16, translations);
    PutLittleEndian(image, 20, 0);
    PutLittleEndian(image, 24, translations + 8 * count);
    for (int table = 0; table < 2; ++table)
    {
        for (std::uint32_t i = 0; i < count; ++i)
        {
            const std::string& text = table == 0 ? entries[i].first : entries[i].second;
            const std::uint32_t entry = (table == 0 ? originals : translations) + 8 * i;
            PutLittleEndian(image, entry, static_cast<std::uint32_t>(text.size()));
            PutLittleEndian(image, entry + 4, static_cast<std::uint32_t>(image.size()));
            image += text;
            image += '\0';
        }
    }
    return image;
}
