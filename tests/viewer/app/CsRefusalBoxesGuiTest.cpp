// SPDX-License-Identifier: MIT
// The first box of every refusal where the user meets it, on a display (run under Xvfb), in Czech and in Slovak: a
// document its schema refuses, a file that is not well-formed XML, a file gone, an attachment saved into a folder the
// system does not let it into, and an attachment opened where the desktop has no opener or no program for it. Each
// says why, in the program's language, the system's own reason and the parser's finding included.
#include "AppGuiFixture.h"
#include "AppGuiPump.h"
#include "AppTestSupport.h"
#include "common/HashAlgorithm.h"
#include "isdoc/io/CsISDOCResMgr.h"
#include "isdoc/io/CsZipHelper.h"
#include "isdoc/model/CsIDSupplement.h"
#include "viewer/app/CsChildFrame.h"
#include "viewer/app/CsGtkLanguage.h"
#include "viewer/app/CsLectorix.h"
#include "viewer/app/CsReaderApp.h"
#include "viewer/app/CsReaderLanguage.h"
#include "viewer/app/CsStatusView.h"
#include "viewer/toolkit/CsLauncher.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/button.h>
#include <wx/display.h>
#include <wx/modalhook.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace
{
using AppGuiTest::g_messages;
using AppGuiTest::g_pApp;
using AppGuiTest::g_pFolder;
using AppGuiTest::g_picker;
using AppGuiTest::PumpUntil;

std::string Isolated(const std::string& text)
{
    return "\xE2\x81\xA8" + text + "\xE2\x81\xA9";
}

std::string Entry(const std::string& package, const char* name)
{
    LONG length = 0;
    const auto bytes = CsZipHelper::UnzipEntryByNameToMemory(CString(package.c_str()), name, length);
    return bytes ? std::string(reinterpret_cast<const char*>(bytes.get()), static_cast<std::size_t>(length))
                 : std::string();
}

// The package sample with the list of its PDF added to its document, so that the PDF is an attachment the program
// hands out.
std::string WritePackage()
{
    const std::string sample = AppTest::SamplePath("node-isdoc-pdf_test000.isdocx");
    const AppTest::ScratchFolder parts;
    const std::string pdf = parts.Write("FV-1_2021.pdf", Entry(sample, "FV-1_2021.pdf"));
    CsIDSupplement digest;
    digest.SetFullDiskPath(CString(pdf.c_str()));
    digest.SetDigestMethod(HashAlgorithm::UriSHA256);
    digest.CalculateDigestValue();
    std::string document = Entry(sample, "FV-1_2021.isdoc");
    const std::size_t end = document.rfind("</PaymentMeans>");
    if (end == std::string::npos)
    {
        return std::string();
    }
    document.insert(end + std::string("</PaymentMeans>").size(),
                    std::string("<SupplementsList><Supplement><Filename>FV-1_2021.pdf</Filename><DigestMethod "
                                "Algorithm=\"") +
                        HashAlgorithm::UriSHA256 + "\"/><DigestValue>" + digest.GetDigestValue().GetString() +
                        "</DigestValue></Supplement></SupplementsList>");
    CArray<ts_ZipFileDef> files;
    files.Add(ts_ZipFileDef{CString(parts.Write("main.isdoc", document).c_str()), "FV-1_2021.isdoc"});
    files.Add(ts_ZipFileDef{CString(pdf.c_str()), "FV-1_2021.pdf"});
    files.Add(
        ts_ZipFileDef{CString(parts.Write("manifest.xml", Entry(sample, "manifest.xml")).c_str()), "manifest.xml"});
    const std::string package = g_pFolder->Path() + "/s přílohou.isdocx";
    return CsZipHelper::CreateZipFromFileList(files, CString(package.c_str()), TRUE) ? package : std::string();
}

// A folder the system refuses a new file in, as this process: a folder without write permission, or for the superuser
// (whom permissions do not stop) one of the system's own; the error number the system gives a new file there.
std::string RefusingFolder(const AppTest::ScratchFolder& scratch, int& error)
{
    std::vector<std::string> candidates;
    if (geteuid() != 0)
    {
        const std::string folder = scratch.Path() + "/jen-ke-cteni";
        std::filesystem::create_directories(folder);
        chmod(folder.c_str(), 0555);
        candidates.push_back(folder);
    }
    candidates.insert(candidates.end(), {"/sys", "/proc/self"});
    for (const std::string& folder : candidates)
    {
        const std::string probe = folder + "/velmora-probe";
        const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0)
        {
            ::close(fd);
            ::unlink(probe.c_str());
            continue;
        }
        error = errno;
        return folder;
    }
    return std::string();
}

