// SPDX-License-Identifier: MIT
#include "viewer/app/CsMainFrame.h"

#include "common/CsFileUtils.h"
#include "viewer/app/CsChildFrame.h"
#include "viewer/app/CsFrameShortcuts.h"
#include "viewer/app/CsListBar.h"
#include "viewer/app/CsReaderApp.h"
#include "viewer/app/CsReaderViewBase.h"
#include "viewer/app/CsStatusView.h"
#include "viewer/app/ReaderCommandIds.h"
#include "viewer/app/ReaderCommandTexts.h"
#include "viewer/app/ReaderResources.h"
#include "viewer/toolkit/CsDPI.h"
#include "viewer/toolkit/CsDirTreeCtrl.h"

#include <gtk/gtk.h>
#include <wx/accel.h>
#include <wx/artprov.h>
#include <wx/dnd.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/toolbar.h>
#include <wx/treectrl.h>
#include <wx/webview.h>

#include <algorithm>

namespace
{
// Builds the program's main window and moves the keyboard focus about in it. Create makes the
// menus, the toolbar, the status bar and a splitter that holds the list bar beside the document
// window. Menu items, toolbar buttons and accelerator keys share command ids and prompt texts, so
// RebuildMenus can renew the words on a language switch without making the buttons anew. The list
// bar's width outlives hiding in m_iListBarWidth. F6-like moves and Tab both start from
// GetKeyboardPanes, whose order decides where the focus goes. Dropped files and focus repaints are
// put off with CallAfter until the event at hand has ended.
wxWebView* PageIn(wxWindow* window)
{
    // The window itself is tried before its children, so a page passed in comes back as it is.
    // Below it the search goes depth first and the first page in child order wins. The window must
    // not be null, since its children are read next.
    if (auto* page = dynamic_cast<wxWebView*>(window))
    {
        return page;
    }
    for (wxWindow* child : window->GetChildren())
    {
        if (wxWebView* page = PageIn(child))
        {
            return page;
        }
    }
    return nullptr;
}

// The window inside a pane that takes the keys: a browser's page, else the pane itself.
wxWindow* FocusTarget(wxWindow* pane)
{
    wxWebView* page = PageIn(pane);
    return page != nullptr ? static_cast<wxWindow*>(page) : pane;
}

// A tree given the focus shows where it is: without an item of its own, its first item becomes the focused one,
// drawn as such but not selected (selecting opens a file or shows an attachment).
void ShowTreeFocus(wxWindow* pane)
{
    auto* tree = dynamic_cast<wxTreeCtrl*>(pane);
    // The cast gives null for a pane that is not a tree, so it has to be tested before the tree is
    // asked anything. A tree that already has a focused item keeps it, and the user's place is not
    // lost.
    if (tree == nullptr || tree->GetFocusedItem().IsOk() || tree->IsEmpty())
    {
        return;
    }
    wxTreeItemId first = tree->GetRootItem();
    // A hidden root cannot show a focus, so its first child stands in for it. A hidden root
    // without children gives an item that is not ok, which the test below catches.
    if (tree->HasFlag(wxTR_HIDE_ROOT))
    {
        wxTreeItemIdValue cookie;
        first = tree->GetFirstChild(first, cookie);
    }
    if (first.IsOk())
    {
        tree->SetFocusedItem(first);
    }
}

// The text is looked up at the time of the call, so windows already made keep the old language
// until their texts are set again. The bytes are read as UTF-8 whatever the locale is.
wxString Text(UINT id)
{
    return wxString::FromUTF8(LoadResString(id).GetString());
}

wxString ToWxText(const CString& text)
{
    return wxString::FromUTF8(text.GetString());
}

CsCommandPrompt Prompt(int command)
{
    return LoadCommandPrompt(command);
}

class CsDropTarget : public wxFileDropTarget
{
public:
    explicit CsDropTarget(CsMainFrame* frame) : m_pFrame(frame) {}
    bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& files) override
    {
        m_pFrame->OnDropFiles(files);
        // The drop is accepted even when nothing gets opened: whether the first file exists is
        // decided in the frame's OnDropFiles.
        return true;
    }

private:
    // Not owned: the target belongs to the frame it is set on and is deleted with it.
    CsMainFrame* m_pFrame;
};
} // namespace

