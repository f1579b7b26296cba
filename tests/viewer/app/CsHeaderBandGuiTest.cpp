// SPDX-License-Identifier: MIT
// The band over the document pane where the user meets it, on a display (run under Xvfb): over an attachment of a
// package it tells that document's own verdict and names it, as the certificate dialog and the status pane do; an
// attachment that cannot be shown says so and why in the pane, never under the package's invoice; and while a file
// opens, the band tells no verdict before the new one is known and its page is on the screen.
#include "AppGuiFixture.h"
#include "AppGuiPump.h"
#include "AppPageScript.h"
#include "AppTestSupport.h"
#include "SignedDocuments.h"
#include "browser/CsWebBrowser.h"
#include "common/HashAlgorithm.h"
#include "isdoc/io/CsISDOCResMgr.h"
#include "isdoc/io/CsZipHelper.h"
#include "isdoc/model/CsIDSupplement.h"
#include "viewer/app/CsCertificateDlg.h"
#include "viewer/app/CsChildFrame.h"
#include "viewer/app/CsDocumentTreeFiller.h"
#include "viewer/app/CsISDOCView.h"
#include "viewer/app/CsLectorix.h"
#include "viewer/app/CsListBar.h"
#include "viewer/app/CsOpenTrace.h"
#include "viewer/app/CsReaderApp.h"
#include "viewer/app/CsReaderLanguage.h"
#include "viewer/app/CsReaderViewBase.h"
#include "viewer/app/CsStatusView.h"
#include "viewer/app/ReaderCommandIds.h"
#include "viewer/app/ReaderResources.h"
#include "viewer/toolkit/CsDPI.h"

#include <gdk/gdk.h>
#include <gtest/gtest.h>
#include <wx/modalhook.h>
#include <wx/settings.h>
#include <wx/textctrl.h>
#include <wx/thread.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using AppGuiTest::g_messages;
using AppGuiTest::g_pApp;
using AppGuiTest::g_pFolder;
using AppGuiTest::g_picker;
using AppGuiTest::Pump;
using AppGuiTest::PumpUntil;

const char* const kValid = "Dokument byl úspěšně zvalidován a je v pořádku.";
const char* const kErrors = "Při validaci dokumento byly nalezeny chyby. Detail naleznete v informačním panelu.";
const char* const kSigned = "Podpis dokumentu je v pořádku.";
const char* const kInvalid = "Podpis dokumentu není platný. Detail naleznete v informačním panelu.";
const char* const kUnsigned = "Podpis dokumentu nelze ověřit. Detail naleznete v informačním panelu.";
const wxColour kGreen(0, 160, 0);
const wxColour kOrange(255, 128, 64);
const wxColour kRed(160, 0, 0);

// A name of the document as the program's sentences quote it: isolated from the sentence around it.
std::string Isolated(const std::string& text)
{
    return "\xE2\x81\xA8" + text + "\xE2\x81\xA9";
}

// What the band of a pane tells: whether it is drawn, its colour where it starts and its two lines.
struct Band
{
    bool bDrawn = false;
    bool bVerdict = false;
    wxColour start;
    std::string strFirst;
    std::string strSecond;
};

Band BandOf(const CsReaderViewBase& pane)
{
    Band band;
    band.bDrawn = pane.HasHeader() != FALSE;
    band.bVerdict = pane.IsVerdictShown() != FALSE;
    wxColour end;
    pane.GetHeaderColors(band.start, end);
    band.strFirst = pane.GetValidationText().GetString();
    band.strSecond = pane.GetSignatureText().GetString();
    return band;
}

// The colour of the pane's band as the display shows it, near its left edge where the gradient starts.
wxColour BandOnScreen(wxWindow& pane)
{
    const wxPoint origin = pane.ClientToScreen(wxPoint(CsDPI::ScaleX(1), CsDPI::ScaleY(1)));
    GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), origin.x, origin.y, 1, 1);
    if (pixbuf == nullptr)
    {
        return wxColour();
    }
    const guchar* pixel = gdk_pixbuf_get_pixels(pixbuf);
    const wxColour colour(pixel[0], pixel[1], pixel[2]);
    g_object_unref(pixbuf);
    return colour;
}

bool Near(const wxColour& a, const wxColour& b)
{
    return a.IsOk() && std::abs(a.Red() - b.Red()) < 24 && std::abs(a.Green() - b.Green()) < 24 &&
           std::abs(a.Blue() - b.Blue()) < 24;
}

