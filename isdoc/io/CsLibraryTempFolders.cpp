// SPDX-License-Identifier: MIT
#include "isdoc/io/CsLibraryTempFolders.h"

#include "isdoc/io/detail/CsPrivateTempFolder.h"

#include <utility>

// Passes both calls straight on to CsPrivateTempFolder and keeps no state here; the observer is
// moved along.
void CsLibraryTempFolders::CloseForTheEnd()
{
    CsPrivateTempFolder::CloseAll();
}

void CsLibraryTempFolders::SetObserver(std::function<void(const char* path)> observer)
{
    CsPrivateTempFolder::SetObserver(std::move(observer));
}
