// SPDX-License-Identifier: MIT
#include "isdoc/io/CsLibraryTempFolders.h"

#include "IoTestSupport.h"
#include "isdoc/io/CsIsDocDocumentRecognitier.h"
#include "isdoc/io/ISDOCRecognizedPackage.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace
{
// The library's private folders in the folder.
std::vector<std::string> LibraryFolders(const std::string& folder)
{
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        const std::string name = entry.path().filename().string();
        if (name.rfind("fakturon-", 0) == 0)
        {
            found.push_back(name);
        }
    }
    return found;
}

// Runs in the forked child only: a reading of the package is held once it has made the copy of the main document in
// its folder, and the process ends meanwhile. Exits with 0 when every check held, else with the first that failed.
[[noreturn]] void EndWhileAReadingHoldsACopy(const std::string& temp, const std::string& package)
{
    setenv("TMPDIR", temp.c_str(), 1);
    std::promise<void> made;
    std::promise<void> letGo;
    const std::shared_future<void> released = letGo.get_future().share();
    std::atomic<bool> first{true};
    CsLibraryTempFolders::SetObserver(
        [&](const char*)
        {
            if (first.exchange(false))
            {
                made.set_value();
                released.wait();
            }
        });
    int held = -1;
    std::thread reading(
        [&] { held = CsIsDocDocumentRecognitier::LoadISDOCDocumentComplete(CString(package.c_str())).m_bComplete; });
    made.get_future().wait();
    if (LibraryFolders(temp).size() != 1)
    {
        _exit(1);
    }
    CsLibraryTempFolders::CloseForTheEnd();
    if (!LibraryFolders(temp).empty())
    {
        _exit(2);
    }
    // No operation makes a folder after the end.
    if (CsIsDocDocumentRecognitier::LoadISDOCDocumentComplete(CString(package.c_str())).m_bComplete ||
        !LibraryFolders(temp).empty())
    {
        _exit(3);
    }
    // The reading let go finds its copy gone, and brings nothing back.
    letGo.set_value();
    reading.join();
    _exit(held == 0 && LibraryFolders(temp).empty() ? 0 : 4);
}
} // namespace

// A process that ends without waiting for a reading of a package (given up for a signal) removes the library's
// private folder with the copy of the main document the reading holds, and no operation makes another afterwards:
// nothing of the document stays in the temporary folder. In a child process, as the end is the process's for good.
TEST(CsLibraryTempFoldersTest, AnEndRemovesTheFoldersOfReadingsItDoesNotWaitFor)
{
    const IoTest::ScratchFolder temp;
    const std::string folder = temp.PathOf("");
    const std::string package = IoTest::SamplePath("node-isdoc-pdf_test000.isdocx");
    // The sample opens whole where no end intervenes.
    ASSERT_TRUE(CsIsDocDocumentRecognitier::LoadISDOCDocumentComplete(CString(package.c_str())).m_bComplete);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        EndWhileAReadingHoldsACopy(folder, package);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status)) << "the check that failed";
    EXPECT_EQ(std::vector<std::string>{}, LibraryFolders(folder));
}