std::string Replaced(std::string xml, const std::string& from, const std::string& to)
{
    const std::size_t at = xml.find(from);
    EXPECT_NE(std::string::npos, at) << from;
    if (at != std::string::npos)
    {
        xml.replace(at, from.size(), to);
    }
    return xml;
}

struct Attachment
{
    // The name in the document (a backslash as the standard's example writes a folder); the package's entry has "/".
    std::string strName;
    std::string strBytes;
    // False: listed in the document only, missing from the package.
    bool bInPackage = true;
};

// A package whose main document is xml with a list of the attachments, each with its right SHA-256 digest (a wrong
// one for those missing), signed by the signer after the list was put in when one is given; its path, or empty.
std::string WritePackage(const std::string& name, std::string xml, const std::vector<Attachment>& attachments,
                         const AppTest::SignedDocuments* documents = nullptr)
{
    const AppTest::ScratchFolder parts;
    std::string list = "<SupplementsList>";
    CArray<ts_ZipFileDef> files;
    for (const Attachment& attachment : attachments)
    {
        std::string entry = attachment.strName;
        for (char& c : entry)
        {
            c = c == '\\' ? '/' : c;
        }
        CString digest("AAAA");
        if (attachment.bInPackage)
        {
            const std::string file = parts.Write(std::to_string(files.GetSize()) + ".bin", attachment.strBytes);
            CsIDSupplement supplement;
            supplement.SetFullDiskPath(CString(file.c_str()));
            supplement.SetDigestMethod(HashAlgorithm::UriSHA256);
            supplement.CalculateDigestValue();
            digest = supplement.GetDigestValue();
            files.Add(ts_ZipFileDef{CString(file.c_str()), CString(entry.c_str())});
        }
        list += "<Supplement><Filename>" + attachment.strName + "</Filename><DigestMethod Algorithm=\"" +
                HashAlgorithm::UriSHA256 + "\"/><DigestValue>" + digest.GetString() + "</DigestValue></Supplement>";
    }
    list += "</SupplementsList>";
    const std::size_t begin = xml.find("<SupplementsList>");
    const std::size_t end = xml.find("</SupplementsList>");
    if (begin != std::string::npos && end != std::string::npos)
    {
        xml.replace(begin, end + std::string("</SupplementsList>").size() - begin, list);
    }
    else
    {
        const std::size_t means = xml.rfind("</PaymentMeans>");
        if (means == std::string::npos)
        {
            return std::string();
        }
        xml.insert(means + std::string("</PaymentMeans>").size(), list);
    }
    const std::string main = parts.Write("faktura.isdoc", xml);
    if (documents != nullptr && !documents->SignFile(AppTest::Signer::Trusted, main))
    {
        return std::string();
    }
    files.Add(ts_ZipFileDef{CString(main.c_str()), "faktura.isdoc"});
    files.Add(
        ts_ZipFileDef{CString(parts
                                  .Write("manifest.xml", "<?xml version=\"1.0\"?>\n<manifest "
                                                         "xmlns=\"http://isdoc.cz/namespace/2013/manifest\">"
                                                         "<maindocument filename=\"faktura.isdoc\"/></manifest>\n")
                                  .c_str()),
                      "manifest.xml"});
    const std::string package = g_pFolder->Path() + "/" + name;
    std::filesystem::remove(package);
    return CsZipHelper::CreateZipFromFileList(files, CString(package.c_str()), TRUE) ? package : std::string();
}

// The certificate dialog as the user meets it: shown, its text read as GTK holds it, then OK pressed. Other dialogs
// end at once.
class CertificateDialogReader : public wxModalDialogHook
{
public:
    int m_iShown = 0;
    std::string m_strText;

protected:
    int Enter(wxDialog* dialog) override
    {
        if (dynamic_cast<CsCertificateDlg*>(dialog) == nullptr)
        {
            return wxID_CANCEL;
        }
        ++m_iShown;
        dialog->CallAfter(
            [this, dialog]()
            {
                auto* text = dynamic_cast<wxTextCtrl*>(dialog->FindWindow(CsCertificateDlg::kTextId));
                m_strText = text != nullptr ? std::string(text->GetValue().utf8_str()) : "no text control";
                wxWindow* ok = dialog->FindWindow(wxID_OK);
                wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
                click.SetEventObject(ok);
                (ok != nullptr ? ok : dialog)->GetEventHandler()->ProcessEvent(click);
            });
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}
};

