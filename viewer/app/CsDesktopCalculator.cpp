// SPDX-License-Identifier: MIT
#include "viewer/app/CsDesktopCalculator.h"

#include "viewer/toolkit/CsLauncher.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace
{
// The closing null ends the loop in Find and is the only mark of the end for users of
// CandidateNames, who get no count.
const char* const Candidates[] = {"gnome-calculator", "kcalc",       "mate-calc", "galculator",
                                  "qalculate-gtk",    "speedcrunch", "xcalc",     nullptr};

// A folder can carry the execute permission too, hence the test for a regular file; stat follows
// symbolic links, so a link to a program counts.
bool IsExecutableFile(const std::string& path)
{
    struct stat info = {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}
} // namespace

const char* const* CsDesktopCalculator::CandidateNames()
{
    return Candidates;
}

// Names are the outer loop, so preference outweighs folder order: gnome-calculator in the last
// folder wins over kcalc in the first.
CString CsDesktopCalculator::Find(const CString& pathVariable)
{
    const std::string& folders = pathVariable.Str();
    for (const char* const* name = Candidates; *name != nullptr; ++name)
    {
        for (std::size_t start = 0; start <= folders.size();)
        {
            std::size_t end = folders.find(':', start);
            if (end == std::string::npos)
            {
                end = folders.size();
            }
            std::string folder = folders.substr(start, end - start);
            // Steps past the colon; after the last entry this exceeds the size and ends the loop.
            start = end + 1;
            // A relative folder would make the choice depend on the current folder.
            if (folder.empty() || folder[0] != '/')
            {
                continue;
            }
            if (folder.back() != '/')
            {
                folder += '/';
            }
            if (IsExecutableFile(folder + *name))
            {
                return CString(folder + *name);
            }
        }
    }
    return CString();
}

BOOL CsDesktopCalculator::Start()
{
    const char* path = std::getenv("PATH");
    // The fixed folders serve only when PATH is unset; a PATH that is set but empty finds nothing.
    const CString calculator = Find(path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin");
    return !calculator.IsEmpty() && CsLauncher::Get().StartProgram(calculator);
}
