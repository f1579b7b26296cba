// SPDX-License-Identifier: MIT
#include "isdoc/io/CsPackageReadings.h"

#include <sys/stat.h>

#include <algorithm>
#include <string>

bool CsPackageReadings::Lookup::Covers(const CsPackageFile* reading) const
{
    return std::any_of(lstReadings.begin(), lstReadings.end(),
                       [&](const std::shared_ptr<const CsPackageFile>& item) { return item.get() == reading; });
}

CsPackageReadings::CsPackageReadings() = default;

CsPackageReadings::~CsPackageReadings() = default;

CsPackageReadings& CsPackageReadings::Shared()
{
    static CsPackageReadings readings;
    return readings;
}

CsPackageReadings::Lookup CsPackageReadings::Find(const CString& path, const CsPackageFile* own) const
{
    std::vector<std::shared_ptr<const CsPackageFile>> live;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const std::weak_ptr<const CsPackageFile>& item : m_lstReadings)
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
    const std::string location = CsPackageFile::LocationOf(path);
    const std::string resolved = CsPackageFile::ResolvedPathOf(path);
    struct stat info
    {
    };
    const bool named = ::stat(path.GetString(), &info) == 0;
    Lookup stale;
    for (const std::shared_ptr<const CsPackageFile>& reading : live)
    {
        const bool located = (!location.empty() && reading->GetLocation() == location) ||
                             (!resolved.empty() && reading->GetResolvedPath() == resolved);
        if (located)
        {
            // A reading that lies at the path covers it only while the path still names the file it read.
            int error = 0;
            const CsPackageFile::Change change = reading->GetChangeAt(path, error);
            if (change != CsPackageFile::chNone)
            {
                if (reading.get() == own || stale.eFound != fdRefused)
                {
                    stale.eFound = fdRefused;
                    stale.eChange = change;
                    stale.iErrno = error;
                }
                if (reading.get() == own)
                {
                    return stale;
                }
                continue;
            }
            result.lstReadings.push_back(reading);
        }
        else if (named && reading->IsFile(info))
        {
            result.lstReadings.push_back(reading);
        }
    }
    if (!result.lstReadings.empty())
    {
        result.eFound = fdFound;
        result.pReading = result.lstReadings.back();
        for (const std::shared_ptr<const CsPackageFile>& reading : result.lstReadings)
        {
            if (reading.get() == own)
            {
                result.pReading = reading;
            }
        }
        return result;
    }
    // Another document's reading of an earlier file at the path says nothing of a document judged by its own.
    return own == nullptr ? stale : result;
}

void CsPackageReadings::Add(const std::shared_ptr<const CsPackageFile>& reading)
{
    // A file that did not open as an archive had nothing checked in it, nor has one whose entries' data are yet to
    // be read through.
    if (!reading || reading->GetOpenRefusal() != CsPackageExtractor::prNone || reading->IsDataCheckPending())
    {
        return;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lstReadings.erase(std::remove_if(m_lstReadings.begin(), m_lstReadings.end(),
                                       [&](const std::weak_ptr<const CsPackageFile>& item)
                                       {
                                           const std::shared_ptr<const CsPackageFile> held = item.lock();
                                           return !held || held == reading;
                                       }),
                        m_lstReadings.end());
    m_lstReadings.push_back(reading);
}
