// SPDX-License-Identifier: MIT
#pragma once

#include "platform/CString.h"
#include "platform/PlatformExport.h"
#include "platform/WinTypes.h"

#include <cstddef>

// One row of a compiled-in string table: identifier and UTF-8 text.
struct StringTableEntry
{
    UINT nID;
    LPCSTR pszText;
};

// The resource strings behind CString::LoadString. Each module compiles its tables in and registers them at
// static-initialisation time (StringTableRegistrar); a language table loaded at run time is searched before them,
// so a translation that lacks a text falls back to the built-in one. All members are thread-safe.
class PLATFORM_API StringTable
{
public:
    // The entries must outlive every lookup (static storage). Tables are searched in registration order.
    static void Register(const StringTableEntry* pEntries, std::size_t nCount);
    static void Unregister(const StringTableEntry* pEntries);

    // Replaces the language table. The file holds one text per line: the decimal identifier, one tab, the text;
    // "\n", "\t" and "\\" in the text stand for a line feed, a tab and a backslash; empty lines and lines starting
    // with "#" are skipped. FALSE (and the previous table kept) when the file cannot be read or a line is malformed.
    static BOOL LoadLanguageFile(LPCSTR pszPath);
    static void SetLanguageText(UINT nID, LPCSTR pszText);
    static void ClearLanguageTable();

    // FALSE when no table holds nID.
    static BOOL Lookup(UINT nID, CString& rText);
};

// Registers a table for the lifetime of a static object: `static StringTableRegistrar reg(table, std::size(table));`
class PLATFORM_API StringTableRegistrar
{
public:
    StringTableRegistrar(const StringTableEntry* pEntries, std::size_t nCount);
    ~StringTableRegistrar();
    StringTableRegistrar(const StringTableRegistrar&) = delete;
    StringTableRegistrar& operator=(const StringTableRegistrar&) = delete;

private:
    const StringTableEntry* m_pEntries;
};
