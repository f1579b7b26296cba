// SPDX-License-Identifier: MIT
#include "common/CsOwnedTempFolder.h"

#include "common/CsFileUtils.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace
{
// Marks a temporary folder as in use through a locked file inside it, and sweeps away folders
// whose lock has lapsed. LockOwnerRecord creates and locks the record, and RemoveLeftovers later
// tries that same lock on each matching folder to learn whether its owner still runs.
constexpr const char* OwnerRecord = "owner";
} // namespace

int CsOwnedTempFolder::LockOwnerRecord(const CString& folder)
{
    if (folder.IsEmpty())
    {
        return -1;
    }
    const std::string base = CsFileUtils::ExcludeTrailingBackslash(folder).Str();
    const std::string pending = base + "/owner-new";
    // O_EXCL makes the call fail when the pending name already exists, so an existing file is not
    // reused.
    const int fd = open(pending.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
    {
        return -1;
    }
    const std::string pid = std::to_string(getpid()) + "\n";
    // The order matters: lock, write, then rename. An flock lock belongs to the open file and not
    // to its name, so it survives the rename.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || write(fd, pid.data(), pid.size()) != static_cast<ssize_t>(pid.size()) ||
        rename(pending.c_str(), (base + "/" + OwnerRecord).c_str()) != 0)
    {
        close(fd);
        unlink(pending.c_str());
        return -1;
    }
    return fd;
}

int CsOwnedTempFolder::RemoveLeftovers(const CString& prefix, const CString& keep)
{
    if (prefix.IsEmpty())
    {
        return 0;
    }
    const std::string base = CsFileUtils::ExcludeTrailingBackslash(CsFileUtils::GetTempFolder()).Str();
    const std::string own = keep.IsEmpty() ? std::string() : CsFileUtils::ExcludeTrailingBackslash(keep).Str();
    // Names are gathered first and the folders deleted afterwards, so the directory does not
    // change while readdir walks it.
    std::vector<std::string> names;
    if (DIR* dir = opendir(base.c_str()))
    {
        while (const dirent* entry = readdir(dir))
        {
            const std::string name = entry->d_name;
            if (name.rfind(prefix.Str(), 0) == 0)
            {
                names.push_back(name);
            }
        }
        closedir(dir);
    }
    int removed = 0;
    for (const std::string& name : names)
    {
        const std::string folder = base + "/" + name;
        struct stat info
        {
        };
        // lstat does not follow links, so a symbolic link to a directory fails the S_ISDIR test
        // and is skipped.
        if (folder == own || lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid())
        {
            continue;
        }
        const int fd = open((folder + "/" + OwnerRecord).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
        {
            continue;
        }
        // The lock goes with the process that held it: one that can be taken has no owner any more. It is held
        // while the folder goes, so that two runs sweeping at once do not both work on it.
        if (flock(fd, LOCK_EX | LOCK_NB) == 0)
        {
            CsFileUtils::DeleteFolderTree(CString(folder), TRUE);
            // Only a folder that is really gone counts; one that could not be deleted completely
            // adds 0.
            removed += access(folder.c_str(), F_OK) != 0 ? 1 : 0;
        }
        close(fd);
    }
    return removed;
}
