// SPDX-License-Identifier: MIT
// The open road where the user meets it, on a display (run under Xvfb): a file changed on disk read anew by F5, the
// settings' OK and the folder tree; the refusal's boxes with their reason while the folder tree stays on the file; and
// the keyboard reaching what the mouse reaches in the list bar: an attachment's context menu, the close, and
// type-ahead into a folder just expanded.
#include "AppGuiFixture.h"
#include "AppGuiPump.h"
#include "AppPageScript.h"
#include "AppTestSupport.h"
#include "browser/CsWebBrowser.h"
#include "common/CsFileUtils.h"
#include "common/HashAlgorithm.h"
#include "isdoc/io/CsISDOCResMgr.h"
#include "isdoc/io/CsZipHelper.h"
#include "isdoc/model/CsIDSupplement.h"
#include "tests/xml/XsltHold.h"
#include "viewer/app/CsChildFrame.h"
#include "viewer/app/CsDocumentTreeFiller.h"
#include "viewer/app/CsISDOCView.h"
#include "viewer/app/CsLectorix.h"
#include "viewer/app/CsListBar.h"
#include "viewer/app/CsMainFrame.h"
#include "viewer/app/CsOpenTrace.h"
#include "viewer/app/CsPageScheme.h"
#include "viewer/app/CsReaderApp.h"
#include "viewer/app/CsReaderSettings.h"
#include "viewer/app/CsReaderViewBase.h"
#include "viewer/app/CsSettingsDlg.h"
#include "viewer/app/CsStatusView.h"
#include "viewer/app/ReaderCommandIds.h"
#include "viewer/app/ReaderResources.h"
#include "viewer/toolkit/CQvnMsgBox.h"
#include "viewer/toolkit/CsDirTreeCtrl.h"
#include "viewer/toolkit/CsFileDialogBase.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/eventfilter.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/thread.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/webview.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
using AppGuiTest::g_messages;
using AppGuiTest::g_pApp;
using AppGuiTest::g_pFolder;
using AppGuiTest::g_picker;
using AppGuiTest::Pump;
using AppGuiTest::PumpUntil;
using AppGuiTest::SettingsAnswerer;

// An invoice, a file of another XML vocabulary and a file that is no XML, beside a folder of folders; below them a
// folder whose invoice and refused file lie below a hundred and twenty other files, so that the tree scrolls to them.
std::string g_strInvoice;
std::string g_strHtml;
std::string g_strBroken;
std::string g_strFolders;
std::string g_strLongInvoice;
std::string g_strLongHtml;

const char* const kHtml = "<html xmlns=\"http://www.w3.org/1999/xhtml\"><body/></html>";
const char* const kNullUuid = "00000000-0000-0000-0000-000000000000";

// The sample invoice with the amount to pay and the document's UUID given (a null UUID breaks a business rule).
std::string Invoice(const std::string& payable, const std::string& uuid = "AEC4791C-4BA1-451E-A1DC-2BF634B1C29D")
{
    std::string xml = AppTest::ReadFile(AppTest::SamplePath("isdoc-pdf_test001.isdoc"));
    const auto replace = [&xml](const std::string& from, const std::string& to)
    {
        const std::size_t at = xml.find(from);
        if (at != std::string::npos)
        {
            xml.replace(at, from.size(), to);
        }
    };
    replace("<PayableAmount>6655</PayableAmount>", "<PayableAmount>" + payable + "</PayableAmount>");
    replace("<UUID>AEC4791C-4BA1-451E-A1DC-2BF634B1C29D</UUID>", "<UUID>" + uuid + "</UUID>");
    return xml;
}

// A package at path whose main document (the sample invoice unless given) lists the attachments (name and text), each
// with its right digest; false when it could not be made.
bool WritePackage(const std::string& path, const std::vector<std::pair<std::string, std::string>>& attachments,
                  std::string document = Invoice("6655"))
{
    const AppTest::ScratchFolder parts;
    std::string list = "<SupplementsList>";
    CArray<ts_ZipFileDef> files;
    for (const auto& [name, text] : attachments)
    {
        const std::string file = parts.Write(name, text);
        CsIDSupplement digest;
        digest.SetFullDiskPath(CString(file.c_str()));
        digest.SetDigestMethod(HashAlgorithm::UriSHA256);
        digest.CalculateDigestValue();
        list += "<Supplement><Filename>" + name + "</Filename><DigestMethod Algorithm=\"" + HashAlgorithm::UriSHA256 +
                "\"/><DigestValue>" + digest.GetDigestValue().GetString() + "</DigestValue></Supplement>";
        files.Add(ts_ZipFileDef{CString(file.c_str()), CString(name.c_str())});
    }
    list += "</SupplementsList>";
    const std::size_t end = document.rfind("</PaymentMeans>");
    if (end == std::string::npos)
    {
        return false;
    }
    document.insert(end + std::string("</PaymentMeans>").size(), list);
    files.Add(ts_ZipFileDef{CString(parts.Write("doklad.isdoc", document).c_str()), "doklad.isdoc"});
    // Where an attachment is an ISDOC document too, the manifest names the main one.
    if (std::any_of(attachments.begin(), attachments.end(),
                    [](const auto& attachment) { return attachment.first.ends_with(".isdoc"); }))
    {
        const std::string manifest =
            parts.Write("manifest.xml", "<?xml version=\"1.0\"?>\n<manifest "
                                        "xmlns=\"http://isdoc.cz/namespace/2013/manifest\">"
                                        "<maindocument filename=\"doklad.isdoc\"/></manifest>\n");
        files.Add(ts_ZipFileDef{CString(manifest.c_str()), "manifest.xml"});
    }
    std::filesystem::remove(path);
    return CsZipHelper::CreateZipFromFileList(files, CString(path.c_str()), TRUE) != FALSE;
}

// A package whose two directory records name one local header, so that the data of its entries overlap.
std::string WriteDamagedPackage(const std::string& path)
{
    if (!WritePackage(path, {{"a.txt", "aaa"}}))
    {
        return std::string();
    }
    std::string bytes = AppTest::ReadFile(path);
    const std::string record("PK\x01\x02", 4);
    const std::size_t second = bytes.find(record, bytes.find(record) + 4);
    if (second == std::string::npos)
    {
        return std::string();
    }
    // ZIP application note 4.3.12: the record's local header offset.
    bytes.replace(second + 42, 4, std::string(4, '\0'));
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return path;
}

// A package whose attachment's CRC-32 is another in both its headers, so that only its data, read through, show the
// damage.
std::string WritePackageWithWrongCrc(const std::string& path)
{
    if (!WritePackage(path, {{"a.txt", "aaa"}}))
    {
        return std::string();
    }
    std::string bytes = AppTest::ReadFile(path);
    // ZIP application note 4.3.7 and 4.3.12: the CRC-32 of the local header and of the directory record.
    for (const auto& [signature, crc] :
         {std::pair{std::string("PK\x03\x04", 4), 14}, {std::string("PK\x01\x02", 4), 16}})
    {
        std::size_t at = bytes.find(signature);
        while (at != std::string::npos && bytes.compare(at + (crc == 14 ? 30 : 46), 5, "a.txt") != 0)
        {
            at = bytes.find(signature, at + 4);
        }
        if (at == std::string::npos)
        {
            return std::string();
        }
        bytes[at + static_cast<std::size_t>(crc)] = static_cast<char>(bytes[at + static_cast<std::size_t>(crc)] ^ 1);
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return path;
}

class GuiOpenRoad : public AppGuiTest::AppGuiFixture
{
protected:
    static void SetUpTestSuite()
    {
        BeginSuite();
        g_strInvoice = g_pFolder->Write("a-faktura.isdoc", Invoice("6655"));
        g_strHtml = g_pFolder->Write("b-html.isdoc", kHtml);
        g_strBroken = g_pFolder->Write("c-rozbity.isdoc", "<Invoice>\n<a>\n</b>");
        g_strFolders = g_pFolder->Path() + "/slozka";
        for (const char* name : {"alfa", "beta", "gama", "zeta"})
        {
            std::filesystem::create_directories(g_strFolders + "/" + name);
        }
        std::filesystem::create_directories(g_pFolder->Path() + "/dlouha");
        for (int index = 0; index < 120; ++index)
        {
            char name[32];
            std::snprintf(name, sizeof name, "dlouha/f%03d.isdoc", index);
            g_pFolder->Write(name, std::string());
        }
        g_strLongInvoice = g_pFolder->Write("dlouha/zz-faktura.isdoc", Invoice("6655"));
        g_strLongHtml = g_pFolder->Write("dlouha/zz-html.isdoc", kHtml);
        // More than a tree's height of items below "dlouha" in the suite's own folder, so that a view scrolled to it
        // keeps its place when it collapses, whatever else the system's temporary folder holds.
        for (int index = 0; index < 60; ++index)
        {
            char name[32];
            std::snprintf(name, sizeof name, "x-%03d.isdoc", index);
            g_pFolder->Write(name, std::string());
        }

        CsISDOCResMgr::SetResourceFolder(VELMORA_FAKTURON_TEXTS_DIR);
        ASSERT_NO_FATAL_FAILURE(StartApp(g_strInvoice));
        ASSERT_TRUE(PumpUntil([] { return TreeIsOn(g_strInvoice); }));
    }

    // The item's middle in the tree's client area, once the item is laid out in view.
    static wxPoint ItemPoint(wxTreeCtrl& tree, const wxTreeItemId& item)
    {
        wxRect rect;
        tree.EnsureVisible(item);
        EXPECT_TRUE(PumpUntil(
            [&]
            {
                return tree.IsShownOnScreen() && tree.GetBoundingRect(item, rect, true) && !rect.IsEmpty() &&
                       tree.GetClientRect().Contains(rect);
            }));
        return rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2);
    }

    static wxWebView* PageOf(CsWebView* pane) { return pane != nullptr ? AppGuiTest::PageWindow(*pane) : nullptr; }
    // The invoice pane shows its rendered page, loaded by WebKit, and the page's text (its spaces left out, which
    // the amounts' groups use) holds the text.
    static bool PageReads(const std::string& text)
    {
        CsISDOCView* pane = Child().GetISDOCPane();
        wxWebView* page = PageOf(pane);
        if (page == nullptr || pane->GetBrowser()->IsNavigating() || pane->GetRenderedPage().IsEmpty() ||
            std::string(pane->GetBrowser()->GetLocationURL().GetString())
                    .find(CsFileUtils::GetFileName(pane->GetRenderedPage()).GetString()) == std::string::npos)
        {
            return false;
        }
        const auto found = AppGuiTest::RunPageScript(
            *page, "String(document.body.innerText.replace(/[\\s\\u00a0\\u202f]/g, '').indexOf('" + text + "') >= 0)");
        return found && *found == "true";
    }
    static bool StatusHas(const CString& text)
    {
        const CsStatusRecords& records = Child().GetStatusPane()->GetRecords();
        for (int i = 0; i < records.GetCount(); ++i)
        {
            if (records.GetAt(i).GetText().Find(text.GetString()) >= 0)
            {
                return true;
            }
        }
        return false;
    }
    static void Command(int command)
    {
        wxCommandEvent event(wxEVT_MENU, ReaderCommand::WxId(command));
        g_pApp->GetMainFrame()->GetEventHandler()->ProcessEvent(event);
    }
    // Gives the window the focus, as a click on it does.
    static void Focus(wxWindow* window)
    {
        g_pApp->GetMainFrame()->Raise();
        window->SetFocus();
        ASSERT_TRUE(PumpUntil([window] { return CsReaderViewBase::HasFocusWithin(window); }));
    }
};
} // namespace