std::string Sample(const char* name)
{
    return AppTest::ReadFile(AppTest::SamplePath(name));
}

class GuiHeaderBand : public AppGuiTest::AppGuiFixture
{
protected:
    static void SetUpTestSuite()
    {
        BeginSuite();
        CsISDOCResMgr::SetResourceFolder(VELMORA_FAKTURON_TEXTS_DIR);
        AppGuiTest::g_boxes.m_iUpMs = 0;
        ASSERT_NO_FATAL_FAILURE(StartApp(std::string()));
    }

    static void TearDownTestSuite()
    {
        CsOpenTrace::SetObserver(nullptr);
        AppGuiFixture::TearDownTestSuite();
        CsISDOCResMgr::SetResourceFolder(CString());
    }

    static void Command(int command)
    {
        wxCommandEvent event(wxEVT_MENU, ReaderCommand::WxId(command));
        g_pApp->GetMainFrame()->GetEventHandler()->ProcessEvent(event);
    }

    // The invoice pane, once it shows the page it was last given (the page has come) and its band is settled.
    static CsISDOCView* SettledInvoicePane()
    {
        CsISDOCView* pane = nullptr;
        const bool settled = PumpUntil(
            [&]
            {
                pane = Child().GetISDOCPane();
                return !g_pApp->IsOpening() && pane != nullptr && pane == Child().GetDocumentPane() &&
                       !pane->IsPreparingPage() && pane->GetBrowser() != nullptr && !pane->GetBrowser()->IsNavigating();
            });
        EXPECT_TRUE(settled) << "the invoice pane did not settle";
        return settled ? pane : nullptr;
    }

    // The text the pane's page shows.
    static std::string PageText(CsISDOCView& pane)
    {
        wxWebView* page = AppGuiTest::PageWindow(pane);
        if (page == nullptr)
        {
            return std::string();
        }
        return AppGuiTest::RunPageScript(*page, "document.body ? document.body.innerText : ''").value_or("");
    }

    static std::vector<std::string> StatusTexts()
    {
        std::vector<std::string> texts;
        const CsStatusRecords& records = Child().GetStatusPane()->GetRecords();
        for (int i = 0; i < records.GetCount(); ++i)
        {
            texts.emplace_back(records.GetAt(i).GetText().GetString());
        }
        return texts;
    }

    static int StatusCount(const std::string& text)
    {
        const std::vector<std::string> texts = StatusTexts();
        return static_cast<int>(std::count(texts.begin(), texts.end(), text));
    }

    static bool StatusHas(const std::string& text) { return StatusCount(text) > 0; }

    // The rows of the status pane's page that stand wholly in its view, top first, once the page of its last records
    // is the one shown: what the user reads there without scrolling.
    static std::vector<std::string> StatusRowsInView()
    {
        CsStatusView* status = Child().GetStatusPane();
        const std::string page = std::filesystem::path(status->GetPagePath().GetString()).filename().string();
        const bool shown = PumpUntil(
            [&]
            {
                const CsWebBrowser* browser = status->GetBrowser();
                return !page.empty() && browser != nullptr && !browser->IsNavigating() &&
                       AppGuiTest::PageWindow(*status) != nullptr &&
                       std::string(browser->GetLocationURL().GetString()).find(page) != std::string::npos;
            });
        EXPECT_TRUE(shown) << "the status pane does not show its records";
        if (!shown)
        {
            return {};
        }
        const std::string rows = AppGuiTest::RunPageScript(*AppGuiTest::PageWindow(*status), R"JS(
            Array.prototype.filter.call(document.querySelectorAll('p'), function (row) {
              var box = row.getBoundingClientRect();
              return box.height > 0 && box.top >= 0 && box.bottom <= window.innerHeight;
            }).map(function (row) { return row.textContent; }).join('\n'))JS")
                                     .value_or("");
        std::vector<std::string> lines;
        std::istringstream in(rows);
        for (std::string line; std::getline(in, line);)
        {
            lines.push_back(line);
        }
        return lines;
    }

    // The text of the certificate dialog the command shows, read once it is up.
    static std::string CertificateDialogText()
    {
        CertificateDialogReader reader;
        reader.Register();
        Command(ReaderCommand::CertificateInfo);
        reader.Unregister();
        EXPECT_EQ(1, reader.m_iShown) << "the certificate dialog did not come";
        return reader.m_strText;
    }
};
} // namespace