// Makes the bare window. The splitter, list bar and document window stay null until Create, which
// is why other methods test them.
CsMainFrame::CsMainFrame()
    : wxFrame(nullptr, wxID_ANY, Text(ReaderText::AppTitle), wxDefaultPosition, wxSize(1100, 780))
{
}

CsMainFrame::~CsMainFrame()
{
    // The wxFrame part still exists while this body runs, so the GTK window can still be reached
    // and the handler ids are still valid for it.
    if (GtkWidget* window = GetHandle())
    {
        for (const unsigned long handler : m_focusHandlers)
        {
            g_signal_handler_disconnect(window, handler);
        }
    }
}

// On FALSE the window is left partly built, with the parts made so far still in place. The menus
// come before the toolbar, so RebuildMenus finds no toolbar on this first call and
// CreateToolBarButtons sets the tips itself.
BOOL CsMainFrame::Create()
{
    RebuildMenus();
    CsFrameShortcuts::Attach(this);
    WatchFocus();
    CreateToolBarButtons();
    // One field, empty while nothing is under way: the panes say there what keeps the user waiting.
    CreateStatusBar(1);
    // The list bar at the left, the document window beside it; the sash between them sets the bar's width.
    m_pBarSplitter = new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                          wxSP_LIVE_UPDATE | wxSP_3DSASH | wxSP_NO_XP_THEME);
    // With a gravity of 0 a resized main window gives its gain or loss of width to the document
    // window, and the bar keeps its width.
    m_pBarSplitter->SetSashGravity(0.0);
    // Clamping 0 yields the lower bound, 200 pixels scaled. The splitter applies this minimum to
    // both of its panes, so the document window cannot be squeezed below it either.
    m_pBarSplitter->SetMinimumPaneSize(CsListBar::ClampWidth(0));
    m_pBarSplitter->Bind(wxEVT_SPLITTER_SASH_POS_CHANGING, &CsMainFrame::OnBarSashChanging, this);
    m_pBarSplitter->Bind(wxEVT_SPLITTER_SASH_POS_CHANGED, &CsMainFrame::OnBarSashChanging, this);
    // Both windows are made as children of the splitter, which can split only between its own
    // children.
    m_pListBar = new CsListBar(m_pBarSplitter);
    m_pChildFrame = new CsChildFrame(m_pBarSplitter);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_pBarSplitter, 1, wxEXPAND);
    SetSizer(sizer);
    if (!m_pListBar->OnInitDialogBar())
    {
        return FALSE;
    }
    // Set before the split, which takes it as the sash position. The 260 lies within the bar's
    // bounds of 200 and 600.
    m_iListBarWidth = CsListBar::ClampWidth(CsDPI::ScaleX(260));
    m_pBarSplitter->SplitVertically(m_pListBar, m_pChildFrame, m_iListBarWidth);
    if (!m_pChildFrame->OnCreateClient())
    {
        return FALSE;
    }
    // The window takes ownership of the target, so no pointer to it is kept here.
    SetDropTarget(new CsDropTarget(this));
    return TRUE;
}

void CsMainFrame::WatchFocus()
{
    GtkWidget* window = GetHandle();
    if (window == nullptr)
    {
        return;
    }
    // Every move of the focus inside the window (a click into a page included, which wx does not see) and the
    // window's gaining or losing the keyboard (a dialog shown or closed) repaint the places that show the focus.
    const auto changed = +[](GObject*, void*, gpointer frame) { static_cast<CsMainFrame*>(frame)->OnFocusMoved(); };
    // Both signals pass three arguments with the user data last, so one callback serves for both.
    // The ids are kept because the destructor must disconnect the handlers by them.
    m_focusHandlers.push_back(g_signal_connect_after(window, "set-focus", G_CALLBACK(changed), this));
    m_focusHandlers.push_back(g_signal_connect_after(window, "notify::has-toplevel-focus", G_CALLBACK(changed), this));
}