// The file changed on disk since it was opened is read and checked anew by each way the user has of showing it again:
// F5 on the page, the settings dialog's OK, a click on the file in the folder tree and Enter there. Each time the page
// shows the new amount (as WebKit lays it out) and the records the new reading's checks: a null UUID breaks a rule,
// the next version mends it.
TEST_F(GuiOpenRoad, EveryRoadReadsTheChangedFileAnew)
{
    g_pApp->OpenFile(CString(g_strInvoice.c_str()));
    ASSERT_EQ(CsViewKind::Invoice, PaneKind());
    ASSERT_TRUE(PumpUntil([] { return PageReads("6655,00"); }));
    ASSERT_TRUE(PumpUntil([] { return TreeIsOn(g_strInvoice); }));
    SettingsAnswerer settings;
    settings.Register();
    wxUIActionSimulator input;
    const struct
    {
        const char* name;
        std::string payable;
        std::string uuid;
        std::function<void()> road;
    } roads[] = {
        {"F5 on the page", "4817.35", kNullUuid,
         [&]
         {
             Focus(PageOf(Child().GetISDOCPane()));
             input.Char(WXK_F5);
         }},
        {"the settings' OK", "5120.40", "AEC4791C-4BA1-451E-A1DC-2BF634B1C29D",
         [&]
         {
             Command(ReaderCommand::Settings);
             EXPECT_EQ(1, settings.m_iShown);
         }},
        {"a click on the file in the folder tree", "3301.90", kNullUuid,
         [&]
         {
             const wxPoint point = ItemPoint(Tree(), Tree().GetFocusedItem());
             input.MouseMove(Tree().ClientToScreen(point));
             Pump(50);
             input.MouseClick();
         }},
        {"Enter in the folder tree", "2210.05", "AEC4791C-4BA1-451E-A1DC-2BF634B1C29D",
         [&]
         {
             Focus(&Tree());
             input.Char(WXK_RETURN);
         }},
    };
    for (const auto& road : roads)
    {
        SCOPED_TRACE(road.name);
        g_pFolder->Write("a-faktura.isdoc", Invoice(road.payable, road.uuid));
        const CString before = Child().GetISDOCPane()->GetRenderedPage();
        road.road();
        std::string shown = road.payable;
        shown.replace(shown.find('.'), 1, ",");
        EXPECT_TRUE(PumpUntil([&] { return Child().GetISDOCPane()->GetRenderedPage() != before && PageReads(shown); }))
            << "the page does not show the new amount";
        EXPECT_STREQ(g_strInvoice.c_str(), g_pApp->GetCurrentPath());
        EXPECT_EQ(road.uuid == kNullUuid, StatusHas(CsISDOCResMgr::LoadStringA(1524)));
        EXPECT_TRUE(TreeIsOn(g_strInvoice));
        EXPECT_TRUE(g_messages.empty()) << g_messages.front();
    }
    settings.Unregister();

    // A package whose attachments changed: the document tree lists the new ones.
    const std::string package = g_pFolder->Path() + "/balik.isdocx";
    ASSERT_TRUE(WritePackage(package, {{"prvni.txt", "jedna"}}));
    g_pApp->OpenFile(CString(package.c_str()));
    ASSERT_EQ(1, g_pApp->GetReader()->GetSupplementCount());
    ASSERT_TRUE(WritePackage(package, {{"prvni.txt", "jedna"}, {"druha.txt", "dva"}}));
    Focus(PageOf(Child().GetISDOCPane()));
    input.Char(WXK_F5);
    EXPECT_TRUE(PumpUntil([] { return g_pApp->GetReader()->GetSupplementCount() == 2; }));
    EXPECT_TRUE(GetListBar()->SelectItemByData(1)) << "the document tree does not list the new attachment";
    EXPECT_TRUE(g_messages.empty());
    std::filesystem::remove(package);
    g_pApp->CloseDocument(TRUE);
}

// A report template picked in the settings serves the reading its OK makes and those F5 makes after it; the next open
// chooses the template again.
TEST_F(GuiOpenRoad, ATemplatePickedInTheSettingsStaysUntilTheNextOpen)
{
    g_pApp->OpenFile(CString(g_strInvoice.c_str()));
    ASSERT_TRUE(PumpUntil([] { return PageReads("Kúhradě"); }));
    const CString chosen = g_pApp->GetSettings()->GetReportTemplate();
    const CString slovak =
        CsFileUtils::CombinePath(CsFileUtils::CombinePath(CsReaderSettings::ProgramFolder(), "XslSk"), "QvnReport.xsl");
    SettingsAnswerer settings;
    settings.m_iPressFirst = CsSettingsDlg::kTemplateBrowse;
    g_picker.m_lstAnswers.push_back(slovak.GetString());
    settings.Register();
    Command(ReaderCommand::Settings);
    settings.Unregister();
    ASSERT_EQ(1, settings.m_iShown);
    EXPECT_TRUE(PumpUntil([] { return PageReads("Kúhrade"); })) << "the picked template is not used";
    wxUIActionSimulator input;
    const CString before = Child().GetISDOCPane()->GetRenderedPage();
    Focus(PageOf(Child().GetISDOCPane()));
    input.Char(WXK_F5);
    EXPECT_TRUE(PumpUntil([&] { return Child().GetISDOCPane()->GetRenderedPage() != before && PageReads("Kúhrade"); }))
        << "F5 lost the picked template";
    EXPECT_EQ(slovak, g_pApp->GetSettings()->GetReportTemplate());
    g_pApp->OpenFile(CString(g_strInvoice.c_str()));
    EXPECT_TRUE(PumpUntil([] { return PageReads("Kúhradě"); }));
    EXPECT_EQ(chosen, g_pApp->GetSettings()->GetReportTemplate());
    EXPECT_TRUE(g_messages.empty());
}

// F5 on a file deleted or replaced by one that is no invoice gives its refusal, as an open of it would: the reason in
// the first box, the failure in the second, the wallpaper and nothing loaded.
TEST_F(GuiOpenRoad, AFileGoneOrReplacedShowsItsRefusalOnRefresh)
{
    const auto Gone = []
    {
        CString text;
        text.Format(CsISDOCResMgr::LoadStringA(1812).GetString(), std::strerror(ENOENT));
        return text;
    };
    const std::string file = g_pFolder->Path() + "/d-zmizi.isdoc";
    const struct
    {
        const char* name;
        std::function<void()> change;
        CString reason;
    } cases[] = {
        // The system's reason follows ours.
        {"deleted", [&] { std::filesystem::remove(file); }, Gone()},
        {"replaced by a page", [&] { g_pFolder->Write("d-zmizi.isdoc", kHtml); }, CString("„\u2068html\u2069“")},
    };
    wxUIActionSimulator input;
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        g_pFolder->Write("d-zmizi.isdoc", Invoice("6655"));
        g_pApp->OpenFile(CString(file.c_str()));
        ASSERT_EQ(CsViewKind::Invoice, PaneKind());
        ASSERT_TRUE(PumpUntil([] { return PageOf(Child().GetISDOCPane()) != nullptr; }));
        test.change();
        g_messages.clear();
        Focus(PageOf(Child().GetISDOCPane()));
        input.Char(WXK_F5);
        ASSERT_TRUE(PumpUntil([] { return g_messages.size() >= 2; }));
        EXPECT_EQ(2u, g_messages.size());
        const std::string first = g_messages[0];
        EXPECT_EQ(0u, first.rfind(CsISDOCResMgr::LoadStringA(1511).GetString(), 0)) << first;
        EXPECT_NE(std::string::npos, first.find(test.reason.GetString())) << first;
        EXPECT_EQ(FailureText(file), g_messages[1]);
        EXPECT_EQ(CsViewKind::Wallpaper, PaneKind());
        EXPECT_FALSE(g_pApp->GetReader()->IsLoaded());
    }
    std::filesystem::remove(file);
}

// A refused file's first box says what the file is instead (its root element and namespace) or why it was not read
// (the loader's reason), under the statement, in the program's language; the second box names the file. The records
// say the same. A well-formed file refused by the program's own limits says which limit, and nothing else.
TEST_F(GuiOpenRoad, TheRefusalsFirstBoxSaysWhyInEitherLanguage)
{
    const AppTest::ScratchFolder packages;
    const std::string damaged = WriteDamagedPackage(packages.Path() + "/poskozeny.isdocx");
    ASSERT_FALSE(damaged.empty());
    const std::string wrongCrc = WritePackageWithWrongCrc(packages.Path() + "/crc.isdocx");
    ASSERT_FALSE(wrongCrc.empty());
    std::string attributes = "<Invoice xmlns=\"http://isdoc.cz/namespace/2013\" version=\"6.0.2\"";
    for (int i = 0; i < 300; ++i)
    {
        attributes += " a" + std::to_string(i) + "=\"1\"";
    }
    const std::string limits = g_pFolder->Write("c-atributy.isdoc", attributes + "/>");
    const struct
    {
        const char* name;
        int language;
        const std::string* file;
        const char* reason;
        bool whole;
    } cases[] = {
        {"a tag of 300 attributes, Czech", 0, &limits,
         "Doklad má prvek s více než 256 atributy; program tolik atributů z bezpečnostních důvodů nečte.", true},
        {"a tag of 300 attributes, Slovak", 1, &limits,
         "Doklad má prvok s viac ako 256 atribútmi; program toľko atribútov z bezpečnostných dôvodov nečíta.", true},
        {"another vocabulary, Czech", 0, &g_strHtml,
         "Kořenový prvek dokumentu je „\u2068html\u2069“ v oboru názvů „\u2068http://www.w3.org/1999/xhtml\u2069“",
         false},
        {"no XML, Czech", 0, &g_strBroken, "Soubor není správně utvořený dokument XML: chyba na řádku 3", false},
        {"another vocabulary, Slovak", 1, &g_strHtml,
         "Koreňový prvok dokumentu je „\u2068html\u2069“ v mennom priestore „\u2068http://www.w3.org/1999/xhtml\u2069“",
         false},
        {"no XML, Slovak", 1, &g_strBroken, "Súbor nie je správne vytvorený dokument XML: chyba na riadku 3", false},
        // The ZIP layer's reason in the same language as the sentence it follows.
        {"damaged package, Czech", 0, &damaged,
         "Balíček ISDOCX je poškozený nebo neúplný. „\u2068Data dvou položek se překrývají.\u2069“", false},
        {"damaged package, Slovak", 1, &damaged,
         "Balíček ISDOCX je poškodený alebo neúplný. „\u2068Údaje dvoch položiek sa prekrývajú.\u2069“", false},
        // Damage only the entries' data show, found as the load reads them for the attachment check.
        {"an attachment's data damaged, Czech", 0, &wrongCrc,
         "Balíček ISDOCX je poškozený nebo neúplný. „\u2068Data položky neodpovídají její uvedené velikosti nebo "
         "kontrolnímu součtu CRC-32.\u2069“",
         false},
        {"an attachment's data damaged, Slovak", 1, &wrongCrc,
         "Balíček ISDOCX je poškodený alebo neúplný. „\u2068Údaje položky nezodpovedajú jej uvedenej veľkosti alebo "
         "kontrolnému súčtu CRC-32.\u2069“",
         false},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        g_pApp->SetLanguage(test.language);
        g_messages.clear();
        g_pApp->OpenFile(CString(test.file->c_str()));
        ASSERT_EQ(2u, g_messages.size());
        const std::string statement = CsISDOCResMgr::LoadStringA(1511).GetString();
        EXPECT_EQ(0u, g_messages[0].rfind(statement + "\n\n" + test.reason, 0)) << g_messages[0];
        if (test.whole)
        {
            EXPECT_EQ(statement + "\n\n" + test.reason, g_messages[0]);
        }
        EXPECT_EQ(FailureText(*test.file), g_messages[1]);
        EXPECT_TRUE(StatusHas(CString(test.reason)));
    }
    g_pApp->SetLanguage(0);
    std::filesystem::remove(limits);
}