// An unsigned invoice of 999 999,00 CZK attached to a package whose own invoice a trusted signer signed: the package's
// band is green, the attachment's is its own (orange: no signature), named as the package's attachment, as the display
// paints it; the attachment's records stand at the top of the status pane's view, and the certificate dialog tells
// that the attachment is not signed, with no word of the package's signer; back on the package's invoice, its green
// band again, and the dialog tells the package's signature and signer.
TEST_F(GuiHeaderBand, AnAttachedInvoiceShowsItsOwnVerdictNamedAsTheAttachment)
{
    const AppTest::SignedDocuments documents(*g_pFolder);
    const std::string attached =
        Replaced(Replaced(Sample("isdoc-pdf_test001.isdoc"), "<PayableAmount>6655</PayableAmount>",
                          "<PayableAmount>999999.00</PayableAmount>"),
                 "<ID>FV-1/2021</ID>", "<ID>FV-PRILOHA-1</ID>");
    const std::string package = WritePackage("podepsaný balíček.isdocx", Sample("isdoc-pdf_test001.isdoc"),
                                             {{"doklady\\faktura-999999.isdoc", attached}}, &documents);
    ASSERT_FALSE(package.empty());
    g_pApp->OpenFile(CString(package.c_str()));
    ASSERT_TRUE(g_pApp->GetReader()->IsPackage());
    CsISDOCView* pane = SettledInvoicePane();
    ASSERT_NE(nullptr, pane);
    Band band = BandOf(*pane);
    EXPECT_TRUE(band.bVerdict);
    EXPECT_EQ(kGreen, band.start);
    EXPECT_EQ(kValid, band.strFirst);
    EXPECT_EQ(kSigned, band.strSecond);
    const std::vector<std::string> packageRecords = StatusTexts();

    ASSERT_TRUE(GetListBar()->SelectItemByData(0));
    pane = SettledInvoicePane();
    ASSERT_NE(nullptr, pane);
    EXPECT_NE(std::string::npos, PageText(*pane).find("FV-PRILOHA-1")) << "the attachment is not the page shown";
    band = BandOf(*pane);
    EXPECT_TRUE(band.bVerdict);
    EXPECT_EQ(kOrange, band.start);
    EXPECT_EQ("Příloha balíčku " + Isolated("faktura-999999.isdoc") + ": " + kValid, band.strFirst);
    EXPECT_EQ(kUnsigned, band.strSecond);
    EXPECT_TRUE(PumpUntil([&] { return Near(BandOnScreen(*pane), kOrange); }))
        << "the display does not show the attachment's orange band";
    // The detail the band points to: the attachment's own signature line below its name, in view.
    const std::string notSigned = CsISDOCResMgr::LoadStringA(1518).GetString();
    const std::vector<std::string> inView = StatusRowsInView();
    ASSERT_GE(inView.size(), 2u);
    EXPECT_EQ("Příloha balíčku " + Isolated("faktura-999999.isdoc") + ":", inView[0]);
    EXPECT_EQ(notSigned, inView[1]);
    // The dialog checks the document on the screen, and the band it draws again is that document's.
    EXPECT_EQ("Příloha balíčku " + Isolated("faktura-999999.isdoc") + ":\n" + notSigned + "\n\n",
              CertificateDialogText());
    band = BandOf(*pane);
    EXPECT_EQ(kOrange, band.start);
    EXPECT_EQ(kUnsigned, band.strSecond);
    EXPECT_TRUE(PumpUntil([&] { return Near(BandOnScreen(*pane), kOrange); }));

    ASSERT_TRUE(GetListBar()->SelectItemByData(CsDocumentTreeData::Root));
    pane = SettledInvoicePane();
    ASSERT_NE(nullptr, pane);
    band = BandOf(*pane);
    EXPECT_EQ(kGreen, band.start);
    EXPECT_EQ(kValid, band.strFirst);
    EXPECT_EQ(kSigned, band.strSecond);
    EXPECT_TRUE(PumpUntil([&] { return Near(BandOnScreen(*pane), kGreen); }));
    // The status pane speaks of the package's document again, and of an attachment only while it is shown, once.
    EXPECT_EQ(packageRecords, StatusTexts());
    const std::string packageDialog = CertificateDialogText();
    EXPECT_EQ(0u, packageDialog.find(CsISDOCResMgr::LoadStringA(1516).GetString())) << packageDialog;
    EXPECT_NE(std::string::npos, packageDialog.find(CsISDOCResMgr::LoadStringA(1504).GetString())) << packageDialog;
    EXPECT_NE(std::string::npos, packageDialog.find("Důvěryhodnost: certifikát vede k důvěryhodné kořenové autoritě"))
        << packageDialog;
    EXPECT_EQ(std::string::npos, packageDialog.find("Příloha")) << packageDialog;
    EXPECT_EQ(kGreen, BandOf(*pane).start);
    for (const int item : {0, CsDocumentTreeData::Root, 0})
    {
        ASSERT_TRUE(GetListBar()->SelectItemByData(item));
        ASSERT_NE(nullptr, SettledInvoicePane());
    }
    EXPECT_EQ(1, StatusCount("Příloha balíčku " + Isolated("faktura-999999.isdoc") + ":"));
    EXPECT_EQ(1, StatusCount(CsISDOCResMgr::LoadStringA(1518).GetString()));
}

