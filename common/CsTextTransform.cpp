// SPDX-License-Identifier: MIT
// Text transformations by tables and regular expressions: accent folding, search that ignores case and
// accents, accent-insensitive patterns, HTML to plain text, HTML detection, the five XML entities and
// wildcard patterns. Texts are UTF-8; the tables and expressions work on Unicode characters, so that the
// same letters fold and the same patterns match as with the single-byte Central European code page
// (1250) the tables were first written for.
#include "common/CsText.h"

#include <array>
#include <regex>
#include <string>
#include <vector>

namespace
{
struct FoldRow
{
    char32_t base;
    const char32_t* accented;
};

// The accent table, by base letter, accented letters in table order (FoldChar returns them so).
constexpr std::array<FoldRow, 28> kFoldTable{{
    {U'A', U"ÂÁÄĂĄ"}, {U'a', U"âáäăą"}, {U'C', U"ĆČÇ"},  {U'c', U"ćčç"},  {U'D', U"ĎĐ"},   {U'd', U"ďđ"},
    {U'E', U"ÉËĚĘ"},  {U'e', U"éëěę"},  {U'I', U"ÍÎ"},   {U'i', U"íî"},   {U'L', U"ĹĽŁ"},  {U'l', U"ĺľł"},
    {U'N', U"ŃŇ"},    {U'n', U"ńň"},    {U'O', U"ÓÖÔŐ"}, {U'o', U"óöôő"}, {U'R', U"ŔŘ"},   {U'r', U"ŕř"},
    {U'S', U"ŚŠŞ"},   {U's', U"śšş"},   {U'T', U"ŤŢ"},   {U't', U"ťţ"},   {U'U', U"ÚÜŮŰ"}, {U'u', U"úüůű"},
    {U'Y', U"Ý"},     {U'y', U"ý"},     {U'Z', U"ŹŽŻ"},  {U'z', U"źžż"},
}};

// Letters of the wildcard alphabet; a bracket range whose ends lie in it is spelled out letter by letter.
constexpr std::u32string_view kWildcardAlphabet = U"áäčďéěíĺľňóôřšťúůýž";

char32_t BaseLetter(char32_t c)
{
    for (const FoldRow& row : kFoldTable)
    {
        if (std::u32string_view(row.accented).find(c) != std::u32string_view::npos)
        {
            return row.base;
        }
    }
    return c;
}

// UTF-8 to code points with the byte offset of each; a malformed byte stands for itself.
std::u32string Decode(const std::string& text, std::vector<int>* offsets = nullptr)
{
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();)
    {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
        char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k)
        {
            const auto next = i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0;
            if ((next & 0xC0) != 0x80)
            {
                length = 1;
                cp = lead;
                break;
            }
            cp = (cp << 6) | (next & 0x3F);
        }
        if (offsets != nullptr)
        {
            offsets->push_back(static_cast<int>(i));
        }
        out += cp;
        i += length;
    }
    return out;
}

void Append(std::string& out, char32_t cp)
{
    PlatformAppendUtf8(cp, out);
}

std::string Encode(std::u32string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char32_t cp : text)
    {
        Append(out, cp);
    }
    return out;
}

// The standard expressions run over wide characters (32-bit on this platform), one per code point,
// case-sensitive, in the classic locale.
std::wstring Wide(const CString& text)
{
    const std::u32string cps = Decode(text.Str());
    return std::wstring(cps.begin(), cps.end());
}

CString Narrow(const std::wstring& text)
{
    return CString(Encode(std::u32string(text.begin(), text.end())).c_str());
}

// A normalised text and, for each of its bytes (and its end), the byte offset in the original.
struct Normalised
{
    std::string strText;
    std::vector<int> lstOrigin;
};

// The code points of one character lower-cased as CString::MakeLower does it (a few letters change their
// length in UTF-8, so each character is lowered on its own and keeps its place in the original).
std::u32string Lower(char32_t c)
{
    if (c < 0x80)
    {
        return std::u32string(1, (c >= U'A' && c <= U'Z') ? c + (U'a' - U'A') : c);
    }
    std::string one;
    Append(one, c);
    CString lowered(one.c_str());
    lowered.MakeLower();
    return Decode(lowered.Str());
}

Normalised Normalise(const CString& text, int flags)
{
    Normalised result;
    std::vector<int> offsets;
    const std::u32string cps = Decode(text.Str(), &offsets);
    for (std::size_t i = 0; i < cps.size(); ++i)
    {
        const std::size_t before = result.strText.size();
        const std::u32string lowered = (flags & 1) ? Lower(cps[i]) : std::u32string(1, cps[i]);
        for (char32_t c : lowered)
        {
            Append(result.strText, (flags & 2) ? BaseLetter(c) : c);
        }
        result.lstOrigin.insert(result.lstOrigin.end(), result.strText.size() - before, offsets[i]);
    }
    result.lstOrigin.push_back(text.GetLength());
    return result;
}
} // namespace

