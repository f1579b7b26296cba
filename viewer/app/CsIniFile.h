// SPDX-License-Identifier: MIT
#pragma once

#include "platform/CString.h"
#include "platform/WinTypes.h"

#include <string>
#include <utility>
#include <vector>

// An INI file in the private-profile syntax: "[section]" lines and "key=value" lines, comments after ";" at the start
// of a line. Section and key names compare without letter case, values are kept whole (no length limit) and
// trimmed of blanks at both ends. The settings file of the program and the registry stand-in are both such files.
class CsIniFile
{
public:
    // FALSE when the file cannot be read; the previous content is dropped either way.
    BOOL Load(const CString& path);
    // Writes a temporary file beside the target and renames it over the target; FALSE on any failure, and the old
    // file then stays as it was.
    BOOL Save(const CString& path) const;

    CString GetValue(const CString& section, const CString& key, const CString& defaultValue) const;
    BOOL HasSection(const CString& section) const;
    void SetValue(const CString& section, const CString& key, const CString& value);

private:
    struct Section
    {
        std::string name;
        std::vector<std::pair<std::string, std::string>> entries;
    };
    Section* FindSection(const CString& name);
    const Section* FindSection(const CString& name) const;

    std::vector<Section> m_lstSections;
};
