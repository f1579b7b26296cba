// SPDX-License-Identifier: MIT
// The list bar and the attachments on a display (run under Xvfb): every sample opened as from the command line, a
// dropped file, the folder tree, and a package's attachments shown, opened with a fake launcher and saved through
// answered dialogs.
#include "AppGuiFixture.h"
#include "AppTestSupport.h"
#include "browser/CsWebBrowser.h"
#include "common/CsFileUtils.h"
#include "common/HashAlgorithm.h"
#include "isdoc/io/CsISDOCResMgr.h"
#include "isdoc/io/CsPackageLimits.h"
#include "isdoc/io/CsZipHelper.h"
#include "isdoc/model/CsIDSupplement.h"
#include "tests/isdoc/io/ZipBuilder.h"
#include "tests/isdoc/io/ZipTestSupport.h"
#include "tests/viewer/toolkit/GifBytes.h"
#include "viewer/app/CsChildFrame.h"
#include "viewer/app/CsDocumentTreeFiller.h"
#include "viewer/app/CsImageView.h"
#include "viewer/app/CsLectorix.h"
#include "viewer/app/CsListBar.h"
#include "viewer/app/CsMainFrame.h"
#include "viewer/app/CsReaderApp.h"
#include "viewer/app/CsReaderSettings.h"
#include "viewer/app/CsStatusView.h"
#include "viewer/app/CsTempFolder.h"
#include "viewer/app/CsUnsupportedSupplementView.h"
#include "viewer/app/CsWebView.h"
#include "viewer/app/ReaderCommandIds.h"
#include "viewer/app/ReaderResources.h"
#include "viewer/toolkit/CQvnMsgBox.h"
#include "viewer/toolkit/CsDPI.h"
#include "viewer/toolkit/CsDirTreeCtrl.h"
#include "viewer/toolkit/CsFileDialogBase.h"
#include "viewer/toolkit/CsLauncher.h"

#include <fcntl.h>
#include <gdk/gdk.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/mstream.h>
#include <wx/palette.h>
#include <wx/splitter.h>
#include <wx/stattext.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace
{
using AppGuiTest::g_launcher;
using AppGuiTest::g_messages;
using AppGuiTest::g_pApp;
using AppGuiTest::g_pFolder;
using AppGuiTest::g_picker;
using AppGuiTest::PumpUntil;

// The boxes are answered No, or as a test says, each kept apart from the program's messages with its kind of box;
// nothing waits behind them.
class BoxAnswerer : public ICsMsgBoxAnswerer
{
public:
    int Answer(CsMsgBoxRequest& request) override
    {
        m_lstTexts.emplace_back(request.strText.GetString());
        m_lstTypes.push_back(request.uType);
        return m_iAnswer;
    }
    int m_iAnswer = IDNO;
    std::vector<std::string> m_lstTexts;
    std::vector<UINT> m_lstTypes;
};

BoxAnswerer g_boxes;
// Which picture decoders the process had before the application started and after: the program must register them
// itself (the test never does).
bool g_bJpegBeforeStart = false;
bool g_bDecodersAfterStart = false;

// The package sample's main document with an attachment list: its PDF (digest right), a file the package lacks,
// and a text file in a folder whose stated digest is wrong.
std::string Entry(const std::string& package, const char* name)
{
    LONG length = 0;
    const auto bytes = CsZipHelper::UnzipEntryByNameToMemory(CString(package.c_str()), name, length);
    return bytes ? std::string(reinterpret_cast<const char*>(bytes.get()), static_cast<std::size_t>(length))
                 : std::string();
}

std::string SupplementXml(const char* name, const CString& digest)
{
    return std::string("<Supplement><Filename>") + name + "</Filename><DigestMethod Algorithm=\"" +
           HashAlgorithm::UriSHA256 + "\"/><DigestValue>" + digest.GetString() + "</DigestValue></Supplement>";
}

// extra: further attachments the document lists (as XML text) that the package does not hold.
std::string MakePackage(const AppTest::ScratchFolder& folder, const std::vector<std::string>& extra = {})
{
    const std::string sample = AppTest::SamplePath("node-isdoc-pdf_test000.isdocx");
    const std::string pdfPath = folder.Write("FV-1_2021.pdf", Entry(sample, "FV-1_2021.pdf"));
    CsIDSupplement digest;
    digest.SetFullDiskPath(CString(pdfPath.c_str()));
    digest.SetDigestMethod(HashAlgorithm::UriSHA256);
    digest.CalculateDigestValue();
    std::string document = Entry(sample, "FV-1_2021.isdoc");
    const std::size_t end = document.rfind("</PaymentMeans>");
    if (end == std::string::npos || digest.GetDigestValue().IsEmpty())
    {
        return std::string();
    }
    document.insert(end + std::string("</PaymentMeans>").size(),
                    "<SupplementsList>" + SupplementXml("FV-1_2021.pdf", digest.GetDigestValue()) +
                        SupplementXml("missing.txt", "AAAA") + SupplementXml("docs/notes.txt", "AAAA") +
                        SupplementXml("page.html", "AAAA") +
                        std::accumulate(extra.begin(), extra.end(), std::string(),
                                        [](const std::string& list, const std::string& name)
                                        { return list + SupplementXml(name.c_str(), "AAAA"); }) +
                        "</SupplementsList>");
    CArray<ts_ZipFileDef> files;
    files.Add(ts_ZipFileDef{CString(folder.Write("main.isdoc", document).c_str()), "FV-1_2021.isdoc"});
    files.Add(ts_ZipFileDef{CString(pdfPath.c_str()), "FV-1_2021.pdf"});
    files.Add(ts_ZipFileDef{CString(folder.Write("notes.txt", "Poznámka k faktuře.\n").c_str()), "docs/notes.txt"});
    files.Add(ts_ZipFileDef{
        CString(folder.Write("page.html", "<!DOCTYPE html><script>document.title='ran'</script>"
                                          "<img src=\"http://example.invalid/x.png\">").c_str()),
        "page.html"});
    files.Add(ts_ZipFileDef{CString(folder.Write("manifest.xml", Entry(sample, "manifest.xml")).c_str()),
                            "manifest.xml"});
    const std::string package = folder.Path() + "/faktura s přílohami.isdocx";
    return CsZipHelper::CreateZipFromFileList(files, CString(package.c_str()), TRUE) ? package : std::string();
}

// The standard's 6.0.1 example invoice as the main document of a package whose attachments are the given files
// (name, bytes), each with its right digest.
struct ExampleAttachment
{
    std::string name;
    std::string bytes;
    // Empty: SHA-256 with the right digest.
    std::string method;
    std::string digest;
};

std::string MakeExamplePackage(const AppTest::ScratchFolder& folder, const std::vector<ExampleAttachment>& attachments)
{
    std::string document = AppTest::ReadFile(AppTest::SamplePath("isdoc2ubl_example1.isdoc"));
    const std::size_t begin = document.find("<SupplementsList>");
    const std::size_t end = document.find("</SupplementsList>");
    if (begin == std::string::npos || end == std::string::npos)
    {
        return std::string();
    }
    std::string list = "<SupplementsList>";
    CArray<ts_ZipFileDef> files;
    for (const ExampleAttachment& attachment : attachments)
    {
        const std::string path = folder.Write(attachment.name, attachment.bytes);
        CsIDSupplement digest;
        digest.SetFullDiskPath(CString(path.c_str()));
        digest.SetDigestMethod(HashAlgorithm::UriSHA256);
        digest.CalculateDigestValue();
        if (attachment.method.empty())
        {
            list += SupplementXml(attachment.name.c_str(), digest.GetDigestValue());
        }
        else
        {
            list += "<Supplement><Filename>" + attachment.name + "</Filename><DigestMethod Algorithm=\"" +
                    attachment.method + "\"/><DigestValue>" + attachment.digest + "</DigestValue></Supplement>";
        }
        files.Add(ts_ZipFileDef{CString(path.c_str()), CString(attachment.name.c_str())});
    }
    document.replace(begin, end - begin, list);
    files.Add(ts_ZipFileDef{CString(folder.Write("example.isdoc", document).c_str()), "FV-1_2021.isdoc"});
    const std::string sample = AppTest::SamplePath("node-isdoc-pdf_test000.isdocx");
    files.Add(
        ts_ZipFileDef{CString(folder.Write("manifest.xml", Entry(sample, "manifest.xml")).c_str()), "manifest.xml"});
    const std::string package = folder.Path() + "/example-pictures.isdocx";
    return CsZipHelper::CreateZipFromFileList(files, CString(package.c_str()), TRUE) ? package : std::string();
}

// The pixels of the window's client rectangle as they are on the display.
wxImage PixelsOnScreen(wxWindow* window, const wxRect& rect)
{
    const wxPoint origin = window->ClientToScreen(rect.GetPosition());
    GdkPixbuf* pixbuf =
        gdk_pixbuf_get_from_window(gdk_get_default_root_window(), origin.x, origin.y, rect.width, rect.height);
    if (pixbuf == nullptr)
    {
        return wxImage();
    }
    wxImage image(rect.width, rect.height);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    for (int y = 0; y < rect.height; ++y)
    {
        for (int x = 0; x < rect.width; ++x)
        {
            const guchar* p = pixels + y * stride + x * channels;
            image.SetRGB(x, y, p[0], p[1], p[2]);
        }
    }
    g_object_unref(pixbuf);
    return image;
}

bool Near(const wxImage& image, int x, int y, const wxColour& colour)
{
    return std::abs(image.GetRed(x, y) - colour.Red()) < 48 && std::abs(image.GetGreen(x, y) - colour.Green()) < 48 &&
           std::abs(image.GetBlue(x, y) - colour.Blue()) < 48;
}

class GuiListBar : public AppGuiTest::AppGuiFixture
{
protected:
    static void SetUpTestSuite()
    {
        BeginSuite();
        ASSERT_NO_FATAL_FAILURE(StartToolkit());
        g_pApp->SetMessageSink([](const CString& text) { g_messages.emplace_back(text.GetString()); });
        CsFileDialogBase::SetAnswerer(&g_picker);
        CQvnMsgBox::SetAnswerer(&g_boxes);
        CsLauncher::Set(&g_launcher);
        g_bJpegBeforeStart = wxImage::FindHandler(wxBITMAP_TYPE_JPEG) != nullptr;
        ASSERT_TRUE(g_pApp->InitInstance(CString()));
        g_bDecodersAfterStart =
            wxImage::FindHandler(wxBITMAP_TYPE_JPEG) != nullptr && wxImage::FindHandler(wxBITMAP_TYPE_PNG) != nullptr &&
            wxImage::FindHandler(wxBITMAP_TYPE_GIF) != nullptr && wxImage::FindHandler(wxBITMAP_TYPE_BMP) != nullptr;
    }

    void SetUp() override
    {
        AppGuiFixture::SetUp();
        g_boxes.m_lstTexts.clear();
    }

    CsListBar& Bar() { return *GetListBar(); }

    // The document tree's items below its hidden root, as "text[data]" in tree order.
    std::vector<std::string> TreeItems()
    {
        std::vector<std::string> items;
        wxTreeCtrl* tree = GetDocumentTree();
        std::function<void(const wxTreeItemId&)> walk = [&](const wxTreeItemId& parent)
        {
            wxTreeItemIdValue cookie;
            for (wxTreeItemId item = tree->GetFirstChild(parent, cookie); item.IsOk();
                 item = tree->GetNextChild(parent, cookie))
            {
                items.push_back(std::string(tree->GetItemText(item).utf8_str()) + "[" +
                                std::to_string(Bar().GetItemData(item)) + "]");
                walk(item);
            }
        };
        // A tree that is emptied has no root.
        if (const wxTreeItemId root = tree->GetRootItem(); root.IsOk())
        {
            walk(root);
        }
        return items;
    }
};
} // namespace