void CsMainFrame::OnFocusMoved()
{
    if (IsBeingDeleted())
    {
        return;
    }
    // Once the move has ended: GTK tells of it before the widgets hear of it.
    CallAfter(
        [this]()
        {
            // The handlers are connected before Create makes the panes, so a focus move can arrive
            // while these pointers are still null.
            if (m_pListBar != nullptr)
            {
                m_pListBar->Refresh();
            }
            if (m_pChildFrame != nullptr)
            {
                // The casts give both entries the same type, which a braced list in a range loop
                // needs.
                for (wxWindow* pane : {static_cast<wxWindow*>(m_pChildFrame->GetDocumentPane()),
                                       static_cast<wxWindow*>(m_pChildFrame->GetStatusPane())})
                {
                    if (pane != nullptr)
                    {
                        pane->Refresh();
                    }
                }
            }
        });
}

// The entries carry the same ids as the menu items and toolbar buttons, so a key raises the same
// command event as they do. StandardView and DetailedView have a key here but no item in the menus
// RebuildMenus makes.
std::vector<wxAcceleratorEntry> CsMainFrame::AcceleratorEntries()
{
    return {
        wxAcceleratorEntry(wxACCEL_CTRL, 'O', ReaderCommand::WxId(ReaderCommand::FileOpen)),
        wxAcceleratorEntry(wxACCEL_CTRL, 'W', ReaderCommand::WxId(ReaderCommand::FileClose)),
        wxAcceleratorEntry(wxACCEL_CTRL, 'I', ReaderCommand::WxId(ReaderCommand::ImportToAccounting)),
        wxAcceleratorEntry(wxACCEL_CTRL, 'P', ReaderCommand::WxId(ReaderCommand::Print)),
        wxAcceleratorEntry(wxACCEL_ALT, WXK_F4, ReaderCommand::WxId(ReaderCommand::Exit)),
        wxAcceleratorEntry(wxACCEL_CTRL, 'C', ReaderCommand::WxId(ReaderCommand::Copy)),
        wxAcceleratorEntry(wxACCEL_CTRL, 'A', ReaderCommand::WxId(ReaderCommand::SelectAll)),
        wxAcceleratorEntry(wxACCEL_CTRL | wxACCEL_SHIFT, 'A', ReaderCommand::WxId(ReaderCommand::ClearSelection)),
        wxAcceleratorEntry(wxACCEL_CTRL, 'F', ReaderCommand::WxId(ReaderCommand::Find)),
        wxAcceleratorEntry(wxACCEL_CTRL, 'K', ReaderCommand::WxId(ReaderCommand::Calculator)),
        wxAcceleratorEntry(wxACCEL_CTRL, 'B', ReaderCommand::WxId(ReaderCommand::StandardView)),
        wxAcceleratorEntry(wxACCEL_CTRL, 'D', ReaderCommand::WxId(ReaderCommand::DetailedView)),
    };
}

// CreateToolBarButtons makes the buttons from this list and RebuildMenus renews their texts from
// it. A command added here also wants a picture of its own in CreateToolBarButtons.
std::vector<int> CsMainFrame::ToolBarCommands()
{
    return {ReaderCommand::ImportToAccounting,
            0,
            ReaderCommand::FileOpen,
            ReaderCommand::Copy,
            ReaderCommand::Print,
            0,
            ReaderCommand::Find,
            ReaderCommand::CertificateInfo,
            ReaderCommand::Calculator};
}

