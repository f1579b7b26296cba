// SPDX-License-Identifier: MIT
#pragma once

#include <string>

// Where the WebKitGTK runtime lives.
namespace CsWebViewRuntime
{
// The folder the dynamic loader loaded the WebKitGTK library from; "" when it cannot tell.
std::string GetLoadedLibraryFolder();
// The first of the usual library folders that holds a WebKitGTK 4.0 library; "" when none does.
std::string FindLibraryFolderOnDisk();
} // namespace CsWebViewRuntime