TEST_F(GuiListBar, EverySampleOpensAsFromTheCommandLineOrIsRefusedVisibly)
{
    std::vector<std::string> samples = AppTest::SampleFiles();
    samples.push_back(AppTest::SamplePath("node-isdoc-pdf_test000.isdocx"));
    int opened = 0;
    for (const std::string& sample : samples)
    {
        g_messages.clear();
        g_boxes.m_lstTexts.clear();
        g_pApp->OpenFile(CString(sample.c_str()));
        if (g_pApp->GetReader()->IsLoaded())
        {
            ++opened;
            EXPECT_EQ(CsViewKind::Invoice, PaneKind()) << sample;
            EXPECT_STREQ(sample.c_str(), g_pApp->GetCurrentPath()) << sample;
            const std::vector<std::string> items = TreeItems();
            ASSERT_FALSE(items.empty()) << sample;
            EXPECT_NE(std::string::npos, items.front().find("[-1]")) << sample;
        }
        else
        {
            EXPECT_EQ(CsViewKind::Wallpaper, PaneKind()) << sample;
            EXPECT_TRUE(g_pApp->GetCurrentPath().IsEmpty()) << sample;
            EXPECT_TRUE(TreeItems().empty()) << sample;
            EXPECT_FALSE(g_messages.empty() && g_boxes.m_lstTexts.empty()) << sample << ": a failed open says so";
        }
    }
    EXPECT_GE(opened, 5);

    // A file that is no invoice stays where it is, also inside the documents folder of the settings.
    AppTest::ScratchFolder documents;
    const CString kept = documents.Write("neni-faktura.isdoc", "<html/>").c_str();
    const CString folder = g_pApp->GetSettings()->GetDocumentStorage();
    g_pApp->GetSettings()->SetDocumentStorage(CString(documents.Path().c_str()));
    g_pApp->OpenFile(kept);
    g_pApp->GetSettings()->SetDocumentStorage(folder);
    EXPECT_FALSE(g_pApp->GetReader()->IsLoaded());
    EXPECT_EQ("<html/>", AppTest::ReadFile(kept.GetString()));
    // The samples themselves are never touched by a failed open.
    for (const std::string& sample : samples)
    {
        EXPECT_TRUE(std::filesystem::exists(sample)) << sample;
    }
    g_pApp->CloseDocument(TRUE);
    EXPECT_EQ(CsViewKind::Wallpaper, PaneKind());
    EXPECT_TRUE(TreeItems().empty());
    EXPECT_TRUE(g_pApp->GetCurrentPath().IsEmpty());
}

TEST_F(GuiListBar, ADroppedFileOpensAndTheFolderTreeFollowsWithoutOpeningItAgain)
{
    const std::string sample = AppTest::SamplePath("isdoc-pdf_test001.isdoc");
    g_pApp->GetMainFrame()->OnDropFiles(wxArrayString(1, wxString::FromUTF8(sample.c_str())));
    ASSERT_TRUE(PumpUntil([&] { return g_pApp->GetCurrentPath() == sample.c_str(); }));
    EXPECT_EQ(CsViewKind::Invoice, PaneKind());
    CsDirTreeCtrl* tree = GetFolderTree();
    ASSERT_NE(nullptr, tree);
    ASSERT_TRUE(PumpUntil([&] { return !tree->IsBusy() && tree->GetSelectedItem().m_strPath == sample.c_str(); }));
    // The selection the open asked for opens nothing: the status page still starts with this open's trace line.
    const int records = Child().GetStatusPane()->GetRecords().GetCount();
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(records, Child().GetStatusPane()->GetRecords().GetCount());
    EXPECT_TRUE(g_messages.empty());
}

TEST_F(GuiListBar, SelectingAFileInTheFolderTreeOpensIt)
{
    g_pApp->CloseDocument(TRUE);
    const std::string sample = AppTest::SamplePath("dsig-demo_priklad.isdoc");
    CsDirTreeCtrl* tree = GetFolderTree();
    ASSERT_TRUE(PumpUntil([&] { return !tree->IsBusy(); }));
    // The tree's own walk to the file opens nothing; the user's selection of it does.
    tree->SelectPathSync(CString(sample.c_str()));
    const wxTreeItemId item = tree->GetFocusedItem();
    ASSERT_STREQ(sample.c_str(), tree->GetItemPath(item));
    PumpUntil([] { return false; }, 200);
    EXPECT_FALSE(g_pApp->GetReader()->IsLoaded());
    tree->Unselect();
    tree->SelectItem(item);
    ASSERT_TRUE(PumpUntil([&] { return g_pApp->GetCurrentPath() == sample.c_str(); }));
    EXPECT_TRUE(g_pApp->GetReader()->IsLoaded());
    EXPECT_EQ(CsViewKind::Invoice, PaneKind());
}

TEST_F(GuiListBar, TheBarKeepsItsWidthLimits)
{
    wxSplitterWindow* splitter = g_pApp->GetMainFrame()->GetBarSplitter();
    ASSERT_NE(nullptr, splitter);
    for (const auto& [asked, kept] : std::vector<std::pair<int, int>>{
             {50, CsDPI::ScaleX(200)}, {CsDPI::ScaleX(300), CsDPI::ScaleX(300)}, {5000, CsDPI::ScaleX(600)}})
    {
        wxSplitterEvent event(wxEVT_SPLITTER_SASH_POS_CHANGING, splitter);
        event.SetSashPosition(asked);
        splitter->ProcessWindowEvent(event);
        EXPECT_EQ(kept, event.GetSashPosition()) << asked;
    }
    ShowListBar(FALSE);
    EXPECT_FALSE(splitter->IsSplit());
    ShowListBar(TRUE);
    EXPECT_TRUE(splitter->IsSplit());
}

