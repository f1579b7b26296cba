// SPDX-License-Identifier: MIT
#include "viewer/app/CsReaderApp.h"

#include "browser/CsWebBrowser.h"
#include "common/CsFileUtils.h"
#include "common/CsText.h"
#include "isdoc/io/CsISDOCResMgr.h"
#include "platform/CException.h"
#include "platform/StringTable.h"
#include "viewer/app/CAboutDlg.h"
#include "viewer/app/CsAccountingHandOver.h"
#include "viewer/app/CsCertificateDlg.h"
#include "viewer/app/CsChildFrame.h"
#include "viewer/app/CsDesktopCalculator.h"
#include "viewer/app/CsEndSignals.h"
#include "viewer/app/CsFailureTexts.h"
#include "viewer/app/CsGtkLanguage.h"
#include "viewer/app/CsISDOCView.h"
#include "viewer/app/CsLectorix.h"
#include "viewer/app/CsListBar.h"
#include "viewer/app/CsMainFrame.h"
#include "viewer/app/CsModalEnder.h"
#include "viewer/app/CsOpenTrace.h"
#include "viewer/app/CsReaderLanguage.h"
#include "viewer/app/CsReaderSettings.h"
#include "viewer/app/CsSettingsDlg.h"
#include "viewer/app/CsStatusView.h"
#include "viewer/app/CsTempFolder.h"
#include "viewer/app/CsVisibleText.h"
#include "viewer/app/CsWxLanguage.h"
#include "viewer/app/ReaderCommandIds.h"
#include "viewer/app/ReaderCommandTexts.h"
#include "viewer/app/ReaderImages.h"
#include "viewer/app/ReaderResources.h"
#include "viewer/toolkit/CQvnMsgBox.h"
#include "viewer/toolkit/CsDPI.h"
#include "viewer/toolkit/CsDialogTexts.h"
#include "viewer/toolkit/CsDirTreeCtrl.h"
#include "viewer/toolkit/CsFileDialogBase.h"

#include <gtk/gtk.h>
#include <wx/accel.h>
#include <wx/evtloop.h>
#include <wx/fs_arc.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpfrm.h>
#include <wx/notebook.h>
#include <wx/statusbr.h>
#include <wx/textentry.h>
#include <wx/timer.h>
#include <wx/utils.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <future>
#include <iterator>
#include <mutex>
#include <utility>
#include <vector>

namespace
{
wxString ToWx(const CString& text)
{
    return wxString::FromUTF8(text.GetString());
}

CString FromWx(const wxString& text)
{
    return CString(text.utf8_str().data());
}

// A file named on the command line as the program starts, absolute, or empty when it does not exist.
CString StartFilePath(const CString& file)
{
    if (file.IsEmpty())
    {
        return CString();
    }
    // Joined as it is: CombinePath would make each part a valid name of the original platform (":" and the like
    // replaced), which is no longer the file the user named.
    const CString path =
        CsFileUtils::IsAbsolutePath(file) ? file : CsFileUtils::AppendToFolder(CsFileUtils::GetCurrentFolder(), file);
    return CsFileUtils::FileExists(path) ? path : CString();
}

// Each page of the notebooks within the window given laid out at its notebook's size, as GTK would lay out only the
// page shown, and that only after allocating its parts at the sizes they were made with.
void LayOutNotebookPages(wxWindow* window)
{
    if (auto* notebook = dynamic_cast<wxNotebook*>(window))
    {
        for (std::size_t i = 0; i < notebook->GetPageCount(); ++i)
        {
            wxWindow* page = notebook->GetPage(i);
            page->SetSize(notebook->GetClientSize());
            page->Layout();
        }
    }
    for (wxWindow* child : window->GetChildren())
    {
        LayOutNotebookPages(child);
    }
}

// The help window stands centred on the main window: one that names no place of its own is put where the window
// manager likes (openbox: the screen's top left corner). It is realized before its first showing, as the main window
// is (InitInstance), so that it is laid out at its own size rather than from 1 x 1. Escape and Ctrl+W close it, as
// they close the program's other windows: without a window manager, which draws a window's close button, the keys
// are its only way out.
//
// wx makes its parts at their least sizes (the page of contents 20 x 20, its tree 10 x 10) and lays them out at the
// frame's first allocation, which gives each part its old size first: GTK's scroll bars cannot fit into those and say
// so on standard error. They are laid out at the frame's size before that.
class CsHelpController : public wxHtmlHelpController
{
public:
    CsHelpController(int style, wxWindow* parent) : wxHtmlHelpController(style, parent) {}

protected:
    wxHtmlHelpFrame* CreateHelpFrame(wxHtmlHelpData* data) override
    {
        wxHtmlHelpFrame* frame = wxHtmlHelpController::CreateHelpFrame(data);
        if (frame != nullptr)
        {
            frame->Layout();
            LayOutNotebookPages(frame);
            frame->CentreOnParent();
            wxAcceleratorEntry keys[] = {wxAcceleratorEntry(wxACCEL_NORMAL, WXK_ESCAPE, wxID_CLOSE),
                                         wxAcceleratorEntry(wxACCEL_CTRL, 'W', wxID_CLOSE)};
            frame->SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(std::size(keys)), keys));
            frame->Bind(
                wxEVT_MENU, [frame](wxCommandEvent&) { frame->Close(); }, wxID_CLOSE);
            gtk_widget_realize(static_cast<GtkWidget*>(frame->GetHandle()));
        }
        return frame;
    }
};
} // namespace

namespace
{
// The application the workers of an open tell that they are done, null once it goes; held while one tells it.
std::mutex g_noticeLock;
CsReaderApp* g_pNoticeApp = nullptr;

} // namespace

void CsReaderApp::NoticeWork(int work)
{
    const std::lock_guard<std::mutex> lock(g_noticeLock);
    if (g_pNoticeApp != nullptr)
    {
        g_pNoticeApp->CallAfter(&CsReaderApp::OnOpenWorkDone, work);
    }
}

// The reading and the report page of the file named on the command line, started on workers before the windows are
// made (by main, before the toolkit starts, or by the application); the open of that file takes them, and from then
// on their news reach it as any open's.
struct CsStartOrder
{
    CString strPath;
    int iLanguage = 0;
    CsReadOrder read;
    CsPageOrder page;
    // The number of the open that took the order; 0 before, when the workers' news go to nobody.
    std::shared_ptr<std::atomic<int>> pTakenBy = std::make_shared<std::atomic<int>>(0);

    static std::unique_ptr<CsStartOrder> Start(const CString& path, const CsReaderSettings& settings, int language)
    {
        auto order = std::make_unique<CsStartOrder>();
        order->strPath = path;
        order->iLanguage = language;
        // One reading of the file's bytes, on the reading's worker, serves the check and the page.
        CsOpenOrder open = CsLectorix::PrepareOpenOfFile(path, CsPageTemplates::Selected(settings, language),
                                                         [takenBy = order->pTakenBy]
                                                         {
                                                             if (const int request = takenBy->load())
                                                             {
                                                                 CsReaderApp::NoticeWork(request);
                                                             }
                                                         });
        order->read = std::move(open.read);
        order->page = std::move(open.page);
        return order;
    }
};

// An open asked for and not shown yet (CsReaderApp::RequestOpen): the file's reading and its report page on workers.
// Dropped when a later request comes first: its page stops, and its reading's result, when it comes, is not shown.
struct CsOpenRequest
{
    int iId = 0;
    CString strPath;
    bool bRereading = false;
    CsReadOrder read;
    CsPageOrder page;
    std::unique_ptr<wxBusyCursor> pBusy;
    // When it was asked for: the status bar says how long its work takes once that is a while.
    std::chrono::steady_clock::time_point begun = std::chrono::steady_clock::now();
    // The reading once taken, and why it failed where it threw.
    bool bTaken = false;
    CsReading result;
    CString strReason;

