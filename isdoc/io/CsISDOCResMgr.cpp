// SPDX-License-Identifier: MIT
#include "isdoc/io/CsISDOCResMgr.h"

#include "common/CsFileUtils.h"
#include "isdoc/io/CsLibraryResources.h"
#include "isdoc/model/CsIsDocUnsupportedOperationException.h"

#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>

namespace
{
using TextTable = std::map<unsigned int, CString>;

// The string tables of the language libraries allow 8192 characters with the terminator.
constexpr int MaxTextLength = 8191;

// The loaded language table: m_hResourceLib of the resource manager.
std::unique_ptr<TextTable> m_hResourceLib;
// Serves localized texts by numeric id from a language file, with a table built into the library
// as the fallback. InitManager derives the file name from the language, searches up to three
// folders and keeps the first readable file as the process-wide table that LoadStringA asks first.
// SetResourceFolder only stores a folder, so it takes effect at the next InitManager.
CString g_strResourceFolder;

// An address inside this library: its folder is where the language files lie beside it. The common library's own
// module folder is Markora's, which holds it.
void LibraryAnchor() {}

// An escaped n or t becomes a line feed or a tab, and another escaped character stands for itself,
// so a double backslash gives one. A single backslash at the very end is kept.
std::string Unescape(const std::string& text)
{
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '\\' && i + 1 < text.size())
        {
            const char next = text[++i];
            result += next == 'n' ? '\n' : next == 't' ? '\t' : next;
        }
        else
        {
            result += text[i];
        }
    }
    return result;
}

// Lines "<id>\t<text>"; empty lines and lines starting with "#" are skipped, malformed lines too.
TextTable ParseTable(const std::string& content)
{
    TextTable table;
    std::istringstream lines(content);
    std::string line;
    while (std::getline(lines, line))
    {
        // ReadFile opens in binary and getline cuts at the line feed only, so CR LF files would
        // otherwise leave a carriage return in each text.
        if (!line.empty() && line.back() == '\r')
        {
            line.pop_back();
        }
        const std::size_t tab = line.find('\t');
        if (line.empty() || line[0] == '#' || tab == std::string::npos || tab == 0)
        {
            continue;
        }
        // The first non-digit must be the tab itself: in "12a" plus tab it is at 2 and the tab at
        // 3, so the line is skipped. Nine digits at most keep the id within unsigned int.
        if (line.find_first_not_of("0123456789") != tab || tab > 9)
        {
            continue;
        }
        // A repeated id replaces the earlier text.
        table[static_cast<unsigned int>(std::stoul(line.substr(0, tab)))] = CString(Unescape(line.substr(tab + 1)));
    }
    return table;
}

const TextTable& BuiltInTable()
{
    static const TextTable table = ParseTable(
        CsLibraryResources::LoadResourceText(CsLibraryResources::TextTableID, CsLibraryResources::TextTableType).Str());
    return table;
}

bool ReadFile(const CString& path, std::string& content)
{
    std::ifstream file(path.GetString(), std::ios::binary);
    if (!file)
    {
        return false;
    }
    content.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}
} // namespace

int CsISDOCResMgr::InitManager(Localization language)
{
    // The old table goes first, so after a failed call only the built-in texts remain.
    UninitializeManager();
    const CString name = GetResourceLibName(language);
    if (name.IsEmpty())
    {
        throw new CsIsDocUnsupportedOperationException(207, "Requested localization is not supported.");
    }
    CsList<CString> folders;
    if (!g_strResourceFolder.IsEmpty())
    {
        folders.Add(g_strResourceFolder);
    }
    // Order decides: a folder set explicitly wins over both module folders.
    folders.Add(CsFileUtils::GetModuleFolder(nullptr));
    folders.Add(CsFileUtils::GetModuleFolder(reinterpret_cast<const void*>(&LibraryAnchor)));
    for (const CString& folder : folders)
    {
        std::string content;
        if (!folder.IsEmpty() && ReadFile(CsFileUtils::AppendToFolder(folder, name), content))
        {
            m_hResourceLib = std::make_unique<TextTable>(ParseTable(content));
            return TRUE;
        }
    }
    return FALSE;
}

void CsISDOCResMgr::UninitializeManager()
{
    m_hResourceLib.reset();
}

CString CsISDOCResMgr::LoadStringA(unsigned int id)
{
    const TextTable* tables[] = {m_hResourceLib.get(), &BuiltInTable()};
    for (const TextTable* table : tables)
    {
        if (table == nullptr)
        {
            continue;
        }
        auto found = table->find(id);
        if (found != table->end())
        {
            // A text of 8200 characters comes back as its first 8191.
            return found->second.GetLength() > MaxTextLength ? found->second.Left(MaxTextLength) : found->second;
        }
    }
    // An unknown id looks the same as an empty text.
    return CString();
}

void CsISDOCResMgr::SetResourceFolder(const CString& folder)
{
    g_strResourceFolder = folder;
}

CString CsISDOCResMgr::GetResourceLibName(Localization language)
{
    switch (language)
    {
    case Czech:
        return "FakturonResCZ.txt";
    case Slovak:
        return "FakturonResSK.txt";
    default:
        return CString();
    }
}

// Checks for a loaded language table only; LoadStringA works without one.
void CsISDOCResMgr::ThrowUninitializedResource()
{
    if (!m_hResourceLib)
    {
        throw new CsIsDocUnsupportedOperationException(208, "Resource manager must be initialized first.");
    }
}