TEST_F(GuiListBar, APackagesAttachmentsAreShownOpenedAndSaved)
{
    AppTest::ScratchFolder fixtures;
    const std::string package = MakePackage(fixtures);
    ASSERT_FALSE(package.empty());
    g_pApp->OpenFile(CString(package.c_str()));
    ASSERT_TRUE(g_pApp->GetReader()->IsPackage()) << "the package fixture was not read as a package";
    EXPECT_EQ((std::vector<std::string>{"FV-1/2021[-1]", "FV-1_2021.pdf[0]", "missing.txt[-3]", "docs[-2]",
                                        "notes.txt[2]", "page.html[3]"}),
              TreeItems());

    // An HTML attachment is shown in the web pane from a copy whose policy line forbids scripts and outside loads.
    ASSERT_TRUE(Bar().SelectItemByData(3));
    EXPECT_EQ(CsViewKind::Web, PaneKind());
    const std::string page = AppTest::ReadFile(g_pApp->GetReader()->GetSupplementTempPath().GetString());
    EXPECT_EQ(0u, page.find("<!DOCTYPE html><meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none';"));
    auto* web = dynamic_cast<CsWebView*>(Child().GetDocumentPane());
    ASSERT_NE(nullptr, web);
    ASSERT_TRUE(PumpUntil(
        [&]
        {
            return web->GetBrowser() != nullptr && !web->GetBrowser()->IsNavigating() &&
                   web->GetBrowser()->GetLocationURL().Find(CsTempFolder::GetPath()) >= 0;
        }));
    PumpUntil([] { return false; }, 300);
    EXPECT_STRNE("ran", web->GetBrowser()->GetTitle()) << "the attachment's script ran";

    // Selecting the PDF shows it in the unsupported-attachment pane; a double click on its icon hands the copy in
    // the private temporary folder to the launcher without asking (a PDF that is a PDF).
    ASSERT_TRUE(Bar().SelectItemByData(0));
    ASSERT_EQ(CsViewKind::Unsupported, PaneKind());
    auto* pane = dynamic_cast<CsUnsupportedSupplementView*>(Child().GetDocumentPane());
    ASSERT_NE(nullptr, pane);
    const CString copy = g_pApp->GetReader()->GetSupplementTempPath();
    ASSERT_FALSE(copy.IsEmpty());
    EXPECT_TRUE(CsFileUtils::IsInFolder(copy, CsTempFolder::GetPath()));
    struct stat info
    {
    };
    ASSERT_EQ(0, stat(copy.GetString(), &info));
    EXPECT_EQ(0600u, info.st_mode & 0777u);
    EXPECT_EQ(0, AppTest::ReadFile(copy.GetString()).rfind("%PDF", 0));
    const wxRect icon = pane->GetImageRect();
    ASSERT_GT(icon.width, 0);
    pane->OpenAt(icon.x - 5, icon.y - 5);
    EXPECT_TRUE(g_launcher.m_lstOpened.empty()) << "beside the icon nothing opens";
    pane->OpenAt(icon.x + icon.width / 2, icon.y + icon.height / 2);
    ASSERT_EQ(1u, g_launcher.m_lstOpened.size());
    EXPECT_STREQ(copy.GetString(), g_launcher.m_lstOpened[0].c_str());
    EXPECT_TRUE(g_boxes.m_lstTexts.empty());

    // The same attachment from the File menu's popup: a copy of its own, opened too.
    wxMenuBar* bar = g_pApp->GetMainFrame()->GetMenuBar();
    ASSERT_NE(nullptr, bar->FindItem(ReaderCommand::OpenSupplementBase + 0));
    EXPECT_EQ(nullptr, bar->FindItem(ReaderCommand::OpenSupplementBase + 1)) << "a missing attachment has no item";
    ASSERT_NE(nullptr, bar->FindItem(ReaderCommand::SaveAllSupplements));
    wxCommandEvent open(wxEVT_MENU, ReaderCommand::OpenSupplementBase + 0);
    g_pApp->ProcessEvent(open);
    ASSERT_EQ(2u, g_launcher.m_lstOpened.size());
    EXPECT_NE(g_launcher.m_lstOpened[0], g_launcher.m_lstOpened[1]);

    // Selecting the root shows the invoice again.
    ASSERT_TRUE(Bar().SelectItemByData(CsDocumentTreeData::Root));
    EXPECT_EQ(CsViewKind::Invoice, PaneKind());

    // Save as: the dialog offers the leaf name; a name without extension gets the attachment's, and an existing
    // file of that name is replaced only when the user says so.
    AppTest::ScratchFolder target;
    target.Write("kopie.pdf", "the user's file");
    g_boxes.m_iAnswer = IDNO;
    g_picker.m_lstAnswers.push_back(target.Path() + "/kopie");
    g_pApp->SaveSupplementAs(0);
    ASSERT_FALSE(g_picker.m_lstRequests.empty());
    EXPECT_STREQ("FV-1_2021.pdf", g_picker.m_lstRequests.back().strFileName);
    ASSERT_EQ(1u, g_boxes.m_lstTexts.size());
    EXPECT_EQ("the user's file", AppTest::ReadFile(target.Path() + "/kopie.pdf"));
    g_boxes.m_iAnswer = IDYES;
    g_picker.m_lstAnswers.push_back(target.Path() + "/kopie");
    g_pApp->SaveSupplementAs(0);
    EXPECT_EQ(0, AppTest::ReadFile(target.Path() + "/kopie.pdf").rfind("%PDF", 0));

    // Save all: every present attachment under its leaf name, taken names get a free one, and a failure is told.
    g_picker.m_lstAnswers.push_back(target.Path());
    target.Write("notes.txt", "mine");
    wxCommandEvent saveAll(wxEVT_MENU, ReaderCommand::SaveAllSupplements);
    g_pApp->ProcessEvent(saveAll);
    EXPECT_EQ(0, AppTest::ReadFile(target.Path() + "/FV-1_2021.pdf").rfind("%PDF", 0));
    EXPECT_EQ("mine", AppTest::ReadFile(target.Path() + "/notes.txt"));
    EXPECT_EQ("Poznámka k faktuře.\n", AppTest::ReadFile(target.Path() + "/notes(2).txt"));
    EXPECT_TRUE(g_messages.empty());
    g_picker.m_lstAnswers.push_back("/proc");
    g_pApp->ProcessEvent(saveAll);
    EXPECT_EQ(1u, g_messages.size());

    g_pApp->CloseDocument(TRUE);
    EXPECT_TRUE(g_pApp->GetReader()->GetSupplementTempPath().IsEmpty());
    EXPECT_EQ(nullptr, g_pApp->GetMainFrame()->GetMenuBar()->FindItem(ReaderCommand::OpenSupplementBase + 0));
}

// The packages the common producers make of an invoice listing "Dodací list č. 12.pdf" open with the invoice shown,
// the attachment verified in the tree and saved under its name, also one whose name is in the Czech OEM code page
// without the UTF-8 flag, which Windows reads as that name. A package in which Info-ZIP unzip writes two entries to one
// file is refused, with the reason in the box.
TEST_F(GuiListBar, TheCommonProducersPackagesOpenAndOneThatLeadsAReaderElsewhereIsRefused)
{
    using ZipBuild::Item;
    const std::string pdf = "%PDF-1.4 dodac\xC3\xAD list";
    const std::string delivery = "Dodac\xC3\xAD list \xC4\x8D. 12.pdf";
    CsIDSupplement digest;
    AppTest::ScratchFolder fixtures;
    digest.SetFullDiskPath(CString(fixtures.Write("delivery.pdf", pdf).c_str()));
    digest.SetDigestMethod(HashAlgorithm::UriSHA256);
    digest.CalculateDigestValue();
    const std::string decomposed = "Dodaci\xCC\x81 list c\xCC\x8C. 12.pdf";
    // The invoice listing the attachment under the name.
    const auto listing = [&](const std::string& name)
    {
        std::string xml = Entry(AppTest::SamplePath("node-isdoc-pdf_test000.isdocx"), "FV-1_2021.isdoc");
        const std::size_t end = xml.rfind("</PaymentMeans>");
        if (end != std::string::npos)
        {
            xml.insert(end + std::string("</PaymentMeans>").size(),
                       "<SupplementsList>" + SupplementXml(name.c_str(), digest.GetDigestValue()) +
                           "</SupplementsList>");
        }
        return xml;
    };
    const std::string invoice = listing(delivery);
    ASSERT_NE(std::string::npos, invoice.find("<SupplementsList>"));
    // How each writes an entry (ZIP application note 4.3.7, 4.3.12): made by, flags, attributes, name.
    const auto written = [](const std::string& name, const std::string& content, unsigned madeBy, unsigned flags,
                            std::uint32_t external, bool descriptor)
    {
        Item item(name, content);
        item.deflate = true;
        item.versionMadeBy = madeBy;
        item.versionNeeded = 20;
        item.flags = flags;
        item.external = external;
        item.descriptor = descriptor ? ZipBuild::Descriptor::Signed : ZipBuild::Descriptor::None;
        return item;
    };
    const struct
    {
        const char* name;
        std::string attachment;
        unsigned madeBy;
        unsigned flags;
        std::uint32_t external;
        bool descriptor;
        // The name the invoice lists it under.
        std::string listed = std::string();
    } producers[] = {
        // MS-DOS, the UTF-8 flag, a data descriptor: Info-ZIP unzip spells it in its DOS table.
        {"Java's ZipOutputStream", delivery, 20, ZipBuild::FlagUtf8, 0, true},
        // Unix, decomposed, no flag.
        {"macOS Archive Utility", decomposed, (3u << 8) | 21, 0, static_cast<std::uint32_t>(S_IFREG | 0644) << 16, true},
        // An invoice made on macOS too, which took the name from a file of the Mac's disk: decomposed there as well.
        {"macOS Archive Utility, the invoice's name decomposed", decomposed, (3u << 8) | 21, 0,
         static_cast<std::uint32_t>(S_IFREG | 0644) << 16, true, decomposed},
        // MS-DOS, code page 852, no flag: the name as Windows reads it.
        {"Windows Explorer in Czech", "Dodac\xA1 list \x9F. 12.pdf", 20, 0, 0x20, false},
    };
    for (const auto& producer : producers)
    {
        SCOPED_TRACE(producer.name);
        const std::string package = fixtures.Write(
            std::string(producer.name) + ".isdocx",
            ZipBuild::Build({written("faktura.isdoc", producer.listed.empty() ? invoice : listing(producer.listed),
                                     producer.madeBy, producer.flags, producer.external, producer.descriptor),
                             written(producer.attachment, pdf, producer.madeBy, producer.flags, producer.external,
                                     producer.descriptor)})
                .bytes);
        g_messages.clear();
        g_pApp->OpenFile(CString(package.c_str()));
        ASSERT_TRUE(g_pApp->GetReader()->IsPackage()) << (g_messages.empty() ? "" : g_messages[0]);
        EXPECT_EQ(CsViewKind::Invoice, PaneKind());
        EXPECT_EQ(CsIDSupplement::csDigestValid, g_pApp->GetReader()->GetSupplementCheckState(0));
        const std::vector<std::string> items = TreeItems();
        const std::string shown = producer.listed.empty() ? delivery : producer.listed;
        EXPECT_NE(items.end(), std::find(items.begin(), items.end(), shown + "[0]"));
        // Saved all, and saved as the name offered: a file of the name composed, as most systems write names and as
        // the desktop's dialogs type them, both times.
        AppTest::ScratchFolder all;
        g_picker.m_lstAnswers.push_back(all.Path());
        wxCommandEvent saveAll(wxEVT_MENU, ReaderCommand::SaveAllSupplements);
        g_pApp->ProcessEvent(saveAll);
        AppTest::ScratchFolder one;
        g_pApp->SaveSupplementAs(0);
        ASSERT_FALSE(g_picker.m_lstRequests.empty());
        const std::string offered = g_picker.m_lstRequests.back().strFileName.GetString();
        EXPECT_EQ(delivery, offered);
        g_picker.m_lstAnswers.push_back(one.Path() + "/" + offered);
        g_pApp->SaveSupplementAs(0);
        for (const AppTest::ScratchFolder* folder : {&all, &one})
        {
            std::vector<std::string> names;
            for (const auto& entry : std::filesystem::directory_iterator(folder->Path()))
            {
                names.push_back(entry.path().filename().string());
            }
            EXPECT_EQ(std::vector<std::string>{delivery}, names);
            EXPECT_EQ(pdf, AppTest::ReadFile(folder->Path() + "/" + delivery));
        }
        EXPECT_TRUE(g_messages.empty());
        g_pApp->CloseDocument(TRUE);
    }

    // Beside Explorer's entry, another that unzip writes under the listed name, dropping its VMS version: the readers
    // write different entries under the name, so the attachment is not verified, and the tree says why.
    const std::string ambiguous = fixtures.Write(
        "nejednoznacne.isdocx", ZipBuild::Build({written("faktura.isdoc", invoice, 20, 0, 0x20, false),
                                                 written("Dodac\xA1 list \x9F. 12.pdf", pdf, 20, 0, 0x20, false),
                                                 written(delivery + ";1", "%PDF-1.4 other", (3u << 8) | 30,
                                                         ZipBuild::FlagUtf8, ZipBuild::RegularFile, false)})
                                    .bytes);
    g_messages.clear();
    g_pApp->OpenFile(CString(ambiguous.c_str()));
    ASSERT_TRUE(g_pApp->GetReader()->IsPackage()) << (g_messages.empty() ? "" : g_messages[0]);
    EXPECT_EQ(CsIDSupplement::csMissing, g_pApp->GetReader()->GetSupplementCheckState(0));
    const std::string problem = g_pApp->GetReader()->GetSupplementProblem(0).GetString();
    EXPECT_NE(std::string::npos, problem.find("není v balíčku jednoznačná")) << problem;
    EXPECT_EQ(std::string::npos, problem.find("chybí")) << problem;
    g_pApp->CloseDocument(TRUE);

    // The manifest names "ó.isdoc"; "ų.isdoc" beside it holds another invoice, and unzip writes both, made on NTFS at
    // version 5.0, to one file.
    const auto ntfs = [&](const std::string& name, const std::string& content)
    { return written(name, content, (11u << 8) | 50, ZipBuild::FlagUtf8, 0x20, false); };
    std::string other = invoice;
    other.replace(other.find("<PayableAmount>"), std::string("<PayableAmount>").size(), "<PayableAmount>9");
    const std::string colliding = fixtures.Write(
        "kolize.isdocx",
        ZipBuild::Build({Item("manifest.xml", "<?xml version=\"1.0\"?><manifest "
                                              "xmlns=\"http://isdoc.cz/namespace/2013/manifest\"><maindocument "
                                              "filename=\"\xC3\xB3.isdoc\"/></manifest>"),
                         ntfs("\xC3\xB3.isdoc", invoice), ntfs("\xC5\xB3.isdoc", other)})
            .bytes);
    g_boxes.m_lstTexts.clear();
    g_pApp->OpenFile(CString(colliding.c_str()));
    const std::string reason = CsISDOCResMgr::LoadStringA(1762).GetString();
    EXPECT_TRUE(std::any_of(g_boxes.m_lstTexts.begin(), g_boxes.m_lstTexts.end(),
                            [&](const std::string& text) { return text.find(reason) != std::string::npos; }));
    EXPECT_FALSE(g_pApp->GetReader()->IsLoaded());
}