    // Whether the reading's result has come (or no worker reads).
    bool IsReadingDone() const
    {
        return bTaken || !read.reading.valid() ||
               read.reading.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }
    // Takes the reading's result once it has come, or reads the file here when no worker was started for it; FALSE
    // while the worker is still reading.
    bool TakeReading()
    {
        if (bTaken)
        {
            return true;
        }
        if (!IsReadingDone())
        {
            return false;
        }
        bTaken = true;
        try
        {
            if (read.reading.valid())
            {
                result = read.reading.get();
            }
            else
            {
                result.package = CsLectorix::Read(strPath, read.pBytes);
            }
            read.pBytes = read.Bytes();
        }
        catch (CException* e)
        {
            strReason = CsFailureTexts::OfException(*e);
            e->Delete();
        }
        catch (const std::exception& e)
        {
            strReason = CsFailureTexts::OfException(e);
        }
        return true;
    }
};

namespace
{
// Started by main; the application takes it over.
std::unique_ptr<CsStartOrder> g_pEarlyStart;
// The program's arguments (after its name) as main received them.
std::vector<CString> g_arguments;
bool g_bArgumentsSaved = false;
} // namespace

CsReaderApp* GetReaderApp()
{
    return dynamic_cast<CsReaderApp*>(wxApp::GetInstance());
}

CsReaderApp::CsReaderApp() : m_pSettings(std::make_shared<CsReaderSettings>())
{
    m_pReader = std::make_unique<CsLectorix>(m_pSettings);
    CsReaderViewBase::SetHeaderReader(m_pReader.get());
    const std::lock_guard<std::mutex> lock(g_noticeLock);
    g_pNoticeApp = this;
}

CsReaderApp::~CsReaderApp()
{
    {
        const std::lock_guard<std::mutex> lock(g_noticeLock);
        if (g_pNoticeApp == this)
        {
            g_pNoticeApp = nullptr;
        }
    }
    CsReaderViewBase::SetHeaderReader(nullptr);
}

bool CsReaderApp::OnInit()
{
    CsOpenTrace::Mark("toolkit started");
    // The arguments as main was given them, when it saved them: GTK takes the options it knows (--name=,
    // --display=...) out of the ones it sees, and those are file names here.
    std::vector<CString> arguments = g_arguments;
    for (int index = 1; !g_bArgumentsSaved && index < argc; ++index)
    {
        arguments.push_back(FromWx(argv[index]));
    }
    // A logout, kill or Ctrl+C ends the program through its normal exit, which removes the private folder. main
    // installed the handlers first thing (installed here for a host that did not); the watchdog hands the signal
    // over from here on.
    m_pModalEnder = std::make_unique<CsModalEnder>();
    m_pModalEnder->Install();
    CsEndSignals::Install();
    CsEndSignals::SetReceiver(&CsReaderApp::OnEndSignal);
    if (CsEndSignals::IsEnding())
    {
        // A signal while the toolkit started: the windows and the file named at the start are not made only to be
        // closed. The receiver has the end asked for, which the main loop takes up at once.
        CsOpenTrace::Mark("start-up given up for the end");
        return true;
    }
    // Folders of earlier runs that were ended without their exit (a crash, SIGKILL) go now.
    CsTempFolder::RemoveLeftovers();
    return InitInstance(CommandLineFile(arguments)) != FALSE;
}

void CsReaderApp::OnEventLoopEnter(wxEventLoopBase* loop)
{
    wxApp::OnEventLoopEnter(loop);
    // Once its main loop runs the window thread is no longer starting: the signal watchdog may take it for stuck.
    // A message box of the start-up runs a loop of its own before, while the start-up is still under way.
    if (loop != nullptr && loop->IsMain())
    {
        CsEndSignals::LoopEntered();
    }
}

void CsReaderApp::OnEndSignal(int /*signal*/)
{
    // On the watchdog's thread: only a queued call is safe here; the receiver is withdrawn before the application
    // goes.
    if (auto* app = dynamic_cast<CsReaderApp*>(wxTheApp))
    {
        app->CallAfter(&CsReaderApp::EndOnSignal);
    }
}

void CsReaderApp::EndOnSignal()
{
    if (m_bExitBegun)
    {
        return;
    }
    // Every look, whichever loop runs it, shows the signal watchdog that this thread is not stuck.
    CsEndSignals::Beat();
    if (!m_bEndingOnSignal)
    {
        m_bEndingOnSignal = true;
        CsOpenTrace::Mark("ending on a signal");
    }
    // Closing the main frame from inside a dialog's or a popup menu's nested loop would delete windows that loop
    // still uses (a message box or a menu on a caller's stack, the pane whose print dialog GTK runs): the dialogs and
    // menus end first, and the frame goes from the main loop. A popup menu's loop and a dialog's loop of GTK's own are
    // no loops of wx (the active loop is still the main one): they unwind once this call has returned, so the frame
    // waits for a later look.
    const bool menuClosed = m_pModalEnder->EndAll();
    wxEventLoopBase* main = GetMainLoop();
    if (menuClosed || m_pModalEnder->HasOpen() || main == nullptr || wxEventLoopBase::GetActive() != main)
    {
        if (!m_pEndTimer)
        {
            m_pEndTimer = std::make_unique<wxTimer>();
            m_pEndTimer->Bind(wxEVT_TIMER, [this](wxTimerEvent&) { EndOnSignal(); });
        }
        if (!m_pEndTimer->IsRunning())
        {
            m_pEndTimer->Start(20);
        }
        return;
    }
    // Stopped, not deleted: this may be its own tick.
    if (m_pEndTimer)
    {
        m_pEndTimer->Stop();
    }
    m_bExitBegun = true;
    CsEndSignals::ExitBegun();
    // After the Exit command the frame may be gone already; only a frame still on the list is closed.
    if (m_pMainFrame != nullptr && wxTopLevelWindows.Find(m_pMainFrame) != nullptr && !m_pMainFrame->IsBeingDeleted())
    {
        CsOpenTrace::Mark("main window closed on a signal");
        m_pMainFrame->Close(true);
    }
    ExitMainLoop();
}

int CsReaderApp::OnExit()
{
    // Readings and pages nobody will see stop now, and nothing waits for their workers. What the readers hold stays
    // for the process's end to free.
    CsLectorix::GiveUpWork();
    CsLectorix::KeepDocumentsToTheEnd();
    CsOpenTrace::Mark("normal exit");
    m_pWorkTimer.reset();
    if (m_pRequest && m_pRequest->read.reading.valid() && m_pRequest->IsReadingDone() && m_pRequest->TakeReading())
    {
        // A reading that came as the end did: its document goes with the reader's, unfreed, and says nothing.
        CsLectorix kept(m_pSettings);
        kept.SetQuiet(TRUE);
        kept.Accept(m_pRequest->result);
    }
    m_pRequest.reset();
    CsEndSignals::SetReceiver(nullptr);
    m_pEndTimer.reset();
    CsTempFolder::Remove();
    CsISDOCResMgr::UninitializeManager();
    return wxApp::OnExit();
}