// F5 while an attachment of the package is shown reads the package the user opened again, never the attachment's
// private copy as a document of its own: the package stays open, with its attachments, and its invoice comes back.
TEST_F(GuiHeaderBand, RefreshWithAnAttachmentShownReadsThePackageAgain)
{
    const std::string attached =
        Replaced(Sample("isdoc-pdf_test001.isdoc"), "<ID>FV-1/2021</ID>", "<ID>FV-PRILOHA-1</ID>");
    const std::string package =
        WritePackage("balicek.isdocx", Sample("isdoc-pdf_test001.isdoc"), {{"faktura-priloha.isdoc", attached}});
    ASSERT_FALSE(package.empty());
    g_pApp->OpenFile(CString(package.c_str()));
    ASSERT_TRUE(g_pApp->GetReader()->IsPackage());
    ASSERT_TRUE(GetListBar()->SelectItemByData(0));
    CsISDOCView* pane = SettledInvoicePane();
    ASSERT_NE(nullptr, pane);
    ASSERT_NE(std::string::npos, PageText(*pane).find("FV-PRILOHA-1"));

    Command(ReaderCommand::RefreshView);
    EXPECT_EQ(package, std::string(g_pApp->GetCurrentPath().GetString()));
    EXPECT_TRUE(g_pApp->GetReader()->IsPackage());
    pane = SettledInvoicePane();
    ASSERT_NE(nullptr, pane);
    const std::string page = PageText(*pane);
    EXPECT_NE(std::string::npos, page.find("FV-1/2021")) << "the package's invoice is not the page shown";
    EXPECT_EQ(std::string::npos, page.find("FV-PRILOHA-1"));
    EXPECT_TRUE(GetListBar()->SelectItemByData(0)) << "the package's attachment is no longer listed";
}

// The standard's 6.0.1 example invoice (unsigned: orange) carrying, as its example names it, "stare
// doklady\dalsi.isdoc": a signed invoice whose signature no longer holds. Its band over the attachment is the red one
// it has when opened on its own, never the package's orange.
TEST_F(GuiHeaderBand, TheExamplePackagesAttachmentShowsTheVerdictItHasOnItsOwn)
{
    const std::string broken =
        Replaced(Sample("dsig-demo_priklad-podepsany.isdoc"), "<Note>", "<Note>Změněno po podpisu. ");
    const std::string alone = g_pFolder->Write("dalsi.isdoc", broken);
    g_pApp->OpenFile(CString(alone.c_str()));
    CsISDOCView* pane = SettledInvoicePane();
    ASSERT_NE(nullptr, pane);
    const Band own = BandOf(*pane);
    ASSERT_TRUE(own.bVerdict);
    EXPECT_EQ(kRed, own.start);
    EXPECT_EQ(kInvalid, own.strSecond);

    const std::string package = WritePackage("priklad-6.0.1.isdocx", Sample("isdoc2ubl_example1.isdoc"),
                                             {{"stare doklady\\dalsi.isdoc", broken}});
    ASSERT_FALSE(package.empty());
    g_pApp->OpenFile(CString(package.c_str()));
    pane = SettledInvoicePane();
    ASSERT_NE(nullptr, pane);
    EXPECT_EQ(kOrange, BandOf(*pane).start);

    ASSERT_TRUE(GetListBar()->SelectItemByData(0));
    pane = SettledInvoicePane();
    ASSERT_NE(nullptr, pane);
    const Band band = BandOf(*pane);
    EXPECT_TRUE(band.bVerdict);
    EXPECT_EQ(own.start, band.start);
    EXPECT_EQ("Příloha balíčku " + Isolated("dalsi.isdoc") + ": " + own.strFirst, band.strFirst);
    EXPECT_EQ(own.strSecond, band.strSecond);
    EXPECT_TRUE(PumpUntil([&] { return Near(BandOnScreen(*pane), kRed); }))
        << "the display does not show the attachment's red band";
}

