// SPDX-License-Identifier: MIT
#include "viewer/app/CsMainFrame.h"

#include "common/CsFileUtils.h"
#include "viewer/app/CsChildFrame.h"
#include "viewer/app/CsReaderApp.h"
#include "viewer/app/ReaderCommandIds.h"
#include "viewer/app/ReaderResources.h"

#include <wx/artprov.h>
#include <wx/dnd.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/toolbar.h>

namespace
{
wxString Text(UINT id)
{
    return wxString::FromUTF8(LoadResString(id).GetString());
}

class CsDropTarget : public wxFileDropTarget
{
public:
    explicit CsDropTarget(CsMainFrame* frame) : m_pFrame(frame) {}
    bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& files) override
    {
        m_pFrame->OnDropFiles(files);
        return true;
    }

private:
    CsMainFrame* m_pFrame;
};
} // namespace

CsMainFrame::CsMainFrame()
    : wxFrame(nullptr, wxID_ANY, Text(ReaderText::AppTitle), wxDefaultPosition, wxSize(1100, 780))
{
}

BOOL CsMainFrame::Create()
{
    RebuildMenus();
    CreateToolBarButtons();
    m_pChildFrame = new CsChildFrame(this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_pChildFrame, 1, wxEXPAND);
    SetSizer(sizer);
    if (!m_pChildFrame->OnCreateClient())
    {
        return FALSE;
    }
    SetDropTarget(new CsDropTarget(this));
    return TRUE;
}

void CsMainFrame::RebuildMenus()
{
    auto* file = new wxMenu;
    file->Append(ReaderCommand::WxId(ReaderCommand::FileOpen), Text(ReaderText::MenuOpen));
    file->Append(ReaderCommand::WxId(ReaderCommand::FileClose), Text(ReaderText::MenuClose));
    file->AppendSeparator();
    file->Append(ReaderCommand::WxId(ReaderCommand::Print), Text(ReaderText::MenuPrint));
    file->AppendSeparator();
    file->Append(ReaderCommand::WxId(ReaderCommand::Exit), Text(ReaderText::MenuExit));

    auto* edit = new wxMenu;
    edit->Append(ReaderCommand::WxId(ReaderCommand::Copy), Text(ReaderText::MenuCopy));
    edit->AppendSeparator();
    edit->Append(ReaderCommand::WxId(ReaderCommand::SelectAll), Text(ReaderText::MenuSelectAll));
    edit->Append(ReaderCommand::WxId(ReaderCommand::ClearSelection), Text(ReaderText::MenuClearSelection));
    edit->AppendSeparator();
    edit->Append(ReaderCommand::WxId(ReaderCommand::Find), Text(ReaderText::MenuFind));
    edit->Append(ReaderCommand::WxId(ReaderCommand::RefreshView), Text(ReaderText::MenuRefresh));

    auto* language = new wxMenu;
    language->AppendRadioItem(ReaderCommand::WxId(ReaderCommand::LanguageCzech), Text(ReaderText::MenuCzech));
    language->AppendRadioItem(ReaderCommand::WxId(ReaderCommand::LanguageSlovak), Text(ReaderText::MenuSlovak));
    auto* settings = new wxMenu;
    settings->AppendSubMenu(language, Text(ReaderText::MenuLanguage));

    auto* help = new wxMenu;
    help->Append(ReaderCommand::WxId(ReaderCommand::HelpTopics), Text(ReaderText::MenuHelpTopics));
    help->Append(ReaderCommand::WxId(ReaderCommand::AppAbout), Text(ReaderText::MenuAbout));

    auto* bar = new wxMenuBar;
    bar->Append(file, Text(ReaderText::MenuFile));
    bar->Append(edit, Text(ReaderText::MenuEdit));
    bar->Append(settings, Text(ReaderText::MenuSettings));
    bar->Append(help, Text(ReaderText::MenuHelp));
    wxMenuBar* old = GetMenuBar();
    SetMenuBar(bar);
    delete old;
}

void CsMainFrame::CreateToolBarButtons()
{
    wxToolBar* bar = CreateToolBar(wxTB_HORIZONTAL | wxTB_FLAT);
    const wxSize size = FromDIP(wxSize(16, 16));
    auto tool = [&](int id, const wxArtID& art, UINT text)
    {
        wxString label = Text(text).BeforeFirst('\t');
        label.Replace(wxS("&"), wxString());
        bar->AddTool(id, label, wxArtProvider::GetBitmap(art, wxString::FromAscii(wxART_TOOLBAR), size), label);
    };
    tool(ReaderCommand::WxId(ReaderCommand::FileOpen), wxString::FromAscii(wxART_FILE_OPEN), ReaderText::MenuOpen);
    tool(ReaderCommand::WxId(ReaderCommand::Copy), wxString::FromAscii(wxART_COPY), ReaderText::MenuCopy);
    tool(ReaderCommand::WxId(ReaderCommand::Print), wxString::FromAscii(wxART_PRINT), ReaderText::MenuPrint);
    bar->AddSeparator();
    tool(ReaderCommand::WxId(ReaderCommand::Find), wxString::FromAscii(wxART_FIND), ReaderText::MenuFind);
    bar->Realize();
}

void CsMainFrame::OnDropFiles(const wxArrayString& files)
{
    if (files.IsEmpty() || GetReaderApp() == nullptr)
    {
        return;
    }
    const CString path(files[0].utf8_str().data());
    if (CsFileUtils::FileExists(path))
    {
        // After the drop has finished: the open road may show a message box.
        CallAfter(
            [path]()
            {
                if (GetReaderApp() != nullptr)
                {
                    GetReaderApp()->OpenInvoiceFile(path, TRUE);
                }
            });
    }
}