BOOL CsReaderApp::InitInstance(const CString& file)
{
    CsDPI::Startup();
    // The picture decoders (JPEG, PNG, GIF, TIFF beside wx's own BMP) before any pane shows an attachment.
    ReaderImages::Install();
    m_pSettings->Load(CsReaderSettings::IniFilePath());
    DetectLanguage();
    LoadResourceLibraries();
    BindCommands();
    const CString path = StartFilePath(file);
    std::unique_ptr<CsStartOrder> early = std::move(g_pEarlyStart);
    if (!path.IsEmpty())
    {
        // Reading the file and making its report page each take longer than making the windows: their workers
        // start first, unless main started them for this file and language (the page is used only if the template
        // it chose is still the one the settings select).
        const bool taken = early && early->strPath == path && early->iLanguage == m_iLanguage;
        if (taken)
        {
            CsOpenTrace::Mark("start-up reading taken over");
        }
        m_pStart = taken ? std::move(early) : CsStartOrder::Start(path, *m_pSettings, m_iLanguage);
    }
    early.reset();

    CsOpenTrace::Mark("settings read");
    m_pMainFrame = new CsMainFrame();
    if (!m_pMainFrame->Create())
    {
        m_pMainFrame->Destroy();
        m_pMainFrame = nullptr;
        return FALSE;
    }
    SetTopWindow(m_pMainFrame);
    // An open still being read goes with the window, which it would be shown in; nothing reaches for the window
    // after.
    m_pMainFrame->Bind(wxEVT_DESTROY,
                       [this](wxWindowDestroyEvent& event)
                       {
                           event.Skip();
                           if (event.GetEventObject() == m_pMainFrame)
                           {
                               m_pRequest.reset();
                               m_pDeferredRequest.reset();
                               m_pMainFrame = nullptr;
                           }
                       });
    if (CsOpenTrace::IsOn())
    {
        // From here on the window takes keys and clicks: what a test types waits for it.
        m_pMainFrame->Bind(wxEVT_ACTIVATE,
                           [](wxActivateEvent& event)
                           {
                               event.Skip();
                               if (event.GetActive())
                               {
                                   CsOpenTrace::Mark("main window active");
                               }
                           });
    }
    ShowListBar(TRUE);
    ShowDocumentTree(TRUE);
    // The folder tree shows the file of the command line, with its folder open, even where its filter would leave
    // it out; its fill opens down to it.
    if (CsDirTreeCtrl* tree = GetFolderTree())
    {
        tree->SetShowAllInCurrentFolder(TRUE);
        if (!path.IsEmpty())
        {
            tree->SetCurrentFolder(path);
        }
    }
    PopulateFolderTree();
    m_pMainFrame->Maximize();
    // Under a window manager that tells the size of a window's frame (openbox), wxGTK holds back the first showing of
    // a window not yet realized until the window manager has answered, and then lays it out from a size of 1 x 1
    // (GTK warns of a negative allocation in the menu and tool bars). Realized first, the window is laid out at its
    // own size and goes to the window manager at once, before any message box of the open that follows.
    gtk_widget_realize(static_cast<GtkWidget*>(m_pMainFrame->GetHandle()));
    m_pMainFrame->Show();
    m_pMainFrame->SetTitle(ToWx(LoadResString(ReaderText::AppTitle)));
    CsOpenTrace::Mark("windows made");
    // The file named at the start opens as a click in the folder tree opens one: its workers (started by main) read it
    // while the window goes on.
    if (!path.IsEmpty())
    {
        RequestOpen(path, false);
    }
    // Whatever the open did not take is given up here.
    m_pStart.reset();
    StartStatusBrowser();
    if (CsChildFrame* child = GetActiveChildFrame())
    {
        child->SetStatusRowPercent(15);
    }
    CsOpenTrace::Mark("start-up done");
    return TRUE;
}

void CsReaderApp::StartEarly(int argc, char** argv)
{
    std::vector<CString> arguments;
    for (int index = 1; index < argc && argv[index] != nullptr; ++index)
    {
        arguments.push_back(CString(argv[index]));
    }
    g_arguments = arguments;
    g_bArgumentsSaved = true;
    const CString path = StartFilePath(CommandLineFile(arguments));
    if (path.IsEmpty())
    {
        return;
    }
    CsReaderSettings settings;
    settings.Load(CsReaderSettings::IniFilePath());
    g_pEarlyStart = CsStartOrder::Start(path, settings, CsReaderLanguage::DetectLanguage());
}

CString CsReaderApp::CommandLineFile(const std::vector<CString>& arguments)
{
    // The program takes no options: every argument names a file, a name beginning with "-" too. A leading "--" is
    // the usual end of options and is passed over.
    std::size_t first = 0;
    if (!arguments.empty() && arguments[0] == "--")
    {
        first = 1;
    }
    return first < arguments.size() ? arguments[first] : CString();
}

void CsReaderApp::DropEarlyStart()
{
    g_pEarlyStart.reset();
}

bool CsReaderApp::HasEarlyStart()
{
    return g_pEarlyStart != nullptr;
}

void CsReaderApp::StartStatusBrowser()
{
    CsChildFrame* child = GetActiveChildFrame();
    if (child == nullptr || child->GetStatusPane() == nullptr)
    {
        return;
    }
    // Two browsers starting at once each start later, and a browser starting slows another's page: an invoice page
    // on its way goes first, the status row's browser follows once that page has loaded (or a few seconds from now,
    // not from the row's making, which a long reading may have used up). While a file is read its page's browser is
    // still to come: the row waits for the open's end (FinishOpen).
    if (m_pRequest)
    {
        child->GetStatusPane()->PostponeStart();
        m_bStatusBrowserAfterOpen = true;
        return;
    }
    m_bStatusBrowserAfterOpen = false;
    CsISDOCView* invoice = child->GetISDOCPane();
    if (invoice != nullptr && invoice == child->GetDocumentPane() && invoice->IsBrowserStarted())
    {
        child->GetStatusPane()->PostponeStart();
        wxWeakRef<CsStatusView> status(child->GetStatusPane());
        invoice->CallOnFirstPage(
            [status]()
            {
                if (status)
                {
                    status->StartBrowser();
                }
            });
        return;
    }
    child->GetStatusPane()->StartBrowser();
}

void CsReaderApp::DetectLanguage()
{
    m_iLanguage = CsReaderLanguage::DetectLanguage();
}

void CsReaderApp::LoadResourceLibraries()
{
    // The language tables are text files beside the program; without one the built-in Czech texts serve.
    const CString table =
        CsFileUtils::CombinePath(CsReaderSettings::ProgramFolder(), CsReaderLanguage::LanguageFileName(m_iLanguage));
    if (!StringTable::LoadLanguageFile(table.GetString()))
    {
        StringTable::ClearLanguageTable();
    }
    // The document library's texts (messages of the open road, signature states, rule failures) are its own
    // language files; its built-in Czech table answers when a file is missing.
    CsISDOCResMgr::InitManager(m_iLanguage == CsReaderLanguage::Slovak ? CsISDOCResMgr::Slovak : CsISDOCResMgr::Czech);
    CsReaderLanguage::WriteStoredLanguage(m_iLanguage);
    // The toolkit's dialogs follow the program's language, not the system's: the message boxes' caption and
    // buttons, and the buttons of the file and folder dialogs.
    CsDialogTexts texts;
    texts.strCaption = LoadResString(ReaderText::AppTitle);
    for (int id = IDOK; id <= IDCONTINUE; ++id)
    {
        texts.strButtons[id] = LoadResString(ReaderText::DialogButtons + static_cast<UINT>(id));
    }
    texts.strOpen = LoadResString(ReaderText::DialogOpen);
    texts.strSave = LoadResString(ReaderText::DialogSave);
    texts.strChoose = LoadResString(ReaderText::DialogChoose);
    texts.strReplace = LoadResString(ReaderText::SupplementReplace);
    CsDialogTexts::Set(texts);
    CsWebBrowser::SetFindNotFoundText(LoadResString(ReaderText::FindNotFound));
    // wx's own texts (the help window, stock buttons) too, and GTK's (the file and print dialogs).
    CsWxLanguage::Apply(m_iLanguage, CsReaderSettings::ProgramFolder());
    CsGtkLanguage::Apply(m_iLanguage);
    m_strHelpFilePath = CsFileUtils::CombinePath(CsReaderSettings::ProgramFolder(), GetHelpFileName());
}

