// SPDX-License-Identifier: MIT
// The viewer's entry point (started by the launcher `velmora`).
#include "common/CsLeakCheck.h"
#include "isdoc/io/CsLibraryTempFolders.h"
#include "viewer/app/CsEndSignals.h"
#include "viewer/app/CsGtkLanguage.h"
#include "viewer/app/CsLaunchEnvironment.h"
#include "viewer/app/CsLectorix.h"
#include "viewer/app/CsOpenTrace.h"
#include "viewer/app/CsReaderApp.h"
#include "viewer/app/CsReaderLanguage.h"

#include <malloc.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>

wxIMPLEMENT_APP_NO_MAIN(CsReaderApp);

#ifdef VELMORA_LEAK_CHECKED
namespace
{
// In the sanitizer build, what the libraries allocate as they load is left out of the leak check at the exit: their
// state for the life of the process, such as the first array of GLib's table of quarks, which GLib drops unfreed once
// the program passes 2048 quarks. Under the fast unwinder those stacks show no more than GLib's allocator, which a
// suppression could name only with the whole library. The loader runs the program's pre-initialisers (the
// sanitizer's own first) before any library's constructor; main takes the check up again first thing.
void PauseLeakCheckUntilMain()
{
    CsLeakCheck::Pause();
}
__attribute__((section(".preinit_array"), used)) void (*g_pPauseLeakCheck)() = PauseLeakCheckUntilMain;
} // namespace

// The leak check's suppressions (tools/lsan-program.supp) name what JavaScriptCore's collected heap alone holds by the
// function that makes it. Under the sanitizer's default fast unwinder the stack of every object WebKit makes ends in
// its allocator, which no suppression could name without passing over every WebKit object the program leaks: the
// program unwinds whole stacks unless the run asks otherwise.
extern "C" const char* __asan_default_options()
{
    return "fast_unwind_on_malloc=0:malloc_context_size=16";
}
#endif

namespace
{
// The program's pages are still documents: WebKit draws them on the CPU. That spares each page process the start of
// a GL pipeline (shader builds, slow where GL is done in software) and shows the first screen of a long invoice
// sooner. A value the user set is kept.
constexpr const char* CpuRenderingVariable = "WEBKIT_SKIA_ENABLE_CPU_RENDERING";
// Pages drawn on the CPU reach the window in shared memory and are drawn there by cairo. Through DMA-BUF buffers the
// window would start a GL context of its own to show them, and on a display without a GPU that GL is done in software:
// the first screen of a long invoice then shows about 0.2 to 0.3 s later. A value the user set is kept.
constexpr const char* DmaBufRendererVariable = "WEBKIT_DISABLE_DMABUF_RENDERER";
} // namespace

int main(int argc, char** argv)
{
    CsLeakCheck::Resume();
    // The environment and the locale are set while this is the only thread: setenv and setlocale are not safe while
    // another thread reads them, and the signal watchdog started below is the first other thread. A signal before it
    // finds no private folder to remove.
    CsLaunchEnvironment::RestoreUserSetting();
    CsGtkLanguage::PrepareProcess(CsReaderLanguage::DetectLanguage());
    setenv(CpuRenderingVariable, "1", 0);
    setenv(DmaBufRendererVariable, "1", 0);
    CsOpenTrace::ReadEnvironment();
    if (CsOpenTrace::IsOn())
    {
        // Where the document library holds a copy of the document, for tests of the end while it does.
        CsLibraryTempFolders::SetObserver([](const char*) { CsOpenTrace::MarkFromWorker("library file made"); });
    }
    // Then at once, so that a signal at any later moment ends the program and removes its private folder. A signal
    // the launcher has held since the program's start comes now.
    CsEndSignals::Install();
    CsLaunchEnvironment::ReleaseHeldSignals();
    if (CsEndSignals::IsEnding())
    {
        // Nothing is made yet that the end would have to remove or wait for: no private folder, no worker.
        CsOpenTrace::Mark("start-up given up for the end");
        CsEndSignals::ExitBegun();
        return 0;
    }
    mallopt(M_TOP_PAD, CsLectorix::HeapGrowthStep);
    wxDISABLE_DEBUG_SUPPORT();
    // The file named on the command line starts being read while the toolkit starts.
    CsReaderApp::StartEarly(argc, argv);
    // The toolkit gets the program's name alone: GTK would take its own options (--name=, --display=, --sync...) out
    // of the arguments and act on them, and every argument here names a file.
    int toolkitArgc = argc > 0 ? 1 : 0;
    char* toolkitArgv[] = {argv[0], nullptr};
    CsOpenTrace::Mark("toolkit starting");
    const int code = wxEntry(toolkitArgc, toolkitArgv);
    CsReaderApp::DropEarlyStart();
    // A reading nobody waits for any more (the start-up's, given up for a signal) may still hold a copy of the
    // document in the library's private folder: it goes now, and the reading makes no other.
    CsLibraryTempFolders::CloseForTheEnd();
    if (CsLectorix::GetRunningWorkers() > 0)
    {
        // A reading still under way for a window that is gone is not waited for (the pages were given up at the
        // exit); its worker would outlive the libraries it uses once the process's static objects go. The private
        // folder went with the application. The leak check of the exit is made here, as the exit is not.
        std::fflush(nullptr);
        CsLeakCheck::CheckNow();
        _exit(code);
    }
    return code;
}