namespace
{
// Where the folder tree is while each of the program's real boxes is up, once the box has the keyboard and the events
// queued behind it have run: the path of its focused item, whether that item is selected and in view.
class BoxWatcher : public wxModalDialogHook
{
public:
    struct Seen
    {
        std::string strText;
        std::string strFocused;
        bool bSelected = false;
        bool bInView = false;
    };
    std::vector<Seen> m_lstSeen;

protected:
    int Enter(wxDialog* dialog) override
    {
        auto* box = dynamic_cast<CQvnMsgBox*>(dialog);
        if (box == nullptr)
        {
            return wxID_NONE;
        }
        box->CallAfter(
            [this, box]()
            {
                PumpUntil([box] { return box->IsShownOnScreen() && box->IsActive(); });
                Pump(300);
                CsDirTreeCtrl* tree = GetFolderTree();
                const wxTreeItemId item = tree->GetFocusedItem();
                Seen seen;
                seen.strText = box->GetTextControl()->GetLabel().utf8_str().data();
                seen.strFocused = tree->GetItemPath(item).GetString();
                seen.bSelected = item.IsOk() && tree->IsSelected(item);
                seen.bInView = item.IsOk() && tree->IsVisible(item);
                m_lstSeen.push_back(seen);
                box->EndModal(IDOK);
            });
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}
};
} // namespace

// While the boxes of a refused file are up, the folder tree shows that file, selected and in view, whether it was
// chosen in the tree or in the open dialog; the boxes are the program's own, shown for real.
TEST_F(GuiOpenRoad, TheFolderTreeStaysOnTheRefusedFileWhileItsBoxesAreUp)
{
    const struct
    {
        const char* name;
        std::function<void()> open;
    } roads[] = {
        {"chosen in the tree",
         []
         {
             g_pApp->OpenFile(CString(g_strLongInvoice.c_str()));
             ASSERT_TRUE(PumpUntil([] { return TreeIsOn(g_strLongInvoice); }));
             const wxTreeItemId item = ShownItem(g_strLongHtml);
             ASSERT_TRUE(item.IsOk());
             Tree().SelectItem(item);
         }},
        {"chosen in the open dialog",
         []
         {
             g_pApp->OpenFile(CString(g_strInvoice.c_str()));
             ASSERT_TRUE(PumpUntil([] { return TreeIsOn(g_strInvoice); }));
             g_picker.m_lstAnswers.push_back(g_strLongHtml);
             Command(ReaderCommand::FileOpen);
         }},
    };
    for (const auto& road : roads)
    {
        SCOPED_TRACE(road.name);
        BoxWatcher boxes;
        boxes.Register();
        AnswerBoxes(false);
        road.open();
        EXPECT_TRUE(PumpUntil([&] { return boxes.m_lstSeen.size() == 2; }));
        Pump(200);
        AnswerBoxes(true);
        boxes.Unregister();
        ASSERT_EQ(2u, boxes.m_lstSeen.size());
        for (const BoxWatcher::Seen& seen : boxes.m_lstSeen)
        {
            SCOPED_TRACE(seen.strText);
            EXPECT_EQ(g_strLongHtml, seen.strFocused);
            EXPECT_TRUE(seen.bSelected);
            EXPECT_TRUE(seen.bInView);
        }
        EXPECT_TRUE(PumpUntil([] { return TreeIsOn(g_strLongHtml); }));
        EXPECT_TRUE(Tree().IsVisible(Tree().GetFocusedItem()));
    }
}

// Ctrl+W, pressed on the page, in the folder tree or in the document tree, leaves the folder tree where it was (the
// closed file's item in view) and the focus in a pane that shows it.
TEST_F(GuiOpenRoad, CloseLeavesTheTreeInPlaceAndTheFocusInAMarkedPane)
{
    wxUIActionSimulator input;
    const struct
    {
        const char* name;
        std::function<wxWindow*()> window;
    } places[] = {
        {"on the page", [] { return static_cast<wxWindow*>(PageOf(Child().GetISDOCPane())); }},
        {"in the folder tree", [] { return static_cast<wxWindow*>(&Tree()); }},
        {"in the document tree", [] { return static_cast<wxWindow*>(GetDocumentTree()); }},
    };
    for (const auto& place : places)
    {
        SCOPED_TRACE(place.name);
        g_pApp->OpenFile(CString(g_strLongInvoice.c_str()));
        ASSERT_TRUE(PumpUntil([] { return TreeIsOn(g_strLongInvoice) && PageOf(Child().GetISDOCPane()); }));
        const wxTreeItemId item = Tree().GetFocusedItem();
        ASSERT_TRUE(PumpUntil([&] { return Tree().IsVisible(item); }));
        Focus(place.window());
        Pump(200);
        const wxTreeItemId top = Tree().GetFirstVisibleItem();
        input.Char('w', wxMOD_CONTROL);
        ASSERT_TRUE(PumpUntil([] { return PaneKind() == CsViewKind::Wallpaper; }));
        Pump(300);
        EXPECT_TRUE(Tree().IsVisible(item)) << "the closed file's item went out of view";
        EXPECT_TRUE(Tree().GetFirstVisibleItem() == top) << "the tree scrolled";
        CsMainFrame* frame = g_pApp->GetMainFrame();
        const auto marked = [&]
        {
            for (wxWindow* pane : frame->GetKeyboardPanes())
            {
                if (!CsReaderViewBase::HasFocusWithin(pane))
                {
                    continue;
                }
                if (auto* view = dynamic_cast<CsReaderViewBase*>(pane))
                {
                    return view->IsFocusDrawn() != FALSE;
                }
                // A tree shows the focus by its caption and on an item of its own: an empty one has none.
                auto* tree = dynamic_cast<wxTreeCtrl*>(pane);
                return GetListBar()->GetCaptionDrawnFocused() == pane && tree != nullptr &&
                       tree->GetFocusedItem().IsOk() && tree->IsVisible(tree->GetFocusedItem());
            }
            return false;
        };
        EXPECT_TRUE(PumpUntil(marked)) << "no pane holds the focus with its mark";
        // The keyboard back into the tree finds it on the closed file, where it was.
        const std::vector<wxWindow*> panes = frame->GetKeyboardPanes();
        ASSERT_EQ(&Tree(), panes.front());
        const auto holder = [&]
        {
            return std::find_if(panes.begin(), panes.end(),
                                [](wxWindow* pane) { return CsReaderViewBase::HasFocusWithin(pane) != FALSE; }) -
                   panes.begin();
        };
        while (holder() != 0)
        {
            const std::ptrdiff_t next = (holder() + 1) % static_cast<std::ptrdiff_t>(panes.size());
            input.Char(WXK_F6);
            ASSERT_TRUE(PumpUntil([&] { return holder() == next; })) << "F6 did not move the focus";
        }
        Pump(200);
        EXPECT_TRUE(Tree().GetFocusedItem() == item) << Focused();
        EXPECT_TRUE(Tree().GetFirstVisibleItem() == top) << "the tree scrolled";
        EXPECT_TRUE(PumpUntil(marked)) << "the tree does not show the focus";
        // Enter there opens it again.
        input.Char(WXK_RETURN);
        EXPECT_TRUE(PumpUntil([] { return g_pApp->GetCurrentPath() == g_strLongInvoice.c_str(); }));
    }
}

namespace
{
// The menus shown: each one's items, and the menu closed again at once, as Escape would.
class MenuWatcher : public wxEventFilter
{
public:
    std::vector<std::vector<std::string>> m_lstShown;

    MenuWatcher() { wxEvtHandler::AddFilter(this); }
    ~MenuWatcher() override { wxEvtHandler::RemoveFilter(this); }

    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() != wxEVT_MENU_OPEN)
        {
            return Event_Skip;
        }
        wxMenu* menu = static_cast<wxMenuEvent&>(event).GetMenu();
        if (menu == nullptr)
        {
            return Event_Skip;
        }
        std::vector<std::string> items;
        for (const wxMenuItem* item : menu->GetMenuItems())
        {
            items.emplace_back(item->GetItemLabelText().utf8_str());
        }
        m_lstShown.push_back(items);
        GtkWidget* shell = menu->m_menu;
        wxTheApp->CallAfter(
            [shell]()
            {
                if (GTK_IS_MENU_SHELL(shell))
                {
                    gtk_menu_shell_cancel(GTK_MENU_SHELL(shell));
                }
            });
        return Event_Skip;
    }
};
} // namespace

// Shift+F10 and the Menu key open the context menu of the attachment the document tree's focus is on, as a right
// click on it does.
TEST_F(GuiOpenRoad, TheKeyboardOpensAnAttachmentsContextMenu)
{
    const std::string package = g_pFolder->Path() + "/prilohy.isdocx";
    ASSERT_TRUE(WritePackage(package, {{"prvni.txt", "jedna"}, {"druha.txt", "dva"}}));
    g_pApp->OpenFile(CString(package.c_str()));
    ASSERT_EQ(2, g_pApp->GetReader()->GetSupplementCount());
    wxTreeCtrl* tree = GetDocumentTree();
    wxUIActionSimulator input;
    const struct
    {
        const char* name;
        std::function<void()> press;
    } keys[] = {
        {"right click",
         [&]
         {
             input.MouseMove(tree->ClientToScreen(ItemPoint(*tree, tree->GetFocusedItem())));
             Pump(50);
             input.MouseClick(wxMOUSE_BTN_RIGHT);
         }},
        {"Shift+F10", [&] { input.Char(WXK_F10, wxMOD_SHIFT); }},
        {"the Menu key", [&] { input.Char(WXK_MENU); }},
    };
    for (const auto& key : keys)
    {
        SCOPED_TRACE(key.name);
        Focus(tree);
        ASSERT_TRUE(GetListBar()->SelectItemByData(1));
        Focus(tree);
        MenuWatcher menus;
        key.press();
        ASSERT_TRUE(PumpUntil([&] { return !menus.m_lstShown.empty(); })) << "no menu opened";
        Pump(200);
        ASSERT_EQ(1u, menus.m_lstShown.size());
        ASSERT_EQ(2u, menus.m_lstShown[0].size());
        EXPECT_EQ(1, GetListBar()->GetItemData(tree->GetSelection())) << "the menu is not the attachment's";
    }
    EXPECT_TRUE(g_messages.empty());
    g_pApp->CloseDocument(TRUE);
    std::filesystem::remove(package);
}