CString CsReaderApp::GetHelpFileName() const
{
    return CsReaderLanguage::HelpFileName(m_iLanguage);
}

void CsReaderApp::SetLanguage(int language)
{
    m_iLanguage = language == CsReaderLanguage::Slovak ? CsReaderLanguage::Slovak : CsReaderLanguage::Czech;
    LoadResourceLibraries();
    ApplyLanguage();
}

void CsReaderApp::ApplyLanguage()
{
    RebuildMenus();
    // The document shown, or the one still being read, is read again for the texts of the new language.
    const CString document = m_pRequest ? m_pRequest->strPath : m_strCurrentPath;
    if (!document.IsEmpty())
    {
        RequestOpen(document, false);
    }
    if (CsChildFrame* child = GetActiveChildFrame(); child != nullptr && child->GetDocumentPane() != nullptr)
    {
        child->GetDocumentPane()->Refresh();
    }
}

CsChildFrame* CsReaderApp::GetActiveChildFrame() const
{
    return m_pMainFrame != nullptr ? m_pMainFrame->GetChildFrame() : nullptr;
}

void CsReaderApp::ShowMessage(const CString& text)
{
    if (m_messageSink)
    {
        m_messageSink(text);
        return;
    }
    CQvnMsgBox::ShowAppMessageBox(text, MB_OK, 0);
}

void CsReaderApp::ReportPageNotWritten()
{
    CString message;
    message.Format(LoadResString(ReaderText::PageNotWritten).GetString(), CsTempFolder::GetPath().GetString());
    // Why, where the system refuses a new file there.
    const CString reason = CsFailureTexts::NewFileReason(CsFileUtils::AppendToFolder(CsTempFolder::GetPath(), "x"));
    ShowMessage(reason.IsEmpty() ? message : message + "\n\n" + reason);
}

void CsReaderApp::AnnounceOpen(const CString& path)
{
    CsChildFrame* child = GetActiveChildFrame();
    if (m_bFinishingOpen || child == nullptr || child->GetStatusPane() == nullptr || path == m_strDocumentPath)
    {
        return;
    }
    DropOpenRequest();
    m_strDocumentPath = path;
    CsStatusView* status = child->GetStatusPane();
    status->ClearRecords();
    CString opening;
    opening.Format(LoadResString(ReaderText::OpeningFile).GetString(), CsVisibleText::Shown(path).GetString());
    status->AddMessage(CsStatusRecord::Trace, opening, FALSE);
    LetGoOfShownDocument();
}

void CsReaderApp::OpenInvoiceFile(CString path, BOOL moveFolderTree)
{
    // The folder tree follows the file after every open, a failed one too, so the flag no longer decides it.
    static_cast<void>(moveFolderTree);
    RequestOpen(path, false);
}

void CsReaderApp::OpenFile(const CString& path)
{
    RequestOpen(path, false);
    if (!m_pRequest)
    {
        return;
    }
    // The window is drawn with the line before this thread waits: a dialog closed just before is off the screen.
    ShowStatusLine(m_strOpenLine, TRUE);
    CsOpenTrace::Mark("reading the file");
    // A reading made ahead is waited for only until a signal ends the program: the open is then given up, and the
    // reading dropped with it.
    if (m_pRequest->read.reading.valid() && !CsEndSignals::AwaitUnlessEnding(m_pRequest->read.reading))
    {
        DropOpenRequest();
        CsOpenTrace::Mark("open given up for the end");
        return;
    }
    m_pRequest->TakeReading();
    // Its page too, as the open shows a document only with its page (OnOpenWorkDone).
    if (CsLectorix::IsAccepted(m_pRequest->result.package) && m_pRequest->page.page.valid() &&
        !CsEndSignals::AwaitUnlessEnding(m_pRequest->page.page))
    {
        DropOpenRequest();
        CsOpenTrace::Mark("open given up for the end");
        return;
    }
    const std::unique_ptr<CsOpenRequest> request = std::move(m_pRequest);
    FinishOpen(*request);
}

void CsReaderApp::RequestOpen(const CString& path, bool rereading)
{
    CsChildFrame* child = GetActiveChildFrame();
    if (child == nullptr || child->GetStatusPane() == nullptr)
    {
        return;
    }
    // A request queued before a signal ended the program (a key, a click, a re-read after a box) starts no reading:
    // the end is under way, and nothing would show it.
    if (CsEndSignals::IsEnding())
    {
        CsOpenTrace::Mark("open refused for the end");
        return;
    }
    if (m_bFinishingOpen)
    {
        m_pDeferredRequest = std::make_unique<std::pair<CString, bool>>(path, rereading);
        return;
    }
    DropOpenRequest();
    auto request = std::make_unique<CsOpenRequest>();
    // The reading's number is the mark its page carries (CsWebView::NewPageMark).
    m_iLastRequest = CsWebView::NewPageMark();
    request->iId = m_iLastRequest;
    request->strPath = path;
    request->bRereading = rereading;
    m_strDocumentPath = path;
    // Busy from the request until the file is shown (the invoice pane then says so until its page has come) or the
    // request is dropped; the window goes on meanwhile.
    request->pBusy = std::make_unique<wxBusyCursor>();
    CsStatusView* status = child->GetStatusPane();
    status->ClearRecords();
    CString opening;
    opening.Format(LoadResString(ReaderText::OpeningFile).GetString(), CsVisibleText::Shown(path).GetString());
    status->AddMessage(CsStatusRecord::Trace, opening, FALSE);
    // The file read anew stays on the screen until its new reading replaces it; any other goes at once, so that the
    // marked row, the document tree, the page, its band and the records never speak of two files.
    if (path != m_strCurrentPath)
    {
        LetGoOfShownDocument();
    }
    // The folder tree goes to the file first: a refused file's boxes come up with the tree showing the file they
    // speak of, and the tree stays on it (CloseDocument keeps the selection of the file being opened).
    SelectPathInFolderTree(path);
    // The file's bytes are read once, on a worker: the report page is made from them on a worker thread while another
    // worker checks and fills the same bytes (for the file named at start-up, the workers main started); the page is
    // used only when the reader accepts them. A package's page is made by its reading's worker.
    const int id = request->iId;
    if (m_pStart && m_pStart->strPath == path)
    {
        request->read = std::move(m_pStart->read);
        request->page = std::move(m_pStart->page);
        // The workers tell this open from now on; what they told before is looked at once this request is set.
        m_pStart->pTakenBy->store(id);
        CallAfter(&CsReaderApp::OnOpenWorkDone, id);
    }
    else
    {
        // A template the user picked in the settings serves the readings of the same file that follow (a refresh, the
        // settings' OK) until an open chooses one again (FinishOpen).
        const bool picked = rereading && m_pSettings->GetReportTemplate() != m_strChosenTemplate;
        const CsPageTemplates templates = picked ? CsPageTemplates::Only(m_pSettings->GetReportTemplate())
                                                 : CsPageTemplates::Selected(*m_pSettings, m_iLanguage);
        // The file's bytes are read on the reading's worker: a file on a stalled share holds no window. Each worker
        // tells the window thread of each stage and of its end; the application may be gone by then.
        CsOpenOrder order = CsLectorix::PrepareOpenOfFile(path, templates, [id] { NoticeWork(id); });
        request->read = std::move(order.read);
        request->page = std::move(order.page);
    }
    m_pStart.reset();
    const bool started = request->read.reading.valid();
    m_pRequest = std::move(request);
    // The line says how long the work has taken once that is a while.
    if (!m_pWorkTimer)
    {
        m_pWorkTimer = std::make_unique<wxTimer>();
        m_pWorkTimer->Bind(wxEVT_TIMER, [this](wxTimerEvent&) { ShowOpenStage(); });
    }
    m_pWorkTimer->Start(WorkLineTickMs);
    ShowOpenStage();
    if (!started)
    {
        // No worker could be started: the file is read on this thread, once the events of this request have run.
        CallAfter(&CsReaderApp::OnOpenWorkDone, id);
    }
}

