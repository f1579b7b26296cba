// SPDX-License-Identifier: MIT
#pragma once

#include "platform/CString.h"
#include "platform/WinTypes.h"
#include "viewer/app/CsReaderCommandState.h"
#include "xml/CsReadingStop.h"

#include <wx/app.h>

#include <chrono>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class CsChildFrame;
class CsLectorix;
class CsMainFrame;
class CsModalEnder;
class CsReaderSettings;
struct CsOpenRequest;
struct CsStartOrder;
class wxHtmlHelpController;
class wxWindow;
class wxMenu;
class wxTimer;

// The viewer program: the settings, the user-interface language, the reader of the open document, the main window,
// the open road and the commands of the menus and toolbar.
class CsReaderApp : public wxApp
{
public:
    CsReaderApp();
    ~CsReaderApp() override;

    // Called by main before the toolkit starts (which takes a noticeable part of a second): keeps the arguments for
    // OnInit (the toolkit is not given them) and, when they name an existing file, starts its reading and its report
    // page on workers, for InitInstance to take over.
    static void StartEarly(int argc, char** argv);
    // The file named by the command line's arguments (after the program's name): the first one, after a leading
    // "--"; the others are ignored (a file manager passes every file the user selected). Empty when none is named.
    static CString CommandLineFile(const std::vector<CString>& arguments);
    // Drops what no InitInstance took over, without waiting for its workers.
    static void DropEarlyStart();
    static bool HasEarlyStart();

    bool OnInit() override;
    int OnExit() override;
    void OnEventLoopEnter(wxEventLoopBase* loop) override;
    // SIGTERM, SIGINT and SIGHUP, handed over by the signal watchdog on its own thread: the window thread is asked
    // to end the program (see EndOnSignal).
    static void OnEndSignal(int signal);
    // Ends the program for a signal: the menus shown are closed and the open modal dialogs are ended with Cancel
    // (new ones are refused), and once the event loop is back at the main loop the main frame is closed and the loop
    // ended, as the Exit command does; whatever was open, the program leaves through OnExit with status 0. Until
    // then it looks again every few milliseconds, from whichever loop runs, which tells the signal watchdog that this
    // thread is not stuck.
    void EndOnSignal();
    // The last boundary for exceptions that escape an event handler outside the commands (a dropped file opened
    // after the drop, a timer): reported as a failed command is, and the program goes on.
    bool OnExceptionInMainLoop() override;
    // Start-up after wx is running: settings, language, main window, then the file when one is named (empty for
    // none). FALSE only when the main window cannot be made.
    BOOL InitInstance(const CString& file);

    void DetectLanguage();
    void LoadResourceLibraries();
    void ApplyLanguage();
    void SetLanguage(int language);
    int GetLanguage() const { return m_iLanguage; }
    CString GetHelpFileName() const;
    const CString& GetHelpFilePath() const { return m_strHelpFilePath; }
    // Shows the help book of the current language; a message names the book when it is missing or unreadable.
    void ShowHelp();
    wxHtmlHelpController* GetHelpController() const { return m_pHelp.get(); }
    // Controllers of closed help windows that are still waiting for their window to go.
    std::size_t GetRetiredHelpCount() const { return m_retiredHelp.size(); }

    // The open road: every way of opening a file ends here. The file becomes the one the window is about at once: the
    // folder tree marks it, the records say that it is being opened, and nothing of another file stays on the screen;
    // it is read and its page made on workers while the window goes on, and shown once read. The last request wins:
    // a later open, a re-read or a close drops this one, and its reading, when it ends, shows nothing.
    void OpenInvoiceFile(CString path, BOOL moveFolderTree);
    // A file just chosen, whose open follows once the chooser is done with the choice: from now on the window shows
    // nothing of another file (the document, its page, band and records go, the records say the file is being opened).
    void AnnounceOpen(const CString& path);
    // The same, the window thread waiting for the reading (a signal that ends the program gives it up): for callers
    // that need the file shown on return (tests). The program itself never waits for a reading.
    void OpenFile(const CString& path);
    // A worker of the open with this number has news (a stage begun, a result that can be taken): the status bar says
    // what the open is doing, and the open is shown once its reading, and its page where the reading is taken, can be
    // taken; an open no longer asked for shows nothing. News of a number that is not the open's go to the invoice
    // pane, whose own readings and pages are numbered from the same count (CsWebView::NewPageMark). On the window
    // thread.
    void OnOpenWorkDone(int request);
    // Any thread: a worker of the work with this number has news, which OnOpenWorkDone hears on the window thread;
    // nothing once the application has gone.
    static void NoticeWork(int work);
    // Drops the document and any open still being read; the folder tree keeps only the selection of a file an open
    // is refusing.
    void CloseDocument(BOOL clearStatus);
    // TRUE while an open asked for has not been shown yet.
    BOOL IsOpening() const { return m_pRequest ? TRUE : FALSE; }
    void AddSignatureStatusLine(int state);