// F6 from the folder tree into the document tree, then Down: the focus moves from the document's row to its first
// attachment, which is shown; the next Down to the second.
TEST_F(GuiOpenRoad, DownAfterF6IntoTheDocumentTreeMovesOn)
{
    const std::string package = g_pFolder->Path() + "/prilohy-klavesnice.isdocx";
    ASSERT_TRUE(WritePackage(package, {{"prvni.txt", "jedna"}, {"druha.txt", "dva"}}));
    g_pApp->OpenFile(CString(package.c_str()));
    ASSERT_EQ(2, g_pApp->GetReader()->GetSupplementCount());
    wxTreeCtrl* tree = GetDocumentTree();
    wxUIActionSimulator input;
    Focus(&Tree());
    input.Char(WXK_F6);
    ASSERT_TRUE(PumpUntil([&] { return CsReaderViewBase::HasFocusWithin(tree) != FALSE; })) << "F6 did not reach it";
    const auto on = [&](int data)
    {
        const wxTreeItemId focused = tree->GetFocusedItem();
        return focused.IsOk() && tree->IsSelected(focused) && GetListBar()->GetItemData(focused) == data &&
               g_pApp->GetReader()->GetSelectedSupplement() == data;
    };
    ASSERT_TRUE(PumpUntil([&] { return on(CsDocumentTreeData::Root); })) << "the document's row is not the one on";
    for (const int data : {0, 1})
    {
        SCOPED_TRACE(data);
        input.Char(WXK_DOWN);
        EXPECT_TRUE(PumpUntil([&] { return on(data); })) << "on " << GetListBar()->GetItemData(tree->GetFocusedItem());
    }
    g_pApp->CloseDocument(TRUE);
    std::filesystem::remove(package);
}

// A folder's name typed at once after its parent was expanded (before the parent's listing has come) finds it: the
// search waits for the children it searches.
TEST_F(GuiOpenRoad, TypingAFolderNameRightAfterExpandingItsParentFindsIt)
{
    g_pApp->OpenFile(CString(g_strInvoice.c_str()));
    ASSERT_TRUE(PumpUntil([] { return TreeIsOn(g_strInvoice); }));
    const wxTreeItemId parent = ShownItem(g_strFolders);
    ASSERT_TRUE(parent.IsOk());
    ASSERT_FALSE(Tree().IsExpanded(parent));
    Focus(&Tree());
    // The keys as they come from the keyboard, one after another with no event handled between them: Up onto the
    // folder (listed once the selection has ended), + to expand it, then the first letters of its last child.
    const auto key = [](int code)
    {
        wxKeyEvent down(wxEVT_KEY_DOWN);
        down.m_keyCode = code;
        down.SetEventObject(&Tree());
        if (!Tree().GetEventHandler()->ProcessEvent(down))
        {
            wxKeyEvent typed(wxEVT_CHAR);
            typed.m_keyCode = code;
            typed.m_uniChar = code >= ' ' && code < WXK_START ? static_cast<wxChar>(code) : static_cast<wxChar>(0);
            typed.SetEventObject(&Tree());
            Tree().GetEventHandler()->ProcessEvent(typed);
        }
    };
    key(WXK_UP);
    ASSERT_EQ(g_strFolders, Focused());
    key('+');
    for (const char letter : std::string("zet"))
    {
        key(letter);
    }
    EXPECT_TRUE(PumpUntil([] { return Focused() == g_strFolders + "/zeta"; })) << Focused();
    Pump(200);
    EXPECT_EQ(g_strFolders + "/zeta", Focused());
    EXPECT_TRUE(Tree().IsSelected(Tree().GetFocusedItem()));
}

// A click on the button of the folder that holds the open file collapses it where it stands: the tree does not jump
// to its top, the folder is not expanded again, and the file stays open.
TEST_F(GuiOpenRoad, CollapsingTheOpenFilesFolderLeavesTheTreeWhereItWas)
{
    g_pApp->OpenFile(CString(g_strLongInvoice.c_str()));
    ASSERT_TRUE(PumpUntil([] { return TreeIsOn(g_strLongInvoice); }));
    const std::string path = g_pFolder->Path() + "/dlouha";
    const wxTreeItemId folder = ShownItem(path);
    ASSERT_TRUE(folder.IsOk());
    ASSERT_TRUE(Tree().IsExpanded(folder));
    // Scrolled up to the folder, which stands at the top then, as the user scrolls to it.
    const wxPoint point = ItemPoint(Tree(), folder);
    const wxTreeItemId top = Tree().GetFirstVisibleItem();
    ASSERT_TRUE(top.IsOk());
    // The button left of its name.
    int flags = 0;
    int x = point.x;
    while (x > 0 &&
           (Tree().HitTest(wxPoint(x, point.y), flags) != folder || (flags & wxTREE_HITTEST_ONITEMBUTTON) == 0))
    {
        --x;
    }
    ASSERT_GT(x, 0) << "no button";
    g_pApp->GetMainFrame()->Raise();
    wxUIActionSimulator input;
    input.MouseMove(Tree().ClientToScreen(wxPoint(x, point.y)));
    input.MouseClick();
    ASSERT_TRUE(PumpUntil([&] { return !Tree().IsExpanded(ShownItem(path)); })) << "the folder did not collapse";
    Pump(300);
    const wxTreeItemId collapsed = ShownItem(path);
    EXPECT_FALSE(Tree().IsExpanded(collapsed)) << "the folder was expanded again";
    EXPECT_TRUE(Tree().IsVisible(collapsed));
    EXPECT_EQ(Tree().GetItemPath(top), Tree().GetItemPath(Tree().GetFirstVisibleItem())) << "the tree scrolled";
    EXPECT_EQ(g_strLongInvoice, std::string(g_pApp->GetCurrentPath().GetString()));
    EXPECT_TRUE(g_messages.empty());
}

namespace
{
// The sample invoice text with its document's ID replaced.
std::string WithId(std::string xml, const std::string& id)
{
    const std::string from = "<ID>FV-1/2021</ID>";
    const std::size_t at = xml.find(from);
    if (at != std::string::npos)
    {
        xml.replace(at, from.size(), "<ID>" + id + "</ID>");
    }
    return xml;
}

// The program's data with its report core wrapped for XsltHold (the count of the invoice's lines handed to the hook)
// while the scope lives.
class HeldReportCore
{
public:
    HeldReportCore()
    {
        AppTest::WrapProgramTemplate(m_program, "QvnReportCore", "count(/*/*[local-name() = 'InvoiceLines']/*)");
        CsReaderSettings::SetProgramFolder(CString(m_program.Path().c_str()));
    }
    ~HeldReportCore() { CsReaderSettings::SetProgramFolder(VELMORA_VIEWER_DATA_DIR); }
    HeldReportCore(const HeldReportCore&) = delete;
    HeldReportCore& operator=(const HeldReportCore&) = delete;

private:
    AppTest::ScratchFolder m_program;
};
} // namespace

