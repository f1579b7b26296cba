// SPDX-License-Identifier: MIT
#include "browser/detail/CsWebViewRuntime.h"

#include <dlfcn.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <system_error>

namespace CsWebViewRuntime
{
// Finds the folder of the WebKitGTK library, either by asking the dynamic loader which file holds
// one of its functions or by scanning the usual library folders for a matching file name. Both
// ways report failure as an empty string.
std::string GetLoadedLibraryFolder()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&webkit_get_major_version), &info) == 0 || !info.dli_fname)
    {
        return {};
    }
    std::error_code error;
    const auto path = std::filesystem::canonical(info.dli_fname, error);
    return error ? std::string() : path.parent_path().string();
}

std::string FindLibraryFolderOnDisk()
{
#ifdef GLASSBAY_LIBRARY_ARCHITECTURE
    static const char architectureFolder[] = "/usr/lib/" GLASSBAY_LIBRARY_ARCHITECTURE;
#endif
    static const char* const folders[] = {
#ifdef GLASSBAY_LIBRARY_ARCHITECTURE
        architectureFolder,
#endif
        "/usr/lib", "/usr/local/lib", "/usr/lib64"};
    for (const char* folder : folders)
    {
        std::error_code error;
        // A missing or unreadable folder sets error, which ends this loop only; the search goes on
        // with the next folder.
        for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        {
            if (it->path().filename().string().starts_with("libwebkit2gtk-4.0.so"))
            {
                return folder;
            }
        }
    }
    return {};
}
} // namespace CsWebViewRuntime