// An attachment whose name gives no usable file name is not saved "as" either, and the user is told so, as saving all
// tells it; no dialog is offered.
TEST_F(GuiListBar, SaveAsToldWhenTheAttachmentsNameIsUnusable)
{
    // Whatever the folder tree still has to do with the earlier tests' files is done first.
    g_pApp->CloseDocument(TRUE);
    ASSERT_TRUE(PumpUntil([&] { return !GetFolderTree()->IsBusy(); }));
    PumpUntil([] { return false; }, 300);
    AppTest::ScratchFolder fixtures;
    const std::vector<std::string> names = {"..", "docs/", "a&#9;b.txt", "sub/."};
    const std::string package = MakePackage(fixtures, names);
    ASSERT_FALSE(package.empty());
    g_pApp->OpenFile(CString(package.c_str()));
    ASSERT_TRUE(g_pApp->GetReader()->IsPackage());
    ASSERT_EQ(8, g_pApp->GetReader()->GetSupplementCount());
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(names[static_cast<std::size_t>(i)]);
        g_messages.clear();
        const std::size_t requests = g_picker.m_lstRequests.size();
        g_pApp->SaveSupplementAs(4 + i);
        EXPECT_EQ(requests, g_picker.m_lstRequests.size());
        ASSERT_EQ(1u, g_messages.size());
        EXPECT_NE(std::string::npos, g_messages[0].find("se nepodařilo uložit tyto přílohy"));
        EXPECT_NE(std::string::npos,
                  g_messages[0].find(std::string(g_pApp->GetReader()->GetSupplementName(4 + i).GetString())));
    }
    // Indexes beyond the list stay silent.
    g_messages.clear();
    g_pApp->SaveSupplementAs(8);
    EXPECT_TRUE(g_messages.empty());
}