void CsMainFrame::RebuildMenus()
{
    // The prompt becomes the item's help string, which wx shows in the status bar while the item
    // is highlighted.
    auto item = [](wxMenu* menu, int command, UINT text)
    { menu->Append(ReaderCommand::WxId(command), Text(text), ToWxText(Prompt(command).strPrompt)); };

    auto* file = new wxMenu;
    item(file, ReaderCommand::FileOpen, ReaderText::MenuOpen);
    item(file, ReaderCommand::FileClose, ReaderText::MenuClose);
    file->AppendSeparator();
    item(file, ReaderCommand::ShowSupplement, ReaderText::MenuShowSupplement);
    item(file, ReaderCommand::SaveSupplements, ReaderText::MenuSaveSupplements);
    file->AppendSeparator();
    item(file, ReaderCommand::ImportToAccounting, ReaderText::MenuImport);
    file->AppendSeparator();
    item(file, ReaderCommand::Print, ReaderText::MenuPrint);
    file->AppendSeparator();
    item(file, ReaderCommand::Exit, ReaderText::MenuExit);

    auto* edit = new wxMenu;
    item(edit, ReaderCommand::Copy, ReaderText::MenuCopy);
    edit->AppendSeparator();
    item(edit, ReaderCommand::SelectAll, ReaderText::MenuSelectAll);
    item(edit, ReaderCommand::ClearSelection, ReaderText::MenuClearSelection);
    edit->AppendSeparator();
    item(edit, ReaderCommand::Find, ReaderText::MenuFind);
    item(edit, ReaderCommand::RefreshView, ReaderText::MenuRefresh);

    auto* settings = new wxMenu;
    item(settings, ReaderCommand::Settings, ReaderText::MenuSettingsItem);
    item(settings, ReaderCommand::CertificateInfo, ReaderText::MenuCertificate);
    item(settings, ReaderCommand::Calculator, ReaderText::MenuCalculator);
    // The language items come with the language tables' menus; their place is this submenu.
    auto* language = new wxMenu;
    // Neighbouring radio items form one group, so checking one language unchecks the other. A
    // separator between them would break the group.
    language->AppendRadioItem(ReaderCommand::WxId(ReaderCommand::LanguageCzech), Text(ReaderText::MenuCzech));
    language->AppendRadioItem(ReaderCommand::WxId(ReaderCommand::LanguageSlovak), Text(ReaderText::MenuSlovak));
    settings->AppendSeparator();
    settings->AppendSubMenu(language, Text(ReaderText::MenuLanguage));

    auto* help = new wxMenu;
    item(help, ReaderCommand::HelpTopics, ReaderText::MenuHelpTopics);
    item(help, ReaderCommand::AppAbout, ReaderText::MenuAbout);

    auto* bar = new wxMenuBar;
    bar->Append(file, Text(ReaderText::MenuFile));
    bar->Append(edit, Text(ReaderText::MenuEdit));
    bar->Append(settings, Text(ReaderText::MenuSettings));
    bar->Append(help, Text(ReaderText::MenuHelp));
    // Fetched before SetMenuBar, after which GetMenuBar would return the new bar. SetMenuBar
    // detaches the old bar without deleting it, so it is deleted here; on the first call it is
    // null and the delete does nothing.
    wxMenuBar* old = GetMenuBar();
    SetMenuBar(bar);
    delete old;

    const std::vector<wxAcceleratorEntry> entries = AcceleratorEntries();
    SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(entries.size()), entries.data()));

    // The toolbar's tips and prompts come from the same texts as the menus' and follow a language switch with them.
    if (wxToolBar* tools = GetToolBar())
    {
        for (int command : ToolBarCommands())
        {
            if (command != 0)
            {
                const CsCommandPrompt prompt = Prompt(command);
                tools->SetToolShortHelp(ReaderCommand::WxId(command), ToWxText(prompt.strTooltip));
                tools->SetToolLongHelp(ReaderCommand::WxId(command), ToWxText(prompt.strPrompt));
            }
        }
    }
}

void CsMainFrame::ShowListBar(BOOL show)
{
    if (m_pBarSplitter == nullptr)
    {
        return;
    }
    if (show && !m_pBarSplitter->IsSplit())
    {
        // Unsplit hid the bar when it was removed, so it is shown again before it goes back beside
        // the document window.
        m_pListBar->Show();
        m_pBarSplitter->SplitVertically(m_pListBar, m_pChildFrame, m_iListBarWidth);
    }
    else if (!show && m_pBarSplitter->IsSplit())
    {
        // Read before Unsplit, after which there is no sash to ask. A bar dragged to 350 pixels
        // and then hidden comes back 350 wide.
        m_iListBarWidth = m_pBarSplitter->GetSashPosition();
        m_pBarSplitter->Unsplit(m_pListBar);
    }
    Layout();
}

int CsMainFrame::GetListBarWidth() const
{
    return m_pBarSplitter != nullptr && m_pBarSplitter->IsSplit() ? m_pBarSplitter->GetSashPosition()
                                                                  : m_iListBarWidth;
}

