// SPDX-License-Identifier: MIT
#include "platform/StringTable.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace
{
// Holds only a pointer and a count; the rows stay with whoever registered them and are read again
// at each lookup.
struct Table
{
    const StringTableEntry* pEntries;
    std::size_t nCount;
};

// The mutex guards both containers, and each StringTable member takes it before touching them.
struct Registry
{
    std::mutex mutex;
    std::vector<Table> builtIn;
    std::map<UINT, CString> language;
};

// Built on first use, so that tables registered during static initialisation of other modules find it; never
// destroyed, so that registrars of libraries unloaded late can still unregister.
Registry& TheRegistry()
{
    static Registry* registry = new Registry;
    return *registry;
}

// Decodes the escapes of one text. False for an unknown escape or a lone backslash at the end; out
// then holds the part decoded so far.
bool Unescape(const std::string& text, std::string& out)
{
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != '\\')
        {
            out += text[i];
            continue;
        }
        // Steps onto the escaped character; the loop's own increment then passes it, so the second
        // of two backslashes does not start another escape.
        if (++i == text.size())
        {
            return false;
        }
        switch (text[i])
        {
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case '\\':
            out += '\\';
            break;
        default:
            return false;
        }
    }
    return true;
}
} // namespace

void StringTable::Register(const StringTableEntry* pEntries, std::size_t nCount)
{
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    r.builtIn.push_back({pEntries, nCount});
}

void StringTable::Unregister(const StringTableEntry* pEntries)
{
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    // The address alone identifies a table, so an array registered twice loses both entries here.
    std::erase_if(r.builtIn, [pEntries](const Table& t) { return t.pEntries == pEntries; });
}

BOOL StringTable::LoadLanguageFile(LPCSTR pszPath)
{
    std::ifstream in(pszPath != nullptr ? pszPath : "", std::ios::binary);
    if (!in)
    {
        return FALSE;
    }
    // Filled without the lock and swapped in at the end, so a malformed line leaves the registry
    // untouched and lookups do not wait for the file.
    std::map<UINT, CString> table;
    std::string line;
    std::string text;
    while (std::getline(in, line))
    {
        // Binary mode keeps the carriage return of CRLF line ends, and getline removes only the
        // line feed.
        if (!line.empty() && line.back() == '\r')
        {
            line.pop_back();
        }
        if (line.empty() || line[0] == '#')
        {
            continue;
        }
        const std::size_t tab = line.find('\t');
        // The tab's index is the number of digits. Ten, the length of 4294967295, is the limit, so
        // std::stoull cannot overflow and throw; 4294967296 passes here but fails the range check
        // below.
        if (tab == 0 || tab == std::string::npos || tab > 10 ||
            !std::all_of(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(tab),
                         [](char c) { return c >= '0' && c <= '9'; }))
        {
            return FALSE;
        }
        const unsigned long long id = std::stoull(line.substr(0, tab));
        if (id > 0xFFFFFFFFull || !Unescape(line.substr(tab + 1), text))
        {
            return FALSE;
        }
        // When an identifier is repeated, its last line wins.
        table[static_cast<UINT>(id)] = CString(text);
    }
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    r.language = std::move(table);
    return TRUE;
}

void StringTable::SetLanguageText(UINT nID, LPCSTR pszText)
{
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    r.language[nID] = CString(pszText);
}

void StringTable::ClearLanguageTable()
{
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    r.language.clear();
}

BOOL StringTable::Lookup(UINT nID, CString& rText)
{
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    if (auto it = r.language.find(nID); it != r.language.end())
    {
        rText = it->second;
        return TRUE;
    }
    // Reached only when the language table lacks nID. The first match wins, and rText stays
    // unchanged when there is none.
    for (const Table& t : r.builtIn)
    {
        for (std::size_t i = 0; i < t.nCount; ++i)
        {
            if (t.pEntries[i].nID == nID)
            {
                rText = t.pEntries[i].pszText;
                return TRUE;
            }
        }
    }
    return FALSE;
}

// Keeps the address alone, which is all the destructor needs to unregister.
StringTableRegistrar::StringTableRegistrar(const StringTableEntry* pEntries, std::size_t nCount) : m_pEntries(pEntries)
{
    StringTable::Register(pEntries, nCount);
}

StringTableRegistrar::~StringTableRegistrar()
{
    StringTable::Unregister(m_pEntries);
}
