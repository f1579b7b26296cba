// SPDX-License-Identifier: MIT
// Attachments without windows: the document tree's items, the folder pattern's placeholders, the pane of a file,
// the names attachments are saved under and what may be handed to the desktop's opener.
#include "AppTestSupport.h"
#include "isdoc/model/CsIDSupplement.h"
#include "isdoc/model/CsIsDocInvoice.h"
#include "isdoc/model/CsSupplements.h"
#include "viewer/app/CsDocumentTreeFiller.h"
#include "viewer/app/CsImageView.h"
#include "viewer/app/CsSupplementFiles.h"
#include "viewer/app/CsSupplementPlaceholders.h"
#include "viewer/app/CsVisibleText.h"
#include "viewer/app/ReaderCommandIds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <tuple>
#include <vector>

namespace
{
struct Attachment
{
    const char* name;
    BOOL preview;
    BOOL exists;
    BOOL digestValid;
};

CsIsDocInvoicePtr MakeInvoice(const char* id, const std::vector<Attachment>& attachments)
{
    CsIsDocInvoicePtr invoice(new CsIsDocInvoice());
    invoice->SetId(id);
    for (const Attachment& attachment : attachments)
    {
        CsSupplementPtr supplement;
        supplement->SetFileName(attachment.name);
        supplement->SetIsPreview(attachment.preview);
        supplement->SetExistsInArchive(attachment.exists);
        supplement->SetIsDigestValid(attachment.digestValid);
        invoice->GetSupplementList()->Add(supplement);
    }
    return invoice;
}

// "text[data,image]" with a "*" for bold and the children in braces.
std::string Describe(const CsDocumentTreeNode& node)
{
    std::string text = std::string(node.m_strText.GetString()) + (node.m_bBold ? "*" : "") + "[" +
                       std::to_string(node.m_iData) + "," + std::to_string(node.m_iImage) + "]";
    if (!node.m_lstChildren.empty())
    {
        text += "{";
        for (const CsDocumentTreeNode& child : node.m_lstChildren)
        {
            text += (text.back() == '{' ? "" : " ") + Describe(child);
        }
        text += "}";
    }
    return text;
}
} // namespace

TEST(CsDocumentTreeFiller, AttachmentsAreArrangedByTheFoldersOfTheirNames)
{
    const struct
    {
        std::vector<Attachment> attachments;
        int signatureState;
        std::string tree;
    } cases[] = {
        {{}, 2, "FV-1[-1,4]"},
        {{{"a.pdf", FALSE, TRUE, TRUE}, {"docs/b.pdf", FALSE, TRUE, FALSE}, {"docs\\c.pdf", TRUE, TRUE, TRUE}},
         0,
         "FV-1[-1,6]{a.pdf[0,1] docs[-2,0]{b.pdf[1,2] c.pdf*[2,1]}}"},
        // Two attachments of one name keep an item each, with their own data and images.
        {{{"scan.png", FALSE, TRUE, TRUE}, {"scan.png", FALSE, FALSE, FALSE}, {"scan.png", FALSE, TRUE, FALSE}},
         4,
         "FV-1[-1,6]{scan.png[0,1] scan.png[-3,3] scan.png[2,2]}"},
        // A file and a folder of one name are two items; nested folders are shared by their whole path only.
        {{{"docs", FALSE, TRUE, TRUE}, {"docs/x/y.txt", FALSE, TRUE, TRUE}, {"other\\x\\z.txt", FALSE, TRUE, TRUE}},
         1,
         "FV-1[-1,5]{docs[0,1] docs[-2,0]{x[-2,0]{y.txt[1,1]}} other[-2,0]{x[-2,0]{z.txt[2,1]}}}"},
        // Separators at the start, doubled or at the end name no folder.
        {{{"/lead.pdf", FALSE, TRUE, TRUE}, {"a//b.pdf", FALSE, TRUE, TRUE}, {"stare doklady\\dalsi.isdoc", FALSE,
                                                                              FALSE, FALSE}},
         -1,
         "FV-1[-1,5]{lead.pdf[0,1] a[-2,0]{b.pdf[1,1]} stare doklady[-2,0]{dalsi.isdoc[-3,3]}}"},
    };
    for (const auto& test : cases)
    {
        CsDocumentTreeFiller filler(MakeInvoice("FV-1", test.attachments));
        EXPECT_EQ(test.tree, Describe(filler.Build(test.signatureState)));
    }
}

