// SPDX-License-Identifier: MIT
#include "viewer/toolkit/CFileVersionInfo.h"

#include <filesystem>
#include <system_error>

#ifndef VELMORA_VERSION_MAJOR
#error "The build passes the version constants."
#endif

namespace
{
// Gives version details for the running program alone, from constants the build passes; Create
// refuses any other file. The paths are compared by file identity, so a symbolic link or relative
// path to the program matches too.
bool IsProgram(const CString& path)
{
    std::error_code error;
    // With the error_code overload a missing file yields false instead of an exception.
    return std::filesystem::equivalent(path.GetString(), "/proc/self/exe", error) && !error;
}
} // namespace

CFileVersionInfo::CFileVersionInfo() = default;

CFileVersionInfo::~CFileVersionInfo() = default;

void CFileVersionInfo::Reset()
{
    *this = CFileVersionInfo();
}

BOOL CFileVersionInfo::Create(const CString& path)
{
    // Comes before the check, so a refused path leaves no details of an earlier call.
    Reset();
    if (!IsProgram(path))
    {
        return FALSE;
    }
    // Stored from the top down: version 1.2.3 puts 1 in part 3, 2 in part 2, 3 in part 1.
    m_wVersion[3] = VELMORA_VERSION_MAJOR;
    m_wVersion[2] = VELMORA_VERSION_MINOR;
    m_wVersion[1] = VELMORA_VERSION_PATCH;
    m_wVersion[0] = 0;
    m_strFileVersion.Format("%d.%d.%d.0", VELMORA_VERSION_MAJOR, VELMORA_VERSION_MINOR, VELMORA_VERSION_PATCH);
    m_strProductVersion = m_strFileVersion;
    m_strProductName = "Velmora";
    m_strFileDescription = "Velmora";
    m_strInternalName = "velmora";
    m_strOriginalFileName = "velmora";
    m_strLegalCopyright = "Copyright (c) the Velmora authors";
    return TRUE;
}

BOOL CFileVersionInfo::CreateFromModule(const void* module)
{
    (void)module; // every module of the program is the program's file here
    return Create("/proc/self/exe");
}

WORD CFileVersionInfo::GetFileVersion(int part) const
{
    // A part outside 0 to 3 reads as 0.
    return part >= 0 && part <= 3 ? m_wVersion[part] : 0;
}

WORD CFileVersionInfo::GetProductVersion(int part) const
{
    return GetFileVersion(part);
}
