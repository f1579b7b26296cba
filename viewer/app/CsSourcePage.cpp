// SPDX-License-Identifier: MIT
#include "viewer/app/CsSourcePage.h"

#include "common/CsTextMarks.h"
#include "viewer/app/CsVisibleText.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

namespace
{
// The colours of the page's text; Plain is the page's own.
enum class CsRun
{
    Plain,
    Tag,
    Attribute,
    Value,
    Comment,
    Declaration,
    CData
};

const char* ClassOf(CsRun run)
{
    switch (run)
    {
    case CsRun::Tag:
        return "tag";
    case CsRun::Attribute:
        return "att";
    case CsRun::Value:
        return "val";
    case CsRun::Comment:
        return "com";
    case CsRun::Declaration:
        return "pi";
    case CsRun::CData:
        return "cdata";
    case CsRun::Plain:
        break;
    }
    return "";
}

// Writes the page's body: the text escaped, in coloured runs, in blocks of lines. A run of one colour is one element
// however many tokens it holds (blanks, line breaks and "=" stand in the run around them), so a line of a long
// document costs the browser one or two elements, not one per token. About every BlockLines lines a new block starts,
// which the browser lays out and paints only near the screen. Blocks end only in text between markup, so no run is
// split over two blocks.
class CsSourceWriter
{
public:
    explicit CsSourceWriter(std::string& out) : m_out(out) { m_out += BlockStart; }

    // Text of a colour.
    void Run(CsRun run, std::string_view text)
    {
        if (m_eOpen != run)
        {
            Close();
            m_out += "<span class=\"";
            m_out += ClassOf(run);
            m_out += "\">";
            m_eOpen = run;
        }
        Isolated(text);
    }

    // Blanks and "=" inside markup: in the open run, if any.
    void Joiner(std::string_view text) { Escape(text); }

    // Text between markup: plain where it is not blank, blanks in the open run; a block may end after a line break.
    void Text(std::string_view text)
    {
        std::size_t start = 0;
        while (start < text.size())
        {
            const std::size_t newline = text.find('\n', start);
            const std::size_t end = newline == std::string_view::npos ? text.size() : newline + 1;
            const std::string_view piece = text.substr(start, end - start);
            if (piece.find_first_not_of(" \t\r\n") != std::string_view::npos)
            {
                Close();
                Isolated(piece);
            }
            else
            {
                Escape(piece);
            }
            if (newline != std::string_view::npos && m_nLines >= BlockLines)
            {
                Close();
                m_out += "</div>";
                m_out += BlockStart;
                m_nLines = 0;
            }
            start = end;
        }
    }

    void Finish()
    {
        Close();
        m_out += "</div>";
    }

private:
    static constexpr int BlockLines = 200;
    static constexpr CsTextMarks::Kind Kind = CsTextMarks::kIdentifier;
    static constexpr const char* BlockStart = "<div class=\"b\">";

    void Close()
    {
        if (m_eOpen != CsRun::Plain)
        {
            m_out += "</span>";
            m_eOpen = CsRun::Plain;
        }
    }

    // The document's text as the page shows it. Its characters that draw nothing are shown as U+FFFD (Escape); a
    // text with letters of a right-to-left script stands in an isolate of its own, so that their direction cannot
    // move the markup beside it. A text of any other script needs none, and most documents get no element more.
    void Isolated(std::string_view text)
    {
        const bool isolate = CsVisibleText::HasRightToLeft(text);
        if (isolate)
        {
            m_out += "<bdi>";
        }
        Escape(text);
        if (isolate)
        {
            m_out += "</bdi>";
        }
    }

    // The source page shows the whole file by the rule of identifiers (CsTextMarks::kIdentifier), whatever element a
    // text stands in: a number such as "FV-2026" U+200B "-000001" must not read as a clean one here either. The marks
    // are the page's text, so a copy of it holds what was read. Line breaks and tabs are the file's layout.
    void Escape(std::string_view text)
    {
        for (std::size_t i = 0; i < text.size(); ++i)
        {
            const char c = text[i];
            const unsigned char byte = static_cast<unsigned char>(c);
            if (byte >= 0x80 || ((byte < 0x20 || byte == 0x7F) && CsTextMarks::IsMarked(byte, Kind)))
            {
                char32_t code = 0;
                const std::size_t length = CsTextMarks::Decode(text.substr(i), code);
                if (length == 0 || CsTextMarks::IsMarked(code, Kind))
                {
                    m_out += CsTextMarks::Mark;
                }
                else
                {
                    m_out.append(text.substr(i, length));
                }
                i += std::max<std::size_t>(length, 1) - 1;
                continue;
            }
            switch (c)
            {
            case '&':
                m_out += "&amp;";
                break;
            case '<':
                m_out += "&lt;";
                break;
            case '>':
                m_out += "&gt;";
                break;
            case '"':
                m_out += "&quot;";
                break;
            case '\n':
                ++m_nLines;
                m_out += c;
                break;
            default:
                m_out += c;
            }
        }
    }