// An attachment that cannot be shown (refused by its schema, no ISDOC document at all, not well-formed XML, missing
// from the package) says so in the pane with its reason, in the program's language; the package's invoice is never on
// the screen while such an attachment is selected, no box of the pane's reading comes up, and no band tells a verdict
// over it.
TEST_F(GuiHeaderBand, AnAttachmentThatCannotBeShownSaysWhyInThePane)
{
    const std::string refused =
        Replaced(Sample("isdoc-pdf_test001.isdoc"), "<ID>FV-1/2021</ID>", "<ID>FV-1/2021</ID><Zakazany>x</Zakazany>");
    const std::string mismatched = Replaced(Sample("isdoc-pdf_test001.isdoc"), "</ID>", "</Id>");
    const std::string package = WritePackage("nezobrazitelne.isdocx", Sample("isdoc-pdf_test001.isdoc"),
                                             {{"x\\neplatna.isdoc", refused},
                                              {"y\\stranka.isdoc", "<html><body>FV-1/2021</body></html>"},
                                              {"chybi.isdoc", std::string(), false},
                                              {"z\\poskozena.isdoc", mismatched}});
    ASSERT_FALSE(package.empty());
    const struct
    {
        const char* name;
        int data;
        std::string heading;
        std::vector<std::string> reasons;
        // The line above the attachment's records in the status pane, where it adds records.
        std::string records;
        int language = CsReaderLanguage::Czech;
    } cases[] = {
        {"refused by its schema",
         0,
         "Přílohu " + Isolated("neplatna.isdoc") + " nelze zobrazit.",
         {"Doklad neodpovídá schématu ISDOC verze 6.0.2 (počet chyb: 1).",
          "Prvek „" + Isolated("Zakazany") + "“ na tomto místě schéma nepřipouští"},
         "Příloha balíčku " + Isolated("neplatna.isdoc") + ":"},
        {"no ISDOC document",
         1,
         "Přílohu " + Isolated("stranka.isdoc") + " nelze zobrazit.",
         {CsISDOCResMgr::LoadStringA(1511).GetString(), "Kořenový prvek dokumentu je „" + Isolated("html") + "“"},
         "Příloha balíčku " + Isolated("stranka.isdoc") + ":"},
        {"missing from the package",
         CsDocumentTreeData::Missing,
         "Přílohu " + Isolated("chybi.isdoc") + " nelze zobrazit.",
         {"Příloha " + Isolated("chybi.isdoc") + " v balíčku chybí."},
         ""},
        {"not well-formed XML",
         3,
         "Přílohu " + Isolated("poskozena.isdoc") + " nelze zobrazit.",
         {CsISDOCResMgr::LoadStringA(1511).GetString(),
          "Soubor není správně utvořený dokument XML: chyba na řádku 6, ve sloupci 19. Prvek „" + Isolated("ID") +
              "“, začatý na řádku 6, je ukončen koncovou značkou jiného prvku, „" + Isolated("Id") + "“."},
         "Příloha balíčku " + Isolated("poskozena.isdoc") + ":"},
        {"not well-formed XML, Slovak",
         3,
         "Prílohu " + Isolated("poskozena.isdoc") + " nemožno zobraziť.",
         {"Súbor nie je doklad ISDOC, alebo jeho druh či verziu nemožno rozpoznať.",
          "Súbor nie je správne vytvorený dokument XML: chyba na riadku 6, v stĺpci 19. Prvok „" + Isolated("ID") +
              "“, začatý na riadku 6, je ukončený koncovou značkou iného prvku, „" + Isolated("Id") + "“."},
         "Príloha balíčka " + Isolated("poskozena.isdoc") + ":",
         CsReaderLanguage::Slovak},
    };
    // The program's language goes back to Czech however the test ends.
    const struct CzechAfter
    {
        ~CzechAfter() { g_pApp->SetLanguage(CsReaderLanguage::Czech); }
    } czechAfter;
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        g_pApp->SetLanguage(test.language);
        g_pApp->OpenFile(CString(package.c_str()));
        CsISDOCView* pane = SettledInvoicePane();
        ASSERT_NE(nullptr, pane);
        ASSERT_NE(std::string::npos, PageText(*pane).find("Demoverze"));
        g_messages.clear();
        ASSERT_TRUE(GetListBar()->SelectItemByData(test.data));
        pane = SettledInvoicePane();
        ASSERT_NE(nullptr, pane);
        EXPECT_TRUE(pane->IsShowingRefusal());
        const std::string text = PageText(*pane);
        EXPECT_EQ(0u, text.find(test.heading)) << text;
        for (const std::string& reason : test.reasons)
        {
            EXPECT_NE(std::string::npos, text.find(reason)) << text;
        }
        EXPECT_EQ(std::string::npos, text.find("Demoverze")) << "the package's invoice is on the screen";
        EXPECT_TRUE(g_messages.empty()) << g_messages.front();
        EXPECT_FALSE(BandOf(*pane).bDrawn);
        EXPECT_FALSE(pane->GetSourceButton()->IsEnabled());
        // No document on the screen: no signature for the certificate dialog to tell.
        EXPECT_FALSE(g_pApp->IsCommandEnabled(ReaderCommand::CertificateInfo));
        if (!test.records.empty())
        {
            EXPECT_TRUE(StatusHas(test.records));
        }
    }
}

