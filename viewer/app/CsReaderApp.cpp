// SPDX-License-Identifier: MIT
#include "viewer/app/CsReaderApp.h"

#include "common/CsFileUtils.h"
#include "common/CsText.h"
#include "platform/CException.h"
#include "platform/StringTable.h"
#include "viewer/app/CsChildFrame.h"
#include "viewer/app/CsISDOCView.h"
#include "viewer/app/CsLectorix.h"
#include "viewer/app/CsMainFrame.h"
#include "viewer/app/CsReaderLanguage.h"
#include "viewer/app/CsReaderSettings.h"
#include "viewer/app/CsStatusView.h"
#include "viewer/app/CsTempFolder.h"
#include "viewer/app/ReaderCommandIds.h"
#include "viewer/app/ReaderResources.h"
#include "viewer/toolkit/CsDPI.h"

#include <wx/cmdline.h>
#include <wx/filedlg.h>
#include <wx/html/helpctrl.h>
#include <wx/msgdlg.h>

#include <exception>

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
} // namespace

CsReaderApp* GetReaderApp()
{
    return dynamic_cast<CsReaderApp*>(wxApp::GetInstance());
}

CsReaderApp::CsReaderApp() : m_pSettings(std::make_shared<CsReaderSettings>())
{
    m_pReader = std::make_unique<CsLectorix>(m_pSettings);
    CsReaderViewBase::SetHeaderReader(m_pReader.get());
}

CsReaderApp::~CsReaderApp()
{
    CsReaderViewBase::SetHeaderReader(nullptr);
}

bool CsReaderApp::OnInit()
{
    wxCmdLineParser parser(argc, argv);
    parser.AddParam(wxS("file"), wxCMD_LINE_VAL_STRING, wxCMD_LINE_PARAM_OPTIONAL);
    if (parser.Parse(true) != 0)
    {
        return false;
    }
    const CString file = parser.GetParamCount() > 0 ? FromWx(parser.GetParam(0)) : CString();
    return InitInstance(file) != FALSE;
}

int CsReaderApp::OnExit()
{
    CsTempFolder::Remove();
    return wxApp::OnExit();
}