CString CsText::RemoveDiacritics(const CString& text)
{
    std::u32string cps = Decode(text.Str());
    for (char32_t& c : cps)
    {
        c = BaseLetter(c);
    }
    return CString(Encode(cps).c_str());
}

CString CsText::FoldChar(char32_t character)
{
    const char32_t base = BaseLetter(character);
    std::u32string result(1, base);
    for (const FoldRow& row : kFoldTable)
    {
        if (row.base == base)
        {
            result += row.accented;
        }
    }
    return CString(Encode(result).c_str());
}

CString CsText::DiacriticsInsensitivePattern(const CString& pattern)
{
    const std::u32string cps = Decode(pattern.Str());
    std::string out;
    int depth = 0;
    for (std::size_t i = 0; i < cps.size(); ++i)
    {
        const char32_t c = cps[i];
        if (c == U'[')
        {
            ++depth;
            Append(out, c);
            continue;
        }
        if (c == U']')
        {
            --depth;
            Append(out, c);
            continue;
        }
        if (depth > 0)
        {
            Append(out, c);
            continue;
        }
        // "ch" is one letter of Czech and Slovak: it stays as written.
        if ((c == U'c' || c == U'C') && i + 1 < cps.size() && (cps[i + 1] == U'h' || cps[i + 1] == U'H'))
        {
            Append(out, c);
            Append(out, cps[++i]);
            continue;
        }
        const CString folded = FoldChar(c);
        if (Decode(folded.Str()).size() == 1)
        {
            out += folded.Str();
        }
        else
        {
            out += "[" + folded.Str() + "]";
        }
    }
    return CString(out.c_str());
}

int CsText::Find(const CString& text, const CString& search, int start, int flags)
{
    if (start < 0 || start > text.GetLength())
    {
        return -1;
    }
    const Normalised haystack = Normalise(text, flags);
    const Normalised needle = Normalise(search, flags);
    std::size_t from = 0;
    while (from < haystack.strText.size() && haystack.lstOrigin[from] < start)
    {
        ++from;
    }
    const std::size_t hit = haystack.strText.find(needle.strText, from);
    return hit == std::string::npos ? -1 : haystack.lstOrigin[hit];
}

int CsText::Find(const CString& text, const CString& search, int flags)
{
    return Find(text, search, 0, flags);
}

int CsText::FindLast(const CString& text, const CString& search, int flags)
{
    int last = -1;
    for (int hit = Find(text, search, 0, flags); hit >= 0; hit = Find(text, search, hit + 1, flags))
    {
        last = hit;
        if (hit >= text.GetLength())
        {
            break;
        }
    }
    return last;
}

int CsText::FindNoCase(const CString& text, const CString& search)
{
    return Find(text, search, 0, 1);
}

