// SPDX-License-Identifier: MIT
#include "viewer/app/CsIniFile.h"

#include "common/CsFileUtils.h"

#include <fcntl.h>
#include <stdlib.h>
#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>

namespace
{
// The carriage return counts as a blank, so files with Windows line ends read the same. A text of
// blanks only returns early, as substr would throw for a start of npos.
std::string Trim(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
    {
        return std::string();
    }
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

bool SameName(const std::string& a, const char* b)
{
    return strcasecmp(a.c_str(), b) == 0;
}
} // namespace

// Comments, blank lines and lines without "=" are not stored, so a later Save writes the file
// without them. Repeated sections and keys are kept as separate entries, of which lookups find the
// first.
BOOL CsIniFile::Load(const CString& path)
{
    m_lstSections.clear();
    std::string content;
    CsFileUtils::ReadRefusal refusal = CsFileUtils::rrNone;
    if (!CsFileUtils::ReadWholeFile(path, content, refusal))
    {
        return FALSE;
    }
    std::istringstream in(content);
    // Keys before the first section header belong to an unnamed section that is kept as it is.
    m_lstSections.push_back(Section{});
    std::string line;
    while (std::getline(in, line))
    {
        const std::string text = Trim(line);
        if (text.empty() || text[0] == ';' || text[0] == '#')
        {
            continue;
        }
        if (text.front() == '[' && text.back() == ']')
        {
            m_lstSections.push_back(Section{Trim(text.substr(1, text.size() - 2)), {}});
            continue;
        }
        const auto equals = text.find('=');
        if (equals == std::string::npos)
        {
            continue;
        }
        // Split at the first "=", so "a=b=c" gives key "a" and value "b=c". The unnamed section
        // pushed above makes back() valid even before any header.
        m_lstSections.back().entries.emplace_back(Trim(text.substr(0, equals)), Trim(text.substr(equals + 1)));
    }
    return TRUE;
}

BOOL CsIniFile::Save(const CString& path) const
{
    std::string content;
    for (const Section& section : m_lstSections)
    {
        if (section.name.empty() && section.entries.empty())
        {
            continue;
        }
        if (!section.name.empty())
        {
            content += "[" + section.name + "]\n";
        }
        for (const auto& [key, value] : section.entries)
        {
            content += key + "=" + value + "\n";
        }
    }
    // In the target's own directory, so the rename stays within one file system and replaces the
    // target in one step. mkstemp fills in the X's in place and creates the file readable and
    // writable by its owner only.
    std::string temp = std::string(path.GetString()) + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0)
    {
        return FALSE;
    }
    bool ok = true;
    for (std::size_t written = 0; ok && written < content.size();)
    {
        // write may take only part of the content, so the loop goes on from what was written; 0 or
        // -1 ends it as a failure.
        const ssize_t n = write(fd, content.data() + written, content.size() - written);
        ok = n > 0;
        written += ok ? static_cast<std::size_t>(n) : 0;
    }
    // The data is flushed before the rename, so a crash does not leave the target's name on a
    // half-written file. The calls stand before "&& ok" so that the descriptor is closed after a
    // failed write too.
    ok = fsync(fd) == 0 && ok;
    ok = close(fd) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), path.GetString()) != 0)
    {
        unlink(temp.c_str());
        return FALSE;
    }
    return TRUE;
}

// Returns the first match. The unnamed section is passed over, so its keys are saved again but
// GetValue does not find them. The pointer holds only until a section is added to the vector.
CsIniFile::Section* CsIniFile::FindSection(const CString& name)
{
    for (Section& section : m_lstSections)
    {
        if (!section.name.empty() && SameName(section.name, name.GetString()))
        {
            return &section;
        }
    }
    return nullptr;
}

const CsIniFile::Section* CsIniFile::FindSection(const CString& name) const
{
    // The cast only shares the search, which changes nothing, and the result is const again.
    return const_cast<CsIniFile*>(this)->FindSection(name);
}

CString CsIniFile::GetValue(const CString& section, const CString& key, const CString& defaultValue) const
{
    if (const Section* found = FindSection(section))
    {
        for (const auto& [name, value] : found->entries)
        {
            if (SameName(name, key.GetString()))
            {
                // A key that is present with an empty value returns the empty text, not the
                // default.
                return CString(value.c_str());
            }
        }
    }
    return defaultValue;
}

BOOL CsIniFile::HasSection(const CString& section) const
{
    return FindSection(section) != nullptr;
}

// Changes only the content in memory; Save writes it. With nothing loaded, setting "Zoom" in
// "View" to "2" adds both, and Save then writes "[View]" and "Zoom=2". A name already there keeps
// its spelling and place.
void CsIniFile::SetValue(const CString& section, const CString& key, const CString& value)
{
    Section* found = FindSection(section);
    if (found == nullptr)
    {
        m_lstSections.push_back(Section{section.GetString(), {}});
        found = &m_lstSections.back();
    }
    for (auto& [name, current] : found->entries)
    {
        if (SameName(name, key.GetString()))
        {
            current = value.GetString();
            return;
        }
    }
    found->entries.emplace_back(key.GetString(), value.GetString());
}
