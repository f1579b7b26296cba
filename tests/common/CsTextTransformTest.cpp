// SPDX-License-Identifier: MIT
#include "common/CsText.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <regex>
#include <string>

namespace
{
// The letters used here all lie in the basic plane: one UTF-16 unit is one character.
std::wstring Wide(const CString& text)
{
    // std::wregex works on single wchar_t elements. With UTF-8 bytes an accented letter inside a
    // character class would count as two separate members.
    const std::u16string units = PlatformUtf8ToUtf16(text.Str());
    return std::wstring(units.begin(), units.end());
}
} // namespace

TEST(CsTextTransformTest, FoldsCzechAndSlovakLetters)
{
    EXPECT_EQ(CString("Zlutoucky kun upel dabelske ody"), CsText::RemoveDiacritics("Žluťoučký kůň úpěl ďábelské ódy"));
    EXPECT_EQ(CString("Dlhy lad, stastie, Lubos, Roza"), CsText::RemoveDiacritics("Dĺhy ľad, šťastie, Ľuboš, Róža"));
    EXPECT_EQ(CString("Lodz, Gyor"), CsText::RemoveDiacritics("Łódź, Győr"));
    EXPECT_EQ(CString("Straße"), CsText::RemoveDiacritics("Straße")) << "letters outside the table stay";
    // FoldChar returns the whole family of a letter with the plain one first, whichever member is
    // asked for. Case is kept, so Ů brings capitals only, and a letter without a family gives just
    // itself.
    EXPECT_EQ(CString("cćčç"), CsText::FoldChar(U'č'));
    EXPECT_EQ(CString("cćčç"), CsText::FoldChar(U'c'));
    EXPECT_EQ(CString("UÚÜŮŰ"), CsText::FoldChar(U'Ů'));
    EXPECT_EQ(CString("x"), CsText::FoldChar(U'x'));
}