TEST(CsDocumentTreeFiller, RootImageFollowsTheSignatureState)
{
    for (const auto& [state, image] : std::vector<std::pair<int, int>>{{2, 4}, {-1, 5}, {1, 5}, {3, 5}, {0, 6}, {4, 6}})
    {
        EXPECT_EQ(image, CsDocumentTreeFiller::RootImage(state)) << state;
    }
    CsDocumentTreeFiller empty{CsIsDocInvoicePtr()};
    const CsDocumentTreeNode root = empty.Build(2);
    EXPECT_TRUE(root.m_strText.IsEmpty());
    EXPECT_TRUE(root.m_lstChildren.empty());
}

TEST(CsSupplementPlaceholders, PatternsTakeDocumentValuesAsSingleFolderNames)
{
    CsDocumentFacts facts;
    facts.m_strSenderId = "12345678";
    facts.m_strSenderName = "Dodavatel/Praha s.r.o.";
    facts.m_strRecipientId = "..";
    facts.m_strRecipientName = ".hidden\\..\\up";
    facts.m_strFileName = "faktura.isdoc";
    facts.m_strDocumentId = "FV/2024/01";
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"/home/u/Supplements/%DOCUMENT_ID%", "/home/u/Supplements/FV_2024_01"},
        {"/d/%SENDER_IC%/%SENDER_NAME%", "/d/12345678/Dodavatel_Praha s.r.o."},
        {"/d/%RECIPIENT_IC%/x", "/d/__/x"},
        {"/d/%RECIPIENT_NAME%", "/d/_hidden_.._up"},
        {"/d/%isdoc_filename%/%Document_Id%", "/d/faktura.isdoc/FV_2024_01"},
        {"/d/%DOCUMENT_ID%%DOCUMENT_ID%", "/d/FV_2024_01FV_2024_01"},
        {"/d/%UNKNOWN%/%", "/d/%UNKNOWN%/%"},
    };
    for (const auto& [pattern, expected] : cases)
    {
        EXPECT_STREQ(expected, ReplacePlaceholders(pattern, facts)) << pattern;
    }

    // Hostile values: never a separator, never "." or "..", never hidden, never a control character, and a value
    // that spells a placeholder is not expanded again. An empty value names a folder of its own rather than the
    // pattern's folder above it. Nothing invisible passes: a name must not look like another invoice's (a zero-width
    // space) or read backwards (a right-to-left override); a byte that is no UTF-8 is replaced too.
    const std::vector<std::pair<const char*, const char*>> values = {
        {".", "_"},
        {"..", "__"},
        {"...x", "___x"},
        {"a/../../etc", "a_.._.._etc"},
        {"C:\\Windows", "C__Windows"},
        {"tab\there", "tab_here"},
        {"line\nfeed", "line_feed"},
        {"a?b*c|d\"e<f>g", "a_b_c_d_e_f_g"},
        {"%DOCUMENT_ID%", "%DOCUMENT_ID%"},
        {"", "_"},
        {"Faktura \xC4\x8D. 7 \xC5\x99\xC3\xADjen", "Faktura \xC4\x8D. 7 \xC5\x99\xC3\xADjen"},
        {"FV-1\xE2\x80\x8B_2021", "FV-1__2021"},
        {"\xE2\x80\xAEtxt.exe", "_txt.exe"},
        {"FV\xE2\x81\xA6X\xE2\x81\xA9", "FV_X_"},
        {"FV\xC2\xAD-1", "FV_-1"},
        {"\xEF\xBB\xBF-FV1", "_-FV1"},
        {"FV\xE2\x80\x8D\xE2\x80\x8C\xE2\x81\xA0-1", "FV___-1"},
        {"FV\xC2\x85-1\xE2\x80\xA8-2", "FV_-1_-2"},
        {"FV\xE3\x85\xA4-1\xEF\xB8\x8F", "FV_-1_"},
        {"FV\xF3\xA0\x80\x81-1", "FV_-1"},
        {".\xE2\x80\x8B", "__"},
        {"FV\xFF-1\xE2\x80", "FV_-1__"},
        // The document's own U+FFFD, which file managers take for a byte they could not read.
        {"FV\xEF\xBF\xBD-1", "FV_-1"},
    };
    for (const auto& [value, expected] : values)
    {
        EXPECT_STREQ(expected, PlaceholderValue(value)) << value;
        CsDocumentFacts hostile;
        hostile.m_strDocumentId = value;
        EXPECT_EQ(CString("/base/") + expected, ReplacePlaceholders("/base/%DOCUMENT_ID%", hostile)) << value;
    }
}