BOOL CsReaderApp::InitInstance(const CString& file)
{
    CsDPI::Startup();
    m_pSettings->Load(CsReaderSettings::IniFilePath());
    DetectLanguage();
    LoadResourceLibraries();
    BindCommands();

    m_pMainFrame = new CsMainFrame();
    if (!m_pMainFrame->Create())
    {
        m_pMainFrame->Destroy();
        m_pMainFrame = nullptr;
        return FALSE;
    }
    SetTopWindow(m_pMainFrame);
    m_pMainFrame->Maximize();
    m_pMainFrame->Show();
    m_pMainFrame->SetTitle(ToWx(LoadResString(ReaderText::AppTitle)));
    if (!file.IsEmpty())
    {
        const CString path =
            CsFileUtils::IsAbsolutePath(file) ? file : CsFileUtils::CombinePath(CsFileUtils::GetCurrentFolder(), file);
        if (CsFileUtils::FileExists(path))
        {
            OpenFile(path);
        }
    }
    if (CsChildFrame* child = GetActiveChildFrame())
    {
        child->SetStatusRowPercent(15);
    }
    return TRUE;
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
    CsReaderLanguage::WriteStoredLanguage(m_iLanguage);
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
    if (m_pMainFrame != nullptr)
    {
        m_pMainFrame->RebuildMenus();
    }
    if (!m_strCurrentPath.IsEmpty())
    {
        OpenFile(m_strCurrentPath);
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
    wxMessageBox(ToWx(text), ToWx(LoadResString(ReaderText::AppTitle)), wxOK, m_pMainFrame);
}

void CsReaderApp::ReportPageNotWritten()
{
    CString message;
    message.Format(LoadResString(ReaderText::PageNotWritten).GetString(), CsTempFolder::GetPath().GetString());
    ShowMessage(message);
}

void CsReaderApp::OpenInvoiceFile(CString path, BOOL)
{
    CsChildFrame* child = GetActiveChildFrame();
    if (child == nullptr || child->GetStatusPane() == nullptr)
    {
        return;
    }
    CsStatusView* status = child->GetStatusPane();
    status->ClearRecords();
    CString opening;
    opening.Format(LoadResString(ReaderText::OpeningFile).GetString(), path.GetString());
    status->AddMessage(CsStatusRecord::Trace, opening, FALSE);

    CsReaderResult result = m_pReader->Open(path);
    if (result.IsOk())
    {
        m_strCurrentPath = path;
        result.AddRecord(CsStatusRecord::Info, LoadResString(ReaderText::OpenSucceeded));
        result.AddRecord(CsStatusRecord::Info,
                         CsText::Concat(LoadResString(ReaderText::LocalCurrency), m_pReader->GetLocalCurrencyCode()));
        m_pSettings->SelectReportTemplate(m_pReader->IsLocalCurrencyEur() ? 1 : 0, m_iLanguage);
        AddSignatureStatusLine(m_pReader->VerifySignature());
        child->SwitchView(CsViewKind::Invoice);
        if (child->GetDocumentPane() != nullptr)
        {
            child->GetDocumentPane()->ShowFile(m_pReader->GetDisplayPath());
        }
        const CsReaderResult rules = m_pReader->ValidateBusinessRules();
        result.Append(rules.GetRecords());
        if (child->GetDocumentPane() != nullptr)
        {
            child->GetDocumentPane()->Refresh();
        }
    }
    else
    {
        m_strCurrentPath.Empty();
        CString message;
        message.Format(LoadResString(ReaderText::CannotOpenFile).GetString(), path.GetString());
        result.AddRecord(CsStatusRecord::Error, message);
        CloseDocument(FALSE);
        ShowMessage(message);
    }
    status->SetRecords(result.GetRecords());
}

void CsReaderApp::CloseDocument(BOOL clearStatus)
{
    m_pReader->Close();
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
    // The document library's texts of the signature states (1516-1521) come with its resource manager; until
    // then the pane's band texts say the same.
    int type = CsStatusRecord::Error;
    UINT text = ReaderText::SignatureInvalid;
    switch (state)
    {
    case 0:
        text = ReaderText::SignatureUnchecked;
        break;
    case 2:
        type = CsStatusRecord::Info;
        text = ReaderText::SignatureOk;
        break;
    case 4:
        type = CsStatusRecord::Warning;
        break;
    default:
        break;
    }
    child->GetStatusPane()->AddMessage(type, LoadResString(text), FALSE);
}

void CsReaderApp::BindCommands()
{
    Bind(wxEVT_MENU, &CsReaderApp::OnFileOpen, this, ReaderCommand::WxId(ReaderCommand::FileOpen));
    Bind(wxEVT_MENU, &CsReaderApp::OnFileClose, this, ReaderCommand::WxId(ReaderCommand::FileClose));
    Bind(wxEVT_UPDATE_UI, &CsReaderApp::OnUpdateFileClose, this, ReaderCommand::WxId(ReaderCommand::FileClose));
    for (int id : {ReaderCommand::WxId(ReaderCommand::Print), ReaderCommand::WxId(ReaderCommand::Copy),
                   ReaderCommand::WxId(ReaderCommand::Cut), ReaderCommand::WxId(ReaderCommand::SelectAll),
                   ReaderCommand::WxId(ReaderCommand::ClearSelection), ReaderCommand::WxId(ReaderCommand::Find)})
    {
        Bind(wxEVT_MENU, &CsReaderApp::OnBrowserCommand, this, id);
        Bind(wxEVT_UPDATE_UI, &CsReaderApp::OnUpdateBrowserCommand, this, id);
    }
    Bind(wxEVT_MENU, &CsReaderApp::OnLanguage, this, ReaderCommand::WxId(ReaderCommand::LanguageCzech),
         ReaderCommand::WxId(ReaderCommand::LanguageSlovak));
    Bind(wxEVT_UPDATE_UI, &CsReaderApp::OnUpdateLanguage, this, ReaderCommand::WxId(ReaderCommand::LanguageCzech),
         ReaderCommand::WxId(ReaderCommand::LanguageSlovak));
    Bind(wxEVT_MENU, &CsReaderApp::OnRefreshView, this, ReaderCommand::WxId(ReaderCommand::RefreshView));
    Bind(wxEVT_MENU, &CsReaderApp::OnHelp, this, ReaderCommand::WxId(ReaderCommand::HelpTopics));
    Bind(wxEVT_MENU, &CsReaderApp::OnAppAbout, this, ReaderCommand::WxId(ReaderCommand::AppAbout));
    Bind(wxEVT_MENU, &CsReaderApp::OnExitCommand, this, ReaderCommand::WxId(ReaderCommand::Exit));
}

void CsReaderApp::RunCommand(const std::function<void()>& command)
{
    try
    {
        command();
    }
    catch (CException* e)
    {
        const CString text = e->GetErrorText();
        e->Delete();
        ShowMessage(text);
    }
    catch (const std::exception& e)
    {
        ShowMessage(CString(e.what()));
    }
}

void CsReaderApp::OnFileOpen(wxCommandEvent&)
{
    RunCommand(
        [this]()
        {
            wxFileDialog dialog(m_pMainFrame, ToWx(LoadResString(ReaderText::OpenDialogTitle)), wxEmptyString,
                                wxEmptyString, ToWx(LoadResString(ReaderText::OpenDialogFilter)),
                                wxFD_OPEN | wxFD_FILE_MUST_EXIST);
            if (dialog.ShowModal() == wxID_OK)
            {
                OpenInvoiceFile(FromWx(dialog.GetPath()), TRUE);
            }
        });
}

void CsReaderApp::OnFileClose(wxCommandEvent&)
{
    RunCommand([this]() { CloseDocument(TRUE); });
}

void CsReaderApp::OnUpdateFileClose(wxUpdateUIEvent& event)
{
    CsChildFrame* child = GetActiveChildFrame();
    event.Enable(child != nullptr && child->GetDocumentPane() != nullptr &&
                 child->GetDocumentPane()->GetViewKind() != CsViewKind::Wallpaper);
}

void CsReaderApp::OnBrowserCommand(wxCommandEvent& event)
{
    CsChildFrame* child = GetActiveChildFrame();
    CsISDOCView* pane = child != nullptr ? child->GetISDOCPane() : nullptr;
    if (pane == nullptr)
    {
        return;
    }
    switch (event.GetId())
    {
    case ReaderCommand::WxId(ReaderCommand::Print):
        pane->PrintDocument();
        break;
    case ReaderCommand::WxId(ReaderCommand::Copy):
        pane->Copy();
        break;
    case ReaderCommand::WxId(ReaderCommand::Cut):
        pane->Cut();
        break;
    case ReaderCommand::WxId(ReaderCommand::SelectAll):
        pane->SelectAll();
        break;
    case ReaderCommand::WxId(ReaderCommand::ClearSelection):
        pane->ClearSelection();
        break;
    case ReaderCommand::WxId(ReaderCommand::Find):
        pane->Find();
        break;
    default:
        break;
    }
}

void CsReaderApp::OnUpdateBrowserCommand(wxUpdateUIEvent& event)
{
    if (m_pMainFrame == nullptr)
    {
        return;
    }
    CsChildFrame* child = GetActiveChildFrame();
    event.Enable(child != nullptr && child->GetDocumentPane() != nullptr &&
                 child->GetDocumentPane()->GetViewKind() == CsViewKind::Invoice && m_pReader->IsLoaded());
}

void CsReaderApp::OnLanguage(wxCommandEvent& event)
{
    const int language = event.GetId() == ReaderCommand::WxId(ReaderCommand::LanguageSlovak) ? 1 : 0;
    RunCommand([this, language]() { SetLanguage(language); });
}

void CsReaderApp::OnUpdateLanguage(wxUpdateUIEvent& event)
{
    event.Check((event.GetId() == ReaderCommand::WxId(ReaderCommand::LanguageSlovak) ? 1 : 0) == m_iLanguage);
}

void CsReaderApp::OnRefreshView(wxCommandEvent&)
{
    RunCommand(
        [this]()
        {
            CsChildFrame* child = GetActiveChildFrame();
            if (child != nullptr && child->GetISDOCPane() != nullptr)
            {
                CsISDOCView* pane = child->GetISDOCPane();
                pane->ShowFile(pane->GetCurrentPath());
            }
        });
}

void CsReaderApp::OnHelp(wxCommandEvent&)
{
    RunCommand(
        [this]()
        {
            if (!CsFileUtils::FileExists(m_strHelpFilePath))
            {
                CString message;
                message.Format(LoadResString(ReaderText::HelpFileMissing).GetString(), m_strHelpFilePath.GetString());
                ShowMessage(message);
                return;
            }
            if (!m_pHelp)
            {
                m_pHelp = std::make_unique<wxHtmlHelpController>(wxHF_DEFAULT_STYLE, m_pMainFrame);
            }
            if (m_pHelp->AddBook(wxFileName(ToWx(m_strHelpFilePath))))
            {
                m_pHelp->DisplayContents();
            }
        });
}

void CsReaderApp::OnAppAbout(wxCommandEvent&)
{
    RunCommand([this]() { ShowMessage(LoadResString(ReaderText::AppTitle) + " " + VELMORA_VERSION); });
}

void CsReaderApp::OnExitCommand(wxCommandEvent&)
{
    if (m_pMainFrame != nullptr)
    {
        m_pMainFrame->Close();
    }
}