CString CsText::HtmlToText(const CString& html, BOOL unescape)
{
    static const std::wregex steps[] = {
        std::wregex(L"<p><br></p>"),
        std::wregex(LR"(<\/p>(?!<p>)([\s\w&;]+))"),
        std::wregex(L"<p>|<br[ ]*[/]?>|<div>"),
        std::wregex(L"</p>|</div>"),
        std::wregex(LR"(<\/?[a-zA-Z =":\/;,0-9+%\-#._\(\)&\n@ěščřžýáíéúůňťďĚŠČŘŽÝÁÍÉÚŮŇŤĎ'?!\[\]]+>)"),
        std::wregex(L"&nbsp;"),
    };
    static const wchar_t* const replacements[] = {L"\r\n", L"\r\n$1", L"\r\n", L"", L"", L" "};
    std::wstring text = Wide(html);
    for (std::size_t i = 0; i < std::size(steps); ++i)
    {
        text = std::regex_replace(text, steps[i], replacements[i]);
    }
    const CString result = Narrow(text);
    return unescape ? UnescapeXml(result) : result;
}

BOOL CsText::ContainsHtml(const CString& text)
{
    static const std::wregex html(
        LR"(<(br|basefont|hr|input|source|frame|param|area|meta|!--|col|link|option|base|img|wbr|!DOCTYPE).*?>|)"
        LR"(<(a|abbr|acronym|address|applet|article|aside|audio|b|bdi|bdo|big|blockquote|body|button|canvas|)"
        LR"(caption|center|cite|code|colgroup|command|datalist|dd|del|details|dfn|dialog|dir|div|dl|dt|em|embed|)"
        LR"(fieldset|figcaption|figure|font|footer|form|frameset|head|header|hgroup|h1|h2|h3|h4|h5|h6|html|i|)"
        LR"(iframe|ins|kbd|keygen|label|legend|li|map|mark|menu|meter|nav|noframes|noscript|object|ol|optgroup|)"
        LR"(output|p|pre|progress|q|rp|rt|ruby|s|samp|script|section|select|small|span|strike|strong|style|sub|)"
        LR"(summary|sup|table|tbody|td|textarea|tfoot|th|thead|time|title|tr|track|tt|u|ul|var|video).*?<\/\2>)");
    const std::wstring wide = Wide(text);
    return std::regex_search(wide, html) ? TRUE : FALSE;
}

CsList<std::pair<CString, CString>> CsText::GetXmlEntities()
{
    CsList<std::pair<CString, CString>> entities;
    entities.Add({CString("&"), CString("&amp;")});
    entities.Add({CString("<"), CString("&lt;")});
    entities.Add({CString(">"), CString("&gt;")});
    entities.Add({CString("'"), CString("&apos;")});
    entities.Add({CString("\""), CString("&quot;")});
    return entities;
}

CString CsText::EscapeXml(const CString& text)
{
    CString result = text;
    // "&" first, so the ampersands of the entities written later are not escaped again.
    for (const auto& [character, entity] : GetXmlEntities())
    {
        result.Replace(character.GetString(), entity.GetString());
    }
    return result;
}

CString CsText::UnescapeXml(const CString& text)
{
    CString result = text;
    // "&amp;" last, so that "&amp;lt;" gives "&lt;" and unescaping undoes EscapeXml exactly.
    const CsList<std::pair<CString, CString>> entities = GetXmlEntities();
    for (int i = entities.GetCount() - 1; i >= 0; --i)
    {
        result.Replace(entities[i].second.GetString(), entities[i].first.GetString());
    }
    return result;
}

CString WildcardToRegex(const CString& pattern, BOOL anchorStart, BOOL anchorEnd)
{
    CString lowered = pattern;
    lowered.MakeLower();
    const char* const escapes[][2] = {{"\\", "\\\\"}, {"^", "\\^"}, {"$", "\\$"}, {".", "\\."}, {"+", "\\+"},
                                      {"(", "\\("},   {")", "\\)"}, {"{", "\\{"}, {"}", "\\}"}, {"|", "\\|"},
                                      {"[!", "[^"}};
    for (const auto& escape : escapes)
    {
        lowered.Replace(escape[0], escape[1]);
    }
    const std::u32string cps = Decode(lowered.Str());
    std::string body;
    bool inBrackets = false;
    for (std::size_t i = 0; i < cps.size(); ++i)
    {
        const char32_t c = cps[i];
        switch (c)
        {
        case U'#':
            body += inBrackets ? "#" : "\\d";
            break;
        case U'*':
            body += inBrackets ? "*" : ".*";
            break;
        case U'?':
            body += inBrackets ? "?" : ".";
            break;
        case U'[':
            body += inBrackets ? "\\[" : "[";
            inBrackets = true;
            break;
        case U']':
            body += inBrackets ? "]" : "\\]";
            inBrackets = false;
            break;
        case U'-':
        {
            if (!inBrackets)
            {
                body += "-";
                break;
            }
            const char32_t before = i > 0 ? cps[i - 1] : 0;
            const char32_t after = i + 1 < cps.size() ? cps[i + 1] : 0;
            if (before == U'\\' || before == U'!' || before == U'[' || after == U']')
            {
                body += "-";
                break;
            }
            std::size_t first = kWildcardAlphabet.find(before);
            std::size_t last = kWildcardAlphabet.find(after);
            if (first == std::u32string_view::npos && last == std::u32string_view::npos)
            {
                // An ordinary range such as a-z stays a range.
                body += "-";
                break;
            }
            if (first == std::u32string_view::npos)
            {
                // From an ASCII letter into the accented ones: the ASCII part up to "~", then the letters.
                body += "-~";
                first = 0;
            }
            else
            {
                // The letter before the "-" is already written.
                ++first;
            }
            if (last == std::u32string_view::npos)
            {
                last = kWildcardAlphabet.size() - 1;
            }
            else
            {
                ++i;
            }
            if (first <= last)
            {
                body += Encode(kWildcardAlphabet.substr(first, last - first + 1));
            }
            break;
        }
        default:
            Append(body, c);
        }
    }
    return CString(((anchorStart ? "^" : "(.*)") + body + (anchorEnd ? "$" : "(.*)")).c_str());
}
