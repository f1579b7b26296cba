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
#include "viewer/app/ReaderCommandIds.h"

#include <gtest/gtest.h>
#include <wx/imagjpeg.h>
#include <wx/mstream.h>

#include <string>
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
    // that spells a placeholder is not expanded again.
    const std::vector<std::pair<const char*, const char*>> values = {
        {".", "_"},           {"..", "__"},         {"...x", "___x"},         {"a/../../etc", "a_.._.._etc"},
        {"C:\\Windows", "C__Windows"}, {"tab\there", "tab_here"}, {"line\nfeed", "line_feed"},
        {"a?b*c|d\"e<f>g", "a_b_c_d_e_f_g"}, {"%DOCUMENT_ID%", "%DOCUMENT_ID%"}, {"", ""},
    };
    for (const auto& [value, expected] : values)
    {
        EXPECT_STREQ(expected, PlaceholderValue(value)) << value;
        CsDocumentFacts hostile;
        hostile.m_strDocumentId = value;
        EXPECT_EQ(CString("/base/") + expected, ReplacePlaceholders("/base/%DOCUMENT_ID%", hostile)) << value;
    }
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

// A JPEG whose metadata segments (EXIF with a thumbnail, an ICC profile in parts) come before its frame header and
// take far more than a first block of the file; the picture is still sized from its frame header and decodes.
TEST(CsImageView, PictureSizeComesFromTheHeaderWhateverMetadataComesFirst)
{
    AppTest::ScratchFolder folder;
    const bool addJpeg = wxImage::FindHandler(wxBITMAP_TYPE_JPEG) == nullptr;
    if (addJpeg)
    {
        wxImage::AddHandler(new wxJPEGHandler);
    }
    wxImage picture(167, 117);
    picture.SetRGB(wxRect(0, 0, 80, 117), 200, 30, 30);
    wxMemoryOutputStream encoded;
    ASSERT_TRUE(picture.SaveFile(encoded, wxBITMAP_TYPE_JPEG));
    std::string jpeg(encoded.GetLength(), '\0');
    encoded.CopyTo(jpeg.data(), jpeg.size());
    const auto segment = [](unsigned char marker, const std::string& tag, std::size_t size)
    {
        std::string body = tag + std::string(size - tag.size(), '\x5A');
        const std::size_t length = body.size() + 2;
        return std::string{'\xFF', static_cast<char>(marker), static_cast<char>(length >> 8),
                           static_cast<char>(length & 0xFF)} +
               body;
    };
    std::string metadata = segment(0xE1, std::string("Exif\0\0", 6), 65000) + "\xFF\xFF" +
                           segment(0xE1, "http://ns.adobe.com/xap/1.0/", 60000);
    for (int part = 0; part < 3; ++part)
    {
        metadata += segment(0xE2, "ICC_PROFILE", 65000);
    }
    const std::string large = jpeg.substr(0, 2) + metadata + jpeg.substr(2);
    ASSERT_GT(large.size(), 256u * 1024);

    const auto png = std::string("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR\0\0\x01\x2C\0\0\0\xC8", 24) + std::string(16, '\0');
    const auto gif = std::string("GIF89a\x40\x01\xF0\x00", 10) + std::string(16, '\0');
    std::string bmp(54, '\0');
    bmp[0] = 'B';
    bmp[1] = 'M';
    bmp[18] = '\x20'; // width 800
    bmp[19] = '\x03';
    bmp.replace(22, 4, "\x38\xFF\xFF\xFF"); // height -200: stored top down
    struct Case
    {
        const char* name;
        std::string content;
        bool sized;
        long long width;
        long long height;
    };
    const std::vector<Case> cases = {
        {"plain.jpg", jpeg, true, 167, 117},
        {"metadata.jpg", large, true, 167, 117},
        {"cut.jpg", large.substr(0, 200000), false, 0, 0},
        {"bad-length.jpg", std::string("\xFF\xD8\xFF\xE1\x00\x01", 6) + std::string(32, '\0'), false, 0, 0},
        {"picture.png", png, true, 300, 200},
        {"picture.gif", gif, true, 320, 240},
        {"picture.bmp", bmp, true, 800, 200},
        {"text.png", "not a picture at all", false, 0, 0},
    };
    for (const Case& c : cases)
    {
        long long width = 0;
        long long height = 0;
        const std::string path = folder.Write(c.name, c.content);
        EXPECT_EQ(c.sized, CsImageView::ReadPictureSize(CString(path.c_str()), width, height)) << c.name;
        if (c.sized)
        {
            EXPECT_EQ(c.width, width) << c.name;
            EXPECT_EQ(c.height, height) << c.name;
        }
    }
    // What the pane decodes after the size check.
    wxImage decoded;
    wxMemoryInputStream stream(large.data(), large.size());
    EXPECT_TRUE(decoded.LoadFile(stream, wxBITMAP_TYPE_JPEG));
    EXPECT_EQ(wxSize(167, 117), decoded.GetSize());
    if (addJpeg)
    {
        wxImage::RemoveHandler(wxS("JPEG file"));
    }
}

