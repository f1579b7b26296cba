// SPDX-License-Identifier: MIT
#include "viewer/app/CsSourcePage.h"

#include <string>
#include <string_view>

namespace
{
void AppendEscaped(std::string& out, std::string_view text)
{
    for (const char c : text)
    {
        switch (c)
        {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
}

void AppendSpan(std::string& out, const char* cls, std::string_view text)
{
    out += "<span class=\"";
    out += cls;
    out += "\">";
    AppendEscaped(out, text);
    out += "</span>";
}

bool IsNameChar(char c)
{
    return c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '=' && c != '>' && c != '/' && c != '"' && c != '\'';
}

// One start or end tag from "<" to ">": the name, then attribute names and quoted values.
std::size_t AppendTag(std::string& out, std::string_view xml, std::size_t at)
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
    AppendSpan(out, "tag", xml.substr(at, i - at));
    while (i < xml.size() && xml[i] != '>')
    {
        const char c = xml[i];
        if (c == '"' || c == '\'')
        {
            const std::size_t close = xml.find(c, i + 1);
            const std::size_t end = close == std::string_view::npos ? xml.size() : close + 1;
            AppendSpan(out, "val", xml.substr(i, end - i));
            i = end;
        }
        else if (IsNameChar(c))
        {
            const std::size_t start = i;
            while (i < xml.size() && IsNameChar(xml[i]))
            {
                ++i;
            }
            AppendSpan(out, "att", xml.substr(start, i - start));
        }
        else if (c == '/')
        {
            AppendSpan(out, "tag", "/");
            ++i;
        }
        else
        {
            AppendEscaped(out, xml.substr(i, 1));
            ++i;
        }
    }
    if (i < xml.size())
    {
        AppendSpan(out, "tag", ">");
        ++i;
    }
    return i;
}

// A construct from its opening to the end marker (comment, CDATA section, declaration), in one colour.
std::size_t AppendBlock(std::string& out, std::string_view xml, std::size_t at, std::string_view end, const char* cls)
{
    const std::size_t close = xml.find(end, at);
    const std::size_t stop = close == std::string_view::npos ? xml.size() : close + end.size();
    AppendSpan(out, cls, xml.substr(at, stop - at));
    return stop;
}
} // namespace

CString CsSourcePage::Highlight(const CString& xmlText)
{
    const std::string_view xml(xmlText.Str());
    std::string out;
    out.reserve(xml.size() * 2);
    std::size_t i = 0;
    while (i < xml.size())
    {
        const std::size_t lt = xml.find('<', i);
        const std::size_t textEnd = lt == std::string_view::npos ? xml.size() : lt;
        AppendEscaped(out, xml.substr(i, textEnd - i));
        i = textEnd;
        if (i >= xml.size())
        {
            break;
        }
        const std::string_view rest = xml.substr(i);
        if (rest.starts_with("<!--"))
        {
            i = AppendBlock(out, xml, i, "-->", "com");
        }
        else if (rest.starts_with("<![CDATA["))
        {
            i = AppendBlock(out, xml, i, "]]>", "cdata");
        }
        else if (rest.starts_with("<?"))
        {
            i = AppendBlock(out, xml, i, "?>", "pi");
        }
        else if (rest.starts_with("<!"))
        {
            i = AppendBlock(out, xml, i, ">", "pi");
        }
        else
        {
            i = AppendTag(out, xml, i);
        }
    }
    return CString(out);
}

CString CsSourcePage::Build(const CString& xmlText)
{
    std::string page =
        "<!DOCTYPE html>\n"
        "<html>\n"
        "<head>\n"
        "<meta charset=\"utf-8\">\n"
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">\n"
        "<title>ISDOC</title>\n"
        "<style>\n"
        "body { margin: 0; background: #fbfbfb; }\n"
        "pre { margin: 0; padding: 12px 16px; font: 10pt/1.35 'DejaVu Sans Mono', monospace; color: #222;"
        " white-space: pre-wrap; word-break: break-all; }\n"
        ".tag { color: #1a4f9c; } .att { color: #8a3b00; } .val { color: #0a7a3a; }\n"
        ".com { color: #888; font-style: italic; } .pi { color: #7a2d8f; } .cdata { color: #6b5800; }\n"
        "</style>\n"
        "</head>\n"
        "<body>\n"
        "<pre id=\"quine\">";
    page += CsSourcePage::Highlight(xmlText).Str();
    page += "</pre>\n</body>\n</html>\n";
    return CString(page);
}