    std::string& m_out;
    CsRun m_eOpen = CsRun::Plain;
    int m_nLines = 0;
};

bool IsNameChar(char c)
{
    return c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '=' && c != '>' && c != '/' && c != '"' && c != '\'';
}

// One start or end tag from "<" to ">": the name, then attribute names and quoted values.
std::size_t WriteTag(CsSourceWriter& out, std::string_view xml, std::size_t at)
{
    std::size_t i = at + 1;
    if (i < xml.size() && xml[i] == '/')
    {
        ++i;
    }
    while (i < xml.size() && IsNameChar(xml[i]))
    {
        ++i;
    }
    out.Run(CsRun::Tag, xml.substr(at, i - at));
    while (i < xml.size() && xml[i] != '>')
    {
        const char c = xml[i];
        if (c == '"' || c == '\'')
        {
            const std::size_t close = xml.find(c, i + 1);
            const std::size_t end = close == std::string_view::npos ? xml.size() : close + 1;
            out.Run(CsRun::Value, xml.substr(i, end - i));
            i = end;
        }
        else if (IsNameChar(c))
        {
            const std::size_t start = i;
            while (i < xml.size() && IsNameChar(xml[i]))
            {
                ++i;
            }
            out.Run(CsRun::Attribute, xml.substr(start, i - start));
        }
        else if (c == '/')
        {
            out.Run(CsRun::Tag, "/");
            ++i;
        }
        else
        {
            out.Joiner(xml.substr(i, 1));
            ++i;
        }
    }
    if (i < xml.size())
    {
        out.Run(CsRun::Tag, ">");
        ++i;
    }
    return i;
}

// A construct from its opening to the end marker (comment, CDATA section, declaration), in one colour.
std::size_t WriteBlock(CsSourceWriter& out, std::string_view xml, std::size_t at, std::string_view end,
                       CsRun run)
{
    const std::size_t close = xml.find(end, at);
    const std::size_t stop = close == std::string_view::npos ? xml.size() : close + end.size();
    out.Run(run, xml.substr(at, stop - at));
    return stop;
}
} // namespace

namespace
{
// Appends the highlighted text to the page being written; a long document's page is written once, in place.
void AppendHighlighted(std::string& out, std::string_view xml)
{
    CsSourceWriter writer(out);
    std::size_t i = 0;
    while (i < xml.size())
    {
        const std::size_t lt = xml.find('<', i);
        const std::size_t textEnd = lt == std::string_view::npos ? xml.size() : lt;
        writer.Text(xml.substr(i, textEnd - i));
        i = textEnd;
        if (i >= xml.size())
        {
            break;
        }
        const std::string_view rest = xml.substr(i);
        if (rest.starts_with("<!--"))
        {
            i = WriteBlock(writer, xml, i, "-->", CsRun::Comment);
        }
        else if (rest.starts_with("<![CDATA["))
        {
            i = WriteBlock(writer, xml, i, "]]>", CsRun::CData);
        }
        else if (rest.starts_with("<?"))
        {
            i = WriteBlock(writer, xml, i, "?>", CsRun::Declaration);
        }
        else if (rest.starts_with("<!"))
        {
            i = WriteBlock(writer, xml, i, ">", CsRun::Declaration);
        }
        else
        {
            i = WriteTag(writer, xml, i);
        }
    }
    writer.Finish();
}
} // namespace

CString CsSourcePage::Highlight(const CString& xmlText)
{
    std::string out;
    out.reserve(xmlText.Str().size() * 2);
    AppendHighlighted(out, xmlText.Str());
    return CString(std::move(out));
}

CString CsSourcePage::Build(const CString& xmlText)
{
    return Build(std::string_view(xmlText.Str()));
}

CString CsSourcePage::Build(std::string_view xmlText)
{
    // The text is in blocks of lines; a block off the screen is neither laid out nor painted (its height is guessed
    // from its lines until it first shows), so the first screen of a long document shows at once and scrolling stays
    // light.
    std::string page =
        "<!DOCTYPE html>\n"
        "<html>\n"
        "<head>\n"
        "<meta charset=\"utf-8\">\n"
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">\n"
        "<title>ISDOC</title>\n"
        "<style>\n"
        "body { margin: 0; background: #fbfbfb; }\n"
        "#quine { margin: 0; padding: 12px 16px; font: 10pt/1.35 'DejaVu Sans Mono', monospace; color: #222;"
        " white-space: pre-wrap; word-break: break-all; }\n"
        ".b { content-visibility: auto; contain-intrinsic-height: auto 3600px; }\n"
        "@media print { .b { content-visibility: visible; } }\n"
        ".tag { color: #1a4f9c; } .att { color: #8a3b00; } .val { color: #0a7a3a; }\n"
        ".com { color: #888; font-style: italic; } .pi { color: #7a2d8f; } .cdata { color: #6b5800; }\n"
        "</style>\n"
        "</head>\n"
        "<body>\n"
        "<div id=\"quine\">";
    page.reserve(page.size() + xmlText.size() * 2);
    AppendHighlighted(page, xmlText);
    page += "</div>\n</body>\n</html>\n";
    return CString(std::move(page));
}