// A picture is refused before decoding when its size is over the limit: a GIF by each of its frames, not only by its
// logical screen (the decoder keeps every frame at its own size), and any format's width x height without overflow.
TEST(CsImageView, PicturesOverThePixelLimitAreRefusedBeforeDecoding)
{
    const auto le16 = [](unsigned value) {
        return std::string{static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
    };
    struct Frame
    {
        unsigned left, top, width, height;
    };
    // A GIF with a two-colour table whose frames each hold one pixel's worth of image data.
    const auto gif = [&](unsigned width, unsigned height, const std::vector<Frame>& frames)
    {
        std::string bytes = "GIF89a" + le16(width) + le16(height) + std::string("\x80\0\0\0\0\0\xFF\xFF\xFF", 9);
        bytes += std::string("\x21\xF9\x04\0\0\0\0\0", 8);
        for (const Frame& frame : frames)
        {
            bytes += "\x2C" + le16(frame.left) + le16(frame.top) + le16(frame.width) + le16(frame.height) +
                     std::string("\0\x02\x02\x44\x01\0", 6);
        }
        return bytes + "\x3B";
    };
    const auto png = [](const std::string& width, const std::string& height)
    { return std::string("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16) + width + height + std::string(16, '\0'); };
    std::string bmp(54, '\0');
    bmp[0] = 'B';
    bmp[1] = 'M';
    bmp.replace(18, 8, std::string("\0\0\0\x80\0\0\0\x80", 8)); // width and height -2^31
    struct Case
    {
        const char* name;
        std::string content;
        bool decodable;
    };
    const std::vector<Case> cases = {
        {"one-pixel.gif", gif(1, 1, {{0, 0, 1, 1}}), true},
        {"frames-inside.gif", gif(300, 200, {{0, 0, 300, 200}, {10, 10, 100, 50}}), true},
        {"huge-frame.gif", gif(1, 1, {{0, 0, 16000, 16000}}), false},
        {"frame-beyond-screen.gif", gif(300, 200, {{250, 0, 100, 50}}), false},
        {"many-frames.gif", gif(4096, 4096, std::vector<Frame>(5, Frame{0, 0, 4096, 4096})), false},
        {"screen-over-limit.gif", gif(16000, 16000, {}), false},
        {"plain.png", png(std::string("\0\0\x01\x2C", 4), std::string("\0\0\0\xC8", 4)), true},
        {"overflowing.png", png("\xFF\xFF\xFF\xFF", "\xFF\xFF\xFF\xFF"), false},
        {"over-limit.png", png(std::string("\0\x01\0\0", 4), std::string("\0\0\x04\x01", 4)), false},
        {"overflowing.bmp", bmp, false},
    };
    AppTest::ScratchFolder folder;
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.decodable, CsImageView::IsDecodableSize(CString(folder.Write(c.name, c.content).c_str())))
            << c.name;
    }
    EXPECT_FALSE(CsImageView::IsWithinPixelLimit(0xFFFFFFFFLL, 0xFFFFFFFFLL));
    EXPECT_TRUE(CsImageView::IsWithinPixelLimit(8192, 8192));
    EXPECT_FALSE(CsImageView::IsWithinPixelLimit(8192, 8193));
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
