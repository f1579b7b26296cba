// SPDX-License-Identifier: MIT
// The application's attachment commands: the File menu's popups, opening a copy with the desktop's opener, saving
// one attachment under a name the user chooses, and saving all into a folder.
#include "common/CsFileUtils.h"
#include "isdoc/io/CsISDOCResMgr.h"
#include "viewer/app/CsFailureTexts.h"
#include "viewer/app/CsLectorix.h"
#include "viewer/app/CsListBar.h"
#include "viewer/app/CsMainFrame.h"
#include "viewer/app/CsReaderApp.h"
#include "viewer/app/CsReaderSettings.h"
#include "viewer/app/CsSupplementFiles.h"
#include "viewer/app/CsSupplementOpener.h"
#include "viewer/app/CsSupplementPlaceholders.h"
#include "viewer/app/CsSupplementSaver.h"
#include "viewer/app/CsVisibleText.h"
#include "viewer/app/ReaderCommandIds.h"
#include "viewer/app/ReaderCommandTexts.h"
#include "viewer/app/ReaderResources.h"
#include "viewer/toolkit/CQvnMsgBox.h"
#include "viewer/toolkit/CsDirDialog.h"
#include "viewer/toolkit/CsFileDialogBase.h"

#include <sys/stat.h>
#include <wx/menu.h>

#include <algorithm>
#include <cerrno>
#include <set>

namespace
{
wxString Text(UINT id)
{
    return wxString::FromUTF8(LoadResString(id).GetString());
}

// The text with the id's inserts: names and paths, each of which may come from the document, so each is shown with
// its bidirectional controls as U+FFFD and isolated from the sentence around it.
CString Formatted(UINT id, const CString& first, const CString& second = CString())
{
    CString text;
    text.Format(LoadResString(id).GetString(), CsVisibleText::Isolated(first).GetString(),
                CsVisibleText::Isolated(second).GetString());
    return text;
}

// The folder that could not be made and the system's reason (error, an errno value read right after the failure).
CString FolderNotMade(const CString& folder, int error)
{
    // The folder (made of the document's values) stands isolated; the reason is the system's own.
    CString text;
    text.Format(LoadResString(ReaderText::SupplementFolderNotMade).GetString(),
                CsVisibleText::Isolated(folder).GetString(), CsFailureTexts::SystemReason(error).GetString());
    return text;
}

// Why the attachment was not saved at target: the system's reason where it names one (error, or the refusal a new
// file there meets now), else the plain statement.
CString NotSaved(const CString& name, const CString& target, int error)
{
    if (error == 0)
    {
        error = CsFailureTexts::NewFileRefusal(target);
    }
    if (error == 0)
    {
        return Formatted(ReaderText::SupplementNotSaved, name, target);
    }
    CString text;
    text.Format(LoadResString(ReaderText::SupplementNotSavedBecause).GetString(),
                CsVisibleText::Isolated(name).GetString(), CsVisibleText::Isolated(target).GetString(),
                CsFailureTexts::SystemReason(error).GetString());
    return text;
}

bool Exists(const CString& path)
{
    struct stat info
    {
    };
    return ::lstat(path.GetString(), &info) == 0;
}

// Puts a popup in place of the File menu's item with the identifier; FALSE when there is no such item.
bool ReplaceWithPopup(wxMenu* file, int id, wxMenu* popup, const wxString& title)
{
    size_t position = 0;
    wxMenuItem* item = file->FindChildItem(id, &position);
    if (item == nullptr)
    {
        delete popup;
        return false;
    }
    file->Destroy(item);
    file->Insert(position, wxID_ANY, title, popup);
    return true;
}
} // namespace

int FillSupplementMenu(wxMenu* popup, int base, const CsLectorix& reader)
{
    int appended = 0;
    const int count = std::min(reader.GetSupplementCount(), ReaderCommand::MaxSupplementItems);
    for (int i = 0; i < count; ++i)
    {
        if (!reader.SupplementExists(i))
        {
            continue;
        }
        // The name is shown as it is, but for its bidirectional controls: "&" would otherwise mark a mnemonic.
        wxString label = wxString::FromUTF8(
            CsVisibleText::Shown(CsFileUtils::GetFileName(reader.GetSupplementName(i), TRUE)).GetString());
        label.Replace(wxS("&"), wxS("&&"));
        popup->Append(base + i, label);
        ++appended;
    }
    return appended;
}