// Attachments that did not check say why in the status pane and in their tooltips; a changed one is opened or saved
// only when the user says Yes to the question (default No); one over the size limit is never written anywhere.
TEST_F(GuiListBar, AttachmentsThatDidNotCheckSayWhyAndAreNotWrittenUnasked)
{
    AppTest::ScratchFolder fixtures;
    const std::string package = MakePackage(fixtures);
    ASSERT_FALSE(package.empty());
    g_pApp->OpenFile(CString(package.c_str()));
    if (!g_pApp->GetReader()->IsPackage())
    {
        GTEST_SKIP() << "this reader does not read packages";
    }
    // The records of the open come once its page is on the screen.
    const auto openRecorded = []
    {
        const CsStatusRecords& now = Child().GetStatusPane()->GetRecords();
        for (INT_PTR i = 0; i < now.GetCount(); ++i)
        {
            if (now.GetAt(i).GetText() == LoadResString(ReaderText::OpenSucceeded))
            {
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(PumpUntil(openRecorded));
    // The name stands isolated in the sentence.
    auto text = [](unsigned id, const char* name)
    {
        CString formatted;
        formatted.Format(CsISDOCResMgr::LoadStringA(id).GetString(),
                         ("\xE2\x81\xA8" + std::string(name) + "\xE2\x81\xA9").c_str());
        return std::string(formatted.GetString());
    };
    std::vector<std::string> warnings;
    const CsStatusRecords& records = Child().GetStatusPane()->GetRecords();
    for (INT_PTR i = 0; i < records.GetCount(); ++i)
    {
        if (records.GetAt(i).GetType() == CsStatusRecord::Warning)
        {
            warnings.emplace_back(records.GetAt(i).GetText().GetString());
        }
    }
    EXPECT_EQ(
        (std::vector<std::string>{text(1564, "missing.txt"), text(1561, "docs/notes.txt"), text(1561, "page.html")}),
        warnings);
    auto toolTip = [&](int data)
    {
        EXPECT_TRUE(Bar().SelectItemByData(data));
        wxTreeCtrl* tree = GetDocumentTree();
        wxTreeEvent event(wxEVT_TREE_ITEM_GETTOOLTIP, tree, tree->GetSelection());
        tree->GetEventHandler()->ProcessEvent(event);
        return std::string(event.GetToolTip().utf8_str());
    };
    EXPECT_EQ(text(1561, "docs/notes.txt"), toolTip(2));
    EXPECT_EQ("", toolTip(0));

    // Opening the changed text file asks first, with No as the default answer; No opens nothing.
    g_boxes.m_lstTexts.clear();
    g_launcher.m_lstOpened.clear();
    g_boxes.m_iAnswer = IDNO;
    wxCommandEvent open(wxEVT_MENU, ReaderCommand::OpenSupplementBase + 2);
    g_pApp->ProcessEvent(open);
    ASSERT_EQ(1u, g_boxes.m_lstTexts.size());
    EXPECT_EQ(text(1566, "docs/notes.txt"), g_boxes.m_lstTexts[0]);
    EXPECT_TRUE(g_launcher.m_lstOpened.empty());
    g_boxes.m_iAnswer = IDYES;
    g_pApp->ProcessEvent(open);
    EXPECT_EQ(1u, g_launcher.m_lstOpened.size());
    // Saving it asks too; No shows no file dialog.
    g_boxes.m_lstTexts.clear();
    g_boxes.m_iAnswer = IDNO;
    const std::size_t requests = g_picker.m_lstRequests.size();
    g_pApp->SaveSupplementAs(2);
    ASSERT_EQ(1u, g_boxes.m_lstTexts.size());
    EXPECT_EQ(text(1567, "docs/notes.txt"), g_boxes.m_lstTexts[0]);
    EXPECT_EQ(requests, g_picker.m_lstRequests.size());
    // Save all leaves out the changed ones the user does not confirm.
    AppTest::ScratchFolder target;
    g_picker.m_lstAnswers.push_back(target.Path());
    wxCommandEvent saveAll(wxEVT_MENU, ReaderCommand::SaveAllSupplements);
    g_pApp->ProcessEvent(saveAll);
    EXPECT_EQ(0, AppTest::ReadFile(target.Path() + "/FV-1_2021.pdf").rfind("%PDF", 0));
    EXPECT_NE(0, access((target.Path() + "/notes.txt").c_str(), F_OK));
    EXPECT_NE(0, access((target.Path() + "/page.html").c_str(), F_OK));

    // Under a limit below the PDF's size the PDF is refused before it is inflated: its record and tooltip name it and
    // its size, selecting it says so, and neither the private folder nor save all gets any part of it.
    const std::uint64_t limit = CsPackageLimits::GetMaxEntrySize();
    CsPackageLimits::SetMaxEntrySize(1000);
    g_pApp->OpenFile(CString(package.c_str()));
    const std::string refused = g_pApp->GetReader()->GetSupplementProblem(0).GetString();
    // The name stands isolated in the sentence.
    EXPECT_EQ(0u, refused.find("Příloha \xE2\x81\xA8" "FV-1_2021.pdf\xE2\x81\xA9: velikost ")) << refused;
    EXPECT_NE(std::string::npos, refused.find("limit 1\u00A0000 bajtů")) << refused;
    const CString temp = CsTempFolder::GetPath();
    const auto countTemp = [&] {
        return std::distance(std::filesystem::directory_iterator(temp.GetString()),
                             std::filesystem::directory_iterator());
    };
    const auto before = countTemp();
    g_messages.clear();
    EXPECT_EQ(refused, toolTip(0));
    EXPECT_TRUE(g_pApp->GetReader()->GetSupplementTempPath().IsEmpty());
    ASSERT_EQ(1u, g_messages.size());
    EXPECT_EQ(refused, g_messages[0]);
    EXPECT_EQ(before, countTemp());
    AppTest::ScratchFolder second;
    g_picker.m_lstAnswers.push_back(second.Path());
    g_boxes.m_iAnswer = IDYES;
    g_pApp->ProcessEvent(saveAll);
    EXPECT_NE(0, access((second.Path() + "/FV-1_2021.pdf").c_str(), F_OK));
    EXPECT_EQ(2,
              std::distance(std::filesystem::directory_iterator(second.Path()), std::filesystem::directory_iterator()))
        << "the other attachments only";
    CsPackageLimits::SetMaxEntrySize(limit);

    // Under a limit on the package's checks that holds one inflation, the attachments after the first are over the
    // limit with the package's reason, in the status pane and in their tooltips.
    const std::uint64_t packageLimit = CsPackageLimits::GetMaxPackageSize();
    CsPackageLimits::SetMaxPackageSize(64 * 1024);
    g_pApp->OpenFile(CString(package.c_str()));
    ASSERT_TRUE(PumpUntil(openRecorded));
    const std::string overPackage = g_pApp->GetReader()->GetSupplementProblem(2).GetString();
    EXPECT_EQ(0u, overPackage.find("Příloha \xE2\x81\xA8" "docs/notes.txt\xE2\x81\xA9 nebyla ověřena: přílohy balíčku "
                                   "dohromady překračují povolený limit 65\u00A0536 bajtů"))
        << overPackage;
    bool shown = false;
    const CsStatusRecords& now = Child().GetStatusPane()->GetRecords();
    for (INT_PTR i = 0; i < now.GetCount(); ++i)
    {
        shown = shown || std::string(now.GetAt(i).GetText().GetString()) == overPackage;
    }
    EXPECT_TRUE(shown);
    EXPECT_EQ(overPackage, toolTip(2));
    CsPackageLimits::SetMaxPackageSize(packageLimit);
    g_pApp->CloseDocument(TRUE);
}

namespace
{
// What the File menu's open of the first attachment handed to the desktop ("" for nothing).
std::string OpenFirstFromFileMenu()
{
    wxCommandEvent open(wxEVT_MENU, ReaderCommand::OpenSupplementBase + 0);
    g_pApp->ProcessEvent(open);
    return g_launcher.m_lstOpened.empty() ? std::string() : AppTest::ReadFile(g_launcher.m_lstOpened.back());
}

// What save as wrote of the first attachment at target, chosen in the picker ("" for nothing).
std::string SaveFirstAs(const std::string& target)
{
    std::filesystem::remove(target);
    g_picker.m_lstAnswers.push_back(target);
    g_pApp->SaveSupplementAs(0);
    return AppTest::ReadFile(target);
}
} // namespace

// What is shown, opened or saved of a package comes from the package as it was opened and checked. Another package
// renamed over the path is never read; bytes written into the opened file make the checked attachment a changed one
// on every route, never handed out and never asked about: the refusal where it is opened or saved, the list of
// attachments not saved for save all, and the changed item in the document tree.
TEST_F(GuiListBar, AttachmentsComeFromThePackageAsItWasChecked)
{
    g_pApp->CloseDocument(TRUE);
    AppTest::ScratchFolder fixtures;
    AppTest::ScratchFolder others;
    const std::string checked = "%PDF-1.4\n" + std::string(4000, 'a');
    const std::string other = "%PDF-1.4\n" + std::string(4000, 'b');
    // Incompressible padding after the attachment keeps it out of the read-ahead of the package's directory, so
    // that the bytes written into the file are the ones read.
    std::mt19937 random(11);
    std::string padding(150 * 1024, '\0');
    for (char& c : padding)
    {
        c = static_cast<char>(random());
    }
    const std::string package =
        MakeExamplePackage(fixtures, {{"doklad.pdf", checked, "", ""}, {"pad.bin", padding, "", ""}});
    ASSERT_FALSE(package.empty());
    const std::string original = AppTest::ReadFile(package);
    // The other package: the same document and names, the same layout, another attachment. Its files carry the
    // times of the package's own, so that the entries' records (their times included) differ only where the
    // attachment does, however long making the two packages took.
    CArray<ts_ZipFileDef> files;
    const auto add = [&](const std::string& path, const char* fixture, const char* entry)
    {
        std::filesystem::last_write_time(path, std::filesystem::last_write_time(fixtures.Path() + "/" + fixture));
        files.Add(ts_ZipFileDef{CString(path.c_str()), entry});
    };
    add(others.Write("doklad.pdf", other), "doklad.pdf", "doklad.pdf");
    add(others.Write("pad.bin", padding), "pad.bin", "pad.bin");
    add(others.Write("main.isdoc", Entry(package, "FV-1_2021.isdoc")), "example.isdoc", "FV-1_2021.isdoc");
    add(others.Write("manifest.xml", Entry(package, "manifest.xml")), "manifest.xml", "manifest.xml");
    const std::string otherPackage = others.Path() + "/other.isdocx";
    ASSERT_TRUE(CsZipHelper::CreateZipFromFileList(files, CString(otherPackage.c_str()), TRUE));
    const std::string replacement = AppTest::ReadFile(otherPackage);
    ASSERT_EQ(original.size(), replacement.size());

    const auto text = [](unsigned id)
    {
        CString formatted;
        formatted.Format(CsISDOCResMgr::LoadStringA(id).GetString(), "\xE2\x81\xA8" "doklad.pdf\xE2\x81\xA9");
        return std::string(formatted.GetString());
    };
    const auto opened = []()
    { return g_launcher.m_lstOpened.empty() ? std::string() : AppTest::ReadFile(g_launcher.m_lstOpened.back()); };
    AppTest::ScratchFolder saved;
    const struct
    {
        const char* name;
        std::function<std::string()> run;
        bool listedAsNotSaved;
    } routes[] = {
        {"the pane's copy, then a double click on the item",
         [&]()
         {
             EXPECT_TRUE(Bar().SelectItemByData(0));
             wxCommandEvent open(wxEVT_MENU, ReaderCommand::WxId(ReaderCommand::OpenSupplement));
             Bar().GetEventHandler()->ProcessEvent(open);
             return opened();
         },
         false},
        {"the File menu", []() { return OpenFirstFromFileMenu(); }, false},
        {"save as", [&]() { return SaveFirstAs(saved.Path() + "/jako.pdf"); }, false},
        {"save all",
         [&]()
         {
             std::filesystem::remove_all(saved.Path() + "/all");
             std::filesystem::create_directory(saved.Path() + "/all");
             g_picker.m_lstAnswers.push_back(saved.Path() + "/all");
             wxCommandEvent saveAll(wxEVT_MENU, ReaderCommand::SaveAllSupplements);
             g_pApp->ProcessEvent(saveAll);
             EXPECT_EQ(padding, AppTest::ReadFile(saved.Path() + "/all/pad.bin"));
             return AppTest::ReadFile(saved.Path() + "/all/doklad.pdf");
         },
         true},
    };
    const struct
    {
        const char* name;
        std::function<void()> replace;
        bool changed;
    } replacements[] = {
        {"another package renamed over the path",
         [&]()
         {
             const std::string moved = others.Write("moved.isdocx", replacement);
             std::filesystem::rename(moved, package);
         },
         false},
        {"another package written into the file in place",
         [&]()
         {
             const int fd = ::open(package.c_str(), O_WRONLY);
             ASSERT_LE(0, fd);
             EXPECT_EQ(static_cast<ssize_t>(replacement.size()),
                       ::pwrite(fd, replacement.data(), replacement.size(), 0));
             ::close(fd);
         },
         true},
    };
    g_boxes.m_iAnswer = IDNO;
    for (const auto& replaced : replacements)
    {
        for (const auto& route : routes)
        {
            SCOPED_TRACE(std::string(replaced.name) + ", " + route.name);
            g_pApp->CloseDocument(TRUE);
            std::filesystem::remove(package);
            fixtures.Write(std::filesystem::path(package).filename().string(), original);
            g_pApp->OpenFile(CString(package.c_str()));
            ASSERT_TRUE(g_pApp->GetReader()->IsPackage());
            ASSERT_EQ(CsIDSupplement::csDigestValid, g_pApp->GetReader()->GetSupplementCheckState(0));
            replaced.replace();
            g_boxes.m_lstTexts.clear();
            g_boxes.m_lstTypes.clear();
            g_messages.clear();
            g_launcher.m_lstOpened.clear();
            const std::string reached = route.run();
            if (!replaced.changed)
            {
                EXPECT_EQ(checked, reached);
                EXPECT_TRUE(g_boxes.m_lstTexts.empty());
                EXPECT_TRUE(g_messages.empty());
                continue;
            }
            EXPECT_EQ("", reached) << "the other bytes reached the desktop or the disk unasked";
            EXPECT_TRUE(g_launcher.m_lstOpened.empty());
            EXPECT_TRUE(g_boxes.m_lstTexts.empty()) << "a changed attachment is not offered";
            EXPECT_TRUE(g_pApp->GetReader()->IsSupplementChanged(0));
            // On every route, save all's included, the attachment's item says so from then on.
            {
                wxTreeCtrl* tree = GetDocumentTree();
                wxTreeItemIdValue cookie;
                const wxTreeItemId root = tree->GetFirstChild(tree->GetRootItem(), cookie);
                const wxTreeItemId item = tree->GetFirstChild(root, cookie);
                ASSERT_EQ(0, Bar().GetItemData(item));
                EXPECT_EQ(CsDocumentTreeImage::DigestInvalid, tree->GetItemImage(item));
                wxTreeEvent event(wxEVT_TREE_ITEM_GETTOOLTIP, tree, item);
                tree->GetEventHandler()->ProcessEvent(event);
                EXPECT_EQ(text(1586), std::string(event.GetToolTip().utf8_str()));
            }
            // Refused with the reason, or listed among those not saved.
            ASSERT_FALSE(g_messages.empty());
            for (const std::string& message : g_messages)
            {
                EXPECT_NE(std::string::npos, message.find("doklad.pdf")) << message;
            }
        }
    }
    g_pApp->CloseDocument(TRUE);
}

// An attachment whose digest method proves nothing is still the one the check read: opened or saved after Yes to the
// question, it is those bytes, and once forged in place under the same CRC-32 after the load it is refused as
// changed, never handed out.
TEST_F(GuiListBar, AnUnverifiableAttachmentIsHandedOutOnlyAsTheCheckReadIt)
{
    g_pApp->CloseDocument(TRUE);
    AppTest::ScratchFolder fixtures;
    // Bytes that do not deflate lie in the package as they are, so that they can be forged in place.
    std::string checked(4000, '\0');
    std::mt19937 random(17);
    for (char& c : checked)
    {
        c = static_cast<char>(random());
    }
    const std::string package = MakeExamplePackage(
        fixtures, {{"neovereno.pdf", checked, "http://www.w3.org/2001/04/xmldsig-more#md5", "AAAA"}});
    ASSERT_FALSE(package.empty());
    const std::string original = AppTest::ReadFile(package);
    ASSERT_NE(std::string::npos, original.find(checked));
    AppTest::ScratchFolder saved;
    const struct
    {
        const char* name;
        std::function<std::string()> run;
    } routes[] = {
        {"the File menu", []() { return OpenFirstFromFileMenu(); }},
        {"save as", [&]() { return SaveFirstAs(saved.Path() + "/jako.pdf"); }},
    };
    g_boxes.m_iAnswer = IDYES;
    for (const auto& route : routes)
    {
        for (const bool forged : {false, true})
        {
            SCOPED_TRACE(std::string(route.name) + (forged ? ", forged after the load" : ", as loaded"));
            g_pApp->CloseDocument(TRUE);
            std::filesystem::remove(package);
            fixtures.Write(std::filesystem::path(package).filename().string(), original);
            g_pApp->OpenFile(CString(package.c_str()));
            ASSERT_TRUE(g_pApp->GetReader()->IsPackage());
            ASSERT_EQ(CsIDSupplement::csMethodUnsupported, g_pApp->GetReader()->GetSupplementCheckState(0));
            if (forged)
            {
                ASSERT_TRUE(ZipTest::ReplaceInPlace(package, checked, ZipTest::SameCrc(checked)));
            }
            g_boxes.m_lstTexts.clear();
            g_messages.clear();
            g_launcher.m_lstOpened.clear();
            g_picker.m_lstAnswers.clear();
            // The bytes are compared, not printed: they are binary.
            const std::string reached = route.run();
            EXPECT_TRUE(reached == (forged ? std::string() : checked))
                << reached.size() << " bytes reached the desktop";
            EXPECT_EQ(forged, g_pApp->GetReader()->IsSupplementChanged(0) == TRUE);
            EXPECT_EQ(forged, !g_messages.empty());
        }
    }
    g_boxes.m_iAnswer = IDNO;
    g_pApp->CloseDocument(TRUE);
}

// A package's attachments are bounded by what they list: a small package listing one large entry many times verifies
// only the listings the limit holds, and saving them all writes no more than that; the others say why.
TEST_F(GuiListBar, ListingsPastThePackagesLimitAreNotVerifiedNorSaved)
{
    g_pApp->CloseDocument(TRUE);
    AppTest::ScratchFolder fixtures;
    const std::string big(100 * 1024, 'x');
    const std::string bigPath = fixtures.Write("big.bin", big);
    CsIDSupplement digest;
    digest.SetFullDiskPath(CString(bigPath.c_str()));
    digest.SetDigestMethod(HashAlgorithm::UriSHA256);
    digest.CalculateDigestValue();
    std::string document = AppTest::ReadFile(AppTest::SamplePath("isdoc2ubl_example1.isdoc"));
    const std::size_t begin = document.find("<SupplementsList>");
    const std::size_t end = document.find("</SupplementsList>");
    ASSERT_NE(std::string::npos, end);
    std::string list = "<SupplementsList>";
    for (int i = 0; i < 5; ++i)
    {
        list += SupplementXml("big.bin", digest.GetDigestValue());
    }
    document.replace(begin, end - begin, list);
    CArray<ts_ZipFileDef> files;
    files.Add(ts_ZipFileDef{CString(bigPath.c_str()), "big.bin"});
    files.Add(ts_ZipFileDef{CString(fixtures.Write("main.isdoc", document).c_str()), "FV-1_2021.isdoc"});
    const std::string package = fixtures.Path() + "/listings.isdocx";
    ASSERT_TRUE(CsZipHelper::CreateZipFromFileList(files, CString(package.c_str()), TRUE));

    const std::uint64_t limit = CsPackageLimits::GetMaxPackageSize();
    CsPackageLimits::SetMaxPackageSize(3 * big.size() + 1000);
    g_pApp->OpenFile(CString(package.c_str()));
    CsPackageLimits::SetMaxPackageSize(limit);
    ASSERT_TRUE(g_pApp->GetReader()->IsPackage());
    ASSERT_EQ(5, g_pApp->GetReader()->GetSupplementCount());
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(i < 3 ? CsIDSupplement::csDigestValid : CsIDSupplement::csTooLarge,
                  g_pApp->GetReader()->GetSupplementCheckState(i))
            << i;
    }
    const std::string reason = g_pApp->GetReader()->GetSupplementProblem(4).GetString();
    EXPECT_NE(std::string::npos, reason.find("přílohy balíčku dohromady překračují")) << reason;

    // Using one past the limit says why and writes nothing; save all writes the three and lists the other two.
    g_messages.clear();
    g_launcher.m_lstOpened.clear();
    wxCommandEvent open(wxEVT_MENU, ReaderCommand::OpenSupplementBase + 4);
    g_pApp->ProcessEvent(open);
    EXPECT_TRUE(g_launcher.m_lstOpened.empty());
    ASSERT_EQ(1u, g_messages.size());
    EXPECT_EQ(reason, g_messages[0]);
    AppTest::ScratchFolder target;
    g_messages.clear();
    g_picker.m_lstAnswers.push_back(target.Path());
    wxCommandEvent saveAll(wxEVT_MENU, ReaderCommand::SaveAllSupplements);
    g_pApp->ProcessEvent(saveAll);
    EXPECT_EQ(3,
              std::distance(std::filesystem::directory_iterator(target.Path()), std::filesystem::directory_iterator()));
    EXPECT_EQ(big, AppTest::ReadFile(target.Path() + "/big(3).bin"));
    ASSERT_EQ(1u, g_messages.size());
    EXPECT_NE(std::string::npos, g_messages[0].find("big.bin\xE2\x81\xA9\n\xE2\x81\xA8" "big.bin")) << g_messages[0];
    g_pApp->CloseDocument(TRUE);
}

// Picture attachments of a package are drawn: the program registers the decoders at start-up, and after the
// selection the pane's pixels on the display hold the picture, for each format the image pane takes.
TEST_F(GuiListBar, PictureAttachmentsAreDrawnInThePane)
{
    ASSERT_FALSE(g_bJpegBeforeStart) << "the toolkit registered JPEG itself: the test proves nothing";
    ASSERT_TRUE(g_bDecodersAfterStart) << "the application's start-up left picture decoders out";
    g_pApp->CloseDocument(TRUE);
    // A picture with a red left half and a blue right half, in each format (written by the decoders' encoders,
    // which the program registered).
    const wxColour red(220, 30, 30);
    const wxColour blue(30, 60, 220);
    wxImage picture(120, 80);
    for (int y = 0; y < 80; ++y)
    {
        for (int x = 0; x < 120; ++x)
        {
            const wxColour& colour = x < 60 ? red : blue;
            picture.SetRGB(x, y, colour.Red(), colour.Green(), colour.Blue());
        }
    }
    // Every name the decoders give their formats.
    const std::pair<const char*, wxBitmapType> formats[] = {
        {"Notebook.jpg", wxBITMAP_TYPE_JPEG}, {"obrazek.png", wxBITMAP_TYPE_PNG}, {"animace.gif", wxBITMAP_TYPE_GIF},
        {"Logo.bmp", wxBITMAP_TYPE_BMP},      {"scan.jpeg", wxBITMAP_TYPE_JPEG},  {"foto.JPE", wxBITMAP_TYPE_JPEG},
        {"fax.tif", wxBITMAP_TYPE_TIFF},      {"Fax.tiff", wxBITMAP_TYPE_TIFF}};
    const int drawn = static_cast<int>(std::size(formats));
    std::vector<ExampleAttachment> attachments;
    for (const auto& [name, type] : formats)
    {
        wxMemoryOutputStream out;
        wxImage encoded = picture.Copy();
        if (type == wxBITMAP_TYPE_GIF)
        {
            // wx writes a GIF only from an image with a palette.
            const unsigned char r[] = {red.Red(), blue.Red()};
            const unsigned char g[] = {red.Green(), blue.Green()};
            const unsigned char b[] = {red.Blue(), blue.Blue()};
            encoded.SetPalette(wxPalette(2, r, g, b));
        }
        ASSERT_TRUE(encoded.SaveFile(out, type)) << name;
        std::string bytes(out.GetLength(), '\0');
        out.CopyTo(bytes.data(), bytes.size());
        attachments.push_back(ExampleAttachment{name, bytes, "", ""});
    }
    // A GIF of a few bytes whose 1 x 1 screen holds a 16000 x 16000 frame: refused before it is decoded.
    attachments.push_back(ExampleAttachment{
        "obrovsky.gif",
        std::string("GIF89a\x01\0\x01\0\x80\0\0\0\0\0\xFF\xFF\xFF\x2C\0\0\0\0\x80\x3E\x80\x3E\0\x02\x02\x44\x01\0\x3B",
                    35),
        "", ""});
    // A GIF that ends where its next data sub-block's length belongs: wx's decoder would take the end of the file
    // for a length of 2^32 - 1 and overrun its buffer.
    const std::string cut = GifBytes::Gif(8, 8, GifBytes::Frame(8, 1, GifBytes::ImageData(2, {4, 0, 0})));
    attachments.push_back(ExampleAttachment{"useknuty.gif", cut.substr(0, 39), "", ""});
    AppTest::ScratchFolder fixtures;
    const std::string package = MakeExamplePackage(fixtures, attachments);
    ASSERT_FALSE(package.empty());
    g_pApp->OpenFile(CString(package.c_str()));
    ASSERT_TRUE(g_pApp->GetReader()->IsPackage());
    ASSERT_TRUE(Bar().SelectItemByData(drawn));
    ASSERT_EQ(CsViewKind::Image, PaneKind());
    auto* refused = dynamic_cast<CsImageView*>(Child().GetDocumentPane());
    ASSERT_NE(nullptr, refused);
    EXPECT_FALSE(refused->GetImage().IsOk());
    EXPECT_STREQ(LoadResString(ReaderText::PictureUnreadable), refused->GetMessage());
    ASSERT_TRUE(Bar().SelectItemByData(drawn + 1));
    ASSERT_EQ(CsViewKind::Image, PaneKind());
    refused = dynamic_cast<CsImageView*>(Child().GetDocumentPane());
    ASSERT_NE(nullptr, refused);
    EXPECT_STREQ(LoadResString(ReaderText::PictureUnreadable), refused->GetMessage());
    for (int i = 0; i < drawn; ++i)
    {
        SCOPED_TRACE(attachments[static_cast<std::size_t>(i)].name);
        ASSERT_TRUE(Bar().SelectItemByData(i));
        ASSERT_EQ(CsViewKind::Image, PaneKind());
        auto* pane = dynamic_cast<CsImageView*>(Child().GetDocumentPane());
        ASSERT_NE(nullptr, pane);
        const wxRect rect = pane->GetImageRect();
        ASSERT_EQ(wxSize(120, 80), rect.GetSize()) << "no picture was decoded";
        // The display shows the picture once the pane has painted, which a loaded machine may delay.
        pane->Update();
        wxImage shown;
        PumpUntil(
            [&]
            {
                shown = PixelsOnScreen(pane, rect);
                return shown.IsOk() && Near(shown, 20, 40, red) && Near(shown, 100, 40, blue);
            });
        ASSERT_TRUE(shown.IsOk());
        EXPECT_TRUE(Near(shown, 20, 40, red))
            << int(shown.GetRed(20, 40)) << "," << int(shown.GetGreen(20, 40)) << "," << int(shown.GetBlue(20, 40));
        EXPECT_TRUE(Near(shown, 100, 40, blue))
            << int(shown.GetRed(100, 40)) << "," << int(shown.GetGreen(100, 40)) << "," << int(shown.GetBlue(100, 40));
    }
    g_pApp->CloseDocument(TRUE);
}

// The highest resident memory of the process since the last ResetMemoryPeak, in megabytes.
long long MemoryPeakMb()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
    {
        if (line.rfind("VmHWM:", 0) == 0)
        {
            return std::stoll(line.substr(6)) / 1024;
        }
    }
    return -1;
}

void ResetMemoryPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// A GIF whose 41 frames of 4096 x 4096, every pixel written, come after one stray byte: wx's decoder skips the byte
// and would keep every frame in memory. The pane refuses it before decoding and says why in place of the picture,
// and the program's memory peak hardly moves.
TEST_F(GuiListBar, APictureOverTheLimitSaysWhyInThePane)
{
    g_pApp->CloseDocument(TRUE);
    std::string frames = GifBytes::Frame(4, 1, GifBytes::ImageData(2, {4, 0, 0, 4, 0, 0, 5}));
    frames += '\0';
    const std::string filled = GifBytes::FilledFrame(4096, 4096);
    for (int i = 0; i < 41; ++i)
    {
        frames += filled;
    }
    AppTest::ScratchFolder fixtures;
    const std::string package =
        MakeExamplePackage(fixtures, {{"animace.gif", GifBytes::Gif(4096, 4096, frames), "", ""}});
    ASSERT_FALSE(package.empty());
    g_pApp->OpenFile(CString(package.c_str()));
    ASSERT_TRUE(g_pApp->GetReader()->IsPackage());
    ResetMemoryPeak();
    const long long before = MemoryPeakMb();
    ASSERT_TRUE(Bar().SelectItemByData(0));
    const long long after = MemoryPeakMb();
    ASSERT_EQ(CsViewKind::Image, PaneKind());
    auto* pane = dynamic_cast<CsImageView*>(Child().GetDocumentPane());
    ASSERT_NE(nullptr, pane);
    EXPECT_FALSE(pane->GetImage().IsOk());
    EXPECT_STREQ(LoadResString(ReaderText::PictureTooLarge), pane->GetMessage());
    if (before > 0)
    {
        EXPECT_LT(after - before, 200) << "the frames were decoded: the peak went from " << before << " MB to " << after
                                       << " MB";
    }
    // The text is on the display, wrapped within the pane: some of its pixels are dark on the light pane.
    wxStaticText* label = nullptr;
    for (wxWindow* child : pane->GetChildren())
    {
        label = label != nullptr ? label : dynamic_cast<wxStaticText*>(child);
    }
    ASSERT_NE(nullptr, label);
    pane->Update();
    bool dark = false;
    PumpUntil(
        [&]
        {
            const wxImage shown = label->IsShownOnScreen() ? PixelsOnScreen(pane, label->GetRect()) : wxImage();
            for (int y = 0; shown.IsOk() && y < shown.GetHeight() && !dark; ++y)
            {
                for (int x = 0; x < shown.GetWidth() && !dark; ++x)
                {
                    dark = shown.GetRed(x, y) < 100 && shown.GetGreen(x, y) < 100 && shown.GetBlue(x, y) < 100;
                }
            }
            return dark;
        });
    EXPECT_TRUE(dark) << "the text was not drawn";
    EXPECT_TRUE(pane->GetClientRect().Contains(label->GetRect()));
    wxString text = label->GetLabel();
    text.Replace(wxS("\n"), wxS(" "));
    EXPECT_EQ(wxString::FromUTF8(LoadResString(ReaderText::PictureTooLarge).GetString()), text);
    g_pApp->CloseDocument(TRUE);
}

// Every route that opens or saves an attachment passes the same gate: one whose digest matched goes at once; a
// changed or unverifiable one only after Yes to the question (default No); one over the size limit is never written
// and says why.
TEST_F(GuiListBar, EveryRouteToAnAttachmentAsksTheSameQuestion)
{
    g_pApp->CloseDocument(TRUE);
    const std::string small = "Poznámka k faktuře.\n";
    const std::vector<ExampleAttachment> attachments = {
        {"overeno.txt", small, "", ""},
        {"zmeneno.txt", small, HashAlgorithm::UriSHA256, "AAAA"},
        {"neovereno.txt", small, "http://www.w3.org/2001/04/xmldsig-more#md5", "AAAA"},
        {"velka.txt", std::string(3000, 'x'), "", ""}};
    AppTest::ScratchFolder fixtures;
    const std::string package = MakeExamplePackage(fixtures, attachments);
    ASSERT_FALSE(package.empty());
    const std::uint64_t limit = CsPackageLimits::GetMaxEntrySize();
    CsPackageLimits::SetMaxEntrySize(2000);
    g_pApp->OpenFile(CString(package.c_str()));
    CsPackageLimits::SetMaxEntrySize(limit);
    ASSERT_TRUE(g_pApp->GetReader()->IsPackage());
    // The name stands isolated in the sentence.
    auto text = [](unsigned id, const std::string& name)
    {
        CString formatted;
        formatted.Format(CsISDOCResMgr::LoadStringA(id).GetString(), ("\xE2\x81\xA8" + name + "\xE2\x81\xA9").c_str());
        return std::string(formatted.GetString());
    };
    enum Expect
    {
        Goes,
        Asks,
        Refused
    };
    struct Row
    {
        Expect expect;
        unsigned openQuestion;
        unsigned saveQuestion;
    };
    const Row rows[] = {{Goes, 0, 0}, {Asks, 1566, 1567}, {Asks, 1568, 1569}, {Refused, 0, 0}};

    AppTest::ScratchFolder target;
    wxTreeCtrl* tree = GetDocumentTree();
    auto itemOf = [&](int index)
    {
        EXPECT_TRUE(Bar().SelectItemByData(index));
        return tree->GetSelection();
    };
    auto savedAs = [&](int index) { return target.Path() + "/" + attachments[static_cast<std::size_t>(index)].name; };
    // The tree hands its activation on after the event: it was handled once the attachment went to the desktop, a
    // question was asked or the refusal told.
    const std::function<bool()> handled = []
    { return !g_launcher.m_lstOpened.empty() || !g_boxes.m_lstTexts.empty() || !g_messages.empty(); };
    // Each route acts on one attachment and tells whether it was handed to the desktop or written.
    struct Route
    {
        const char* name;
        bool save;
        std::function<bool(int)> run;
    };
    const Route routes[] = {
        {"context menu: open", false,
         [&](int index)
         {
             itemOf(index);
             wxCommandEvent open(wxEVT_MENU, ReaderCommand::WxId(ReaderCommand::OpenSupplement));
             Bar().GetEventHandler()->ProcessEvent(open);
             return !g_launcher.m_lstOpened.empty();
         }},
        {"context menu: save as", true,
         [&](int index)
         {
             itemOf(index);
             g_picker.m_lstAnswers.push_back(savedAs(index));
             wxCommandEvent save(wxEVT_MENU, ReaderCommand::WxId(ReaderCommand::SaveSupplementAs));
             Bar().GetEventHandler()->ProcessEvent(save);
             return access(savedAs(index).c_str(), F_OK) == 0;
         }},
        {"File menu: open", false,
         [&](int index)
         {
             wxCommandEvent open(wxEVT_MENU, ReaderCommand::OpenSupplementBase + index);
             g_pApp->ProcessEvent(open);
             return !g_launcher.m_lstOpened.empty();
         }},
        {"File menu: save", true,
         [&](int index)
         {
             g_picker.m_lstAnswers.push_back(savedAs(index));
             wxCommandEvent save(wxEVT_MENU, ReaderCommand::SaveSupplementBase + index);
             g_pApp->ProcessEvent(save);
             return access(savedAs(index).c_str(), F_OK) == 0;
         }},
        {"double click on the icon", false,
         [&](int index)
         {
             // Selected afresh each time, as a refused attachment says why only when it is selected.
             if (index != 0)
             {
                 itemOf(0);
             }
             itemOf(index);
             // A refused attachment has no copy: the pane shows the invoice and there is no icon.
             if (auto* pane = dynamic_cast<CsUnsupportedSupplementView*>(Child().GetDocumentPane()))
             {
                 const wxRect icon = pane->GetImageRect();
                 pane->OpenAt(icon.x + icon.width / 2, icon.y + icon.height / 2);
             }
             return !g_launcher.m_lstOpened.empty();
         }},
        {"double click in the document tree", false,
         [&](int index)
         {
             const wxTreeItemId item = itemOf(index);
             wxTreeEvent activated(wxEVT_TREE_ITEM_ACTIVATED, tree, item);
             tree->GetEventHandler()->ProcessEvent(activated);
             PumpUntil(handled);
             return !g_launcher.m_lstOpened.empty();
         }},
        {"Enter in the document tree", false,
         [&](int index)
         {
             itemOf(index);
             wxKeyEvent enter(wxEVT_CHAR);
             enter.m_keyCode = WXK_RETURN;
             enter.SetEventObject(tree);
             tree->GetEventHandler()->ProcessEvent(enter);
             PumpUntil(handled);
             return !g_launcher.m_lstOpened.empty();
         }},
    };
    for (const Route& route : routes)
    {
        for (int index = 0; index < 4; ++index)
        {
            const Row& row = rows[index];
            for (const int answer : {IDNO, IDYES})
            {
                SCOPED_TRACE(std::string(route.name) + ", " + attachments[static_cast<std::size_t>(index)].name +
                             (answer == IDYES ? ", Yes" : ", No"));
                std::filesystem::remove(savedAs(index));
                g_boxes.m_lstTexts.clear();
                g_boxes.m_lstTypes.clear();
                g_launcher.m_lstOpened.clear();
                g_messages.clear();
                g_picker.m_lstAnswers.clear();
                g_boxes.m_iAnswer = answer;
                const bool done = route.run(index);
                switch (row.expect)
                {
                case Goes:
                    EXPECT_TRUE(done);
                    EXPECT_TRUE(g_boxes.m_lstTexts.empty());
                    break;
                case Asks:
                    EXPECT_EQ(answer == IDYES, done);
                    ASSERT_EQ(1u, g_boxes.m_lstTexts.size());
                    EXPECT_EQ(text(route.save ? row.saveQuestion : row.openQuestion,
                                   attachments[static_cast<std::size_t>(index)].name),
                              g_boxes.m_lstTexts[0]);
                    EXPECT_EQ(static_cast<UINT>(MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2), g_boxes.m_lstTypes[0]);
                    break;
                case Refused:
                    EXPECT_FALSE(done);
                    EXPECT_TRUE(g_boxes.m_lstTexts.empty());
                    ASSERT_FALSE(g_messages.empty());
                    EXPECT_NE(std::string::npos, g_messages.back().find("velka.txt")) << g_messages.back();
                    break;
                }
            }
        }
    }

    // Save all asks about each changed or unverifiable attachment; No leaves it out, Yes saves it, and the one over
    // the limit is listed as not saved.
    for (const int answer : {IDNO, IDYES})
    {
        SCOPED_TRACE(answer == IDYES ? "save all, Yes" : "save all, No");
        AppTest::ScratchFolder folder;
        g_boxes.m_lstTexts.clear();
        g_messages.clear();
        g_boxes.m_iAnswer = answer;
        g_picker.m_lstAnswers.clear();
        g_picker.m_lstAnswers.push_back(folder.Path());
        wxCommandEvent saveAll(wxEVT_MENU, ReaderCommand::SaveAllSupplements);
        g_pApp->ProcessEvent(saveAll);
        EXPECT_EQ((std::vector<std::string>{text(1567, "zmeneno.txt"), text(1569, "neovereno.txt")}),
                  g_boxes.m_lstTexts);
        EXPECT_EQ(0, access((folder.Path() + "/overeno.txt").c_str(), F_OK));
        EXPECT_EQ(answer == IDYES, access((folder.Path() + "/zmeneno.txt").c_str(), F_OK) == 0);
        EXPECT_EQ(answer == IDYES, access((folder.Path() + "/neovereno.txt").c_str(), F_OK) == 0);
        EXPECT_NE(0, access((folder.Path() + "/velka.txt").c_str(), F_OK));
        ASSERT_EQ(1u, g_messages.size());
        EXPECT_NE(std::string::npos, g_messages[0].find("velka.txt"));
    }
    g_pApp->CloseDocument(TRUE);
}

// A file saved into a folder the user chose is made like any of the user's files, under their umask; the copies in
// the private temporary folder stay the owner's alone; a replaced file keeps its permissions.
TEST_F(GuiListBar, SavedAttachmentsFollowTheUmaskAndCopiesStayPrivate)
{
    g_pApp->CloseDocument(TRUE);
    AppTest::ScratchFolder fixtures;
    const std::string package = MakeExamplePackage(fixtures, {{"poznamka.txt", "Poznámka k faktuře.\n", "", ""}});
    ASSERT_FALSE(package.empty());
    g_pApp->OpenFile(CString(package.c_str()));
    ASSERT_TRUE(g_pApp->GetReader()->IsPackage());
    auto mode = [](const std::string& path)
    {
        struct stat info
        {
        };
        return stat(path.c_str(), &info) == 0 ? info.st_mode & 0777u : 0u;
    };
    for (const mode_t mask : {mode_t(022), mode_t(027), mode_t(077)})
    {
        SCOPED_TRACE(mask);
        const mode_t old = umask(mask);
        AppTest::ScratchFolder target;
        g_picker.m_lstAnswers.clear();
        g_picker.m_lstAnswers.push_back(target.Path() + "/ulozena.txt");
        g_pApp->SaveSupplementAs(0);
        g_picker.m_lstAnswers.push_back(target.Path());
        wxCommandEvent saveAll(wxEVT_MENU, ReaderCommand::SaveAllSupplements);
        g_pApp->ProcessEvent(saveAll);
        ASSERT_TRUE(Bar().SelectItemByData(CsDocumentTreeData::Root));
        ASSERT_TRUE(Bar().SelectItemByData(0));
        const std::string copy = g_pApp->GetReader()->GetSupplementTempPath().GetString();
        g_launcher.m_lstOpened.clear();
        wxCommandEvent open(wxEVT_MENU, ReaderCommand::OpenSupplementBase + 0);
        g_pApp->ProcessEvent(open);
        umask(old);
        EXPECT_EQ(0666u & ~mask, mode(target.Path() + "/ulozena.txt"));
        EXPECT_EQ(0666u & ~mask, mode(target.Path() + "/poznamka.txt"));
        EXPECT_EQ(0600u, mode(copy));
        ASSERT_EQ(1u, g_launcher.m_lstOpened.size());
        EXPECT_EQ(0600u, mode(g_launcher.m_lstOpened[0]));
    }
    // Replacing a file the user has made readable to the group keeps that.
    AppTest::ScratchFolder target;
    const std::string existing = target.Write("ulozena.txt", "old");
    chmod(existing.c_str(), 0640);
    g_boxes.m_iAnswer = IDYES;
    g_picker.m_lstAnswers.clear();
    g_picker.m_lstAnswers.push_back(existing);
    g_pApp->SaveSupplementAs(0);
    EXPECT_EQ("Poznámka k faktuře.\n", AppTest::ReadFile(existing));
    EXPECT_EQ(0640u, mode(existing));
    g_pApp->CloseDocument(TRUE);
}