// Three files clicked in the folder tree one after another, the 10,000-line invoice, a 1,000-line one and a signed
// package: queued all three while the window was busy, and at a user's pace, each click while the file before is being
// read. The clicks reach the tree as its own mouse events at the rows' places taken before the first. Each lands on the
// row it aimed at (the tree does not move under the pointer), and the marked row, the document tree, the page, its band
// and the records are all the package's. At a user's pace the invoices' pages are held until the package is shown:
// their work, ended after it, shows nothing.
TEST_F(GuiOpenRoad, QuickClicksInTheFolderTreeShowTheLastFileEverywhere)
{
    const AppTest::ScratchFolder quick;
    const std::string first = quick.Write("a-dlouha.isdoc", WithId(AppTest::LongInvoice(10000), "FV-DLOUHA-10000"));
    const std::string second = quick.Write("b-tisic.isdoc", WithId(AppTest::LongInvoice(1000), "FV-TISIC-1000"));
    // Named short, so that its row fits the tree's width.
    const std::string signedPackage = AppTest::WriteSignedPackage(quick);
    ASSERT_FALSE(signedPackage.empty());
    const std::string last = quick.Path() + "/c-balik.isdocx";
    std::filesystem::rename(signedPackage, last);
    const std::string lastId = "FV-111999/2011";
    const std::vector<std::string> files = {first, second, last};
    const HeldReportCore core;
    XsltHold::Gate* gate = nullptr;
    XsltHold::Scope hook(
        [&gate](int lines)
        {
            if (gate != nullptr && lines >= 1000)
            {
                gate->Pass();
            }
        });
    std::vector<std::string> chosen;
    const auto onSelection = [&chosen](wxTreeEvent& event)
    {
        event.Skip();
        if (!Tree().IsChangingItself() && event.GetItem().IsOk())
        {
            chosen.emplace_back(Tree().GetItemPath(event.GetItem()).GetString());
        }
    };
    Tree().Bind(wxEVT_TREE_SEL_CHANGED, onSelection);
    const auto click = [](const wxPoint& point)
    {
        for (const wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP})
        {
            wxMouseEvent event(type);
            event.SetPosition(point);
            event.m_leftDown = type == wxEVT_LEFT_DOWN;
            event.SetEventObject(&Tree());
            Tree().GetEventHandler()->ProcessEvent(event);
        }
    };
    const auto recordTexts = []
    {
        std::vector<std::string> texts;
        const CsStatusRecords& records = Child().GetStatusPane()->GetRecords();
        for (int i = 0; i < records.GetCount(); ++i)
        {
            texts.emplace_back(records.GetAt(i).GetText().GetString());
        }
        return texts;
    };
    const auto lastEverywhere = [&]
    {
        CsISDOCView* pane = Child().GetISDOCPane();
        return TreeIsOn(last) && !g_pApp->IsOpening() && g_pApp->GetCurrentPath() == last.c_str() && pane != nullptr &&
               pane == Child().GetDocumentPane() && !pane->IsPreparingPage() && PageReads(lastId);
    };

    for (const bool queued : {true, false})
    {
        SCOPED_TRACE(queued ? "queued while the window was busy" : "at a user's pace");
        g_pApp->CloseDocument(TRUE);
        chosen.clear();
        // The folder open in the tree, its three files in view and none of them selected.
        ASSERT_TRUE(PumpUntil([] { return !Tree().IsBusy(); }));
        Tree().SelectPathSync(CString(first.c_str()));
        Tree().ClearSelection();
        Tree().EnsureVisible(ShownItem(last));
        Tree().EnsureVisible(ShownItem(first));
        std::vector<wxPoint> points;
        for (const std::string& file : files)
        {
            points.push_back(ItemPoint(Tree(), ShownItem(file)));
        }
        for (std::size_t i = 0; i < files.size(); ++i)
        {
            int flags = 0;
            ASSERT_TRUE(Tree().HitTest(points[i], flags) == ShownItem(files[i])) << files[i] << " is out of view";
        }
        const wxTreeItemId top = Tree().GetFirstVisibleItem();
        XsltHold::Gate held;
        gate = queued ? nullptr : &held;
        for (std::size_t i = 0; i < points.size(); ++i)
        {
            click(points[i]);
            // At a user's pace the next click comes while this file is being read: its page is under way.
            if (!queued && i + 1 < points.size())
            {
                EXPECT_TRUE(PumpUntil([&] { return held.Held() == static_cast<int>(i) + 1; }))
                    << files[i] << " is not being read";
            }
        }

        const auto checkLast = [&]
        {
            EXPECT_EQ(files, chosen) << "a click landed on another row";
            EXPECT_TRUE(Tree().GetFirstVisibleItem() == top) << "the tree scrolled";
            wxTreeCtrl* documents = GetDocumentTree();
            wxTreeItemIdValue cookie;
            const wxTreeItemId root = documents->GetRootItem().IsOk()
                                          ? documents->GetFirstChild(documents->GetRootItem(), cookie)
                                          : wxTreeItemId();
            ASSERT_TRUE(root.IsOk());
            EXPECT_EQ(lastId, std::string(documents->GetItemText(root).utf8_str()));
            const CsLectorix* band = Child().GetISDOCPane()->GetBandReader();
            ASSERT_NE(nullptr, band);
            EXPECT_STREQ(last.c_str(), band->GetDisplayPath());
            EXPECT_TRUE(Child().GetISDOCPane()->IsVerdictShown());
            EXPECT_EQ(g_pApp->GetReader()->GetSignatureState(), band->GetSignatureState());
            const std::vector<std::string> texts = recordTexts();
            ASSERT_FALSE(texts.empty());
            EXPECT_NE(std::string::npos, texts.front().find("c-balik")) << texts.front();
            for (const std::string& text : texts)
            {
                EXPECT_EQ(std::string::npos, text.find("a-dlouha")) << text;
                EXPECT_EQ(std::string::npos, text.find("b-tisic")) << text;
            }
        };
        EXPECT_TRUE(PumpUntil(lastEverywhere)) << "the package is not what the window shows";
        checkLast();
        const std::vector<std::string> records = recordTexts();

        // The invoices' pages go on, and their readings end: nothing changes.
        held.Open();
        EXPECT_TRUE(PumpUntil([] { return CsLectorix::GetRunningWorkers() == 0; }));
        Pump(300);
        EXPECT_TRUE(lastEverywhere());
        checkLast();
        EXPECT_EQ(records, recordTexts());
        EXPECT_TRUE(g_messages.empty());
        gate = nullptr;
    }
    Tree().Unbind(wxEVT_TREE_SEL_CHANGED, onSelection);
    g_pApp->CloseDocument(TRUE);
}

namespace
{
// What the window shows, sampled while the open road works: the document ID in the title of the page the invoice pane
// holds (read from the page by a script, which WebKit answers later) held against the band, the records and the
// folder tree as they stand when the answer comes. An answer is taken only when no page was committed since its
// script was sent, so that it speaks of the page on the screen then.
class ShownPageWatch
{
public:
    // ids: each file's document ID.
    explicit ShownPageWatch(std::map<std::string, std::string> ids) : m_ids(std::move(ids))
    {
        g_weak_ref_init(&m_view, nullptr);
        m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Sample(); });
        m_timer.Start(15);
        wxTheApp->Bind(wxEVT_IDLE, &ShownPageWatch::OnIdle, this);
    }
    ~ShownPageWatch()
    {
        m_timer.Stop();
        wxTheApp->Unbind(wxEVT_IDLE, &ShownPageWatch::OnIdle, this);
        Disconnect();
        g_weak_ref_clear(&m_view);
        // An answer still on its way writes into the shared state only.
        m_pState->bGone = true;
        if (m_pState->pCancel != nullptr)
        {
            g_cancellable_cancel(m_pState->pCancel);
        }
    }
    ShownPageWatch(const ShownPageWatch&) = delete;
    ShownPageWatch& operator=(const ShownPageWatch&) = delete;

    // Samples checked with a document's page on the screen, and the faults found, each once.
    int Checked() const { return m_iChecked; }
    // Samples checked with the page's answer, whatever page it was.
    int Answered() const { return m_iAnswered; }
    int CheckedWith(const std::string& id) const
    {
        const auto at = m_checkedIds.find(id);
        return at != m_checkedIds.end() ? at->second : 0;
    }
    const std::vector<std::string>& Faults() const { return m_faults; }

private:
    struct State
    {
        bool bGone = false;
        bool bAsked = false;
        GCancellable* pCancel = nullptr;
        // Pages committed in the view's life, counted as WebKit tells the window.
        int iCommits = 0;
    };

    void OnIdle(wxIdleEvent& event)
    {
        event.Skip();
        Sample();
    }

    // The view watched, while it lives: closing a document destroys its pane's view, and a later view may be made at
    // the same address.
    WebKitWebView* WatchedView()
    {
        auto* view = static_cast<WebKitWebView*>(g_weak_ref_get(&m_view));
        if (view != nullptr)
        {
            g_object_unref(view);
        }
        return view;
    }

    void Disconnect()
    {
        WebKitWebView* view = WatchedView();
        if (view != nullptr && m_iHandler != 0)
        {
            g_signal_handler_disconnect(view, m_iHandler);
        }
        g_weak_ref_set(&m_view, nullptr);
        m_iHandler = 0;
    }

    void Sample()
    {
        if (m_pState->bAsked)
        {
            return;
        }
        CsISDOCView* pane = g_pApp->GetActiveChildFrame() != nullptr ? g_pApp->GetActiveChildFrame()->GetISDOCPane()
                                                                     : nullptr;
        wxWebView* page = pane != nullptr ? AppGuiTest::PageWindow(*pane) : nullptr;
        auto* view = page != nullptr ? static_cast<WebKitWebView*>(page->GetNativeBackend()) : nullptr;
        if (view == nullptr)
        {
            CheckState(std::string(), false);
            return;
        }
        if (view != WatchedView())
        {
            Disconnect();
            g_weak_ref_set(&m_view, view);
            m_iHandler = g_signal_connect(
                view, "load-changed",
                G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer state)
                           {
                               if (event == WEBKIT_LOAD_COMMITTED)
                               {
                                   ++static_cast<State*>(state)->iCommits;
                               }
                           }),
                m_pState.get());
        }
        m_pState->bAsked = true;
        m_pState->pCancel = g_cancellable_new();
        const int commits = m_pState->iCommits;
        const std::string script = "String(document.title)";
        struct Call
        {
            std::shared_ptr<State> state;
            ShownPageWatch* watch;
            int commits;
        };
        webkit_web_view_evaluate_javascript(
            view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr, m_pState->pCancel,
            [](GObject* source, GAsyncResult* async, gpointer data)
            {
                const std::unique_ptr<Call> call(static_cast<Call*>(data));
                GError* error = nullptr;
                JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), async, &error);
                std::string title;
                if (value != nullptr)
                {
                    char* text = jsc_value_to_string(value);
                    title = text != nullptr ? text : "";
                    g_free(text);
                    g_object_unref(value);
                }
                g_clear_error(&error);
                State& state = *call->state;
                g_clear_object(&state.pCancel);
                state.bAsked = false;
                // A page committed meanwhile: the answer may speak of the page before it.
                if (!state.bGone && value != nullptr && state.iCommits == call->commits)
                {
                    call->watch->CheckState(title, true);
                }
            },
            new Call{m_pState, this, commits});
    }

    // The document whose ID the text holds, empty for none.
    std::string IdIn(const std::string& text) const
    {
        for (const auto& [path, id] : m_ids)
        {
            if (text.find(id) != std::string::npos)
            {
                return id;
            }
        }
        return std::string();
    }
    std::string IdOf(const std::string& path) const
    {
        const auto at = m_ids.find(path);
        return at != m_ids.end() ? at->second : "(" + path + ")";
    }
    void Fault(const std::string& text)
    {
        if (std::find(m_faults.begin(), m_faults.end(), text) == m_faults.end())
        {
            m_faults.push_back(text);
        }
    }

    // title: the page's title as the page answered, when answered.
    void CheckState(const std::string& title, bool answered)
    {
        CsChildFrame* child = g_pApp->GetActiveChildFrame();
        if (child == nullptr)
        {
            return;
        }
        CsISDOCView* pane = child->GetISDOCPane();
        wxWebView* page = pane != nullptr ? AppGuiTest::PageWindow(*pane) : nullptr;
        const bool onScreen =
            answered && pane != nullptr && pane == child->GetDocumentPane() && page != nullptr && page->IsShownOnScreen();
        const std::string shown = onScreen ? IdIn(title) : std::string();
        if (answered)
        {
            ++m_iAnswered;
        }
        // The tree's mark, while the tree is not filling anew (when it has none for a moment).
        CsDirTreeCtrl* folders = GetFolderTree();
        const std::string tree =
            folders != nullptr && !folders->IsBusy() ? folders->GetSelectedItem().m_strPath.GetString() : "";
        if (!shown.empty())
        {
            ++m_iChecked;
            ++m_checkedIds[shown];
            if (!tree.empty() && shown != IdOf(tree))
            {
                Fault("the page shows " + shown + " while the folder tree marks " + tree);
            }
        }
        if (pane != nullptr && pane == child->GetDocumentPane() && pane->IsVerdictShown() &&
            pane->GetBandReader() != nullptr)
        {
            const std::string band = IdOf(pane->GetBandReader()->GetDisplayPath().GetString());
            if (answered && band != shown)
            {
                Fault("the band tells the verdict of " + band + " beside the page of " +
                      (shown.empty() ? std::string("no document") : shown));
            }
        }
        const CsStatusRecords& records = child->GetStatusPane()->GetRecords();
        bool opened = false;
        for (int i = 0; i < records.GetCount(); ++i)
        {
            opened = opened || records.GetAt(i).GetText() == LoadResString(ReaderText::OpenSucceeded);
        }
        if (opened && answered)
        {
            std::string file;
            for (const auto& [path, id] : m_ids)
            {
                if (records.GetAt(0).GetText().Find(CsFileUtils::GetFileName(CString(path.c_str())).GetString()) >= 0)
                {
                    file = id;
                }
            }
            if (file != shown)
            {
                Fault("the records say that " + file + " was opened beside the page of " +
                      (shown.empty() ? std::string("no document") : shown));
            }
        }
    }

    std::map<std::string, std::string> m_ids;
    std::shared_ptr<State> m_pState = std::make_shared<State>();
    wxTimer m_timer;
    GWeakRef m_view;
    gulong m_iHandler = 0;
    int m_iChecked = 0;
    int m_iAnswered = 0;
    std::map<std::string, int> m_checkedIds;
    std::vector<std::string> m_faults;
};
} // namespace

