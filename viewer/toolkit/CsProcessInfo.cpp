// SPDX-License-Identifier: MIT
#include "viewer/toolkit/CsProcessInfo.h"

#include <strings.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

// Reads the running processes from /proc: entries named by digits become ids, and an id becomes a
// record through its exe link or, failing that, its comm file. The list and the search by name
// collect the ids first and read the processes afterwards, so one that ends in between gives an
// invalid record and is skipped. The count uses the ids alone and can therefore exceed the length
// of the list.
CsList<DWORD> CsProcessInfo::ProcessIds(BOOL* ok)
{
    CsList<DWORD> ids;
    std::error_code error;
    std::filesystem::directory_iterator it("/proc", error);
    if (ok != nullptr)
    {
        *ok = error ? FALSE : TRUE;
    }
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error))
    {
        const std::string name = it->path().filename().string();
        // At most nine digits pass, so stoul cannot overflow and the cast keeps the value:
        // 999999999 is below 4294967295.
        if (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos && name.size() < 10)
        {
            ids.Add(static_cast<DWORD>(std::stoul(name)));
        }
    }
    return ids;
}

CsProcessInfo CsProcessInfo::GetProcessInfo(DWORD id)
{
    CsProcessInfo info;
    const std::string folder = "/proc/" + std::to_string(id);
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink(folder + "/exe", error);
    std::string name;
    if (!error)
    {
        name = executable.filename().string();
        // A replaced executable reads "name (deleted)".
        const std::string deleted = " (deleted)";
        // The name must be longer than the suffix, so cutting never empties it: "app (deleted)"
        // has 13 characters, the suffix 10, and "app" remains.
        if (name.size() > deleted.size() && name.compare(name.size() - deleted.size(), deleted.size(), deleted) == 0)
        {
            name.resize(name.size() - deleted.size());
        }
    }
    else
    {
        std::ifstream comm(folder + "/comm");
        std::getline(comm, name);
    }
    // Neither source gave a name, as when the process has ended; the record goes back with its
    // defaults.
    if (name.empty())
    {
        return info;
    }
    info.m_strModuleBaseName = CString(name);
    info.m_dwProcessId = id;
    info.m_bValid = TRUE;
    return info;
}

CsProcessInfo CsProcessInfo::FindByName(const CString& name)
{
    for (DWORD id : ProcessIds(nullptr))
    {
        CsProcessInfo info = GetProcessInfo(id);
        if (info.IsValid() && info.m_strModuleBaseName.CompareNoCase(name) == 0)
        {
            return info;
        }
    }
    return CsProcessInfo();
}

CsList<CsProcessInfo> CsProcessInfo::GetProcessList()
{
    CsList<CsProcessInfo> list;
    for (DWORD id : ProcessIds(nullptr))
    {
        CsProcessInfo info = GetProcessInfo(id);
        if (info.IsValid())
        {
            list.Add(info);
        }
    }
    return list;
}

int CsProcessInfo::GetProcessCount()
{
    BOOL ok = FALSE;
    const CsList<DWORD> ids = ProcessIds(&ok);
    return ok ? ids.GetCount() : -1;
}
