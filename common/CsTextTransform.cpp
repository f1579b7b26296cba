// SPDX-License-Identifier: MIT
// Text transformations by tables and patterns: accent folding, search that ignores case and accents,
// accent-insensitive patterns, HTML to plain text, HTML detection, the five XML entities and wildcard
// patterns. Texts are UTF-8; the tables and expressions work on Unicode characters, so that the
// same letters fold and the same patterns match as with the single-byte Central European code page
// (1250) the tables were first written for.
#include "common/CsText.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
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
        std::size_t length = lead < 0x80           ? 1
                             : (lead >> 5) == 0x6  ? 2
                             : (lead >> 4) == 0xE  ? 3
                             : (lead >> 3) == 0x1E ? 4
                                                   : 1;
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

namespace
{
// HTML from documents is scanned by hand, each step in one pass from left to right and never backwards, so that
// time grows with the text's length and no input can exhaust the stack, as the standard expression engine's
// recursion did. Each pass gives what a global replacement of its expression gives (the expressions are in the
// comments); character classes are those of the classic locale, ASCII only.

bool IsAsciiSpace(char32_t c)
{
    return c == U' ' || (c >= U'\t' && c <= U'\r');
}

bool IsAsciiWord(char32_t c)
{
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9') || c == U'_';
}

bool At(const std::u32string& text, std::size_t i, std::u32string_view what)
{
    return text.compare(i, what.size(), what.data(), what.size()) == 0 && i + what.size() <= text.size();
}

// One pass: at each position holding the character every match starts with, the matcher gives the length it
// consumes (0: none) and what it writes instead; the text between is copied as it is.
template <class Matcher> std::u32string Rewrite(const std::u32string& text, char32_t start, Matcher match)
{
    std::u32string out;
    out.reserve(text.size());
    std::u32string replacement;
    for (std::size_t i = 0; i < text.size();)
    {
        const std::size_t next = std::min(text.find(start, i), text.size());
        out.append(text, i, next - i);
        i = next;
        if (i == text.size())
        {
            break;
        }
        replacement.clear();
        const std::size_t length = match(text, i, replacement);
        if (length == 0)
        {
            out += text[i++];
            continue;
        }
        out += replacement;
        i += length;
    }
    return out;
}

// The characters a tag may hold in "<\/?[a-zA-Z =\":\/;,0-9+%\-#._\(\)&\n@ěščřžýáíéúůňťďĚŠČŘŽÝÁÍÉÚŮŇŤĎ'?!\[\]]+>".
bool IsTagCharacter(char32_t c)
{
    static constexpr std::u32string_view kOthers = U" =\":/;,+%-#._()&\n@'?![]ěščřžýáíéúůňťďĚŠČŘŽÝÁÍÉÚŮŇŤĎ";
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9') ||
           kOthers.find(c) != std::u32string_view::npos;
}

// What the expression engine's "." does not match (ECMAScript line terminators).
bool IsLineTerminator(char32_t c)
{
    return c == U'\n' || c == U'\r' || c == 0x2028 || c == 0x2029;
}

// The elements of the detection expression: "<(void).*?>" and "<(element).*?<\/\2>" (the name is matched as a
// prefix, as the expression does).
constexpr std::u32string_view kVoidElements[] = {U"br",     U"basefont", U"hr",   U"input", U"source",  U"frame",
                                                 U"param",  U"area",     U"meta", U"!--",   U"col",     U"link",
                                                 U"option", U"base",     U"img",  U"wbr",   U"!DOCTYPE"};
constexpr std::u32string_view kElements[] = {
    U"a",        U"abbr",     U"acronym",  U"address",    U"applet",     U"article",  U"aside",    U"audio",
    U"b",        U"bdi",      U"bdo",      U"big",        U"blockquote", U"body",     U"button",   U"canvas",
    U"caption",  U"center",   U"cite",     U"code",       U"colgroup",   U"command",  U"datalist", U"dd",
    U"del",      U"details",  U"dfn",      U"dialog",     U"dir",        U"div",      U"dl",       U"dt",
    U"em",       U"embed",    U"fieldset", U"figcaption", U"figure",     U"font",     U"footer",   U"form",
    U"frameset", U"head",     U"header",   U"hgroup",     U"h1",         U"h2",       U"h3",       U"h4",
    U"h5",       U"h6",       U"html",     U"i",          U"iframe",     U"ins",      U"kbd",      U"keygen",
    U"label",    U"legend",   U"li",       U"map",        U"mark",       U"menu",     U"meter",    U"nav",
    U"noframes", U"noscript", U"object",   U"ol",         U"optgroup",   U"output",   U"p",        U"pre",
    U"progress", U"q",        U"rp",       U"rt",         U"ruby",       U"s",        U"samp",     U"script",
    U"section",  U"select",   U"small",    U"span",       U"strike",     U"strong",   U"style",    U"sub",
    U"summary",  U"sup",      U"table",    U"tbody",      U"td",         U"textarea", U"tfoot",    U"th",
    U"thead",    U"time",     U"title",    U"tr",         U"track",      U"tt",       U"u",        U"ul",
    U"var",      U"video"};
constexpr std::size_t kLongestElement = 10;

bool IsElementCharacter(char32_t c)
{
    return (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9');
}

int ElementIndex(std::u32string_view name)
{
    static const std::unordered_map<std::u32string_view, int> index = []
    {
        std::unordered_map<std::u32string_view, int> map;
        for (std::size_t k = 0; k < std::size(kElements); ++k)
        {
            map.emplace(kElements[k], static_cast<int>(k));
        }
        return map;
    }();
    const auto found = index.find(name);
    return found == index.end() ? -1 : found->second;
}

// Whether one line (no terminator inside) holds a match of the detection expression.
bool LineContainsHtml(const std::u32string& text, std::size_t begin, std::size_t end,
                      std::vector<std::pair<std::size_t, std::size_t>>& lastClose, std::size_t line)
{
    // The last ">" of the line, and the start of the last "</name>" of each element in it.
    std::size_t lastGreater = std::u32string::npos;
    for (std::size_t i = begin; i < end; ++i)
    {
        if (text[i] == U'>')
        {
            lastGreater = i;
        }
        else if (text[i] == U'<' && i + 1 < end && text[i + 1] == U'/')
        {
            std::size_t j = i + 2;
            while (j < end && j - (i + 2) <= kLongestElement && IsElementCharacter(text[j]))
            {
                ++j;
            }
            if (j < end && text[j] == U'>' && j > i + 2)
            {
                const int k = ElementIndex(std::u32string_view(text).substr(i + 2, j - (i + 2)));
                if (k >= 0)
                {
                    lastClose[static_cast<std::size_t>(k)] = {line, i};
                }
            }
        }
    }
    for (std::size_t i = begin; i < end; ++i)
    {
        if (text[i] != U'<')
        {
            continue;
        }
        const std::u32string_view rest = std::u32string_view(text).substr(i + 1, end - (i + 1));
        for (const std::u32string_view name : kVoidElements)
        {
            if (rest.substr(0, name.size()) == name && lastGreater != std::u32string::npos &&
                lastGreater >= i + 1 + name.size())
            {
                return true;
            }
        }
        for (std::size_t length = 1; length <= kLongestElement && length <= rest.size(); ++length)
        {
            if (!IsElementCharacter(rest[length - 1]))
            {
                break;
            }
            const int k = ElementIndex(rest.substr(0, length));
            if (k >= 0 && lastClose[static_cast<std::size_t>(k)].first == line &&
                lastClose[static_cast<std::size_t>(k)].second >= i + 1 + length)
            {
                return true;
            }
        }
    }
    return false;
}
} // namespace

CString CsText::HtmlToText(const CString& html, BOOL unescape)
{
    std::u32string text = Decode(html.Str());
    // "<p><br></p>" -> CR LF
    text = Rewrite(text, U'<',
                   [](const std::u32string& t, std::size_t i, std::u32string& out) -> std::size_t
                   {
                       if (!At(t, i, U"<p><br></p>"))
                       {
                           return 0;
                       }
                       out = U"\r\n";
                       return 11;
                   });
    // "<\/p>(?!<p>)([\s\w&;]+)" -> CR LF "$1": a closing paragraph followed by text (a character of the class,
    // which is never the "<" of a new paragraph) becomes a line break; the text stays.
    text = Rewrite(text, U'<',
                   [](const std::u32string& t, std::size_t i, std::u32string& out) -> std::size_t
                   {
                       if (!At(t, i, U"</p>") || i + 4 >= t.size())
                       {
                           return 0;
                       }
                       const char32_t next = t[i + 4];
                       if (!IsAsciiSpace(next) && !IsAsciiWord(next) && next != U'&' && next != U';')
                       {
                           return 0;
                       }
                       out = U"\r\n";
                       return 4;
                   });
    // "<p>|<br[ ]*[/]?>|<div>" -> CR LF
    text = Rewrite(text, U'<',
                   [](const std::u32string& t, std::size_t i, std::u32string& out) -> std::size_t
                   {
                       std::size_t length = 0;
                       if (At(t, i, U"<p>"))
                       {
                           length = 3;
                       }
                       else if (At(t, i, U"<div>"))
                       {
                           length = 5;
                       }
                       else if (At(t, i, U"<br"))
                       {
                           std::size_t j = i + 3;
                           while (j < t.size() && t[j] == U' ')
                           {
                               ++j;
                           }
                           if (j < t.size() && t[j] == U'/')
                           {
                               ++j;
                           }
                           length = j < t.size() && t[j] == U'>' ? j + 1 - i : 0;
                       }
                       if (length > 0)
                       {
                           out = U"\r\n";
                       }
                       return length;
                   });
    // "</p>|</div>" -> nothing
    text = Rewrite(text, U'<',
                   [](const std::u32string& t, std::size_t i, std::u32string&) -> std::size_t
                   { return At(t, i, U"</p>") ? 4 : (At(t, i, U"</div>") ? 6 : 0); });
    // "<\/?[class]+>" -> nothing. The class holds "/", so a tag is "<", a run of class characters and ">";
    // a run that ends on anything else cannot be cut shorter to end on ">". A run never holds "<", so no
    // character is looked at from two starts.
    text = Rewrite(text, U'<',
                   [](const std::u32string& t, std::size_t i, std::u32string&) -> std::size_t
                   {
                       if (t[i] != U'<')
                       {
                           return 0;
                       }
                       std::size_t j = i + 1;
                       while (j < t.size() && IsTagCharacter(t[j]))
                       {
                           ++j;
                       }
                       return j > i + 1 && j < t.size() && t[j] == U'>' ? j + 1 - i : 0;
                   });
    // "&nbsp;" -> " "
    text = Rewrite(text, U'&',
                   [](const std::u32string& t, std::size_t i, std::u32string& out) -> std::size_t
                   {
                       if (!At(t, i, U"&nbsp;"))
                       {
                           return 0;
                       }
                       out = U" ";
                       return 6;
                   });
    const CString result(Encode(text));
    return unescape ? UnescapeXml(result) : result;
}

BOOL CsText::ContainsHtml(const CString& text)
{
    const std::u32string cps = Decode(text.Str());
    // Per element, the line and the start of its last closing tag seen; lines are numbered from 1.
    std::vector<std::pair<std::size_t, std::size_t>> lastClose(std::size(kElements), {0, 0});
    std::size_t line = 1;
    for (std::size_t begin = 0; begin <= cps.size(); ++line)
    {
        std::size_t end = begin;
        while (end < cps.size() && !IsLineTerminator(cps[end]))
        {
            ++end;
        }
        if (LineContainsHtml(cps, begin, end, lastClose, line))
        {
            return TRUE;
        }
        begin = end + 1;
    }
    return FALSE;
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
    const char* const escapes[][2] = {{"\\", "\\\\"}, {"^", "\\^"}, {"$", "\\$"}, {".", "\\."},
                                      {"+", "\\+"},   {"(", "\\("}, {")", "\\)"}, {"{", "\\{"},
                                      {"}", "\\}"},   {"|", "\\|"}, {"[!", "[^"}};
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
