// SPDX-License-Identifier: MIT
#include "viewer/app/CsSupplementFiles.h"

#include "common/CsFileUtils.h"
#include "common/CsText.h"
#include "viewer/app/CsVisibleText.h"
#include "viewer/app/ReaderCommandIds.h"

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <array>
#include <cstring>

namespace
{
CString LowerExtension(const CString& path)
{
    CString extension = CsFileUtils::GetExtension(CsFileUtils::GetFileName(path, TRUE));
    return extension.MakeLower();
}

// The last component of an attachment's name in the document; empty when it is no usable file name.
CString UsableLeaf(const CString& documentName)
{
    const CString leaf = CsFileUtils::GetFileName(documentName, TRUE);
    if (leaf.IsEmpty() || leaf == "." || leaf == "..")
    {
        return CString();
    }
    for (int i = 0; i < leaf.GetLength(); ++i)
    {
        const unsigned char c = static_cast<unsigned char>(leaf[i]);
        if (c < 0x20 || c == 0x7F)
        {
            return CString();
        }
    }
    return leaf;
}

bool IsOneOf(const CString& value, std::initializer_list<const char*> list)
{
    for (const char* item : list)
    {
        if (value == item)
        {
            return true;
        }
    }
    return false;
}

bool StartsWith(std::string_view head, std::string_view prefix)
{
    return head.substr(0, prefix.size()) == prefix;
}

// Content that runs, whatever the name says: ELF and Windows programs, scripts with an interpreter line, desktop
// entries.
bool LooksExecutable(std::string_view head)
{
    std::string_view text = head;
    if (StartsWith(text, "\xEF\xBB\xBF"))
    {
        text.remove_prefix(3);
    }
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r' || text.front() == '\n'))
    {
        text.remove_prefix(1);
    }
    return StartsWith(head, "\x7F"
                            "ELF") ||
           StartsWith(head, "MZ") || StartsWith(text, "#!") || StartsWith(text, "[Desktop Entry]") ||
           text.find("\n[Desktop Entry]") != std::string_view::npos;
}

// Text a viewer or editor shows as it is: valid as far as it goes, no NUL bytes.
bool LooksLikeText(std::string_view head)
{
    return head.find('\0') == std::string_view::npos;
}

bool ContentAgrees(const CString& extension, std::string_view head)
{
    if (extension == "pdf")
    {
        return head.substr(0, 1024).find("%PDF-") != std::string_view::npos;
    }
    if (extension == "png")
    {
        return StartsWith(head, "\x89PNG\r\n\x1A\n");
    }
    if (extension == "jpg" || extension == "jpeg")
    {
        return StartsWith(head, "\xFF\xD8\xFF");
    }
    if (extension == "gif")
    {
        return StartsWith(head, "GIF87a") || StartsWith(head, "GIF89a");
    }
    if (extension == "bmp")
    {
        return StartsWith(head, "BM");
    }
    if (extension == "tif" || extension == "tiff")
    {
        return StartsWith(head, std::string_view("II*\0", 4)) || StartsWith(head, std::string_view("MM\0*", 4));
    }
    if (extension == "webp")
    {
        return head.size() >= 12 && StartsWith(head, "RIFF") && head.substr(8, 4) == "WEBP";
    }
    if (IsOneOf(extension, {"docx", "xlsx", "pptx", "odt", "ods", "odp", "isdocx"}))
    {
        return StartsWith(head, "PK\x03\x04");
    }
    if (IsOneOf(extension, {"doc", "xls", "ppt"}))
    {
        return StartsWith(head, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
    }
    if (extension == "rtf")
    {
        return StartsWith(head, "{\\rtf");
    }
    if (IsOneOf(extension, {"txt", "csv", "xml", "isdoc", "htm", "html"}))
    {
        return LooksLikeText(head);
    }
    return false;
}
} // namespace

int ViewKindForFile(const CString& path)
{
    const CString extension = LowerExtension(path);
    // Every name wx's handlers give the formats the image pane decodes (CsPictureSize::Format).
    if (IsOneOf(extension, {"gif", "jpg", "jpeg", "jpe", "bmp", "png", "tif", "tiff"}))
    {
        return CsViewKind::Image;
    }
    if (IsOneOf(extension, {"isdoc", "isdocx"}))
    {
        return CsViewKind::Invoice;
    }
    if (IsOneOf(extension, {"htm", "html"}))
    {
        return CsViewKind::Web;
    }
    return CsViewKind::Unsupported;
}

CString SupplementLeafName(const CString& documentName)
{
    return CsVisibleText::Shown(UsableLeaf(documentName));
}

CString SupplementFileName(const CString& documentName)
{
    // A name with bidirectional formatting characters would read otherwise in the save dialog and in every file
    // manager ("faktura" U+202E "fdp.exe" as "fakturaexe.pdf"), and one with a zero-width character like another
    // name; the tree's U+FFFD in their place would make the file managers list the name as broken. A name written on
    // macOS comes decomposed: composed, it is the name most systems write and the desktop's dialogs type, one that
    // saving it again finds, whether it is saved alone or with all the others.
    return CsVisibleText::NameForFile(CsText::ToNfc(UsableLeaf(documentName)));
}

std::string QuietHtml(std::string_view html)
{
    std::string text(html);
    std::size_t insert = StartsWith(text, "\xEF\xBB\xBF") ? 3 : 0;
    const std::size_t first = text.find_first_not_of(" \t\r\n", insert);
    if (first != std::string::npos && text.size() - first >= 9 && strncasecmp(text.c_str() + first, "<!doctype", 9) == 0)
    {
        const std::size_t end = text.find('>', first);
        insert = end == std::string::npos ? insert : end + 1;
    }
    text.insert(insert, "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; img-src data:; "
                        "style-src 'unsafe-inline'; font-src data:\">");
    return text;
}

CsSupplementLaunchPolicy::Decision CsSupplementLaunchPolicy::Decide(const CString& name, std::string_view head)
{
    const CString extension = LowerExtension(name);
    // Names that run when opened: programs, scripts, installers, shortcuts and desktop entries.
    if (IsOneOf(extension, {"desktop", "exe", "com", "bat", "cmd", "msi", "scr", "pif", "lnk", "sh", "bash", "zsh",
                            "csh", "ksh", "run", "bin", "appimage", "py", "pyc", "pl", "rb", "php", "js", "mjs", "jse",
                            "vbs", "vbe", "wsf", "ps1", "jar", "deb", "rpm", "flatpakref", "elf", "so", "out", "command",
                            "x86_64", "hta", "url"}) ||
        LooksExecutable(head))
    {
        return Refuse;
    }
    if (IsOneOf(extension, {"pdf", "png", "jpg", "jpeg", "gif", "bmp", "tif", "tiff", "webp", "txt", "csv", "xml",
                            "isdoc", "isdocx", "htm", "html", "doc", "docx", "xls", "xlsx", "ppt", "pptx", "odt", "ods",
                            "odp", "rtf"}) &&
        ContentAgrees(extension, head))
    {
        return Allow;
    }
    return Confirm;
}

CsSupplementLaunchPolicy::Decision CsSupplementLaunchPolicy::DecideForFile(const CString& path, const CString& name)
{
    const int fd = ::open(path.GetString(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
    {
        return Refuse;
    }
    std::array<char, 4096> buffer{};
    std::size_t size = 0;
    while (size < buffer.size())
    {
        const ssize_t n = ::read(fd, buffer.data() + size, buffer.size() - size);
        if (n <= 0)
        {
            break;
        }
        size += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return Decide(name, std::string_view(buffer.data(), size));
}

CsSupplementUsePolicy::Decision CsSupplementUsePolicy::Decide(CsIDSupplement::CheckState state)
{
    switch (state)
    {
    case CsIDSupplement::csDigestValid:
        return Use;
    case CsIDSupplement::csDigestMismatch:
    case CsIDSupplement::csMethodUnsupported:
    case CsIDSupplement::csUnchecked:
        return Ask;
    case CsIDSupplement::csTooLarge:
    case CsIDSupplement::csUnreadable:
    case CsIDSupplement::csMissing:
    case CsIDSupplement::csChanged:
        return Refuse;
    }
    return Refuse;
}