// The heavy file first: with a 1,000-line invoice open, the 10,000-line invoice, another 1,000-line one and a signed
// package clicked in the folder tree one after another. The long page is held where WebKit asks for it until the next
// file's page has committed, and it is answered only then: the window is sampled while the long page is on its way, and
// the next page comes before the long one's answer. At every step until all is shown, the page on the screen (its
// document ID, read from the page) is the page of the file the folder tree marks, and the band's verdict and the
// records' "opened" stand only beside the page of the document they speak of.
TEST_F(GuiOpenRoad, ThePageOnTheScreenIsAlwaysTheReadingTheWindowSpeaksOf)
{
    const AppTest::ScratchFolder folder;
    const std::string start = folder.Write("faktura-0k.isdoc", WithId(AppTest::LongInvoice(1000), "FV-2026-000009"));
    const std::string heavy = folder.Write("faktura-10k.isdoc", WithId(AppTest::LongInvoice(10000), "FV-2026-000010"));
    const std::string middle = folder.Write("faktura-1k.isdoc", WithId(AppTest::LongInvoice(1000), "FV-2026-000011"));
    const std::string signedPackage = AppTest::WriteSignedPackage(folder);
    ASSERT_FALSE(signedPackage.empty());
    const std::string last = folder.Path() + "/podepsany.isdocx";
    std::filesystem::rename(signedPackage, last);
    const std::string lastId = "FV-111999/2011";

    g_pApp->OpenFile(CString(start.c_str()));
    ASSERT_TRUE(PumpUntil([] { return PageReads("FV-2026-000009"); }));
    ASSERT_TRUE(PumpUntil([&] { return !Tree().IsBusy() && TreeIsOn(start); }));
    Tree().EnsureVisible(ShownItem(last));
    Tree().EnsureVisible(ShownItem(start));
    std::vector<wxPoint> points;
    for (const std::string& file : {heavy, middle, last})
    {
        points.push_back(ItemPoint(Tree(), ShownItem(file)));
    }
    const auto click = [](const wxPoint& point)
    {
        for (const wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP})
        {
            wxMouseEvent event(type);
            event.SetPosition(point);
            event.m_leftDown = type == wxEVT_LEFT_DOWN;
            event.SetEventObject(&Tree());
            Tree().GetEventHandler()->ProcessEvent(event);
        }
    };
    // The pages WebKit asks for: the long one's answer is kept; the others are answered as the program answers them.
    struct Pages
    {
        std::function<void()> heavyAnswer;
        std::vector<std::string> asked;
    };
    const auto pages = std::make_shared<Pages>();
    // Whatever the test's end, the hook and the handler below go before what they hold.
    struct Hooks
    {
        // The view goes with the pane when the document is closed.
        GWeakRef view;
        gulong commits = 0;
        Hooks() { g_weak_ref_init(&view, nullptr); }
        ~Hooks()
        {
            CsPageScheme::SetRequestHook(nullptr);
            if (auto* held = static_cast<GObject*>(g_weak_ref_get(&view)))
            {
                g_signal_handler_disconnect(held, commits);
                g_object_unref(held);
            }
            g_weak_ref_clear(&view);
        }
        Hooks(const Hooks&) = delete;
        Hooks& operator=(const Hooks&) = delete;
    } hooks;
    CsPageScheme::SetRequestHook(
        [pages](const CString& url, std::function<void()> answer) -> BOOL
        {
            pages->asked.emplace_back(url.GetString());
            const std::string page = AppTest::ReadFile(CsPageScheme::PathOfUrl(url).GetString());
            if (pages->heavyAnswer || page.find("FV-2026-000010") == std::string::npos)
            {
                return FALSE;
            }
            pages->heavyAnswer = std::move(answer);
            return TRUE;
        });
    // The pages the invoice pane's view has committed, by their addresses.
    std::vector<std::string> committed;
    CsWebView* pane = Child().GetISDOCPane();
    ASSERT_NE(nullptr, pane);
    auto* view = static_cast<WebKitWebView*>(PageOf(pane)->GetNativeBackend());
    g_weak_ref_set(&hooks.view, view);
    hooks.commits = g_signal_connect(view, "load-changed",
                                     G_CALLBACK(+[](WebKitWebView* source, WebKitLoadEvent event, gpointer list)
                                                {
                                                    if (event == WEBKIT_LOAD_COMMITTED)
                                                    {
                                                        static_cast<std::vector<std::string>*>(list)->emplace_back(
                                                            webkit_web_view_get_uri(source));
                                                    }
                                                }),
                                     &committed);

    const ShownPageWatch watch(
        {{start, "FV-2026-000009"}, {heavy, "FV-2026-000010"}, {middle, "FV-2026-000011"}, {last, lastId}});
    // The long page on its way: the window is sampled then, with the records, the band and the tree speaking of the
    // long invoice's reading.
    click(points[0]);
    EXPECT_TRUE(PumpUntil([&] { return pages->heavyAnswer != nullptr; })) << "the long page was not asked for";
    const int answered = watch.Answered();
    EXPECT_TRUE(PumpUntil([&] { return watch.Answered() > answered + 1; }));
    // The next file's page comes, and only then the long one's answer.
    click(points[1]);
    const std::size_t asked = pages->asked.size();
    EXPECT_TRUE(PumpUntil(
        [&]
        {
            for (std::size_t i = asked; i < pages->asked.size(); ++i)
            {
                if (std::find(committed.begin(), committed.end(), pages->asked[i]) != committed.end())
                {
                    return true;
                }
            }
            return false;
        }))
        << "the next file's page did not commit";
    if (pages->heavyAnswer)
    {
        pages->heavyAnswer();
    }
    click(points[2]);
    const auto allShown = [&]
    {
        CsISDOCView* pane = Child().GetISDOCPane();
        return TreeIsOn(last) && !g_pApp->IsOpening() && g_pApp->GetCurrentPath() == last.c_str() && pane != nullptr &&
               pane == Child().GetDocumentPane() && !pane->IsPreparingPage() && pane->IsVerdictShown() &&
               StatusHas(LoadResString(ReaderText::OpenSucceeded)) && watch.CheckedWith(lastId) > 0;
    };
    EXPECT_TRUE(PumpUntil(allShown)) << "the package is not what the window shows";
    // The earlier readings' work ends meanwhile, and the window stays on the package.
    EXPECT_TRUE(PumpUntil([] { return CsLectorix::GetRunningWorkers() == 0; }));
    const int checked = watch.Checked();
    EXPECT_TRUE(PumpUntil([&] { return watch.Checked() > checked + 3; }));
    EXPECT_TRUE(allShown());
    for (const std::string& fault : watch.Faults())
    {
        ADD_FAILURE() << fault;
    }
    EXPECT_TRUE(g_messages.empty());
    g_pApp->CloseDocument(TRUE);
}

// A plain file's bytes are read by its reading's worker, never by the window: with that read held (as on a stalled
// share), a click in the folder tree and F5 each leave the window answering, and once the read goes on the file is
// shown.
TEST_F(GuiOpenRoad, TheWindowAnswersWhileAFilesBytesAreRead)
{
    const std::string file = g_pFolder->Write("g-drzena.isdoc", WithId(Invoice("6655"), "FV-DRZENA-1"));
    struct Held
    {
        std::mutex lock;
        std::condition_variable changed;
        bool open = false;
        int held = 0;
        int onWindowThread = 0;
    };
    const auto held = std::make_shared<Held>();
    CsOpenTrace::SetWorkerObserver(
        [held](const char* step)
        {
            if (std::string(step) != "document bytes being read")
            {
                return;
            }
            std::unique_lock<std::mutex> lock(held->lock);
            if (wxThread::IsMain())
            {
                ++held->onWindowThread;
                return;
            }
            ++held->held;
            held->changed.notify_all();
            held->changed.wait(lock, [&] { return held->open; });
        });
    const auto heldNow = [held]
    {
        std::lock_guard<std::mutex> lock(held->lock);
        return held->held;
    };
    const auto release = [held]
    {
        std::lock_guard<std::mutex> lock(held->lock);
        held->open = true;
        held->changed.notify_all();
    };
    const struct
    {
        const char* name;
        std::function<void()> ask;
    } roads[] = {{"a click in the folder tree", [&] { g_pApp->OpenInvoiceFile(CString(file.c_str()), FALSE); }},
                 {"F5", [] { Command(ReaderCommand::RefreshView); }}};
    for (const auto& road : roads)
    {
        SCOPED_TRACE(road.name);
        {
            std::lock_guard<std::mutex> lock(held->lock);
            held->open = false;
            held->held = 0;
        }
        road.ask();
        ASSERT_TRUE(PumpUntil([&] { return heldNow() == 1; })) << "the bytes are not read on a worker";
        bool answered = false;
        g_pApp->CallAfter([&answered] { answered = true; });
        EXPECT_TRUE(PumpUntil([&] { return answered; })) << "the window does not answer";
        EXPECT_TRUE(g_pApp->IsOpening());
        release();
        EXPECT_TRUE(PumpUntil([&] { return !g_pApp->IsOpening() && PageReads("FV-DRZENA-1"); }));
    }
    CsOpenTrace::SetWorkerObserver(nullptr);
    release();
    EXPECT_EQ(0, held->onWindowThread);
    EXPECT_TRUE(g_messages.empty());
    g_pApp->CloseDocument(TRUE);
    std::filesystem::remove(file);
}