// A value longer than a file name may be makes a folder all the same, one level below the pattern's, whose name keeps
// the value's start, ends on a whole character, and stays apart from every other value's; a value within the limit is
// kept whole.
TEST(CsSupplementPlaceholders, LongValuesMakeFoldersOfTheirOwn)
{
    AppTest::ScratchFolder scratch;
    std::string czech;
    std::string emoji;
    for (int i = 0; i < 150; ++i)
    {
        czech += "\xC5\x99";
        emoji += "\xF0\x9F\x93\x84";
    }
    const std::vector<std::pair<const char*, std::string>> values = {
        {"300 letters", std::string(300, 'A')},
        {"the same but the last", std::string(299, 'A') + "B"},
        {"one longer", std::string(301, 'A')},
        {"two-byte letters", czech},
        {"two-byte letters after one byte", "x" + czech},
        {"four-byte characters", emoji},
        {"at the limit", std::string(MaxPlaceholderValueBytes, 'a')},
        {"one over the limit", std::string(MaxPlaceholderValueBytes + 1, 'a')},
        {"slashes", std::string(300, '/')},
    };
    std::set<std::string> names;
    for (const auto& [name, value] : values)
    {
        SCOPED_TRACE(name);
        const std::string folder = PlaceholderValue(CString(value)).GetString();
        names.insert(folder);
        ASSERT_LE(folder.size(), static_cast<std::size_t>(MaxPlaceholderValueBytes));
        if (value.size() <= static_cast<std::size_t>(MaxPlaceholderValueBytes))
        {
            EXPECT_EQ(value, folder);
        }
        else
        {
            const std::size_t mark = folder.size() - LongValueDigestLength - 1;
            EXPECT_EQ('~', folder[mark]) << folder;
            EXPECT_EQ(std::string::npos, folder.find_first_not_of("0123456789abcdef", mark + 1)) << folder;
            // Cut on a character boundary: the start is the value's own (slashes made safe), whole characters only.
            const std::string start = folder.substr(0, mark);
            std::string safe = value;
            std::replace(safe.begin(), safe.end(), '/', '_');
            EXPECT_EQ(0u, safe.find(start));
            EXPECT_EQ(start, CsVisibleText::ReplaceInvisible(CString(start), "?").GetString());
            EXPECT_GT(start.size(), static_cast<std::size_t>(MaxPlaceholderValueBytes - LongValueDigestLength - 5));
            EXPECT_EQ(folder, PlaceholderValue(CString(value)).GetString()) << "the same value, the same name";
        }
        CsDocumentFacts facts;
        facts.m_strDocumentId = CString(value);
        const std::string path =
            ReplacePlaceholders(CString(scratch.Path() + "/Supplements/%DOCUMENT_ID%"), facts).GetString();
        EXPECT_EQ(scratch.Path() + "/Supplements/" + folder, path);
        std::error_code error;
        EXPECT_TRUE(std::filesystem::create_directories(path, error)) << error.message();
    }
    EXPECT_EQ(values.size(), names.size());
}