void CsReaderApp::RebuildMenus()
{
    if (m_pMainFrame == nullptr)
    {
        return;
    }
    m_pMainFrame->RebuildMenus();
    wxMenuBar* bar = m_pMainFrame->GetMenuBar();
    if (bar == nullptr || bar->GetMenuCount() == 0 || !m_pReader->IsPackage())
    {
        return;
    }
    wxMenu* file = bar->GetMenu(0);
    auto* open = new wxMenu;
    FillSupplementMenu(open, ReaderCommand::OpenSupplementBase, *m_pReader);
    ReplaceWithPopup(file, ReaderCommand::WxId(ReaderCommand::ShowSupplement), open, Text(ReaderText::MenuShowSupplement));
    auto* save = new wxMenu;
    if (FillSupplementMenu(save, ReaderCommand::SaveSupplementBase, *m_pReader) > 0)
    {
        save->Append(ReaderCommand::SaveAllSupplements, Text(ReaderText::SaveAllSupplements));
    }
    ReplaceWithPopup(file, ReaderCommand::WxId(ReaderCommand::SaveSupplements), save,
                     Text(ReaderText::MenuSaveSupplements));
}

void CsReaderApp::BindSupplementCommands()
{
    Bind(wxEVT_MENU, &CsReaderApp::OnOpenSupplement, this, ReaderCommand::OpenSupplementBase,
         ReaderCommand::OpenSupplementBase + ReaderCommand::MaxSupplementItems);
    Bind(wxEVT_MENU, &CsReaderApp::OnSaveSupplement, this, ReaderCommand::SaveSupplementBase,
         ReaderCommand::SaveSupplementBase + ReaderCommand::MaxSupplementItems);
    Bind(wxEVT_MENU, &CsReaderApp::OnSaveAllSupplements, this, ReaderCommand::SaveAllSupplements);
}

void CsReaderApp::OnOpenSupplement(wxCommandEvent& event)
{
    const int index = event.GetId() - ReaderCommand::OpenSupplementBase;
    RunCommand(event.GetId(), [this, index]() { OpenSupplement(index, CString()); });
}

BOOL CsReaderApp::OpenSupplement(int index, const CString& copy)
{
    if (!ConfirmSupplementUse(index, FALSE))
    {
        return FALSE;
    }
    const CString name = m_pReader->GetSupplementFileName(index);
    CString path = copy;
    if (path.IsEmpty())
    {
        BOOL declined = FALSE;
        const auto write = [this, index, &path]()
        {
            path = m_pReader->OpenSupplementTemp(index);
            return path.IsEmpty() ? FALSE : TRUE;
        };
        if (!WriteCheckedSupplement(index, FALSE, write, declined) && declined)
        {
            return FALSE;
        }
    }
    if (path.IsEmpty())
    {
        ShowMessage(m_pReader->GetSupplementFailure(index));
        return FALSE;
    }
    return CsSupplementOpener::Open(path, name);
}

void CsReaderApp::OnSaveSupplement(wxCommandEvent& event)
{
    const int index = event.GetId() - ReaderCommand::SaveSupplementBase;
    RunCommand(event.GetId(), [this, index]() { SaveSupplementAs(index); });
}

void CsReaderApp::OnSaveAllSupplements(wxCommandEvent& event)
{
    RunCommand(event.GetId(), [this]() { SaveAllSupplements(); });
}

CString CsReaderApp::PrepareSupplementFolder() const
{
    CString folder = m_pSettings->GetSupplementStorage();
    if (ContainsPlaceholder(folder))
    {
        folder = ReplacePlaceholders(folder, m_pReader->GetDocumentFacts());
    }
    return folder;
}

CString CsReaderApp::MakeSupplementFolder() const
{
    // A dialog given a folder that does not exist starts in the nearest one that does, which for the default pattern
    // is the settings folder: the attachments would land beside the settings file. A relative pattern names no place
    // to make; its dialogs start where the toolkit puts them.
    const CString folder = PrepareSupplementFolder();
    if (CsFileUtils::IsAbsolutePath(folder))
    {
        CsFileUtils::CreateFolderTree(folder);
    }
    return ExistingFolderOf(folder);
}