// A file clicked in the folder tree whose reading is held at one of its stages (read, parse, schema, rules, signature,
// the page beside it): the window answers, the status bar names the stage, and a click on another file gives the
// held work up: let go, it ends at its next look at its stop (its thread marks that it was given up and begins no
// other stage), and the other file is shown.
TEST_F(GuiOpenRoad, AReadingHeldAtAnyStageStopsThereOnceAnotherFileIsClicked)
{
    const std::string file = g_pFolder->Write("g-faze.isdoc", WithId(Invoice("6655"), "FV-FAZE-1"));
    struct Held
    {
        std::mutex lock;
        std::condition_variable changed;
        const char* step = nullptr;
        bool taken = false;
        bool open = false;
        std::thread::id thread;
        // What the held thread marks once let go, up to its mark of the work given up.
        std::vector<std::string> after;
        const char* givenUp = nullptr;
        bool ended = false;
    };
    const auto held = std::make_shared<Held>();
    CsOpenTrace::SetWorkerObserver(
        [held](const char* step)
        {
            std::unique_lock<std::mutex> lock(held->lock);
            if (held->taken && held->open && !held->ended && std::this_thread::get_id() == held->thread)
            {
                held->after.emplace_back(step);
                held->ended = std::string(step) == held->givenUp;
                held->changed.notify_all();
                return;
            }
            if (held->taken || held->step == nullptr || std::string(step) != held->step)
            {
                return;
            }
            held->taken = true;
            held->thread = std::this_thread::get_id();
            held->changed.notify_all();
            held->changed.wait(lock, [&] { return held->open; });
        });
    const auto state = [held](const std::function<bool(Held&)>& look)
    {
        std::lock_guard<std::mutex> lock(held->lock);
        return look(*held);
    };
    const struct
    {
        const char* step;
        UINT line;
        const char* givenUp;
    } stages[] = {
        {"document bytes being read", ReaderText::ReadingFile, "reading given up"},
        {"document being parsed", ReaderText::ReadingFile, "reading given up"},
        {"schema being checked", ReaderText::CheckingSchema, "reading given up"},
        {"rules being checked", ReaderText::CheckingRules, "reading given up"},
        {"signature being verified", ReaderText::VerifyingSignature, "reading given up"},
        {"report page being made", ReaderText::PreparingPage, "report page given up"},
    };
    for (const auto& stage : stages)
    {
        SCOPED_TRACE(stage.step);
        state(
            [&](Held& h)
            {
                h.step = stage.step;
                h.givenUp = stage.givenUp;
                h.taken = h.open = h.ended = false;
                h.after.clear();
                return true;
            });
        g_pApp->OpenInvoiceFile(CString(file.c_str()), FALSE);
        ASSERT_TRUE(PumpUntil([&] { return state([](Held& h) { return h.taken; }); })) << "the stage never began";
        bool answered = false;
        g_pApp->CallAfter([&answered] { answered = true; });
        EXPECT_TRUE(PumpUntil([&] { return answered; })) << "the window does not answer";
        const wxString line = wxString::FromUTF8(LoadResString(stage.line).GetString());
        EXPECT_TRUE(PumpUntil([&] { return g_pApp->GetMainFrame()->GetStatusBar()->GetStatusText() == line; }))
            << g_pApp->GetMainFrame()->GetStatusBar()->GetStatusText().utf8_str().data();
        EXPECT_TRUE(TreeIsOn(file));
        g_pApp->OpenInvoiceFile(CString(g_strInvoice.c_str()), FALSE);
        state(
            [](Held& h)
            {
                h.open = true;
                h.changed.notify_all();
                return true;
            });
        EXPECT_TRUE(PumpUntil([&] { return state([](Held& h) { return h.ended; }); })) << "the held work went on";
        const std::vector<std::string> after = [&]
        {
            std::lock_guard<std::mutex> lock(held->lock);
            return held->after;
        }();
        EXPECT_EQ(std::vector<std::string>{stage.givenUp}, after);
        EXPECT_TRUE(PumpUntil([] { return !g_pApp->IsOpening() && g_pApp->GetCurrentPath() == g_strInvoice.c_str(); }));
    }
    CsOpenTrace::SetWorkerObserver(nullptr);
    state(
        [](Held& h)
        {
            h.open = true;
            h.changed.notify_all();
            return true;
        });
    EXPECT_TRUE(g_messages.empty());
    g_pApp->CloseDocument(TRUE);
    std::filesystem::remove(file);
}

namespace
{
// Holds the first worker that marks the step it is armed for until it is let go, then notes what that worker marks,
// up to the mark of its work given up. A worker held for a wait's whole limit goes on, and the hold says that it ran
// out: the window waited for it.
class StepHold
{
public:
    StepHold()
    {
        CsOpenTrace::SetWorkerObserver([state = m_pState](const char* step) { state->Observe(step); });
    }
    ~StepHold()
    {
        CsOpenTrace::SetWorkerObserver(nullptr);
        LetGo();
    }
    StepHold(const StepHold&) = delete;
    StepHold& operator=(const StepHold&) = delete;

    void Arm(const char* step, const char* givenUp)
    {
        std::lock_guard<std::mutex> lock(m_pState->lock);
        m_pState->step = step;
        m_pState->givenUp = givenUp;
        m_pState->taken = m_pState->open = m_pState->ended = m_pState->ranOut = false;
        m_pState->after.clear();
    }
    void LetGo()
    {
        std::lock_guard<std::mutex> lock(m_pState->lock);
        m_pState->open = true;
        m_pState->changed.notify_all();
    }
    bool IsHolding() const
    {
        return Look([](const State& s) { return s.taken && !s.open; });
    }
    bool RanOut() const
    {
        return Look([](const State& s) { return s.ranOut; });
    }
    bool HasEnded() const
    {
        return Look([](const State& s) { return s.ended; });
    }
    std::vector<std::string> After() const
    {
        std::lock_guard<std::mutex> lock(m_pState->lock);
        return m_pState->after;
    }

private:
    struct State
    {
        std::mutex lock;
        std::condition_variable changed;
        std::string step;
        std::string givenUp;
        bool taken = false;
        bool open = false;
        bool ended = false;
        bool ranOut = false;
        std::thread::id thread;
        std::vector<std::string> after;

        void Observe(const char* mark)
        {
            std::unique_lock<std::mutex> guard(lock);
            if (taken && open && !ended && std::this_thread::get_id() == thread)
            {
                after.emplace_back(mark);
                ended = after.back() == givenUp;
                return;
            }
            if (taken || step.empty() || step != mark)
            {
                return;
            }
            taken = true;
            thread = std::this_thread::get_id();
            if (!changed.wait_for(guard, std::chrono::seconds(GuiLimits::WaitSeconds), [this] { return open; }))
            {
                ranOut = open = true;
            }
        }
    };

    template <class Test> bool Look(Test look) const
    {
        std::lock_guard<std::mutex> lock(m_pState->lock);
        return look(*m_pState);
    }

    std::shared_ptr<State> m_pState = std::make_shared<State>();
};
} // namespace

// An ISDOC attachment of a package selected in the document tree is read by the invoice pane itself, on workers: held
// at any stage of its reading (its bytes, parse, schema, rules, signature, the page made beside it), the window
// answers, the status bar names the stage and the pane is busy, showing nothing of the invoice before and no verdict;
// selecting the package's own invoice gives the held work up (let go, it ends at its next look at its stop) and shows
// that invoice. Not held, the attachment is shown.
TEST_F(GuiOpenRoad, AnAttachmentsReadingHeldAtAnyStageStopsThereOnceAnotherItemIsSelected)
{
    const std::string package = g_pFolder->Path() + "/priloha-drzena.isdocx";
    ASSERT_TRUE(WritePackage(package, {{"priloha.isdoc", WithId(Invoice("6655"), "FV-PRILOHA-1")}},
                             WithId(Invoice("6655"), "FV-BALIK-1")));
    g_pApp->OpenFile(CString(package.c_str()));
    ASSERT_TRUE(PumpUntil([] { return PageReads("FV-BALIK-1"); }));
    const struct
    {
        const char* step;
        UINT line;
        const char* givenUp;
    } stages[] = {
        {"document bytes being read", ReaderText::ReadingFile, "reading given up"},
        {"document being parsed", ReaderText::ReadingFile, "reading given up"},
        {"schema being checked", ReaderText::CheckingSchema, "reading given up"},
        {"rules being checked", ReaderText::CheckingRules, "reading given up"},
        {"signature being verified", ReaderText::VerifyingSignature, "reading given up"},
        {"report page being made", ReaderText::PreparingPage, "report page given up"},
    };
    {
        StepHold hold;
        for (const auto& stage : stages)
        {
            SCOPED_TRACE(stage.step);
            hold.Arm(stage.step, stage.givenUp);
            ASSERT_TRUE(GetListBar()->SelectItemByData(0));
            EXPECT_FALSE(hold.RanOut()) << "the window waited for the held reading";
            ASSERT_TRUE(PumpUntil([&] { return hold.IsHolding(); })) << "the stage never began";
            bool answered = false;
            g_pApp->CallAfter([&answered] { answered = true; });
            EXPECT_TRUE(PumpUntil([&] { return answered; })) << "the window does not answer";
            // The line gains its seconds once the stage has taken a few.
            const wxString line = wxString::FromUTF8(LoadResString(stage.line).GetString());
            EXPECT_TRUE(
                PumpUntil([&] { return g_pApp->GetMainFrame()->GetStatusBar()->GetStatusText().StartsWith(line); }))
                << g_pApp->GetMainFrame()->GetStatusBar()->GetStatusText().utf8_str().data();
            CsISDOCView* pane = Child().GetISDOCPane();
            ASSERT_NE(nullptr, pane);
            EXPECT_TRUE(pane->IsPreparingPage());
            EXPECT_TRUE(pane->IsPageCovered()) << "the package's invoice stays on the screen";
            EXPECT_FALSE(pane->IsVerdictShown());
            ASSERT_TRUE(GetListBar()->SelectItemByData(CsDocumentTreeData::Root));
            hold.LetGo();
            EXPECT_TRUE(PumpUntil([&] { return hold.HasEnded(); })) << "the held work went on";
            EXPECT_EQ(std::vector<std::string>{stage.givenUp}, hold.After());
            EXPECT_TRUE(
                PumpUntil([] { return PageReads("FV-BALIK-1") && !Child().GetISDOCPane()->IsPreparingPage(); }));
            EXPECT_TRUE(Child().GetISDOCPane()->GetBandSupplementName().IsEmpty());
        }
    }
    ASSERT_TRUE(GetListBar()->SelectItemByData(0));
    EXPECT_TRUE(PumpUntil([] { return PageReads("FV-PRILOHA-1") && !Child().GetISDOCPane()->IsPreparingPage(); }));
    EXPECT_STREQ("priloha.isdoc", Child().GetISDOCPane()->GetBandSupplementName());
    EXPECT_TRUE(g_messages.empty());
    g_pApp->CloseDocument(TRUE);
}

namespace
{
// Counts the loads WebKit finishes in a page window, for as long as the window lives.
class FinishedLoads
{
public:
    explicit FinishedLoads(wxWebView& page)
    {
        g_signal_connect_data(
            static_cast<WebKitWebView*>(page.GetNativeBackend()), "load-changed",
            G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data)
                       {
                           if (event == WEBKIT_LOAD_FINISHED)
                           {
                               ++**static_cast<std::shared_ptr<int>*>(data);
                           }
                       }),
            new std::shared_ptr<int>(m_pCount),
            +[](gpointer data, GClosure*) { delete static_cast<std::shared_ptr<int>*>(data); }, GConnectFlags(0));
    }
    int Count() const { return *m_pCount; }

private:
    std::shared_ptr<int> m_pCount = std::make_shared<int>(0);
};
} // namespace