TEST(CsSupplementPlaceholders, PlaceholdersAreFoundInAnyLetterCase)
{
    const std::vector<std::tuple<const char*, BOOL, const char*>> cases = {
        {"/a/Supplements/%DOCUMENT_ID%", TRUE, "/a/Supplements/"},
        {"/a/%document_id%/b", TRUE, "/a/"},
        {"/a/%SENDER_NAME%/%SENDER_IC%", TRUE, "/a/"},
        {"/a/b/%SENDER_IC", FALSE, "/a/b/%SENDER_IC"},
        {"", FALSE, ""},
    };
    for (const auto& [pattern, contains, cut] : cases)
    {
        EXPECT_EQ(contains, ContainsPlaceholder(pattern)) << pattern;
        EXPECT_STREQ(cut, CutAtFirstPlaceholder(pattern)) << pattern;
    }
    EXPECT_EQ(6, GetFileNamePlaceholders().GetCount());
    EXPECT_STREQ("%SENDER_IC%", GetFileNamePlaceholders().GetAt(0));
    EXPECT_STREQ("%DOCUMENT_ID%", GetFileNamePlaceholders().GetAt(5));
}

TEST(CsSupplementFiles, PaneKindFollowsTheExtensionInAnyCase)
{
    const std::vector<std::pair<const char*, int>> cases = {
        {"scan.png", CsViewKind::Image},        {"scan.PNG", CsViewKind::Image},
        {"/t/photo.Jpg", CsViewKind::Image},    {"a.gif", CsViewKind::Image},
        {"a.bmp", CsViewKind::Image},           {"b.isdoc", CsViewKind::Invoice},
        {"b.ISDOCX", CsViewKind::Invoice},      {"page.HTML", CsViewKind::Web},
        {"page.htm", CsViewKind::Web},          {"report.pdf", CsViewKind::Unsupported},
        {"scan.jpeg", CsViewKind::Image},       {"scan.JPE", CsViewKind::Image},
        {"fax.tif", CsViewKind::Image},         {"fax.Tiff", CsViewKind::Image},
        {"logo.svg", CsViewKind::Unsupported},  {"photo.webp", CsViewKind::Unsupported},
        {"noextension", CsViewKind::Unsupported}, {"dir.png/file", CsViewKind::Unsupported},
    };
    for (const auto& [name, kind] : cases)
    {
        EXPECT_EQ(kind, ViewKindForFile(name)) << name;
    }
}

TEST(CsSupplementFiles, AttachmentsAreSavedUnderTheirLeafNameOnly)
{
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"report.pdf", "report.pdf"},      {"docs/b.pdf", "b.pdf"},     {"stare doklady\\dalsi.isdoc", "dalsi.isdoc"},
        {"../../etc/passwd", "passwd"},    {"/etc/cron.d/job", "job"},  {"..", ""},
        {"a/..", ""},                      {"docs/", ""},               {"x\\.", ""},
        {"", ""},                          {"bad\nname.pdf", ""},       {"Příloha č. 1.pdf", "Příloha č. 1.pdf"},
    };
    for (const auto& [name, leaf] : cases)
    {
        EXPECT_STREQ(leaf, SupplementLeafName(name)) << name;
    }
}