// The program's boxes shown for real: each one's text as GTK draws it, read once the box is on the screen, then OK.
class DrawnBoxes : public wxModalDialogHook
{
public:
    std::vector<std::string> m_lstTexts;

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
                PumpUntil([box] { return box->IsShownOnScreen(); });
                GtkWidget* label = box->GetTextControl()->GetHandle();
                m_lstTexts.emplace_back(GTK_IS_LABEL(label) ? gtk_label_get_text(GTK_LABEL(label)) : "no label");
                box->EndModal(IDOK);
            });
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}
};

// The text with every run of white space as one space: a box breaks its lines where a space stood.
std::string OneLine(const std::string& text)
{
    std::string line;
    for (const char c : text)
    {
        const bool space = c == ' ' || c == '\n';
        if (!space || (!line.empty() && line.back() != ' '))
        {
            line += space ? ' ' : c;
        }
    }
    return line;
}

class GuiRefusalBoxes : public AppGuiTest::AppGuiFixture
{
protected:
    static void SetUpTestSuite()
    {
        BeginSuite();
        CsISDOCResMgr::SetResourceFolder(VELMORA_FAKTURON_TEXTS_DIR);
        // As the program's main does: the system's own texts (its reasons) follow the program's language.
        ASSERT_NO_FATAL_FAILURE(
            StartToolkit([] { CsGtkLanguage::PrepareProcess(CsReaderLanguage::DetectLanguage()); }));
        AppGuiTest::g_boxes.m_iUpMs = 0;
        AnswerBoxes(true);
        CsFileDialogBase::SetAnswerer(&g_picker);
        ASSERT_TRUE(g_pApp->InitInstance(CString()));
    }

    // Whether the status pane holds a record of the text.
    static bool StatusHas(const std::string& text)
    {
        const CsStatusRecords& records = Child().GetStatusPane()->GetRecords();
        for (int i = 0; i < records.GetCount(); ++i)
        {
            if (text == records.GetAt(i).GetText().GetString())
            {
                return true;
            }
        }
        return false;
    }

    static void TearDownTestSuite()
    {
        g_pApp->SetLanguage(CsReaderLanguage::Czech);
        AppGuiFixture::TearDownTestSuite();
        CsISDOCResMgr::SetResourceFolder(CString());
    }
};
} // namespace