    std::shared_ptr<CsReaderSettings> GetSettings() const { return m_pSettings; }
    CsLectorix* GetReader() const { return m_pReader.get(); }
    CsMainFrame* GetMainFrame() const { return m_pMainFrame; }
    CsChildFrame* GetActiveChildFrame() const;
    const CString& GetCurrentPath() const { return m_strCurrentPath; }

    // Message boxes go through here, so that tests can answer them. The default shows a modal box.
    void ShowMessage(const CString& text);
    using MessageSink = std::function<void(const CString&)>;
    void SetMessageSink(MessageSink sink) { m_messageSink = std::move(sink); }
    // A page of the private temporary folder could not be written.
    void ReportPageNotWritten();

    // The enable and check rules of the commands for the program's state now.
    CsReaderCommandState GetCommandState() const;
    BOOL IsCommandEnabled(int command) const { return GetCommandState().IsEnabled(command); }
    // The editing commands (copy, cut, select all, clear selection) act on a text field that has the keyboard focus
    // instead of the invoice pane: the frame's keys reach the commands before the field sees them. TRUE when the
    // window is such a field and the command was done there.
    static BOOL ForwardToTextField(wxWindow* focus, int command);
    // The last command that ran: it reached its handler and its rule enabled it (the program's command number), 0
    // before the first.
    int GetLastCommand() const { return m_iLastCommand; }
    // Attachments: the menu bar with the File menu's attachment popups while a package is open, and the commands
    // that open and save them.
    void RebuildMenus();
    void SaveSupplementAs(int index);
    // The attachment selected in the document tree (not the root, not a folder node).
    void SaveSelectedSupplement();
    // Asks for a folder and saves every attachment of the package into it; a changed or unverifiable one only when
    // the user confirms it, and none that is never extracted (ConfirmSupplementUse). One found changed while it is
    // written is not saved; it is listed with those that could not be saved.
    void SaveAllSupplements();
    // The one gate of every route that opens or saves an attachment (CsSupplementUsePolicy): TRUE at once for one
    // whose digest matched; for a changed or unverifiable one asks whether to open it (or save it, with save set)
    // anyway, default No; FALSE, with the reason told, for one that is never extracted (over the size limit,
    // unreadable, missing).
    BOOL ConfirmSupplementUse(int index, BOOL save);
    // Writes the attachment by write (TRUE when written). When the writing found it changed since the open (its
    // bytes no longer have the digest that was checked), the user is asked as about any changed attachment and, on
    // Yes, it is written again as a changed one. declined tells that the user said No.
    BOOL WriteCheckedSupplement(int index, BOOL save, const std::function<BOOL()>& write, BOOL& declined);
    // Hands the attachment to the desktop's opener after ConfirmSupplementUse: copy is its file in the private
    // temporary folder, or empty to make a new copy. TRUE when it was handed over.
    BOOL OpenSupplement(int index, const CString& copy);
    // The attachments folder of the settings with the open invoice's facts in place of its placeholders. Nothing is
    // made here.
    CString PrepareSupplementFolder() const;
    // The folder the save dialogs start in: the attachments folder, made first when its pattern is absolute; the
    // nearest folder that exists when it cannot be made; empty for a relative pattern.
    CString MakeSupplementFolder() const;
    // The folder, or its nearest ancestor that exists, where a dialog can start; empty for a relative path.
    static CString ExistingFolderOf(const CString& folder);
    // The folder File > Open starts in (CsReaderSettings::GetOpenFolder): the folder of the file last chosen in it,
    // else the documents folder the user set, else the desktop's documents folder, else home.
    CString GetOpenDialogFolder() const;
    // The status bar's line of the work under way (a text's id; 0 for none), drawn at once, as the work that follows
    // keeps the window thread; with repaintWindow the whole window is drawn, and a dialog just closed is off the
    // screen first. EndWorkLine clears the line while it still shows that text.
    void ShowWorkLine(UINT text, BOOL repaintWindow);
    void EndWorkLine(UINT text);
    // The line of a work that began at begun and is doing what text (an id) says, with the seconds since from
    // WorkLineSecondsFrom on; returns the line, which EndWorkText clears while the status bar still shows it.
    CString ShowWorkStage(UINT text, std::chrono::steady_clock::time_point begun);
    void EndWorkText(const CString& line);
    // What the line says of a reading at its stage.
    static UINT StageText(CsReadingStop::Stage stage);

