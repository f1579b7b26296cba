// SPDX-License-Identifier: MIT
#include "viewer/toolkit/CsDriveInfo.h"

#include "common/CsFileUtils.h"

#include <sys/statvfs.h>

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

namespace
{
// File systems that hold no user files.
const std::set<std::string> kPseudo = {
    "proc",     "sysfs",           "devtmpfs",    "devpts",    "tmpfs",     "cgroup",
    "cgroup2",  "securityfs",      "pstore",      "bpf",       "debugfs",   "tracefs",
    "configfs", "fusectl",         "mqueue",      "hugetlbfs", "autofs",    "binfmt_misc",
    "nsfs",     "rpc_pipefs",      "efivarfs",    "ramfs",     "selinuxfs", "squashfs",
    "overlay",  "fuse.gvfsd-fuse", "fuse.portal", "nfsd",      "shm"};

// Compared with the whole type name, so a FUSE file system counts as remote only when its subtype
// is listed too.
const std::set<std::string> kRemote = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "fuse.sshfs", "9p"};

// Mount tables escape blanks and a few other characters as three octal digits.
std::string Unescape(const std::string& field)
{
    std::string out;
    for (size_t i = 0; i < field.size(); ++i)
    {
        // "/mnt/my\040disk" becomes "/mnt/my disk", as octal 040 is 32, the blank. A backslash
        // without three octal digits after it is copied as it stands.
        if (field[i] == '\\' && i + 3 < field.size())
        {
            const std::string digits = field.substr(i + 1, 3);
            // The digit check also keeps stoi from throwing on other text.
            if (digits.find_first_not_of("01234567") == std::string::npos && digits.size() == 3)
            {
                out += static_cast<char>(std::stoi(digits, nullptr, 8));
                // Skips the digits; the loop's own step passes the backslash.
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

// Read to the end of the stream, as files under /proc do not report their size. If it cannot be
// opened the text is empty, and ParseMountTable then yields just "/".
std::string MountTable()
{
    std::ifstream in("/proc/self/mounts");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
} // namespace

// The two lists run in parallel: the type at an index belongs to the root at the same index.
// fileSystems has to arrive empty for this to hold.
CsList<CString> CsDriveInfo::ParseMountTable(const CString& table, CsList<CString>* fileSystems)
{
    CsList<CString> roots;
    // The root comes first even if the table does not name it; its type stays empty until a line
    // supplies one.
    roots.Add("/");
    if (fileSystems != nullptr)
    {
        fileSystems->Add("");
    }
    std::istringstream lines(table.Str());
    std::string line;
    while (std::getline(lines, line))
    {
        std::istringstream fields(line);
        std::string device;
        std::string mountPoint;
        std::string type;
        if (!(fields >> device >> mountPoint >> type))
        {
            continue;
        }
        // Unescaped only after the line was split, since a real blank in the path would have split
        // it into two fields.
        const CString path(Unescape(mountPoint));
        // This also skips a "/" line of a listed type such as overlay; "/" then stays in the
        // result with an empty type.
        if (kPseudo.count(type) != 0 || path.IsEmpty() || path[0] != '/')
        {
            continue;
        }
        if (path == "/")
        {
            if (fileSystems != nullptr)
            {
                // The last accepted line for "/" decides its type, whereas for other paths the
                // first line wins.
                fileSystems->SetAt(0, CString(type));
            }
            continue;
        }
        if (roots.Contains(path))
        {
            continue;
        }
        roots.Add(path);
        if (fileSystems != nullptr)
        {
            fileSystems->Add(CString(type));
        }
    }
    return roots;
}

CsList<CString> CsDriveInfo::GetLogicalDriveRoots()
{
    return ParseMountTable(CString(MountTable()));
}

int CsDriveInfo::GetLogicalDriveCount()
{
    return GetLogicalDriveRoots().GetCount();
}

// Fills in what the path and mount table tell first, then what statvfs reports. A root that is not
// in the table keeps an empty file system name.
CsDriveInfo CsDriveInfo::GetDriveInfo(const CString& root)
{
    CsDriveInfo info;
    info.m_strRootPath = root;
    // "/" has no last component to serve as a name; "/media/usb" gives "usb".
    info.m_strVolumeName =
        root == "/" ? CString() : CsFileUtils::GetFileName(CsFileUtils::ExcludeTrailingBackslash(root));
    CsList<CString> types;
    const CsList<CString> roots = ParseMountTable(CString(MountTable()), &types);
    const int index = roots.IndexOf(root);
    if (index >= 0)
    {
        info.m_strFileSystemName = types[index];
    }
    const std::string type = info.m_strFileSystemName.Str();
    // The file system type is tested first, so an nfs mount below "/media" is remote, not
    // removable.
    info.m_uDriveType = kRemote.count(type) != 0 ? DRIVE_REMOTE
                        : (CsFileUtils::IsInFolder(root, "/media") || CsFileUtils::IsInFolder(root, "/run/media"))
                            ? DRIVE_REMOVABLE
                            : DRIVE_FIXED;
    struct statvfs data
    {
    };
    // On failure the name, type and path are still returned, but m_bReady is not set, and GetLabel
    // and the folder tree go by that.
    if (statvfs(root.GetString(), &data) != 0)
    {
        return info;
    }
    info.m_dwSerialNumber = static_cast<DWORD>(data.f_fsid);
    info.m_dwMaxComponentLength = static_cast<DWORD>(data.f_namemax);
    info.m_ullTotalClusters = data.f_blocks;
    // f_bavail counts the blocks an ordinary user may still take, which can be fewer than all free
    // blocks.
    info.m_ullFreeClusters = data.f_bavail;
    // statvfs counts its blocks in units of f_frsize, so one "sector" per "cluster" makes the
    // product in Bytes come out right.
    info.m_dwBytesPerSector = static_cast<DWORD>(data.f_frsize);
    info.m_dwSectorsPerCluster = 1;
    info.m_bUnicodeOnDisk = TRUE;
    info.m_bCaseSensitive = TRUE;
    info.m_bReady = TRUE;
    return info;
}

// The mount table is read once for the roots and again for each drive, so a mount that vanishes in
// between still gets an entry.
CsList<CsDriveInfo> CsDriveInfo::GetDrives()
{
    CsList<CsDriveInfo> drives;
    for (const CString& root : GetLogicalDriveRoots())
    {
        drives.Add(GetDriveInfo(root));
    }
    return drives;
}

CString CsDriveInfo::GetSerialText() const
{
    CString text;
    // The halves are not padded with zeros: 0x0012ABCD gives "12-ABCD" and 0x00010002 gives "1-2".
    text.Format("%X-%X", static_cast<unsigned>(m_dwSerialNumber >> 16),
                static_cast<unsigned>(m_dwSerialNumber & 0xFFFF));
    return text;
}

// Multiplied as Decimal rather than in the narrower integer types of the fields. Each division is
// a step of 1024: 262144 clusters of 4096 bytes are 1073741824 bytes, and 3 divisions make that 1
// GB.
Decimal CsDriveInfo::Bytes(ULONGLONG clusters, int divisions) const
{
    Decimal value(static_cast<unsigned long long>(m_dwBytesPerSector));
    value *= Decimal(static_cast<unsigned long long>(m_dwSectorsPerCluster));
    value *= Decimal(static_cast<unsigned long long>(clusters));
    for (int i = 0; i < divisions; ++i)
    {
        value /= Decimal(1024);
    }
    return value;
}

// This getter and those down to GetTotalTB differ only in the cluster count they pass and the
// number of divisions, from 0 for bytes to 4 for TB.
Decimal CsDriveInfo::GetFreeBytes() const
{
    return Bytes(m_ullFreeClusters, 0);
}
Decimal CsDriveInfo::GetTotalBytes() const
{
    return Bytes(m_ullTotalClusters, 0);
}
Decimal CsDriveInfo::GetFreeKB() const
{
    return Bytes(m_ullFreeClusters, 1);
}
Decimal CsDriveInfo::GetTotalKB() const
{
    return Bytes(m_ullTotalClusters, 1);
}
Decimal CsDriveInfo::GetFreeMB() const
{
    return Bytes(m_ullFreeClusters, 2);
}
Decimal CsDriveInfo::GetTotalMB() const
{
    return Bytes(m_ullTotalClusters, 2);
}
Decimal CsDriveInfo::GetFreeGB() const
{
    return Bytes(m_ullFreeClusters, 3);
}
Decimal CsDriveInfo::GetTotalGB() const
{
    return Bytes(m_ullTotalClusters, 3);
}
Decimal CsDriveInfo::GetFreeTB() const
{
    return Bytes(m_ullFreeClusters, 4);
}
Decimal CsDriveInfo::GetTotalTB() const
{
    return Bytes(m_ullTotalClusters, 4);
}

// A ready drive at "/media/usb" reads "usb (/media/usb)". The root "/" has no volume name and
// reads "(/)", and a drive that is not ready shows its path alone too.
CString CsDriveInfo::GetLabel() const
{
    CString label;
    if (m_bReady && !m_strVolumeName.IsEmpty())
    {
        label.Format("%s (%s)", m_strVolumeName.GetString(), m_strRootPath.GetString());
    }
    else
    {
        label.Format("(%s)", m_strRootPath.GetString());
    }
    return label;
}