TEST_F(GuiRefusalBoxes, EachRefusalsFirstBoxSaysWhyInEitherLanguage)
{
    const AppTest::ScratchFolder scratch;
    const std::string package = WritePackage();
    ASSERT_FALSE(package.empty());
    std::string invalid = AppTest::ReadFile(AppTest::SamplePath("isdoc-pdf_test001.isdoc"));
    invalid.replace(invalid.find("</ID>"), 5, "</ID><Zakazany>x</Zakazany>");
    const std::string refused = scratch.Write("neplatna.isdoc", invalid);
    // Cut short in the name of a start tag, as a download that stopped leaves it.
    const std::string cut = invalid.substr(0, invalid.find("<LineExtensionAmount>") + 13);
    const std::string broken = scratch.Write("useknuta.isdoc", cut);
    const std::string gone = scratch.Path() + "/smazana.isdoc";
    int denied = 0;
    const std::string folder = RefusingFolder(scratch, denied);
    ASSERT_FALSE(folder.empty()) << "no folder here refuses a new file";
    const std::string target = folder + "/FV-1_2021.pdf";
    // The desktop's opener: none at all, or one that finds no program for the file (xdg-open's status 3).
    const std::string noOpener = scratch.Path() + "/bez-xdg-open";
    std::filesystem::create_directories(noOpener);
    const std::string noProgram = scratch.Path() + "/xdg-open-bez-programu";
    std::filesystem::create_directories(noProgram);
    const std::string opener = scratch.Write("xdg-open-bez-programu/xdg-open", "#!/bin/sh\nexit 3\n");
    chmod(opener.c_str(), 0755);

    struct Language
    {
        int iLanguage;
        std::string strSchema;
        std::string strBroken;
        std::string strDenied;
        std::string strNotSaved;
        std::string strNoOpener;
        std::string strNoProgram;
    };
    const Language languages[] = {
        {CsReaderLanguage::Czech,
         "Doklad neodpovídá schématu ISDOC verze 6.0.2 (počet chyb: 1).\nPrvní chyba, řádek 6: Prvek „" +
             Isolated("Zakazany") + "“ na tomto místě schéma nepřipouští; očekává prvek „" + Isolated("UUID") + "“.",
         "Soubor není správně utvořený dokument XML: chyba na řádku 66, ve sloupci 14. Počáteční značka prvku „" +
             Isolated("LineExtensio") + "“ na řádku 66 není ukončena znakem „>“.",
         "Operace zamítnuta",
         "Přílohu " + Isolated("FV-1_2021.pdf") + " se nepodařilo uložit do " + Isolated(target) + ": ",
         "Přílohu " + Isolated("FV-1_2021.pdf") +
             " nelze otevřít: v systému chybí program xdg-open, kterým se soubory předávají programům pracovní plochy.",
         "Přílohu " + Isolated("FV-1_2021.pdf") +
             " nelze otevřít: v systému není nastaven žádný program pro soubory typu " + Isolated(".pdf") + "."},
        {CsReaderLanguage::Slovak,
         "Doklad nezodpovedá schéme ISDOC verzie 6.0.2 (počet chýb: 1).\nPrvá chyba, riadok 6: Prvok „" +
             Isolated("Zakazany") + "“ na tomto mieste schéma nepripúšťa; očakáva prvok „" + Isolated("UUID") + "“.",
         "Súbor nie je správne vytvorený dokument XML: chyba na riadku 66, v stĺpci 14. Počiatočná značka prvku „" +
             Isolated("LineExtensio") + "“ na riadku 66 nie je ukončená znakom „>“.",
         "Prístup odmietnutý",
         "Prílohu " + Isolated("FV-1_2021.pdf") + " sa nepodarilo uložiť do " + Isolated(target) + ": ",
         "Prílohu " + Isolated("FV-1_2021.pdf") +
             " nemožno otvoriť: v systéme chýba program xdg-open, ktorým sa súbory odovzdávajú programom pracovnej "
             "plochy.",
         "Prílohu " + Isolated("FV-1_2021.pdf") +
             " nemožno otvoriť: v systéme nie je nastavený žiadny program pre súbory typu " + Isolated(".pdf") + "."},
    };
    // Opens the package's attachment with the programs of the folder as the only ones on the path.
    const auto openWith = [&package](const std::string& programs)
    {
        g_pApp->OpenFile(CString(package.c_str()));
        g_messages.clear();
        const AppTest::ScopedEnv path("PATH", programs.c_str());
        g_pApp->OpenSupplement(0, CString());
    };
    for (const Language& language : languages)
    {
        SCOPED_TRACE(language.iLanguage == CsReaderLanguage::Czech ? "Czech" : "Slovak");
        g_pApp->SetLanguage(language.iLanguage);
        // The system's reason as the system gives it in the language; for a permission it is the language's own word.
        const std::string reason = std::strerror(denied);
        if (denied == EACCES)
        {
            EXPECT_EQ(language.strDenied, reason);
        }
        const struct
        {
            const char* name;
            std::function<void()> refuse;
            std::string first;
            // The reason among the records of the status pane, where the refusal leaves one there.
            std::string record = std::string();
        } kinds[] = {
            {"a document its schema refuses", [&] { g_pApp->OpenFile(CString(refused.c_str())); },
             FailureText(refused) + "\n\n" + language.strSchema},
            {"a file that is not well-formed XML", [&] { g_pApp->OpenFile(CString(broken.c_str())); },
             std::string(CsISDOCResMgr::LoadStringA(1511).GetString()) + "\n\n" + language.strBroken,
             language.strBroken},
            {"a file gone", [&] { g_pApp->OpenFile(CString(gone.c_str())); },
             std::string(CsISDOCResMgr::LoadStringA(1511).GetString()) + "\n\n" +
                 CsISDOCResMgr::LoadStringA(1812).GetString()},
            {"an attachment saved where the system refuses it",
             [&]
             {
                 g_pApp->OpenFile(CString(package.c_str()));
                 ASSERT_TRUE(g_pApp->GetReader()->IsPackage());
                 g_messages.clear();
                 g_picker.m_lstAnswers.push_back(target);
                 g_pApp->SaveSupplementAs(0);
             },
             language.strNotSaved + reason},
            {"an attachment opened without the desktop's opener", [&] { openWith(noOpener); }, language.strNoOpener},
            {"an attachment opened where no program takes it", [&] { openWith(noProgram); }, language.strNoProgram},
        };
        for (const auto& kind : kinds)
        {
            SCOPED_TRACE(kind.name);
            g_messages.clear();
            kind.refuse();
            // The opener's end is told once it has ended.
            ASSERT_TRUE(PumpUntil([] { return !g_messages.empty(); })) << "no box";
            std::string expected = kind.first;
            const std::size_t format = expected.find("%s");
            if (format != std::string::npos)
            {
                expected.replace(format, 2, std::strerror(ENOENT));
            }
            EXPECT_EQ(expected, g_messages.front());
            for (const char* english :
                 {"Element '", "expected", "Permission", "denied", "No such file", "cannot", "Couldn't", "Start Tag"})
            {
                EXPECT_EQ(std::string::npos, g_messages.front().find(english)) << g_messages.front();
            }
            if (!kind.record.empty())
            {
                EXPECT_TRUE(PumpUntil([&] { return StatusHas(kind.record); })) << "the records lack the reason";
            }
        }
    }
    chmod((scratch.Path() + "/jen-ke-cteni").c_str(), 0755);
}