// The page process of the status row, or of an attachment's pane, that ends is replaced once: the pane's page is
// loaded again in a new process. When that one ends too, the pane says in its place that its page could not be shown
// and how to try again; the next page sent (the records of the next open, the attachment selected again) shows.
TEST_F(GuiOpenRoad, TheStatusRowAndAnAttachmentsPaneLoadTheirPageAgainOnceTheirProcessEnds)
{
    const std::string package = g_pFolder->Path() + "/proces-konci.isdocx";
    ASSERT_TRUE(WritePackage(package, {{"poznamka.html", "<!DOCTYPE html><p>Poznamka-k-fakture</p>"}},
                             WithId(Invoice("6655"), "FV-PROCES-1")));
    g_pApp->OpenFile(CString(package.c_str()));
    ASSERT_TRUE(PumpUntil([] { return PageReads("FV-PROCES-1"); }));
    Child().GetStatusPane()->StartBrowser();
    const struct
    {
        const char* pane;
        std::function<CsWebView*()> show;
        const char* text;
        UINT heading;
        UINT retry;
        std::function<void()> next;
    } cases[] = {
        {"status row", [] { return static_cast<CsWebView*>(Child().GetStatusPane()); }, "proces-konci.isdocx",
         ReaderText::RecordsPageNotShown, ReaderText::PageTryAgain,
         [&package] { g_pApp->OpenInvoiceFile(CString(package.c_str()), FALSE); }},
        {"attachment",
         []
         {
             EXPECT_TRUE(GetListBar()->SelectItemByData(0));
             EXPECT_EQ(CsViewKind::Web, PaneKind());
             return dynamic_cast<CsWebView*>(Child().GetDocumentPane());
         },
         "Poznamka-k-fakture", ReaderText::SupplementPageNotShown, ReaderText::SupplementPageTryAgain,
         []
         {
             EXPECT_TRUE(GetListBar()->SelectItemByData(CsDocumentTreeData::Root));
             EXPECT_TRUE(GetListBar()->SelectItemByData(0));
         }},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.pane);
        CsWebView* pane = each.show();
        ASSERT_NE(nullptr, pane);
        const auto shows = [&each](CsWebView* shown)
        {
            wxWebView* page = PageOf(shown);
            if (page == nullptr || shown->GetBrowser()->IsNavigating() || shown->IsPageCovered() ||
                !shown->GetPageFailure().IsEmpty())
            {
                return false;
            }
            const auto found = AppGuiTest::RunPageScript(
                *page, std::string("String(document.body.innerText.indexOf('") + each.text + "') >= 0)");
            return found && *found == "true";
        };
        ASSERT_TRUE(PumpUntil([&] { return shows(pane); }));
        wxWebView* page = PageOf(pane);
        const FinishedLoads loads(*page);
        auto* view = static_cast<WebKitWebView*>(page->GetNativeBackend());

        webkit_web_view_terminate_web_process(view);
        ASSERT_TRUE(PumpUntil([&] { return loads.Count() > 0; })) << "the page is not loaded again in a new process";
        EXPECT_TRUE(PumpUntil([&] { return shows(pane); }));

        webkit_web_view_terminate_web_process(view);
        ASSERT_TRUE(PumpUntil([&] { return !pane->GetPageFailure().IsEmpty(); }));
        EXPECT_STREQ(LoadResString(ReaderText::PageProcessEnded), pane->GetPageFailure());
        EXPECT_TRUE(pane->IsPageCovered());
        EXPECT_FALSE(pane->GetBrowser()->IsShownOnScreen());
        const CString said = pane->GetPageFailureText();
        EXPECT_EQ(0, said.Find(LoadResString(each.heading).GetString())) << said;
        EXPECT_GE(said.Find(LoadResString(ReaderText::PageProcessEnded).GetString()), 0) << said;
        EXPECT_GE(said.Find(LoadResString(each.retry).GetString()), 0) << said;
        bool onScreen = false;
        for (wxWindow* child : pane->GetChildren())
        {
            auto* text = dynamic_cast<wxStaticText*>(child);
            onScreen = onScreen ||
                       (text != nullptr && text->IsShownOnScreen() &&
                        text->GetLabelText().Find(wxString::FromUTF8(LoadResString(each.heading).GetString())) == 0);
        }
        EXPECT_TRUE(onScreen) << "the pane's words are not on the screen";
        // The page given up was the test's doing: the waits that follow go on.
        GuiPump::AcceptFaults();

        each.next();
        EXPECT_TRUE(PumpUntil([&] { return shows(each.show()); }));
    }
    EXPECT_TRUE(g_messages.empty());
    g_pApp->CloseDocument(TRUE);
}

// F5 after a refused reading (the open file emptied, F5, both boxes closed) reads the file again at every press, as it
// is on disk then: an invoice shows its amount, a package its attachments, a deleted file its refusal.
TEST_F(GuiOpenRoad, F5AfterARefusedReadingReadsEachNewVersion)
{
    const std::string invoice = g_pFolder->Path() + "/e-verze.isdoc";
    const std::string package = g_pFolder->Path() + "/e-verze.isdocx";
    const auto writeInvoice = [](const std::string& payable)
    { return [payable] { g_pFolder->Write("e-verze.isdoc", Invoice(payable)); }; };
    const auto writePackage = [&](int attachments)
    {
        return [&package, attachments]
        {
            std::vector<std::pair<std::string, std::string>> files;
            for (int i = 1; i <= attachments; ++i)
            {
                files.emplace_back("priloha" + std::to_string(i) + ".txt", std::to_string(i));
            }
            ASSERT_TRUE(WritePackage(package, files));
        };
    };
    const auto remove = [](const std::string& path) { return [path] { std::filesystem::remove(path); }; };
    const auto empty = [](const std::string& path) { return [path] { std::ofstream(path, std::ios::trunc); }; };
    struct Version
    {
        const char* name;
        std::function<void()> write;
        // What the reading shows: an amount on the page, a count of attachments, or (empty, -1) a refusal.
        std::string payable;
        int attachments;
    };
    const struct
    {
        const char* name;
        const std::string* file;
        std::function<void()> first;
        std::vector<Version> versions;
    } files[] = {
        {"an invoice",
         &invoice,
         writeInvoice("6655"),
         {{"emptied", empty(invoice), "", -1},
          {"an invoice", writeInvoice("4817.35"), "4817,35", -1},
          {"deleted", remove(invoice), "", -1},
          {"another invoice", writeInvoice("3301.90"), "3301,90", -1}}},
        {"a package",
         &package,
         writePackage(1),
         {{"emptied", empty(package), "", -1},
          {"a package", writePackage(2), "", 2},
          {"deleted", remove(package), "", -1},
          {"another package", writePackage(3), "", 3}}},
    };
    wxUIActionSimulator input;
    for (const auto& file : files)
    {
        SCOPED_TRACE(file.name);
        file.first();
        g_pApp->OpenFile(CString(file.file->c_str()));
        ASSERT_TRUE(g_pApp->GetReader()->IsLoaded());
        for (const Version& version : file.versions)
        {
            SCOPED_TRACE(version.name);
            version.write();
            g_messages.clear();
            Focus(&Tree());
            input.Char(WXK_F5);
            if (version.payable.empty() && version.attachments < 0)
            {
                ASSERT_TRUE(PumpUntil([] { return g_messages.size() >= 2 && !g_pApp->IsOpening(); })) << "no refusal";
                EXPECT_EQ(0u, g_messages[0].rfind(CsISDOCResMgr::LoadStringA(1511).GetString(), 0)) << g_messages[0];
                EXPECT_EQ(FailureText(*file.file), g_messages[1]);
                EXPECT_EQ(CsViewKind::Wallpaper, PaneKind());
                EXPECT_FALSE(g_pApp->GetReader()->IsLoaded());
                continue;
            }
            EXPECT_TRUE(PumpUntil(
                [&]
                {
                    return !g_pApp->IsOpening() && g_pApp->GetReader()->IsLoaded() &&
                           (version.payable.empty() || PageReads(version.payable)) &&
                           (version.attachments < 0 ||
                            g_pApp->GetReader()->GetSupplementCount() == version.attachments);
                }))
                << "the new version is not shown";
            EXPECT_STREQ(file.file->c_str(), g_pApp->GetCurrentPath());
            EXPECT_TRUE(g_messages.empty()) << g_messages.front();
        }
    }
    g_pApp->CloseDocument(TRUE);
    std::filesystem::remove(invoice);
    std::filesystem::remove(package);
}

// F5 on the 10,000-line package, and on a long plain invoice, reads it and makes its page on workers while the window
// goes on: with the page's transformation held on its worker (the report core, wrapped for this test), a call posted to
// the window runs before the worker is let go, and the new page comes after. Nothing of it is made on the window
// thread.
TEST_F(GuiOpenRoad, TheWindowAnswersWhileF5ReadsALongFile)
{
    const std::string package = g_pFolder->Path() + "/f-dlouhy.isdocx";
    ASSERT_TRUE(WritePackage(package, {{"a.txt", "aaa"}}, WithId(AppTest::LongInvoice(10000), "FV-DLOUHY-BALIK")));
    const std::string invoice =
        g_pFolder->Write("f-dlouha.isdoc", WithId(AppTest::LongInvoice(2000), "FV-DLOUHA-2000"));
    const struct
    {
        const char* name;
        const std::string* file;
        std::string id;
    } files[] = {{"the 10,000-line package", &package, "FV-DLOUHY-BALIK"},
                 {"a 2,000-line invoice", &invoice, "FV-DLOUHA-2000"}};
    for (const auto& file : files)
    {
        SCOPED_TRACE(file.name);
        g_pApp->OpenFile(CString(file.file->c_str()));
        ASSERT_TRUE(g_pApp->GetReader()->IsLoaded());
        const std::string id = file.id;
        ASSERT_TRUE(PumpUntil([&id] { return PageReads(id); }));
        const HeldReportCore core;
        XsltHold::Gate gate;
        std::atomic<int> onWindowThread(0);
        XsltHold::Scope hook(
            [&](int lines)
            {
                if (wxThread::IsMain())
                {
                    ++onWindowThread;
                    return;
                }
                if (lines >= 1000)
                {
                    gate.Pass();
                }
            });

        const CString before = Child().GetISDOCPane()->GetRenderedPage();
        wxUIActionSimulator input;
        Focus(PageOf(Child().GetISDOCPane()));
        input.Char(WXK_F5);
        ASSERT_TRUE(PumpUntil([&] { return gate.Held() == 1; })) << "F5 made no page on a worker";
        bool answered = false;
        g_pApp->CallAfter([&answered] { answered = true; });
        EXPECT_TRUE(PumpUntil([&] { return answered; })) << "the window does not answer";
        EXPECT_EQ(1, gate.Held());
        EXPECT_TRUE(g_pApp->IsOpening());
        gate.Open();
        EXPECT_TRUE(PumpUntil(
            [&]
            {
                CsISDOCView* pane = Child().GetISDOCPane();
                return !g_pApp->IsOpening() && pane != nullptr && pane->GetRenderedPage() != before && PageReads(id);
            }));
        EXPECT_EQ(0, onWindowThread.load());
        EXPECT_TRUE(g_messages.empty());
        EXPECT_TRUE(PumpUntil([] { return CsLectorix::GetRunningWorkers() == 0; }));
    }
    g_pApp->CloseDocument(TRUE);
    std::filesystem::remove(package);
    std::filesystem::remove(invoice);
}
