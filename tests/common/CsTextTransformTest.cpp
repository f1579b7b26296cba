// SPDX-License-Identifier: MIT
#include "common/CsText.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace
{
// The letters used here all lie in the basic plane: one UTF-16 unit is one character.
std::wstring Wide(const CString& text)
{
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
    EXPECT_EQ(CString("cćčç"), CsText::FoldChar(U'č'));
    EXPECT_EQ(CString("cćčç"), CsText::FoldChar(U'c'));
    EXPECT_EQ(CString("UÚÜŮŰ"), CsText::FoldChar(U'Ů'));
    EXPECT_EQ(CString("x"), CsText::FoldChar(U'x'));
}

TEST(CsTextTransformTest, PatternsMatchWordsWithOrWithoutAccents)
{
    const CString pattern = CsText::DiacriticsInsensitivePattern("cechy");
    EXPECT_EQ(CString("[cćčç][eéëěę]ch[yý]"), pattern);
    const std::wregex regex(Wide(pattern));
    struct Case
    {
        const char* word;
        bool matches;
    };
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
        int flags;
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
    EXPECT_EQ(-1, CsText::Find(text, "kun", 15, 2));
    EXPECT_EQ(14, CsText::Find(text, "kun", 14, 2));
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
        BOOL unescape;
        const char* text;
    };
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
    EXPECT_FALSE(CsText::ContainsHtml("<B>x</B>"));
    EXPECT_FALSE(CsText::ContainsHtml("a < b"));
}

TEST(CsTextTransformTest, XmlEntitiesRoundTrip)
{
    ASSERT_EQ(5, CsText::GetXmlEntities().GetCount());
    EXPECT_EQ(CString("&amp;"), CsText::GetXmlEntities()[0].second);
    const CString text = "a<b & \"c\" 'ď' >";
    const CString escaped = CsText::EscapeXml(text);
    EXPECT_EQ(CString("a&lt;b &amp; &quot;c&quot; &apos;ď&apos; &gt;"), escaped);
    EXPECT_EQ(text, CsText::UnescapeXml(escaped));
    EXPECT_EQ(CString("&lt;"), CsText::UnescapeXml("&amp;lt;"));
}

TEST(CsTextTransformTest, WildcardsBecomeRegularExpressions)
{
    struct Case
    {
        const char* name;
        const char* wildcard;
        BOOL anchorStart;
        BOOL anchorEnd;
        const char* regex;
    };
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