// A file whose text holds what XML does not allow there, the commonest fault of a hand-written invoice among them (a
// company "Novák & syn"), is refused in a box that shows the finding as the records say it, every "&" of its sentence
// ("„&“", "„&amp;“", "„&lt;“") as written, in either language, as GTK draws the box.
TEST_F(GuiRefusalBoxes, AFindingsCharactersShowInTheBoxAsInTheRecords)
{
    const AppTest::ScratchFolder scratch;
    const std::string sample = AppTest::ReadFile(AppTest::SamplePath("isdoc-pdf_test001.isdoc"));
    const struct
    {
        const char* name;
        const char* note;
        const char* quoted; // what the sentence quotes with its "&"
    } faults[] = {
        {"an ampersand not escaped", "<Note>Novák & syn</Note>", "„&amp;“"},
        {"a \"<\" in an attribute's value", "<Note languageID=\"a<b\">x</Note>", "„&lt;“"},
        {"a \"<\" in the text", "<Note>a < b</Note>", "„&lt;“"},
        {"an entity of HTML", "<Note>a&nbsp;b</Note>", "„&apos;“"},
        {"a character reference of no character", "<Note>a&#xZZ;b</Note>", "„&#…;“"},
    };
    struct Refused
    {
        std::string strName;
        std::string strFile;
        const char* quoted;
    };
    std::vector<Refused> files;
    for (const auto& fault : faults)
    {
        std::string xml = sample;
        xml.replace(xml.find("</ID>"), 5, std::string("</ID>") + fault.note);
        files.push_back(Refused{fault.name, scratch.Write(std::to_string(files.size()) + ".isdoc", xml), fault.quoted});
    }
    DrawnBoxes boxes;
    boxes.Register();
    AnswerBoxes(false);
    for (const int language : {CsReaderLanguage::Czech, CsReaderLanguage::Slovak})
    {
        SCOPED_TRACE(language == CsReaderLanguage::Czech ? "Czech" : "Slovak");
        g_pApp->SetLanguage(language);
        const std::string statement = CsISDOCResMgr::LoadStringA(1511).GetString();
        const std::string finding = language == CsReaderLanguage::Czech ? "Soubor není správně utvořený dokument XML"
                                                                        : "Súbor nie je správne vytvorený dokument XML";
        for (const Refused& refused : files)
        {
            SCOPED_TRACE(refused.strName);
            boxes.m_lstTexts.clear();
            g_pApp->OpenFile(CString(refused.strFile.c_str()));
            ASSERT_TRUE(PumpUntil([&] { return boxes.m_lstTexts.size() == 2; })) << "the boxes did not come";
            // The records' reason, and the first box: the statement with that reason below it.
            std::string reason;
            ASSERT_TRUE(PumpUntil(
                [&]
                {
                    const CsStatusRecords& records = Child().GetStatusPane()->GetRecords();
                    for (int i = 0; i < records.GetCount(); ++i)
                    {
                        if (records.GetAt(i).GetText().Str().rfind(finding, 0) == 0)
                        {
                            reason = records.GetAt(i).GetText().GetString();
                            return true;
                        }
                    }
                    return false;
                }))
                << "the records lack the finding";
            EXPECT_NE(std::string::npos, reason.find(refused.quoted)) << reason;
            EXPECT_EQ(OneLine(statement + "\n\n" + reason), OneLine(boxes.m_lstTexts[0]));
        }
    }
    AnswerBoxes(true);
    boxes.Unregister();
}