void CsMainFrame::OnBarSashChanging(wxSplitterEvent& event)
{
    // The bar is at least 200 and at most 600 pixels wide (scaled); the width it ends with is its default.
    const int width = CsListBar::ClampWidth(event.GetSashPosition());
    // The splitter takes the position back from the event, so the sash stops at the bound:
    // unscaled, a drag to 900 ends at 600 and one to 50 at 200.
    event.SetSashPosition(width);
    // A changing event is still a proposal, so the width is stored from the changed event alone.
    if (event.GetEventType() == wxEVT_SPLITTER_SASH_POS_CHANGED)
    {
        m_iListBarWidth = width;
    }
}

void CsMainFrame::CreateToolBarButtons()
{
    wxToolBar* bar = CreateToolBar(wxTB_HORIZONTAL | wxTB_FLAT);
    const wxSize size = FromDIP(wxSize(16, 16));
    auto bitmap = [&](int command)
    {
        // Theme icons by their freedesktop names where wx has no art of its own; a stock picture when the
        // theme lacks one.
        wxString art;
        switch (command)
        {
        case ReaderCommand::ImportToAccounting:
            art = wxS("document-send");
            break;
        case ReaderCommand::FileOpen:
            art = wxString::FromAscii(wxART_FILE_OPEN);
            break;
        case ReaderCommand::Copy:
            art = wxString::FromAscii(wxART_COPY);
            break;
        case ReaderCommand::Print:
            art = wxString::FromAscii(wxART_PRINT);
            break;
        case ReaderCommand::Find:
            art = wxString::FromAscii(wxART_FIND);
            break;
        case ReaderCommand::CertificateInfo:
            art = wxS("security-high");
            break;
        // Of the commands now in ToolBarCommands, Calculator alone gets here. A new one without a
        // case would show the same picture.
        default:
            art = wxS("accessories-calculator");
            break;
        }
        wxBitmap picture = wxArtProvider::GetBitmap(art, wxString::FromAscii(wxART_TOOLBAR), size);
        if (!picture.IsOk())
        {
            picture = wxArtProvider::GetBitmap(wxString::FromAscii(wxART_INFORMATION),
                                               wxString::FromAscii(wxART_TOOLBAR), size);
        }
        // When the theme lacks the stock picture too, a plain bitmap of the right size keeps the
        // button's place.
        if (!picture.IsOk())
        {
            picture = wxBitmap(size.GetWidth(), size.GetHeight());
        }
        return picture;
    };
    for (int command : ToolBarCommands())
    {
        if (command == 0)
        {
            bar->AddSeparator();
            continue;
        }
        const CsCommandPrompt prompt = Prompt(command);
        // The label is empty, so the button's words are its tooltip and long help, the two texts
        // RebuildMenus renews.
        bar->AddTool(ReaderCommand::WxId(command), wxString(), bitmap(command), ToWxText(prompt.strTooltip),
                     wxITEM_NORMAL);
        bar->SetToolLongHelp(ReaderCommand::WxId(command), ToWxText(prompt.strPrompt));
    }
    // The tools must be added before Realize, which lays them out.
    bar->Realize();
}

void CsMainFrame::OnDropFiles(const wxArrayString& files)
{
    if (files.IsEmpty() || GetReaderApp() == nullptr)
    {
        return;
    }
    const CString path(files[0].utf8_str().data());
    // When the first file fails this test the drop ends without a message, and the files after it
    // are not tried.
    if (CsFileUtils::FileExists(path))
    {
        // After the drop has finished: the open road may show a message box.
        CallAfter(
            [path]()
            {
                // The call runs after OnDropFiles has returned, so the path is captured by value
                // and the application reader is asked for again rather than kept from the earlier
                // test.
                if (GetReaderApp() != nullptr)
                {
                    GetReaderApp()->OpenInvoiceFile(path, TRUE);
                }
            });
    }
}

