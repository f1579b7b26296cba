// SPDX-License-Identifier: MIT
#include "isdoc/io/CsPackageReadings.h"

#include "isdoc/io/detail/CsZipReader.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace
{
// The readings checked, the one checked last at the end.
std::mutex& RegistryMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::vector<std::weak_ptr<const CsPackageFile>>& Registry()
{
    static std::vector<std::weak_ptr<const CsPackageFile>> readings;
    return readings;
}

std::string RealPath(const std::string& path)
{
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}
} // namespace

bool CsPackageReadings::Lookup::Covers(const CsPackageFile* reading) const
{
    return std::any_of(lstReadings.begin(), lstReadings.end(),
                       [&](const std::shared_ptr<const CsPackageFile>& item) { return item.get() == reading; });
}

std::string CsPackageReadings::LocationOf(const CString& path)
{
    if (path.IsEmpty())
    {
        return std::string();
    }
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path.Str(), error);
    if (error)
    {
        return std::string();
    }
    // The folder is resolved by the system, links and ".." in the order it meets them; the name itself is kept, so
    // that a link named as the package is told apart from the file it leads to.
    const std::string name = absolute.filename().string();
    if (name.empty() || name == "." || name == "..")
    {
        return RealPath(absolute.string());
    }
    const std::string folder = RealPath(absolute.parent_path().string());
    return folder.empty() ? std::string() : (folder == "/" ? folder : folder + "/") + name;
}

std::string CsPackageReadings::ResolvedPathOf(const CString& path)
{
    return path.IsEmpty() ? std::string() : RealPath(path.Str());
}

CsPackageReadings::Lookup CsPackageReadings::Find(const CString& path)
{
    std::vector<std::shared_ptr<const CsPackageFile>> live;
    {
        std::lock_guard<std::mutex> lock(RegistryMutex());
        for (const std::weak_ptr<const CsPackageFile>& item : Registry())
        {
            if (std::shared_ptr<const CsPackageFile> reading = item.lock())
            {
                live.push_back(std::move(reading));
            }
        }
    }
    Lookup result;
    if (live.empty())
    {
        return result;
    }
    // The path is looked up outside the lock: a look-up may wait on a slow disk.
    const std::string location = LocationOf(path);
    const std::string resolved = ResolvedPathOf(path);
    struct stat info
    {
    };
    const bool named = ::stat(path.GetString(), &info) == 0;
    for (const std::shared_ptr<const CsPackageFile>& reading : live)
    {
        const bool located = (!location.empty() && reading->m_strLocation == location) ||
                             (!resolved.empty() && reading->m_strResolved == resolved);
        if (located)
        {
            // Any document's reading at the path guards it, not only the one checked last: the path must still name
            // the file every one of them read.
            int error = 0;
            const CsPackageFile::Change change = reading->GetChangeAt(path, error);
            if (change != CsPackageFile::chNone)
            {
                Lookup refused;
                refused.eFound = fdRefused;
                refused.eChange = change;
                refused.iErrno = error;
                return refused;
            }
            result.lstReadings.push_back(reading);
        }
        else if (named && reading->m_pReader->IsFile(info))
        {
            result.lstReadings.push_back(reading);
        }
    }
    if (!result.lstReadings.empty())
    {
        result.eFound = fdFound;
        result.pReading = result.lstReadings.back();
    }
    return result;
}

void CsPackageReadings::Add(const std::shared_ptr<const CsPackageFile>& reading)
{
    // A file that did not open as an archive had nothing checked in it.
    if (!reading || reading->GetOpenRefusal() != CsPackageExtractor::prNone)
    {
        return;
    }
    std::lock_guard<std::mutex> lock(RegistryMutex());
    auto& readings = Registry();
    readings.erase(std::remove_if(readings.begin(), readings.end(),
                                  [&](const std::weak_ptr<const CsPackageFile>& item)
                                  {
                                      const std::shared_ptr<const CsPackageFile> held = item.lock();
                                      return !held || held == reading;
                                  }),
                   readings.end());
    readings.push_back(reading);
}
