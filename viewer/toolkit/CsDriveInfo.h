// SPDX-License-Identifier: MIT
#pragma once

#include "common/CsList.h"
#include "common/Decimal.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

// One "drive" of the computer: the root folder "/" or a mount point of a real file system, with its volume
// data from statvfs. Block counts stand in for clusters (one block per cluster, the fragment size as sector).
class CsDriveInfo
{
public:
    enum DriveType : UINT
    {
        DRIVE_UNKNOWN = 0,
        DRIVE_REMOVABLE = 2,
        DRIVE_FIXED = 3,
        DRIVE_REMOTE = 4
    };

    // "/" first, then the mount points of /proc/self/mounts that hold a real file system, in table order.
    static CsList<CString> GetLogicalDriveRoots();
    // The same from a mount table's text (the format of /proc/self/mounts): pseudo file systems (proc, sysfs,
    // cgroups, tmpfs, devices ...) are left out, and so is a mount point seen before.
    static CsList<CString> ParseMountTable(const CString& table, CsList<CString>* fileSystems = nullptr);
    static int GetLogicalDriveCount();
    // Not ready when statvfs fails; the volume name is the mount point's last component ("" for "/").
    static CsDriveInfo GetDriveInfo(const CString& root);
    static CsList<CsDriveInfo> GetDrives();

    const CString& GetRootPath() const { return m_strRootPath; }
    const CString& GetVolumeName() const { return m_strVolumeName; }
    const CString& GetFileSystemName() const { return m_strFileSystemName; }
    UINT GetDriveType() const { return m_uDriveType; }
    DWORD GetSerialNumber() const { return m_dwSerialNumber; }
    DWORD GetMaxComponentLength() const { return m_dwMaxComponentLength; }
    BOOL IsReady() const { return m_bReady; }
    BOOL IsCaseSensitive() const { return m_bCaseSensitive; }
    // "%X-%X" of the serial's high and low words.
    CString GetSerialText() const;
    Decimal GetFreeBytes() const;
    Decimal GetTotalBytes() const;
    Decimal GetFreeKB() const;
    Decimal GetTotalKB() const;
    Decimal GetFreeMB() const;
    Decimal GetTotalMB() const;
    Decimal GetFreeGB() const;
    Decimal GetTotalGB() const;
    Decimal GetFreeTB() const;
    Decimal GetTotalTB() const;
    // The folder tree's label: "name (root)" with a volume name, else "(root)".
    CString GetLabel() const;

    CString m_strRootPath;
    CString m_strVolumeName;
    CString m_strFileSystemName;
    UINT m_uDriveType = DRIVE_UNKNOWN;
    DWORD m_dwSerialNumber = 0;
    DWORD m_dwMaxComponentLength = 0;
    ULONGLONG m_ullTotalClusters = 0;
    ULONGLONG m_ullFreeClusters = 0;
    DWORD m_dwBytesPerSector = 0;
    DWORD m_dwSectorsPerCluster = 0;
    BOOL m_bUnicodeOnDisk = FALSE;
    BOOL m_bCompressed = FALSE;
    BOOL m_bCaseSensitive = FALSE;
    BOOL m_bSupportsEncryption = FALSE;
    BOOL m_bReady = FALSE;

private:
    Decimal Bytes(ULONGLONG clusters, int divisions) const;
};