CString CsReaderApp::ExistingFolderOf(const CString& folder)
{
    return CsReaderSettings::NearestExistingFolder(folder);
}

BOOL CsReaderApp::WriteCheckedSupplement(int index, BOOL save, const std::function<BOOL()>& write, BOOL& declined)
{
    declined = FALSE;
    const BOOL changedBefore = m_pReader->IsSupplementChanged(index);
    if (write())
    {
        return TRUE;
    }
    if (changedBefore || !m_pReader->IsSupplementChanged(index))
    {
        return FALSE;
    }
    if (CsListBar* bar = GetListBar())
    {
        bar->ShowSupplementProblem(index, m_pReader->GetSupplementProblem(index));
    }
    if (!ConfirmSupplementUse(index, save))
    {
        declined = TRUE;
        return FALSE;
    }
    return write();
}

BOOL CsReaderApp::ConfirmSupplementUse(int index, BOOL save)
{
    const CsIDSupplement::CheckState state = m_pReader->GetSupplementCheckState(index);
    switch (CsSupplementUsePolicy::Decide(state))
    {
    case CsSupplementUsePolicy::Use:
        return TRUE;
    case CsSupplementUsePolicy::Refuse:
    {
        ShowMessage(m_pReader->GetSupplementFailure(index));
        return FALSE;
    }
    case CsSupplementUsePolicy::Ask:
        break;
    }
    // A changed attachment is named as changed; one whose digest could not be checked as unverified.
    const UINT text = state == CsIDSupplement::csDigestMismatch ? (save ? 1567 : 1566) : (save ? 1569 : 1568);
    CString question;
    question.Format(CsISDOCResMgr::LoadStringA(text).GetString(),
                    CsVisibleText::Isolated(m_pReader->GetSupplementName(index)).GetString());
    return CQvnMsgBox::ShowAppMessageBox(question, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2, 0) == IDYES ? TRUE
                                                                                                          : FALSE;
}

void CsReaderApp::SaveSupplementAs(int index)
{
    const CString name = m_pReader->GetSupplementFileName(index);
    if (name.IsEmpty())
    {
        // An attachment whose name gives no file name ("..", a trailing "/", control characters) cannot be saved
        // under it: told as "Uložit vše..." tells it, with the attachments folder the dialog would have offered.
        if (m_pReader->IsPackage() && index >= 0 && index < m_pReader->GetSupplementCount())
        {
            ShowMessage(Formatted(ReaderText::SupplementsNotSaved, PrepareSupplementFolder(),
                                  m_pReader->GetSupplementName(index)));
        }
        return;
    }
    if (!ConfirmSupplementUse(index, TRUE))
    {
        return;
    }
    const CString folder = MakeSupplementFolder();
    CsSaveFileDialog dialog(Formatted(ReaderText::SaveSupplementTitle, name),
                            LoadResString(ReaderText::SaveSupplementFilter));
    dialog.SetInitialFolder(folder);
    // The title names the attachment as the tree does; the name offered is the one a file can carry.
    const CString fileName = SupplementFileName(m_pReader->GetSupplementName(index));
    dialog.SetFileName(fileName);
    if (dialog.DoModal() != IDOK || dialog.GetPathName().IsEmpty())
    {
        return;
    }
    const CString chosen = dialog.GetPathName();
    const CString target = CsSupplementSaver::CompleteTarget(chosen, fileName);
    // The dialog asked about replacing the name the user chose; a name completed here is asked about now.
    BOOL replace = Exists(chosen) ? TRUE : FALSE;
    if (target != chosen)
    {
        replace = FALSE;
        if (Exists(target))
        {
            if (CQvnMsgBox::ShowAppMessageBox(Formatted(ReaderText::SupplementReplace, target),
                                              MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, 0) != IDYES)
            {
                return;
            }
            replace = TRUE;
        }
    }
    // The target's folder is made only now that something is written into it.
    errno = 0;
    if (!CsFileUtils::CreateFolderTree(CsFileUtils::GetFolderPart(target)))
    {
        ShowMessage(NotSaved(name, target, errno));
        return;
    }
    if (!CsSupplementSaver::LiesDirectlyIn(target, CsFileUtils::GetFolderPart(target)))
    {
        ShowMessage(Formatted(ReaderText::SupplementTargetOutside, name, target));
        return;
    }
    BOOL declined = FALSE;
    if (!WriteCheckedSupplement(
            index, TRUE, [&]() { return m_pReader->ExtractSupplementTo(index, target, replace) ? TRUE : FALSE; },
            declined))
    {
        if (declined)
        {
            return;
        }
        const CString problem = m_pReader->GetSupplementProblem(index);
        ShowMessage(problem.IsEmpty() ? NotSaved(name, target, 0) : problem);
    }
}