void CsReaderApp::ShowOpenStage()
{
    if (!m_pRequest)
    {
        if (m_pWorkTimer)
        {
            m_pWorkTimer->Stop();
        }
        return;
    }
    // The reading's own stage while it reads; once it has read a document, the page its worker may still be making; a
    // refusal's boxes speak while the line still says that the file is read.
    UINT text = ReaderText::ReadingFile;
    if (m_pRequest->TakeReading())
    {
        text = CsLectorix::IsAccepted(m_pRequest->result.package) ? ReaderText::PreparingPage : ReaderText::ReadingFile;
    }
    else
    {
        text = StageText(m_pRequest->read.GetStage());
    }
    m_strOpenLine = ShowWorkStage(text, m_pRequest->begun);
}

UINT CsReaderApp::StageText(CsReadingStop::Stage stage)
{
    switch (stage)
    {
    case CsReadingStop::stRead:
    case CsReadingStop::stParse:
        return ReaderText::ReadingFile;
    case CsReadingStop::stSchema:
        return ReaderText::CheckingSchema;
    case CsReadingStop::stRules:
        return ReaderText::CheckingRules;
    case CsReadingStop::stSignature:
        return ReaderText::VerifyingSignature;
    case CsReadingStop::stPage:
        return ReaderText::PreparingPage;
    }
    return ReaderText::ReadingFile;
}

CString CsReaderApp::ShowWorkStage(UINT text, std::chrono::steady_clock::time_point begun)
{
    const auto seconds = static_cast<int>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - begun).count());
    CString line = LoadResString(text);
    if (seconds >= WorkLineSecondsFrom)
    {
        line.Format(LoadResString(ReaderText::WorkLineSeconds).GetString(), LoadResString(text).GetString(), seconds);
    }
    // Any other work's line takes the open's place.
    m_strOpenLine.Empty();
    ShowStatusLine(line, FALSE);
    return line;
}

void CsReaderApp::EndWorkText(const CString& line)
{
    if (!line.IsEmpty() && m_pMainFrame != nullptr && !m_pMainFrame->IsBeingDeleted() &&
        m_pMainFrame->GetStatusBar() != nullptr && m_pMainFrame->GetStatusBar()->GetStatusText() == ToWx(line))
    {
        ShowStatusLine(CString(), FALSE);
    }
}

void CsReaderApp::EndOpenLine()
{
    if (m_pWorkTimer)
    {
        m_pWorkTimer->Stop();
    }
    // Only while the line is still the open's: the invoice pane may have put its own there since.
    if (!m_strOpenLine.IsEmpty() && m_pMainFrame != nullptr && !m_pMainFrame->IsBeingDeleted() &&
        m_pMainFrame->GetStatusBar() != nullptr && m_pMainFrame->GetStatusBar()->GetStatusText() == ToWx(m_strOpenLine))
    {
        ShowStatusLine(CString(), FALSE);
    }
    m_strOpenLine.Empty();
}

