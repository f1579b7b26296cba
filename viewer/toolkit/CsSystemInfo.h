// SPDX-License-Identifier: MIT
#pragma once

#include "platform/CString.h"
#include "platform/WinTypes.h"

#include <cstdint>

// Registry roots. The registry is a settings file of the program under $XDG_CONFIG_HOME (default ~/.config):
// "velmora/registry.ini", one group per key ("HKEY_CURRENT_USER/Software/..."), written through a temporary
// file and a rename. A subkey with a part "." or "..", or a value name with "/" or that is "." or "..", names
// nothing: reads give the default, writes and deletions FALSE. Every call fails quietly (nothing is logged),
// also on a damaged file.
using HKEY = std::uintptr_t;
constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;
constexpr HKEY HKEY_USERS = 0x80000003u;

// The running program's folder, without a trailing separator.
CString GetModuleFolder();

// The settings file that stands in for the registry.
CString GetRegistryFilePath();
// The key only; FALSE when it is missing or still has subkeys. closeParent is accepted for callers: keys hold
// no handles here.
BOOL DeleteRegistryKey(HKEY parent, const CString& subkey, BOOL closeParent = TRUE);
// The key with everything below it; TRUE also when it did not exist.
BOOL DeleteRegistryTree(HKEY parent, const CString& subkey, BOOL closeParent = TRUE);
// The default when the key or value is missing or is not a number of at most 32 bits.
DWORD ReadRegistryDword(const CString& subkey, const CString& value, DWORD defaultValue, HKEY root = HKEY_CURRENT_USER);
// Empty when missing. view64 is accepted for callers: there is one view.
CString ReadRegistryString(const CString& subkey, const CString& value, HKEY root = HKEY_CURRENT_USER,
                           BOOL view64 = FALSE);
BOOL WriteRegistryDword(const CString& subkey, const CString& value, DWORD data, HKEY root = HKEY_CURRENT_USER);
BOOL WriteRegistryString(const CString& subkey, const CString& value, const CString& text,
                         HKEY root = HKEY_CURRENT_USER, BOOL view64 = FALSE);

// The operating system. What has no meaning here (service packs, editions, UAC, .NET) answers FALSE, -1 or "".
int GetOsType();
CString GetOsTypeName(int type);
CString GetOsTypeId(int type);
BOOL IsWorkstation();
CString GetServicePackText();
// "64-bit" or "32-bit" from the machine uname reports; empty for anything else.
CString GetArchitectureText();
CString GetUserLogonName();
CString GetComputerDnsDomain();
// The distribution's name from os-release, then the kernel release: "Debian GNU/Linux 12 (bookworm) (6.1.0-13)".
CString GetWindowsVersionText();
// The value of one key of an os-release text (quotes removed); empty when missing.
CString ReadOsReleaseValue(const CString& osRelease, const CString& key);
CString GetNetFrameworkVersion();
BOOL IsNetFrameworkInstalled(int major, int minor);
// Effective user id 0.
BOOL IsUserAdmin();
BOOL IsUacEnabled();

// The operating-system record the system information shows.
struct CsWmiOperatingSystem
{
    CString strBuildNumber;
    CString strCaption;
    CString strVersion;
    CString strArchitecture;
};
// Filled from uname and os-release; FALSE when uname fails.
BOOL QueryWmiOperatingSystem(CsWmiOperatingSystem& record);
// The computer's own name (its host name), the folder tree's top item.
CString GetComputerDisplayName();