    // The open's line tells its seconds from this many on, looked at every WorkLineTickMs.
    static constexpr int WorkLineSecondsFrom = 3;
    static constexpr int WorkLineTickMs = 1000;

private:
    void BindCommands();
    // Starts the status row's browser now, or once the invoice pane's page has arrived when one is on its way.
    void StartStatusBrowser();
    void OnFileOpen(wxCommandEvent& event);
    void OnFileClose(wxCommandEvent& event);
    void OnBrowserCommand(wxCommandEvent& event);
    void OnUpdateCommand(wxUpdateUIEvent& event);
    void OnLanguage(wxCommandEvent& event);
    void OnRefreshView(wxCommandEvent& event);
    void OnHelp(wxCommandEvent& event);
    void OnAppAbout(wxCommandEvent& event);
    void OnExitCommand(wxCommandEvent& event);
    void OnImportToAccounting(wxCommandEvent& event);
    void OnSettings(wxCommandEvent& event);
    void OnCertificateInfo(wxCommandEvent& event);
    void OnCalculator(wxCommandEvent& event);
    // Reads the file the window is about anew through the open road (OpenInvoiceFile), keeping a report template the
    // user picked in the settings: the file shown, the one refused last or the one still being read; nothing after a
    // close or before the first open.
    void RefreshView();
    // Starts the open of the file (see OpenInvoiceFile); rereading keeps a template the user picked. A request made
    // while a reading is being shown (its message boxes up) follows once it is shown.
    void RequestOpen(const CString& path, bool rereading);
    // The status bar's line of the open under way: what its reading is doing (reading the file, checking its schema,
    // its rules, its signature) or that its page is being made, with the seconds since it was asked for once they are
    // WorkLineSecondsFrom or more.
    void ShowOpenStage();
    // Clears the open's line while the status bar still shows it.
    void EndOpenLine();
    void ShowStatusLine(const CString& text, BOOL repaintWindow);
    // Shows the reading of the request: the document with its page, tree and records, or its refusal.
    void FinishOpen(CsOpenRequest& request);
    // The open under way, if any, is given up: its page stops, its reading shows nothing.
    void DropOpenRequest();
    // Nothing of the document shown stays on the screen while another file is read in its place.
    void LetGoOfShownDocument();
    // Runs a command when its rule enables it (an accelerator reaches commands the menu shows disabled). Any
    // exception it lets through is caught here: a document it left half-open is closed and text 1512 reports the
    // file, with the exception's own text as a status record, instead of the exception ending the program.
    void RunCommand(int command, const std::function<void()>& function);
    // Runs the function, reporting what it lets through as RunCommand does.
    void RunReported(const std::function<void()>& function);
    void ReportCommandFailure(const CString& reason);
    void BindSupplementCommands();
    void OnOpenSupplement(wxCommandEvent& event);
    void OnSaveSupplement(wxCommandEvent& event);
    // Closes the help window and lets its controller go once the window has.
    void RetireHelp();
    void OnSaveAllSupplements(wxCommandEvent& event);

    std::unique_ptr<CsLectorix> m_pReader;
    CsMainFrame* m_pMainFrame = nullptr;
    std::shared_ptr<CsReaderSettings> m_pSettings;
    int m_iLanguage = 0;
    CString m_strCurrentPath;
    CString m_strHelpFilePath;
    MessageSink m_messageSink;
    // The folder of the file last chosen in File > Open.
    CString m_strLastOpenFolder;
    // The file whose reading the window thread is showing (or starting); empty otherwise.
    CString m_strOpeningPath;
    // The file the window is about: the one last asked for, shown, refused or still being read; empty after a close.
    CString m_strDocumentPath;
    // The open asked for last while it is not shown yet, and the number of the last one asked for.
    std::unique_ptr<CsOpenRequest> m_pRequest;
    int m_iLastRequest = 0;
    // Set while a reading is being shown; a request made meanwhile (its path, whether a re-read) waits for it.
    bool m_bFinishingOpen = false;
    std::unique_ptr<std::pair<CString, bool>> m_pDeferredRequest;
    // The report template the last open chose for its document.
    CString m_strChosenTemplate;
    // The reading and the report page of the file named on the command line, started before the windows are made;
    // the open of that file takes them.
    std::unique_ptr<CsStartOrder> m_pStart;
    int m_iLastCommand = 0;
    std::unique_ptr<wxHtmlHelpController> m_pHelp;
    // Controllers whose help window was closed and is not yet destroyed; the window still calls its controller.
    std::vector<std::unique_ptr<wxHtmlHelpController>> m_retiredHelp;
    // Set while the program runs; ends the menus and modal dialogs when a signal ends the program.
    std::unique_ptr<CsModalEnder> m_pModalEnder;
    // Looks again, while the program ends on a signal, whether the nested loops have unwound.
    std::unique_ptr<wxTimer> m_pEndTimer;
    // Ticks while an open is under way, for its line's seconds; the line it showed last (empty once another work's
    // line took its place).
    std::unique_ptr<wxTimer> m_pWorkTimer;
    CString m_strOpenLine;
    // The status row's browser waits for the open under way as it started (the file named at the start).
    bool m_bStatusBrowserAfterOpen = false;
    bool m_bEndingOnSignal = false;
    // Set once the frame is closed and the main loop asked to end.
    bool m_bExitBegun = false;
};

// Appends an item for each attachment the package holds (its leaf name, identifier base + its index in the
// document), at most the first 1000 of the list. Returns the number of items appended.
int FillSupplementMenu(wxMenu* popup, int base, const CsLectorix& reader);

// The running program's application object; null when the application is not a CsReaderApp.
CsReaderApp* GetReaderApp();