// While a file opens (Ctrl+O on a long invoice or a small one, F5 on the open one), the band never tells a verdict that
// is not known: at each step of the open, the invoice pane's band tells the verdict of the document whose page it
// shows, or none; "errors" is never drawn for a document without any. Once the new page has come, its verdict.
TEST_F(GuiHeaderBand, TheBandTellsNoVerdictBeforeItIsKnown)
{
    const std::string small = AppTest::SamplePath("isdoc-pdf_test001.isdoc");
    const std::string longInvoice = g_pFolder->Write("dlouha.isdoc", AppTest::LongInvoice(2000));
    const struct
    {
        const char* name;
        std::string file;
        int command;
    } roads[] = {
        {"Ctrl+O, a long invoice", longInvoice, ReaderCommand::FileOpen},
        {"F5", std::string(), ReaderCommand::RefreshView},
        {"Ctrl+O, a small invoice", small, ReaderCommand::FileOpen},
    };
    g_pApp->OpenFile(CString(small.c_str()));
    for (const auto& road : roads)
    {
        SCOPED_TRACE(road.name);
        CsISDOCView* pane = SettledInvoicePane();
        ASSERT_NE(nullptr, pane);
        ASSERT_TRUE(BandOf(*pane).bVerdict);
        struct Seen
        {
            std::string strStep;
            Band band;
        };
        std::vector<Seen> seen;
        CsOpenTrace::SetObserver(
            [&seen](const char* step)
            {
                if (!wxThread::IsMain())
                {
                    return;
                }
                if (CsReaderViewBase* shown = Child().GetDocumentPane())
                {
                    seen.push_back(Seen{step, BandOf(*shown)});
                }
            });
        if (!road.file.empty())
        {
            g_picker.m_lstAnswers.push_back(road.file);
        }
        Command(road.command);
        EXPECT_TRUE(PumpUntil([] { return !g_pApp->IsOpening(); }));
        CsOpenTrace::SetObserver(nullptr);
        std::vector<std::string> steps;
        for (const Seen& step : seen)
        {
            SCOPED_TRACE(step.strStep);
            steps.push_back(step.strStep);
            EXPECT_NE(kErrors, step.band.strFirst);
            EXPECT_NE(kRed, step.band.start);
            if (step.band.bVerdict)
            {
                EXPECT_EQ(kValid, step.band.strFirst);
                EXPECT_EQ(kUnsigned, step.band.strSecond);
            }
            else
            {
                EXPECT_TRUE(step.band.strFirst.empty());
                EXPECT_TRUE(step.band.strSecond.empty());
            }
            // From the new document's page on its way to the open's end, the band waits for it.
            if (step.strStep == "report page written" || step.strStep == "file opened")
            {
                EXPECT_FALSE(step.band.bVerdict);
            }
        }
        for (const char* step : {"file read", "report page written", "file opened"})
        {
            EXPECT_NE(steps.end(), std::find(steps.begin(), steps.end(), step)) << step << " was not reached";
        }
        pane = SettledInvoicePane();
        ASSERT_NE(nullptr, pane);
        const Band band = BandOf(*pane);
        EXPECT_TRUE(band.bVerdict);
        EXPECT_EQ(kOrange, band.start);
        EXPECT_EQ(kValid, band.strFirst);
        EXPECT_EQ(kUnsigned, band.strSecond);
    }
}