void CsReaderApp::SaveSelectedSupplement()
{
    wxTreeCtrl* tree = GetDocumentTree();
    CsListBar* bar = GetListBar();
    if (tree == nullptr || bar == nullptr)
    {
        return;
    }
    const int data = bar->GetItemData(tree->GetSelection());
    if (data >= 0)
    {
        SaveSupplementAs(data);
    }
}

void CsReaderApp::SaveAllSupplements()
{
    // The document's own folder is made before the dialog offers it. Were it started in the nearest folder that
    // exists, the dialog would offer the folder shared by every document, and one OK would put this document's
    // attachments loose among the others': a folder that cannot be made is told instead, and nothing is written.
    const CString pattern = PrepareSupplementFolder();
    if (CsFileUtils::IsAbsolutePath(pattern) && !CsFileUtils::CreateFolderTree(pattern))
    {
        ShowMessage(FolderNotMade(pattern, errno));
        return;
    }
    CsDirDialog dialog(LoadResString(ReaderText::ChooseSupplementFolder), ExistingFolderOf(pattern));
    if (dialog.DoModal() != IDOK || dialog.GetPath().IsEmpty())
    {
        return;
    }
    if (!CsFileUtils::CreateFolderTree(dialog.GetPath()))
    {
        ShowMessage(FolderNotMade(dialog.GetPath(), errno));
        return;
    }
    std::set<int> skipped;
    CsList<CString> refused;
    for (int i = 0; i < m_pReader->GetSupplementCount(); ++i)
    {
        if (!m_pReader->SupplementExists(i))
        {
            continue;
        }
        // The gate of every route, without a message per attachment: one that is never extracted is listed among
        // those not saved.
        const CsSupplementUsePolicy::Decision decision =
            CsSupplementUsePolicy::Decide(m_pReader->GetSupplementCheckState(i));
        if (decision == CsSupplementUsePolicy::Refuse)
        {
            skipped.insert(i);
            refused.Add(m_pReader->GetSupplementName(i));
        }
        else if (decision == CsSupplementUsePolicy::Ask && !ConfirmSupplementUse(i, TRUE))
        {
            skipped.insert(i);
        }
    }
    std::set<int> changedBefore;
    for (int i = 0; i < m_pReader->GetSupplementCount(); ++i)
    {
        if (m_pReader->IsSupplementChanged(i))
        {
            changedBefore.insert(i);
        }
    }
    CsSupplementSaver::Result result = m_pReader->SaveAllSupplements(dialog.GetPath(), skipped);
    // An attachment found changed while it was written turns to the changed one in the tree, as on the other routes.
    CsListBar* bar = GetListBar();
    for (int i = 0; bar != nullptr && i < m_pReader->GetSupplementCount(); ++i)
    {
        if (changedBefore.count(i) == 0 && m_pReader->IsSupplementChanged(i))
        {
            bar->ShowSupplementProblem(i, m_pReader->GetSupplementProblem(i));
        }
    }
    for (int i = 0; i < refused.GetCount(); ++i)
    {
        result.m_lstFailed.Add(refused.GetAt(i));
    }
    if (result.m_lstFailed.GetCount() > 0)
    {
        CString names;
        for (int i = 0; i < result.m_lstFailed.GetCount(); ++i)
        {
            names += (i > 0 ? "\n" : "") + CsVisibleText::Isolated(result.m_lstFailed.GetAt(i));
        }
        CString message;
        message.Format(LoadResString(ReaderText::SupplementsNotSaved).GetString(),
                       CsVisibleText::Isolated(dialog.GetPath()).GetString(), names.GetString());
        // A folder the system does not let the attachments into says why, below the names.
        if (const CString reason = CsFailureTexts::NewFileReason(CsFileUtils::AppendToFolder(dialog.GetPath(), "x"));
            !reason.IsEmpty())
        {
            message += "\n\n" + reason;
        }
        ShowMessage(message);
    }
}