void CsReaderApp::OnOpenWorkDone(int request)
{
    if (m_pMainFrame == nullptr || m_pMainFrame->IsBeingDeleted())
    {
        return;
    }
    if (!m_pRequest || m_pRequest->iId != request)
    {
        // Not the open's: the invoice pane's own reading or page, while the pane still works for it.
        if (CsChildFrame* child = GetActiveChildFrame(); child != nullptr && child->GetISDOCPane() != nullptr)
        {
            child->GetISDOCPane()->OnWorkNews(request);
        }
        return;
    }
    // Nothing more is shown once a signal ends the program: the reading and its page are given up.
    if (CsEndSignals::IsEnding())
    {
        DropOpenRequest();
        CsOpenTrace::Mark("open given up for the end");
        return;
    }
    ShowOpenStage();
    if (!m_pRequest->TakeReading())
    {
        return;
    }
    // Given up only by the end, which shows nothing more.
    if (m_pRequest->result.bGivenUp)
    {
        DropOpenRequest();
        return;
    }
    // A document the reader takes is shown with its page, which a worker may still be making; a refusal needs none.
    if (CsLectorix::IsAccepted(m_pRequest->result.package) && m_pRequest->page.page.valid() &&
        m_pRequest->page.page.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
    {
        return;
    }
    const std::unique_ptr<CsOpenRequest> taken = std::move(m_pRequest);
    CsOpenTrace::Mark("reading the file");
    // No command's boundary is around this: what the showing lets through is reported as a failed command's is.
    RunReported([&]() { FinishOpen(*taken); });
}

void CsReaderApp::DropOpenRequest()
{
    if (m_pRequest)
    {
        // Its reading and page are given up: their workers stop at their next look.
        m_pRequest.reset();
        EndOpenLine();
    }
}

void CsReaderApp::LetGoOfShownDocument()
{
    m_strCurrentPath.Empty();
    m_pReader->Close();
    ClearDocumentTree();
    RebuildMenus();
    CsChildFrame* child = GetActiveChildFrame();
    CsReaderViewBase* pane = child != nullptr ? child->GetDocumentPane() : nullptr;
    if (pane == nullptr)
    {
        return;
    }
    // The invoice pane keeps its browser for the page to come; an attachment's pane goes.
    if (child->GetISDOCPane() != nullptr && pane == child->GetISDOCPane())
    {
        child->GetISDOCPane()->ShowNoDocument();
    }
    else if (pane->GetViewKind() != CsViewKind::Wallpaper)
    {
        child->SwitchView(CsViewKind::Wallpaper);
        child->SetStatusRowPercent(15);
    }
    if (child->GetStatusPane() != nullptr)
    {
        child->GetStatusPane()->SetSupplementRecords(CsStatusRecords());
    }
}

void CsReaderApp::FinishOpen(CsOpenRequest& request)
{
    CsChildFrame* child = GetActiveChildFrame();
    if (child == nullptr || child->GetStatusPane() == nullptr)
    {
        EndOpenLine();
        return;
    }
    const CString path = request.strPath;
    // A request made while the reading is shown (a click in the folder tree while its boxes are up) follows it.
    m_bFinishingOpen = true;
    // Ended on every way out, an exception's too (whose report still finds the file being opened).
    struct FinishEnd
    {
        CsReaderApp& app;
        ~FinishEnd()
        {
            app.m_bFinishingOpen = false;
            app.EndOpenLine();
            // The status row's browser, put behind the open, starts now or behind the open's page.
            if (app.m_bStatusBrowserAfterOpen)
            {
                app.StartStatusBrowser();
            }
            if (app.m_pDeferredRequest)
            {
                const std::pair<CString, bool> deferred = *app.m_pDeferredRequest;
                app.m_pDeferredRequest.reset();
                app.CallAfter(&CsReaderApp::RequestOpen, deferred.first, deferred.second);
            }
        }
    } finishEnd{*this};
    m_strOpeningPath = path;
    CsStatusView* status = child->GetStatusPane();
    CsReaderResult result(0);
    // The document library lets exceptions of the model through; the open then fails like any other, with the
    // exception's text as a status record. Opens from a drop, the folder tree or the command line do not pass the
    // command boundary, so this is where they are caught.
    CString reason = request.strReason;
    if (reason.IsEmpty())
    {
        try
        {
            // The reader is reset first, as Open does, so that a reading that threw leaves nothing loaded.
            m_pReader->Reset();
            result = m_pReader->Accept(request.result, request.read.pBytes);
            CsOpenTrace::Mark("file read");
        }
        catch (CException* e)
        {
            reason = CsFailureTexts::OfException(*e);
            e->Delete();
            result = CsReaderResult(0);
        }
        catch (const std::exception& e)
        {
            reason = CsFailureTexts::OfException(e);
            result = CsReaderResult(0);
        }
    }
    else
    {
        m_pReader->Reset();
    }
    if (!reason.IsEmpty())
    {
        result.AddRecord(CsStatusRecord::Error, reason);
        result.SetReason(reason);
    }
    if (result.IsOk())
    {
        m_strCurrentPath = path;
        result.AddRecord(CsStatusRecord::Info, LoadResString(ReaderText::OpenSucceeded));
        const CString currency = CsVisibleText::ShownIdentifier(m_pReader->GetLocalCurrencyCode());
        result.AddRecord(CsStatusRecord::Info, CsText::Concat(LoadResString(ReaderText::LocalCurrency), currency));
        // A template the user picked in the settings serves the readings of the same file that follow (a refresh,
        // the settings' OK) until an open chooses one again.
        if (!request.bRereading || m_pSettings->GetReportTemplate() == m_strChosenTemplate)
        {
            m_pSettings->SelectReportTemplate(m_pReader->IsLocalCurrencyEur() ? 1 : 0, m_iLanguage);
            m_strChosenTemplate = m_pSettings->GetReportTemplate();
        }
        // Checked by the reading's worker; here only where no worker could be started.
        AddSignatureStatusLine(m_pReader->IsSignatureChecked() ? m_pReader->GetSignatureState()
                                                               : m_pReader->VerifySignature());
        child->SwitchView(CsViewKind::Invoice);
        if (!IsMainLoopRunning())
        {
            // At start-up the new invoice pane's browser start waits in the queue for the event loop, which starts
            // after this open: it is let through here, so that the browser's processes start while the report page
            // is being finished. Whatever else is queued then comes from the start-up itself and would run next.
            ProcessPendingEvents();
        }
        if (child->GetDocumentPane() != nullptr)
        {
            if (child->GetISDOCPane() != nullptr && child->GetDocumentPane() == child->GetISDOCPane())
            {
                child->GetISDOCPane()->UsePreparedPage(std::move(request.page));
                child->GetISDOCPane()->SetNextPageMark(request.iId);
            }
            child->GetDocumentPane()->ShowFile(m_pReader->GetDisplayPath());
        }
        ClearDocumentTree();
        FillDocumentTree();
        result.Append(m_pReader->GetSupplementRecords().GetRecords());
        const CsReaderResult rules = m_pReader->ValidateBusinessRules();
        result.Append(rules.GetRecords());
        if (child->GetDocumentPane() != nullptr)
        {
            child->GetDocumentPane()->Refresh();
        }
    }
    else
    {
        // The page made ahead is not wanted: it stops now.
        request.page = CsPageOrder();
        m_strCurrentPath.Empty();
        CString message;
        message.Format(CsISDOCResMgr::LoadStringA(1512).GetString(), CsVisibleText::Shown(path).GetString());
        result.AddRecord(CsStatusRecord::Error, message);
        CloseDocument(FALSE);
        // F5 reads the refused file again: it is still the file the window is about.
        m_strDocumentPath = path;
        // Why, below the statement, where no box of the reader has said it.
        ShowMessage(result.GetReason().IsEmpty() ? message : message + "\n\n" + result.GetReason());
    }
    RebuildMenus();
    // The records of a document shown say that it was opened once its page is on the screen, and only while no other
    // reading was asked for since; a refusal's at once.
    CsISDOCView* invoice = child->GetISDOCPane();
    if (result.IsOk() && invoice != nullptr && invoice == child->GetDocumentPane())
    {
        const wxWeakRef<CsStatusView> records(status);
        invoice->CallWhenPageShown(
            [this, records, lines = result.GetRecords(), reading = request.iId](const CString& failure)
            {
                if (records && reading == m_iLastRequest)
                {
                    records->SetRecords(CsISDOCView::RecordsOfPage(lines, failure));
                }
            });
    }
    else
    {
        status->SetRecords(result.GetRecords());
    }
    m_strOpeningPath.Empty();
    CsOpenTrace::Mark("file opened");
    // The folder tree follows the file after every open, a failed one too; for an open that came from the tree, or
    // whose first walk has run, the walk only selects its item again.
    SelectPathInFolderTree(path);
}

void CsReaderApp::ShowWorkLine(UINT text, BOOL repaintWindow)
{
    // Any other work's line takes the open's place.
    m_strOpenLine.Empty();
    ShowStatusLine(text != 0 ? LoadResString(text) : CString(), repaintWindow);
}

void CsReaderApp::ShowStatusLine(const CString& text, BOOL repaintWindow)
{
    wxStatusBar* line = m_pMainFrame != nullptr && !m_pMainFrame->IsBeingDeleted() ? m_pMainFrame->GetStatusBar()
                                                                                   : nullptr;
    if (line == nullptr)
    {
        return;
    }
    if (CsOpenTrace::IsOn() && line->GetStatusText() != ToWx(text))
    {
        // Tests of a program that is not theirs read the line here.
        CsOpenTrace::Mark(CString("status bar: " + text).GetString());
    }
    m_pMainFrame->SetStatusText(ToWx(text));
    if (!m_pMainFrame->IsShownOnScreen())
    {
        return;
    }
    if (repaintWindow)
    {
        // A dialog closed just before is taken off the screen, and the window drawn again where it was.
        gdk_display_sync(gdk_display_get_default());
        m_pMainFrame->Refresh();
        m_pMainFrame->Update();
    }
    else
    {
        line->Update();
    }
}

void CsReaderApp::EndWorkLine(UINT text)
{
    if (m_pMainFrame != nullptr && !m_pMainFrame->IsBeingDeleted() && m_pMainFrame->GetStatusBar() != nullptr &&
        m_pMainFrame->GetStatusBar()->GetStatusText() == ToWx(LoadResString(text)))
    {
        ShowWorkLine(0, FALSE);
    }
}

void CsReaderApp::CloseDocument(BOOL clearStatus)
{
    // A closed document is no longer current: a later language switch or refresh must not open it again, nor may an
    // open still being read show its file.
    DropOpenRequest();
    m_strCurrentPath.Empty();
    m_strDocumentPath.Empty();
    m_pReader->Close();
    ClearDocumentTree();
    // A failed open leaves the tree on the file it refused, as its message boxes speak of it.
    if (CsDirTreeCtrl* tree = GetFolderTree();
        tree != nullptr && (m_strOpeningPath.IsEmpty() || tree->GetSelectedItem().m_strPath != m_strOpeningPath))
    {
        tree->ClearSelection();
    }
    // The attachment popups of the closed package go with it.
    RebuildMenus();
    CsChildFrame* child = GetActiveChildFrame();
    if (child == nullptr)
    {
        return;
    }
    if (child->GetDocumentPane() != nullptr && child->GetDocumentPane()->GetViewKind() != CsViewKind::Wallpaper)
    {
        child->SwitchView(CsViewKind::Wallpaper);
        child->SetStatusRowPercent(15);
    }
    if (clearStatus && child->GetStatusPane() != nullptr)
    {
        child->GetStatusPane()->ClearRecords();
    }
}

void CsReaderApp::AddSignatureStatusLine(int state)
{
    CsChildFrame* child = GetActiveChildFrame();
    if (child == nullptr || child->GetStatusPane() == nullptr)
    {
        return;
    }
    // The reader's verdict carries the signer of the state just checked; a state given alone is shown as it is.
    CsSignatureVerdict verdict = m_pReader->GetSignatureVerdict();
    if (verdict.iState != state)
    {
        verdict = CsSignatureVerdict();
        verdict.iState = state;
    }
    const CsStatusRecords lines = CsSignaturePresentation::StatusRecords(verdict);
    for (int i = 0; i < lines.GetCount(); ++i)
    {
        child->GetStatusPane()->AddMessage(lines.GetAt(i).GetType(), lines.GetAt(i).GetText(), FALSE);
    }
}

CsReaderCommandState CsReaderApp::GetCommandState() const
{
    CsReaderCommandState state;
    state.bMainFrame = m_pMainFrame != nullptr;
    CsChildFrame* child = GetActiveChildFrame();
    state.iPaneKind =
        child != nullptr && child->GetDocumentPane() != nullptr ? child->GetDocumentPane()->GetViewKind() : -1;
    state.bLoaded = m_pReader->IsLoaded();
    const CsISDOCView* invoice = child != nullptr ? child->GetISDOCPane() : nullptr;
    state.bRefusalShown = invoice != nullptr && invoice == child->GetDocumentPane() && invoice->IsShowingRefusal();
    state.bPackage = m_pReader->IsPackage();
    state.iLanguage = m_iLanguage;
    return state;
}

void CsReaderApp::BindCommands()
{
    using Handler = void (CsReaderApp::*)(wxCommandEvent&);
    struct Route
    {
        int iCommand;
        Handler pHandler;
    };
    // Commands without a handler here (the attachment items of a plain document, paste, the standard and detailed
    // views) are still answered by the update rule, which disables them.
    static const Route routes[] = {
        {ReaderCommand::FileOpen, &CsReaderApp::OnFileOpen},
        {ReaderCommand::FileClose, &CsReaderApp::OnFileClose},
        {ReaderCommand::ShowSupplement, nullptr},
        {ReaderCommand::SaveSupplements, nullptr},
        {ReaderCommand::ImportToAccounting, &CsReaderApp::OnImportToAccounting},
        {ReaderCommand::Print, &CsReaderApp::OnBrowserCommand},
        {ReaderCommand::Exit, &CsReaderApp::OnExitCommand},
        {ReaderCommand::Copy, &CsReaderApp::OnBrowserCommand},
        {ReaderCommand::Cut, &CsReaderApp::OnBrowserCommand},
        {ReaderCommand::Paste, nullptr},
        {ReaderCommand::SelectAll, &CsReaderApp::OnBrowserCommand},
        {ReaderCommand::ClearSelection, &CsReaderApp::OnBrowserCommand},
        {ReaderCommand::Find, &CsReaderApp::OnBrowserCommand},
        {ReaderCommand::Settings, &CsReaderApp::OnSettings},
        {ReaderCommand::CertificateInfo, &CsReaderApp::OnCertificateInfo},
        {ReaderCommand::Calculator, &CsReaderApp::OnCalculator},
        {ReaderCommand::StandardView, nullptr},
        {ReaderCommand::DetailedView, nullptr},
        {ReaderCommand::LanguageCzech, &CsReaderApp::OnLanguage},
        {ReaderCommand::LanguageSlovak, &CsReaderApp::OnLanguage},
        {ReaderCommand::RefreshView, &CsReaderApp::OnRefreshView},
        {ReaderCommand::HelpTopics, &CsReaderApp::OnHelp},
        {ReaderCommand::AppAbout, &CsReaderApp::OnAppAbout},
    };
    for (const Route& route : routes)
    {
        const int id = ReaderCommand::WxId(route.iCommand);
        if (route.pHandler != nullptr)
        {
            Bind(wxEVT_MENU, route.pHandler, this, id);
        }
        Bind(wxEVT_UPDATE_UI, &CsReaderApp::OnUpdateCommand, this, id);
    }
    BindSupplementCommands();
}

void CsReaderApp::OnUpdateCommand(wxUpdateUIEvent& event)
{
    const int command = event.GetId() + (ReaderCommand::FileOpen - ReaderCommand::WxId(ReaderCommand::FileOpen));
    const CsReaderCommandState state = GetCommandState();
    if (!state.ShouldUpdate(command))
    {
        return;
    }
    event.Enable(state.IsEnabled(command) != FALSE);
    if (command == ReaderCommand::LanguageCzech || command == ReaderCommand::LanguageSlovak)
    {
        event.Check(state.IsChecked(command) != FALSE);
    }
}

void CsReaderApp::RunCommand(int command, const std::function<void()>& function)
{
    if (!IsCommandEnabled(command))
    {
        return;
    }
    m_iLastCommand = command;
    RunReported(function);
}

void CsReaderApp::RunReported(const std::function<void()>& function)
{
    try
    {
        function();
    }
    catch (CException* e)
    {
        const CString text = CsFailureTexts::OfException(*e);
        e->Delete();
        ReportCommandFailure(text);
    }
    catch (const std::exception& e)
    {
        ReportCommandFailure(CsFailureTexts::OfException(e));
    }
    catch (...)
    {
        ReportCommandFailure(CsFailureTexts::OfUnknownException());
    }
}

bool CsReaderApp::OnExceptionInMainLoop()
{
    CString reason;
    try
    {
        throw;
    }
    catch (CException* e)
    {
        reason = CsFailureTexts::OfException(*e);
        e->Delete();
    }
    catch (const std::exception& e)
    {
        reason = CsFailureTexts::OfException(e);
    }
    catch (...)
    {
        reason = CsFailureTexts::OfUnknownException();
    }
    ReportCommandFailure(reason);
    return true;
}

void CsReaderApp::ReportCommandFailure(const CString& reason)
{
    // An open that was cut short leaves nothing half-loaded behind.
    const CString path = !m_strOpeningPath.IsEmpty() ? m_strOpeningPath : m_strCurrentPath;
    if (!m_strOpeningPath.IsEmpty())
    {
        m_strOpeningPath.Empty();
        m_strCurrentPath.Empty();
        CloseDocument(FALSE);
    }
    CString message;
    message.Format(CsISDOCResMgr::LoadStringA(1512).GetString(), CsVisibleText::Shown(path).GetString());
    CsChildFrame* child = GetActiveChildFrame();
    if (child != nullptr && child->GetStatusPane() != nullptr)
    {
        child->GetStatusPane()->AddMessage(CsStatusRecord::Error, message, FALSE);
        if (!reason.IsEmpty())
        {
            child->GetStatusPane()->AddMessage(CsStatusRecord::Error, reason, FALSE);
        }
    }
    ShowMessage(reason.IsEmpty() ? message : message + "\n\n" + reason);
}

void CsReaderApp::OnFileOpen(wxCommandEvent&)
{
    RunCommand(ReaderCommand::FileOpen,
               [this]()
               {
                   CsOpenFileDialog dialog(CsISDOCResMgr::LoadStringA(1501), CsISDOCResMgr::LoadStringA(1502));
                   dialog.SetInitialFolder(GetOpenDialogFolder());
                   if (dialog.DoModal() == IDOK)
                   {
                       m_strLastOpenFolder = CsFileUtils::GetFolderPart(dialog.GetPathName());
                       OpenInvoiceFile(dialog.GetPathName(), TRUE);
                   }
               });
}

CString CsReaderApp::GetOpenDialogFolder() const
{
    const char* home = std::getenv("HOME");
    return m_pSettings->GetOpenFolder(m_strLastOpenFolder, CsFileUtils::GetDocumentsFolder(FALSE),
                                      home != nullptr && home[0] == '/' ? CString(home) : CString("/"));
}

void CsReaderApp::OnFileClose(wxCommandEvent&)
{
    RunCommand(ReaderCommand::FileClose, [this]() { CloseDocument(TRUE); });
}

BOOL CsReaderApp::ForwardToTextField(wxWindow* focus, int command)
{
    auto* field = dynamic_cast<wxTextEntry*>(focus);
    if (field == nullptr)
    {
        return FALSE;
    }
    switch (command)
    {
    case ReaderCommand::Copy:
        field->Copy();
        return TRUE;
    case ReaderCommand::Cut:
        field->Cut();
        return TRUE;
    case ReaderCommand::SelectAll:
        field->SelectAll();
        return TRUE;
    case ReaderCommand::ClearSelection:
        field->SelectNone();
        return TRUE;
    default:
        return FALSE;
    }
}

void CsReaderApp::OnBrowserCommand(wxCommandEvent& event)
{
    const int command = event.GetId() + (ReaderCommand::FileOpen - ReaderCommand::WxId(ReaderCommand::FileOpen));
    if (ForwardToTextField(wxWindow::FindFocus(), command))
    {
        m_iLastCommand = command;
        return;
    }
    RunCommand(command,
               [this, command]()
               {
                   CsChildFrame* child = GetActiveChildFrame();
                   CsISDOCView* pane = child != nullptr ? child->GetISDOCPane() : nullptr;
                   if (pane == nullptr)
                   {
                       return;
                   }
                   switch (command)
                   {
                   case ReaderCommand::Print:
                       pane->PrintDocument();
                       break;
                   case ReaderCommand::Copy:
                       pane->Copy();
                       break;
                   case ReaderCommand::Cut:
                       pane->Cut();
                       break;
                   case ReaderCommand::SelectAll:
                       pane->SelectAll();
                       break;
                   case ReaderCommand::ClearSelection:
                       pane->ClearSelection();
                       break;
                   case ReaderCommand::Find:
                       pane->Find();
                       break;
                   default:
                       break;
                   }
               });
}

void CsReaderApp::OnLanguage(wxCommandEvent& event)
{
    const int command = event.GetId() == ReaderCommand::WxId(ReaderCommand::LanguageSlovak)
                            ? ReaderCommand::LanguageSlovak
                            : ReaderCommand::LanguageCzech;
    RunCommand(command, [this, command]() { SetLanguage(command == ReaderCommand::LanguageSlovak ? 1 : 0); });
}

void CsReaderApp::OnImportToAccounting(wxCommandEvent&)
{
    RunCommand(ReaderCommand::ImportToAccounting,
               [this]()
               {
                   if (CsAccountingHandOver::IsAccountingRunning(LoadResString(ReaderText::AccountingProcess)))
                   {
                       m_pReader->OpenInAccounting();
                       return;
                   }
                   ShowMessage(LoadResString(ReaderText::AccountingNotRunning));
               });
}

void CsReaderApp::OnSettings(wxCommandEvent&)
{
    RunCommand(ReaderCommand::Settings,
               [this]()
               {
                   CsSettingsDlg dialog(m_pSettings, m_pMainFrame);
                   if (dialog.ShowModal() == wxID_OK)
                   {
                       RefreshView();
                   }
               });
}

void CsReaderApp::OnCertificateInfo(wxCommandEvent&)
{
    RunCommand(ReaderCommand::CertificateInfo,
               [this]()
               {
                   // The document on the screen, whose verdict the band tells: an attachment of the package shown as a
                   // document has a reader of its own, and the package's signer says nothing of it.
                   CsChildFrame* child = GetActiveChildFrame();
                   CsReaderViewBase* pane = child != nullptr ? child->GetDocumentPane() : nullptr;
                   CsISDOCView* invoice =
                       pane != nullptr && child->GetISDOCPane() == pane ? child->GetISDOCPane() : nullptr;
                   CsLectorix* own = invoice != nullptr ? invoice->GetOwnBandReader() : nullptr;
                   CsCertificateDlg dialog(own != nullptr ? own : m_pReader.get(), m_pMainFrame,
                                           own != nullptr ? invoice->GetBandSupplementName() : CString());
                   dialog.ShowModal();
                   // The band shows the state of the check just made.
                   if (pane != nullptr)
                   {
                       pane->RefreshBand();
                   }
               });
}

void CsReaderApp::OnCalculator(wxCommandEvent&)
{
    RunCommand(ReaderCommand::Calculator,
               [this]()
               {
                   if (!CsDesktopCalculator::Start())
                   {
                       ShowMessage(LoadResString(ReaderText::CalculatorMissing));
                   }
               });
}

void CsReaderApp::OnRefreshView(wxCommandEvent&)
{
    RunCommand(ReaderCommand::RefreshView, [this]() { RefreshView(); });
}

void CsReaderApp::RefreshView()
{
    // The file the user opened, whatever the pane shows of it (the report, the source, or an ISDOC attachment, whose
    // page comes from a private copy that is no document of the user's); a file refused or still being read is read
    // again as well.
    if (m_strDocumentPath.IsEmpty())
    {
        return;
    }
    // Read and checked anew through the open road: a file changed or replaced since it was opened shows what it holds
    // now, with its checks and attachments, and one gone or unreadable shows its refusal, never the first reading.
    // The template the user picked for it in the settings stays.
    RequestOpen(m_strDocumentPath, true);
}

void CsReaderApp::OnHelp(wxCommandEvent&)
{
    RunCommand(ReaderCommand::HelpTopics, [this]() { ShowHelp(); });
}

void CsReaderApp::RetireHelp()
{
    if (!m_pHelp)
    {
        return;
    }
    // Quit only schedules the help window's destruction, and the window tells its controller of its end as it goes:
    // the controller stays until then, and goes from the event loop after it.
    wxWindow* window = m_pHelp->GetHelpWindow() != nullptr ? wxGetTopLevelParent(m_pHelp->GetHelpWindow()) : nullptr;
    m_pHelp->Quit();
    if (window == nullptr)
    {
        m_pHelp.reset();
        return;
    }
    wxHtmlHelpController* retired = m_pHelp.get();
    m_retiredHelp.push_back(std::move(m_pHelp));
    window->Bind(wxEVT_DESTROY,
                 [this, window, retired](wxWindowDestroyEvent& event)
                 {
                     event.Skip();
                     if (event.GetEventObject() != window)
                     {
                         return;
                     }
                     CallAfter(
                         [this, retired]()
                         {
                             std::erase_if(m_retiredHelp, [retired](const auto& help) { return help.get() == retired; });
                         });
                 });
}

void CsReaderApp::ShowHelp()
{
    // Any help window still open is closed first, so that the book of the current language is the one shown.
    RetireHelp();
    if (!CsFileUtils::FileExists(m_strHelpFilePath))
    {
        CString message;
        message.Format(LoadResString(ReaderText::HelpFileMissing).GetString(), m_strHelpFilePath.GetString());
        ShowMessage(message);
        return;
    }
    // The books are ZIP archives, read through wx's file systems.
    static const bool archivesReadable = []()
    {
        wxFileSystem::AddHandler(new wxArchiveFSHandler);
        return true;
    }();
    static_cast<void>(archivesReadable);
    m_pHelp = std::make_unique<CsHelpController>(wxHF_DEFAULT_STYLE, m_pMainFrame);
    if (m_pHelp->AddBook(wxFileName(ToWx(m_strHelpFilePath))))
    {
        m_pHelp->DisplayContents();
    }
    else
    {
        CString message;
        message.Format(LoadResString(ReaderText::HelpFileMissing).GetString(), m_strHelpFilePath.GetString());
        ShowMessage(message);
    }
}

void CsReaderApp::OnAppAbout(wxCommandEvent&)
{
    RunCommand(ReaderCommand::AppAbout,
               [this]()
               {
                   CAboutDlg dialog(m_pMainFrame);
                   dialog.ShowModal();
               });
}

void CsReaderApp::OnExitCommand(wxCommandEvent&)
{
    RunCommand(ReaderCommand::Exit,
               [this]()
               {
                   if (m_pMainFrame != nullptr)
                   {
                       m_pMainFrame->Close();
                   }
               });
}