// In a window of 640 x 480 the band's lines are wider than the pane: each is broken between words onto rows of the
// band's width, every word kept, the band as high as its rows, and the page below it; the display paints the band's
// colour down to its last row.
TEST_F(GuiHeaderBand, TheBandsLinesWrapInASmallWindow)
{
    wxFrame* frame = g_pApp->GetMainFrame();
    frame->Maximize(false);
    frame->SetSize(wxRect(0, 0, 640, 480));
    ASSERT_TRUE(PumpUntil([&] { return frame->GetSize() == wxSize(640, 480); }));
    g_pApp->OpenFile(CString(AppTest::SamplePath("isdoc-pdf_test001.isdoc").c_str()));
    CsISDOCView* pane = SettledInvoicePane();
    ASSERT_NE(nullptr, pane);
    ASSERT_TRUE(PumpUntil([&] { return pane->IsVerdictShown() != FALSE; }));
    const wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    const int width = pane->GetClientSize().x - 2 * CsDPI::ScaleX(2);
    const auto extent = [&](const wxString& text)
    {
        int x = 0;
        int y = 0;
        pane->GetTextExtent(text, &x, &y, nullptr, nullptr, &font);
        return x;
    };
    ASSERT_GT(extent(wxString::FromUTF8(kUnsigned)), width) << "the pane is wide enough for the whole line";
    const CsReaderViewBase::BandRows rows = pane->GetBandRows(pane->GetClientSize().x);
    const struct
    {
        const char* name;
        const std::vector<wxString>& rows;
        std::string text;
    } lines[] = {{"validation", rows.lstValidation, kValid}, {"signature", rows.lstSignature, kUnsigned}};
    for (const auto& line : lines)
    {
        SCOPED_TRACE(line.name);
        wxString joined;
        for (const wxString& row : line.rows)
        {
            EXPECT_LE(extent(row), width) << row.utf8_str();
            joined += (joined.empty() ? wxString() : wxString(wxS(" "))) + row;
        }
        EXPECT_EQ(line.text, std::string(joined.utf8_str()));
    }
    EXPECT_GT(rows.lstSignature.size(), 1u);
    const int rowCount = static_cast<int>(rows.lstValidation.size() + rows.lstSignature.size());
    const int band = pane->GetHeaderHeight();
    EXPECT_GE(band, rowCount * CsDPI::ScaleY(19));
    EXPECT_EQ(band, pane->GetContentRect().y);
    EXPECT_TRUE(PumpUntil([&] { return pane->GetBrowser()->GetRect().y >= band; })) << "the page covers the band";
    // The last row as the display shows it: the band's colour at its start, and the row's text drawn in it.
    const wxRect last(0, band - CsDPI::ScaleY(19) - 2 * CsDPI::ScaleY(1), pane->GetClientSize().x, CsDPI::ScaleY(19));
    const auto lastRowDrawn = [&]
    {
        const wxPoint at = pane->ClientToScreen(last.GetPosition());
        GdkPixbuf* pixbuf =
            gdk_pixbuf_get_from_window(gdk_get_default_root_window(), at.x, at.y, last.width, last.height);
        if (pixbuf == nullptr)
        {
            return false;
        }
        const int channels = gdk_pixbuf_get_n_channels(pixbuf);
        const int stride = gdk_pixbuf_get_rowstride(pixbuf);
        const guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
        const bool banded = Near(wxColour(pixels[0], pixels[1], pixels[2]), kOrange);
        int dark = 0;
        for (int y = 0; y < last.height; ++y)
        {
            for (int x = 0; x < last.width; ++x)
            {
                const guchar* p = pixels + y * stride + x * channels;
                dark += p[0] < 100 && p[1] < 100 && p[2] < 100 ? 1 : 0;
            }
        }
        g_object_unref(pixbuf);
        return banded && dark > 20;
    };
    EXPECT_TRUE(PumpUntil(lastRowDrawn)) << "the band's last row is not on the screen";
    frame->Maximize(true);
}
