// SPDX-License-Identifier: MIT
#include "browser/detail/CsWebResourceRequest.h"

#include <string_view>

namespace
{
// Turns a stored web request into forms that a WebKit load can use. GetPostFormPage splits the
// body into pairs, decodes each part with FormDecode, which relies on HexValue, and puts it
// through HtmlEscape into a page that submits itself. GetHeaderFields splits the header text into
// names and values. Both walk a string_view over the object's own strings, return copies and leave
// the request unchanged.
std::string HtmlEscape(std::string_view text)
{
    std::string out;
    for (const char ch : text)
    {
        switch (ch)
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
        case '\'':
            out += "&#39;";
            break;
        default:
            out += ch;
        }
    }
    return out;
}

// 0 to 15 for a hex digit in either case, or -1, by which FormDecode recognises a broken escape.
int HexValue(char ch)
{
    if (ch >= '0' && ch <= '9')
    {
        return ch - '0';
    }
    if (ch >= 'a' && ch <= 'f')
    {
        return ch - 'a' + 10;
    }
    if (ch >= 'A' && ch <= 'F')
    {
        return ch - 'A' + 10;
    }
    return -1;
}

// application/x-www-form-urlencoded: '+' is a blank, "%XX" a byte; a broken escape stays as written.
std::string FormDecode(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '+')
        {
            out += ' ';
        }
        else if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0)
        {
            // "%4A" gives 4 * 16 + 10 = 74, the byte of J. A character of several UTF-8 bytes
            // arrives as several escapes and is put together byte by byte.
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        }
        else
        {
            out += text[i];
        }
    }
    return out;
}

} // namespace

std::string CsWebResourceRequest::GetPostFormPage() const
{
    std::string html = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>"
                       "<form method=\"post\" accept-charset=\"utf-8\" action=\"" +
                       HtmlEscape(m_strUri) + "\">";
    std::string_view rest(m_strBody);
    while (!rest.empty())
    {
        const auto end = rest.find('&');
        const std::string_view pair = rest.substr(0, end);
        // npos must be handled apart: npos + 1 wraps to 0, so substr would return the same text
        // and the loop would never end.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (pair.empty())
        {
            // Doubled or trailing separators, as in "a=1&&b=2&", make no field.
            continue;
        }
        // Splitting comes before decoding, so an escaped %26 or %3D stays inside its value. Only
        // the first '=' divides: "a=b=c" gives the name a and the value b=c, and "a" alone gives
        // an empty value.
        const auto eq = pair.find('=');
        const std::string name = FormDecode(pair.substr(0, eq));
        const std::string value = eq == std::string_view::npos ? std::string() : FormDecode(pair.substr(eq + 1));
        // Escaped after decoding, since a decoded %22 is a quote that would otherwise end the
        // attribute.
        html += "<input type=\"hidden\" name=\"" + HtmlEscape(name) + "\" value=\"" + HtmlEscape(value) + "\">";
    }
    html += "</form><script>document.forms[0].submit();</script></body></html>";
    return html;
}

// "Accept:  text/html" gives Accept and text/html: blanks before the value are dropped, blanks
// after it stay. Repeated names stay separate entries in their written order.
std::vector<std::pair<std::string, std::string>> CsWebResourceRequest::GetHeaderFields() const
{
    std::vector<std::pair<std::string, std::string>> fields;
    std::string_view rest(m_strHeaders);
    while (!rest.empty())
    {
        const auto end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        // Lines are cut at LF and lose a CR here, so both CR LF and a bare LF work as line ends.
        if (!line.empty() && line.back() == '\r')
        {
            line.remove_suffix(1);
        }
        const auto colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0)
        {
            continue;
        }
        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        {
            value.remove_prefix(1);
        }
        fields.emplace_back(line.substr(0, colon), value);
    }
    return fields;
}