TEST(CsTextTransformTest, PatternsMatchWordsWithOrWithoutAccents)
{
    const CString pattern = CsText::DiacriticsInsensitivePattern("cechy");
    // The first c becomes a class, but the c before h stays plain: the pair "ch" is passed through
    // unchanged.
    EXPECT_EQ(CString("[cćčç][eéëěę]ch[yý]"), pattern);
    const std::wregex regex(Wide(pattern));
    struct Case
    {
        const char* word;
        bool matches;
    };
    // The capital Č fails because the families keep case, and "cehy" because it lacks a letter.
    const Case cases[] = {{"cechy", true}, {"čechy", true}, {"čechý", true}, {"Čechy", false}, {"cehy", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(c.matches, std::regex_search(Wide(c.word), regex));
    }
    EXPECT_EQ(CString("[aâáäăą][ab]"), CsText::DiacriticsInsensitivePattern("a[ab]")) << "brackets are kept";
}

TEST(CsTextTransformTest, FindReportsPositionsOfTheOriginalText)
{
    const CString text = "Žluťoučký kůň";
    // In UTF-8 "k" of "kůň" starts at byte 14 (10 characters in).
    struct Case
    {
        const char* name;
        const char* search;
        // The flags add up: 1 ignores case, 2 ignores accents, 3 ignores both.
        int flags;
        // A byte offset into the text as given, even when accents are ignored. In the folded form,
        // where each letter takes one byte, "kun" would start at 10 instead of 14.
        int expected;
    };
    const Case cases[] = {
        {"accents ignored", "kun", 2, 14},
        {"accented search, accents ignored", "kůň", 2, 14},
        {"exact", "kůň", 0, 14},
        {"exact misses", "kun", 0, -1},
        {"case and accents", "KUN", 3, 14},
        {"case only", "ŽLUŤ", 1, 0},
        {"case only misses accents", "ZLUT", 1, -1},
        {"after a two-byte letter", "lut", 2, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, CsText::Find(text, c.search, c.flags));
    }
    // With four arguments the third is the byte to start from and the flags come last. The word
    // starts at 14, so a search from 15 misses it and one from 14 still finds it.
    EXPECT_EQ(-1, CsText::Find(text, "kun", 15, 2));
    EXPECT_EQ(14, CsText::Find(text, "kun", 14, 2));
    // The first word takes 4 bytes, and a space, a letter and a space follow, so the second word
    // starts at 7.
    EXPECT_EQ(7, CsText::FindLast("čas a čas", "cas", 2));
    EXPECT_EQ(7, CsText::FindLast("Čas a čas", "ČAS", 1));
    EXPECT_EQ(0, CsText::FindNoCase("ŘEPA", "řepa"));
}

TEST(CsTextTransformTest, HtmlToTextAndDetection)
{
    struct Case
    {
        const char* name;
        const char* html;
        // Entities are decoded only on request and after the tags are removed, which is why the
        // escaped tag survives as text. The non-breaking space becomes a plain space even without
        // it.
        BOOL unescape;
        const char* text;
    };
    // An opening paragraph tag gives a line break. A closing one gives a break only when text
    // follows it directly, so two adjoining paragraphs get two breaks and not three.
    const Case cases[] = {
        {"line break", "a<br/>b", FALSE, "a\r\nb"},
        {"non-breaking space", "x&nbsp;y", FALSE, "x y"},
        {"escaped tag", "&lt;b&gt;", TRUE, "<b>"},
        {"paragraphs", "<p>Dodavatel</p><p>Odběratel</p>", FALSE, "\r\nDodavatel\r\nOdběratel"},
        {"closing paragraph before text", "<p>Řádek</p>další", FALSE, "\r\nŘádek\r\ndalší"},
        {"tag with Czech attribute", "<span title=\"Účet č. 5\">Částka</span>", FALSE, "Částka"},
        {"empty paragraph", "<p><br></p>", FALSE, "\r\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CString(c.text), CsText::HtmlToText(c.html, c.unescape));
    }
    EXPECT_TRUE(CsText::ContainsHtml("<b>tučně</b>"));
    EXPECT_TRUE(CsText::ContainsHtml("řádek<br>"));
    // Tag names are recognised in lower case here, so the same markup in capitals is not reported.
    EXPECT_FALSE(CsText::ContainsHtml("<B>x</B>"));
    EXPECT_FALSE(CsText::ContainsHtml("a < b"));
}

namespace
{
// The expressions the HTML helpers are defined by, run by the standard engine: fine on short texts, which is
// where they serve as the reference.
std::wstring ReferenceHtmlToText(std::wstring text)
{
    // The order matters, since each step works on the result of the one before. The empty
    // paragraph has to be taken whole before its parts are replaced, and a closing tag followed by
    // text has to become a break before closing tags are simply removed.
    static const std::wregex steps[] = {
        std::wregex(L"<p><br></p>"),
        std::wregex(LR"(<\/p>(?!<p>)([\s\w&;]+))"),
        std::wregex(L"<p>|<br[ ]*[/]?>|<div>"),
        std::wregex(L"</p>|</div>"),
        std::wregex(LR"(<\/?[a-zA-Z =":\/;,0-9+%\-#._\(\)&\n@ěščřžýáíéúůňťďĚŠČŘŽÝÁÍÉÚŮŇŤĎ'?!\[\]]+>)"),
        std::wregex(L"&nbsp;"),
    };
    // Paired with the steps by index. The $1 puts back the text captured behind the closing
    // paragraph tag, which would otherwise be lost.
    static const wchar_t* const replacements[] = {L"\r\n", L"\r\n$1", L"\r\n", L"", L"", L" "};
    for (std::size_t i = 0; i < std::size(steps); ++i)
    {
        text = std::regex_replace(text, steps[i], replacements[i]);
    }
    return text;
}

bool ReferenceContainsHtml(const std::wstring& text)
{
    // The first group lists tags that stand alone and need only their closing bracket; the second
    // needs an end tag repeating the name through the back-reference. The point does not match a
    // line break, so a pair spread over two lines does not count. Nothing marks the end of a name,
    // so an opening bdi tag with a b end tag also matches, by way of the name b.
    static const std::wregex html(
        LR"(<(br|basefont|hr|input|source|frame|param|area|meta|!--|col|link|option|base|img|wbr|!DOCTYPE).*?>|)"
        LR"(<(a|abbr|acronym|address|applet|article|aside|audio|b|bdi|bdo|big|blockquote|body|button|canvas|)"
        LR"(caption|center|cite|code|colgroup|command|datalist|dd|del|details|dfn|dialog|dir|div|dl|dt|em|embed|)"
        LR"(fieldset|figcaption|figure|font|footer|form|frameset|head|header|hgroup|h1|h2|h3|h4|h5|h6|html|i|)"
        LR"(iframe|ins|kbd|keygen|label|legend|li|map|mark|menu|meter|nav|noframes|noscript|object|ol|optgroup|)"
        LR"(output|p|pre|progress|q|rp|rt|ruby|s|samp|script|section|select|small|span|strike|strong|style|sub|)"
        LR"(summary|sup|table|tbody|td|textarea|tfoot|th|thead|time|title|tr|track|tt|u|ul|var|video).*?<\/\2>)");
    return std::regex_search(text, html);
}

std::string ToUtf8(const std::wstring& wide)
{
    // Takes each wide character as one UTF-16 unit, which holds only while the texts stay in the
    // basic plane.
    const std::u16string units(wide.begin(), wide.end());
    return CString(units.c_str(), static_cast<int>(units.size())).Str();
}
} // namespace

// Random fragments made of the pieces the expressions care about: the scanners give what the expressions give.
TEST(CsTextTransformTest, HtmlHelpersAgreeWithTheirExpressions)
{
    // Whole tags are mixed with halves of them, so random joins give well-formed and broken
    // markup. The three-byte piece is U+2028, which the point in the reference expression treats
    // as a line end, like carriage return and line feed.
    const char* const pieces[] = {"<",   ">",  "/", "</",   "p",   "br",   "div", "b",        " ",   "\n",
                                  "\r",  "&",  ";", "x",    "_",   "ř",    "Ž",   "é",        "=",   "\"",
                                  "!--", "h1", "a", "abbr", "B",   "%",    "[",   "nbsp",     "<p>", "</p>",
                                  "<br", "\t", "?", "ß",    "<b>", "</b>", "wbr", "!DOCTYPE", "bdi", "\xE2\x80\xA8",
                                  "0",   "-",  "@"};
    // A fixed seed with the engine's standard sequence gives the same texts on each run. The
    // remainder is taken directly because the results of the standard distributions differ between
    // libraries.
    std::mt19937 random(20251215);
    for (int round = 0; round < 2000; ++round)
    {
        std::string text;
        const int count = 1 + static_cast<int>(random() % 24);
        for (int k = 0; k < count; ++k)
        {
            text += pieces[random() % std::size(pieces)];
        }
        SCOPED_TRACE(text);
        const std::wstring wide = Wide(text.c_str());
        ASSERT_EQ(ToUtf8(ReferenceHtmlToText(wide)), std::string(CsText::HtmlToText(text.c_str(), FALSE).Str()));
        ASSERT_EQ(ReferenceContainsHtml(wide), CsText::ContainsHtml(text.c_str()) != FALSE);
    }
}

// A megabyte of document text, of the shapes that exhausted the expression engine's stack or took quadratic
// time, is scanned through and gives the expected text.
TEST(CsTextTransformTest, HtmlHelpersTakeAMegabyte)
{
    const std::size_t size = 1 << 20;
    const std::string letters(size, 'x');
    // The closing tag is followed by a megabyte of word characters, all of which the second
    // reference expression would have to capture in one run.
    EXPECT_EQ("\r\nx\r\n" + letters, std::string(CsText::HtmlToText(("<p>x</p>" + letters).c_str(), FALSE).Str()));
    EXPECT_EQ(letters, std::string(CsText::HtmlToText(("<b>" + letters + "</b>").c_str(), FALSE).Str()));
    // Each bracket might open a tag and none is ever closed. Looking ahead to the end from each of
    // them would take about 2^39 steps.
    EXPECT_EQ(std::string(size, '<'), std::string(CsText::HtmlToText(std::string(size, '<').c_str(), FALSE).Str()));

    std::string repeated;
    // Five bytes a round give 209716 opening tags without an end tag. The single end tag added
    // below turns the answer to true.
    while (repeated.size() < size)
    {
        repeated += "<b>x ";
    }
    EXPECT_FALSE(CsText::ContainsHtml(repeated.c_str()));
    EXPECT_TRUE(CsText::ContainsHtml((repeated + "</b>").c_str()));
    EXPECT_TRUE(CsText::ContainsHtml(("<b>" + letters + "</b>").c_str()));
    EXPECT_FALSE(CsText::ContainsHtml(std::string(size, '<').c_str()));
    EXPECT_TRUE(CsText::ContainsHtml((letters + "<br" + letters + ">").c_str()));
}

TEST(CsTextTransformTest, XmlEntitiesRoundTrip)
{
    ASSERT_EQ(5, CsText::GetXmlEntities().GetCount());
    // Pins the ampersand as the first entry. If entities are applied one after another, escaping
    // it later would escape the ampersands of entities already written.
    EXPECT_EQ(CString("&amp;"), CsText::GetXmlEntities()[0].second);
    const CString text = "a<b & \"c\" 'ď' >";
    const CString escaped = CsText::EscapeXml(text);
    EXPECT_EQ(CString("a&lt;b &amp; &quot;c&quot; &apos;ď&apos; &gt;"), escaped);
    EXPECT_EQ(text, CsText::UnescapeXml(escaped));
    // Only one level is undone: the ampersand just produced is not read again together with the
    // "lt;" behind it.
    EXPECT_EQ(CString("&lt;"), CsText::UnescapeXml("&amp;lt;"));
}

TEST(CsTextTransformTest, WildcardsBecomeRegularExpressions)
{
    struct Case
    {
        const char* name;
        const char* wildcard;
        // TRUE ties the pattern to that end of the text; FALSE puts a group there that takes
        // whatever stands outside the pattern.
        BOOL anchorStart;
        BOOL anchorEnd;
        // Ranges that touch accented letters are spelled out. From ý to z the codes run backwards,
        // U+00FD to U+007A, which an expression engine would reject as a range, so the members ý,
        // ž and z are listed.
        const char* regex;
    };
    // The result is in lower case, so it finds capitals only if the text is lowered too or the
    // expression ignores case. The point is escaped, as it would otherwise match any character.
    const Case cases[] = {
        {"anchored", "A*.txt", TRUE, TRUE, "^a.*\\.txt$"},
        {"open", "A*.txt", FALSE, FALSE, "(.*)a.*\\.txt(.*)"},
        {"negated list and digit", "[!0-9]#", TRUE, TRUE, "^[^0-9]\\d$"},
        {"ASCII range", "[a-z]", TRUE, TRUE, "^[a-z]$"},
        {"range of accented letters", "[á-č]", TRUE, TRUE, "^[áäč]$"},
        {"range from ASCII into accented letters", "[a-č]", TRUE, TRUE, "^[a-~áäč]$"},
        {"range from an accented letter on", "[ý-z]", TRUE, TRUE, "^[ýžz]$"},
        {"upper-case Czech", "FAKTURA-Č?", TRUE, TRUE, "^faktura-č.$"},
        {"empty anchored", "", TRUE, TRUE, "^$"},
        {"empty open", "", FALSE, FALSE, "(.*)(.*)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CString(c.regex), WildcardToRegex(c.wildcard, c.anchorStart, c.anchorEnd));
    }
}
