// SPDX-License-Identifier: MIT
#include "viewer/app/CsLaunchEnvironment.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace CsLaunchEnvironment
{
void PrepareForViewer()
{
    const char* own = std::getenv(Tunables);
    if (own != nullptr && std::strstr(own, "glibc.malloc.hugetlb") != nullptr)
    {
        return;
    }
    const std::string saved = own != nullptr ? std::string("=") + own : std::string("-");
    const std::string tunables = own != nullptr && *own != '\0' ? std::string(own) + ":" + HugePages : HugePages;
    setenv(Saved, saved.c_str(), 1);
    setenv(Tunables, tunables.c_str(), 1);
}

void RestoreUserSetting()
{
    const char* saved = std::getenv(Saved);
    if (saved == nullptr)
    {
        return;
    }
    if (saved[0] == '=')
    {
        setenv(Tunables, saved + 1, 1);
    }
    else
    {
        unsetenv(Tunables);
    }
    unsetenv(Saved);
}
} // namespace CsLaunchEnvironment