namespace
{
// Where the program's boxes stood once on the screen: each one's text as GTK draws it, its frame, its buttons and the
// work area of its display, all in screen coordinates; then OK.
class PlacedBoxes : public wxModalDialogHook
{
public:
    struct Place
    {
        std::string strText;
        wxRect box;
        std::vector<wxRect> buttons;
        wxRect area;
    };
    std::vector<Place> m_lstPlaces;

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
                PumpUntil([box] { return box->IsShownOnScreen(); });
                Place place;
                GtkWidget* label = box->GetTextControl()->GetHandle();
                place.strText = GTK_IS_LABEL(label) ? gtk_label_get_text(GTK_LABEL(label)) : "no label";
                place.box = box->GetScreenRect();
                for (wxWindow* child : box->GetChildren())
                {
                    if (dynamic_cast<wxButton*>(child) != nullptr)
                    {
                        place.buttons.push_back(child->GetScreenRect());
                    }
                }
                const int display = wxDisplay::GetFromWindow(box);
                place.area = wxDisplay(display != wxNOT_FOUND ? static_cast<unsigned>(display) : 0u).GetClientArea();
                m_lstPlaces.push_back(place);
                box->EndModal(IDOK);
            });
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}
};

// The bytes of the text's longest run of one character.
std::size_t LongestRun(const std::string& text, char c)
{
    std::size_t longest = 0;
    std::size_t run = 0;
    for (const char each : text)
    {
        run = each == c ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}
} // namespace

// Every box fits the screen, whatever the file gives it to quote: a schema's finding on an amount of two million
// digits, and a root element whose name and namespace are words of 3,000 letters, each quoted cut with "…". Each box,
// with all its buttons, lies within the work area of its display, the long words broken across its lines; on a screen
// smaller than the usual box too (a ctest entry of its own), where the text keeps the lines that fit.
TEST_F(GuiRefusalBoxes, EveryBoxFitsTheScreenWhateverItQuotes)
{
    const AppTest::ScratchFolder scratch;
    std::string xml = AppTest::ReadFile(AppTest::SamplePath("isdoc-pdf_test001.isdoc"));
    const std::size_t amount = xml.find("<LineExtensionAmount>") + std::string("<LineExtensionAmount>").size();
    xml.replace(amount, xml.find('<', amount) - amount, std::string(2000000, '9'));
    const struct
    {
        const char* name;
        std::string strFile;
        char cRun; // the character of the long word quoted
    } cases[] = {
        {"an amount of two million digits", scratch.Write("dlouha-castka.isdoc", xml), '9'},
        {"a root element of a long name",
         scratch.Write("dlouhy-koren.isdoc",
                       "<" + std::string(3000, 'x') + " xmlns=\"urn:" + std::string(3000, 'y') + "\"/>"),
         'x'},
    };
    PlacedBoxes boxes;
    boxes.Register();
    AnswerBoxes(false);
    g_pApp->SetLanguage(CsReaderLanguage::Czech);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        boxes.m_lstPlaces.clear();
        g_pApp->OpenFile(CString(c.strFile.c_str()));
        ASSERT_TRUE(PumpUntil([&] { return !boxes.m_lstPlaces.empty(); })) << "no box";
        const PlacedBoxes::Place& place = boxes.m_lstPlaces.front();
        SCOPED_TRACE(place.strText);
        EXPECT_TRUE(place.area.Contains(place.box))
            << "box " << place.box.x << "," << place.box.y << " " << place.box.width << "x" << place.box.height
            << " on " << place.area.width << "x" << place.area.height;
        ASSERT_FALSE(place.buttons.empty());
        for (const wxRect& button : place.buttons)
        {
            EXPECT_TRUE(place.box.Contains(button) && place.area.Contains(button))
                << "button at " << button.x << "," << button.y;
        }
        // The quoted word is there, broken into lines, and no more of it than a quote takes.
        EXPECT_NE(std::string::npos, place.strText.find(std::string(8, c.cRun)));
        EXPECT_GT(100u, LongestRun(place.strText, c.cRun));
        EXPECT_NE(std::string::npos, place.strText.find("\xE2\x80\xA6")) << "the value is not cut";
    }
    AnswerBoxes(true);
    boxes.Unregister();
}
