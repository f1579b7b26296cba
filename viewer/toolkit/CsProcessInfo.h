// SPDX-License-Identifier: MIT
#pragma once

#include "common/CsList.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

// One running process: the name of its executable and its id, read from /proc. A process whose executable
// cannot be read (another user's) is named by its command name instead.
class CsProcessInfo
{
public:
    CsProcessInfo() = default;

    // An empty record (not valid, id -1) when the process does not exist.
    static CsProcessInfo GetProcessInfo(DWORD id);
    // The first process whose executable name equals the name without regard to case; an empty record when none.
    static CsProcessInfo FindByName(const CString& name);
    static CsList<CsProcessInfo> GetProcessList();
    // -1 when /proc cannot be read.
    static int GetProcessCount();

    BOOL IsValid() const { return m_bValid; }
    const CString& GetModuleBaseName() const { return m_strModuleBaseName; }
    DWORD GetProcessId() const { return m_dwProcessId; }

private:
    static CsList<DWORD> ProcessIds(BOOL* ok);

    CString m_strModuleBaseName;
    DWORD m_dwProcessId = static_cast<DWORD>(-1);
    BOOL m_bValid = FALSE;
};