std::vector<wxWindow*> CsMainFrame::GetKeyboardPanes() const
{
    std::vector<wxWindow*> panes;
    const auto add = [&panes](wxWindow* pane)
    {
        // IsShownOnScreen also looks at the parents, so a tree inside a hidden list bar drops out
        // although the tree itself was not hidden.
        if (pane != nullptr && pane->IsShownOnScreen())
        {
            panes.push_back(pane);
        }
    };
    if (m_pListBar != nullptr)
    {
        add(m_pListBar->GetFolderTree());
        add(m_pListBar->GetDocumentTree());
    }
    if (m_pChildFrame != nullptr)
    {
        add(m_pChildFrame->GetDocumentPane());
        add(m_pChildFrame->GetStatusPane());
    }
    return panes;
}

BOOL CsMainFrame::MoveFocusBetweenPanes(bool forward, BOOL fromPaneOnly)
{
    const std::vector<wxWindow*> panes = GetKeyboardPanes();
    if (panes.empty())
    {
        return FALSE;
    }
    const auto holder = std::find_if(panes.begin(), panes.end(),
                                     [](wxWindow* pane) { return CsReaderViewBase::HasFocusWithin(pane) != FALSE; });
    if (holder == panes.end() && fromPaneOnly)
    {
        return FALSE;
    }
    const auto count = static_cast<std::ptrdiff_t>(panes.size());
    std::ptrdiff_t next = 0;
    if (holder == panes.end())
    {
        // From outside the panes, forward enters at the first and backward at the last.
        next = forward ? 0 : count - 1;
    }
    else
    {
        // Going back adds count - 1 instead of taking 1 away, since the remainder of a negative
        // number would be negative. With four panes, back from 0 gives (0 + 3) % 4 = 3, and
        // forward from 3 gives (3 + 1) % 4 = 0.
        next = ((holder - panes.begin()) + (forward ? 1 : count - 1)) % count;
    }
    wxWindow* pane = panes[static_cast<std::size_t>(next)];
    ShowTreeFocus(pane);
    // For a browser pane the page inside gets the focus, since the window around it does not take
    // the keys.
    FocusTarget(pane)->SetFocus();
    return TRUE;
}

std::vector<wxWindow*> CsMainFrame::GetTabStops() const
{
    std::vector<wxWindow*> stops;
    for (wxWindow* pane : GetKeyboardPanes())
    {
        // A reader view may give several stops or none; other panes, the trees, are one stop
        // themselves. Adding them pane by pane keeps the reading order.
        if (auto* view = dynamic_cast<CsReaderViewBase*>(pane))
        {
            const std::vector<wxWindow*> own = view->GetTabStops();
            stops.insert(stops.end(), own.begin(), own.end());
        }
        else
        {
            stops.push_back(pane);
        }
    }
    return stops;
}

BOOL CsMainFrame::MoveFocusByTab(bool forward)
{
    const std::vector<wxWindow*> panes = GetKeyboardPanes();
    const auto holder = std::find_if(panes.begin(), panes.end(),
                                     [](wxWindow* pane) { return CsReaderViewBase::HasFocusWithin(pane) != FALSE; });
    if (holder == panes.end())
    {
        return FALSE;
    }
    const std::vector<wxWindow*> stops = GetTabStops();
    // The focus on no stop of its pane (the pane's own window around a page) counts as on the pane's first.
    auto at = std::find_if(stops.begin(), stops.end(),
                           [](wxWindow* stop) { return CsReaderViewBase::HasFocusWithin(stop) != FALSE; });
    if (at == stops.end())
    {
        // Takes the first stop that is the holding pane or lies inside it.
        at = std::find_if(stops.begin(), stops.end(),
                          [pane = *holder](wxWindow* stop) { return stop == pane || pane->IsDescendant(stop); });
    }
    // Reached when the pane that holds the focus offers no stop, so there is no place to count
    // from.
    if (at == stops.end())
    {
        return FALSE;
    }
    const auto count = static_cast<std::ptrdiff_t>(stops.size());
    // Wraps as in MoveFocusBetweenPanes. With five stops and the focus counted as on stop 2,
    // forward gives 3 and backward (2 + 4) % 5 = 1.
    const std::ptrdiff_t next = ((at - stops.begin()) + (forward ? 1 : count - 1)) % count;
    wxWindow* stop = stops[static_cast<std::size_t>(next)];
    ShowTreeFocus(stop);
    // The stop gets the focus directly, without FocusTarget: the views name the exact windows that
    // are to take it.
    stop->SetFocus();
    return TRUE;
}