TEST(CsSupplementLaunchPolicy, CommonDocumentsOpenOthersAskProgramsAreRefused)
{
    using P = CsSupplementLaunchPolicy;
    const std::string png("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16);
    const std::string elf("\x7F" "ELF\x02\x01\x01\0", 8);
    const std::vector<std::tuple<const char*, std::string, P::Decision>> cases = {
        {"report.pdf", "%PDF-1.7\n", P::Allow},
        {"REPORT.PDF", "%PDF-1.4\n", P::Allow},
        {"scan.png", png, P::Allow},
        {"photo.jpg", "\xFF\xD8\xFF\xE0", P::Allow},
        {"notes.txt", "Dobrý den,\nfaktura v příloze.", P::Allow},
        {"data.xml", "<?xml version=\"1.0\"?><a/>", P::Allow},
        {"table.xlsx", "PK\x03\x04....", P::Allow},
        {"page.html", "<html><body>x</body></html>", P::Allow},
        // Content that disagrees with the name, or a type that is not on the list: the user decides.
        {"report.pdf", "GIF89a....", P::Confirm},
        {"notes.txt", std::string("a\0b", 3), P::Confirm},
        {"archive.zip", "PK\x03\x04", P::Confirm},
        {"drawing.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>", P::Confirm},
        {"noextension", "hello", P::Confirm},
        // Programs, scripts and desktop entries, by name or by content, whatever the name says.
        {"run.sh", "echo hi", P::Refuse},
        {"Setup.EXE", "MZ\x90\0", P::Refuse},
        {"invoice.desktop", "[Desktop Entry]\nExec=sh", P::Refuse},
        {"tool.py", "print(1)", P::Refuse},
        {"report.pdf", elf, P::Refuse},
        {"readme.txt", "#!/bin/sh\nrm -rf ~", P::Refuse},
        {"notes.txt", "\xEF\xBB\xBF  #!/usr/bin/env python3", P::Refuse},
        {"open.txt", "# hello\n[Desktop Entry]\nExec=x", P::Refuse},
        {"invoice.pdf.desktop", "%PDF-1.7", P::Refuse},
    };
    for (const auto& [name, head, decision] : cases)
    {
        EXPECT_EQ(decision, P::Decide(name, head)) << name << " / " << head.substr(0, 12);
    }
    EXPECT_EQ(P::Refuse, P::DecideForFile("/nonexistent/velmora/file.pdf", "file.pdf"));
}

TEST(CsImageView, PicturesAreFittedWithoutEnlargingAndCentred)
{
    const int top = 42;
    const wxRect area(0, top, 400, 300);
    const std::vector<std::tuple<int, int, wxRect>> cases = {
        {100, 50, wxRect(150, top + 125, 100, 50)},
        {800, 200, wxRect(0, top + 100, 400, 100)},
        {200, 900, wxRect(167, top, 66, 300)},
        {400, 300, wxRect(0, top, 400, 300)},
        {0, 10, wxRect()},
    };
    for (const auto& [width, height, expected] : cases)
    {
        EXPECT_EQ(expected, CsImageView::FitImage(width, height, area)) << width << "x" << height;
    }
}

TEST(CsSupplementFiles, HtmlAttachmentsGetAPolicyThatForbidsScriptsAndOutsideLoadsFirst)
{
    const std::string meta = "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
                             "img-src data:; style-src 'unsafe-inline'; font-src data:\">";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"<html><script>alert(1)</script></html>", meta + "<html><script>alert(1)</script></html>"},
        {"<!DOCTYPE html>\n<html>", "<!DOCTYPE html>" + meta + "\n<html>"},
        {"\xEF\xBB\xBF  <!doctype html><p>", "\xEF\xBB\xBF  <!doctype html>" + meta + "<p>"},
        {"", meta},
        // A policy of the page's own comes after ours and can only narrow it.
        {"<meta http-equiv=\"Content-Security-Policy\" content=\"script-src *\">",
         meta + "<meta http-equiv=\"Content-Security-Policy\" content=\"script-src *\">"},
    };
    for (const auto& [html, quiet] : cases)
    {
        EXPECT_EQ(quiet, QuietHtml(html)) << html;
    }
}
