// SPDX-License-Identifier: MIT
#include "XmlTestSupport.h"
#include "viewer/xml/CsXmlElement.h"

#include <clocale>
#include <cmath>
#include <string>

using namespace CsXml;

namespace
{
// Numbers in data never follow the process locale: the tests run under one with a decimal comma.
class CzechLocale
{
public:
    // Asking with a null name only reads the current locale. The name is copied into a string
    // because the next setlocale call may overwrite the buffer it points to. If the Czech locale
    // is not installed, that call returns null and leaves the locale as it was.
    CzechLocale() : m_previous(std::setlocale(LC_ALL, nullptr))
    {
        m_bSet = std::setlocale(LC_ALL, "cs_CZ.UTF-8") != nullptr;
    }
    // Puts the earlier locale back when the test ends, even after a failed ASSERT, since the
    // setting is shared by the whole process.
    ~CzechLocale() { std::setlocale(LC_ALL, m_previous.c_str()); }

private:
    std::string m_previous;
    bool m_bSet = false;
};
} // namespace

TEST(CsXmlValuesTest, TypedReadsReportNullAndUnparsableValues)
{
    // Declared first so that the parsing and every typed read below run while the locale is
    // switched.
    CzechLocale czech;
    auto doc = LoadDocument(R"(<v f="2.5" e="1E3" i="-42" big="3000000000" s="40000" d="2024-05-01"
        dz="2024-05-01+02:00" t="10:20:30" dt="2024-05-01T10:20:30" dtz="2024-05-01T10:20:30+01:00" bt="TRUE"
        b1="1" by="yes" b0="0" empty="" bad="abc" c="12.34567"/>)");
    auto v = doc->GetDocumentElement();

    // A reader that followed a decimal comma would stop at the point and give 2.
    EXPECT_DOUBLE_EQ(v->GetFloat("@f"), 2.5);
    EXPECT_DOUBLE_EQ(v->GetFloat("@e"), 1000.0);
    EXPECT_EQ(v->GetInt("@i"), -42);
    // -42 fits a short; the attribute s holds 40000, above the limit of 32767, and is used among
    // the failing cases.
    EXPECT_EQ(v->GetShort("@i"), -42);
    EXPECT_EQ(v->GetString("@f"), "2.5");
    const COleDateTime date = v->GetDate("@d");
    EXPECT_EQ(date.GetYear(), 2024);
    EXPECT_EQ(date.GetDay(), 1);
    // A zone suffix on a plain date is accepted and does not get in the way of the date.
    EXPECT_EQ(v->GetDate("@dz").GetMonth(), 5);
    EXPECT_EQ(v->GetTime("@t").GetSecond(), 30);
    EXPECT_EQ(v->GetDateTime("@dt").GetHour(), 10);
    COleDateTimeSpan zone;
    EXPECT_EQ(v->GetDateTimeWithZone("@dtz", zone).GetMinute(), 20);
    // The zone comes back as a time span in days: +01:00 is one hour, 1/24 of a day, hence the
    // tolerance. The time itself stays as written, with minute 20.
    EXPECT_NEAR(zone.GetTotalDays(), 1.0 / 24.0, 1e-9);
    // Currency keeps four decimals, so 12.34567 is rounded to 12.3457.
    EXPECT_EQ(v->GetCurrency("@c").Format(0, 1033), "12.3457");
    EXPECT_TRUE(v->GetBool("@bt"));
    EXPECT_TRUE(v->GetBool("@b1"));
    // Any case of "true" counts, as "TRUE" shows above, but "yes" reads as FALSE and does not
    // throw, unlike unparsable numbers and dates.
    EXPECT_FALSE(v->GetBool("@by"));
    EXPECT_FALSE(v->GetBool("@b0"));

    // Missing: the getters throw code 6 with S_FALSE, the TryGet forms answer FALSE and keep the value.
    struct Case
    {
        const char* name;
        const char* xpath;
        int expectedCode;
    };
    // Entry i here is read by entry i of reads, so a new case needs a line at the same place in
    // both. The overflow cases sit just outside the types: 3000000000 is above the int limit of
    // 2147483647. "bad time" hands a well-formed date to the time reader.
    const Case failing[] = {
        {"missing int", "@none", 6}, {"empty int", "@empty", 6},  {"bad int", "@bad", 6},
        {"int overflow", "@big", 6}, {"bad float", "@bad", 6},    {"bad date", "@bad", 6},
        {"bad time", "@d", 6},       {"bad dateTime", "@bad", 6}, {"short overflow", "@s", 6},
    };
    const std::function<void(const char*)> reads[] = {
        [&](const char* x) { v->GetInt(x); },   [&](const char* x) { v->GetInt(x); },
        [&](const char* x) { v->GetInt(x); },   [&](const char* x) { v->GetInt(x); },
        [&](const char* x) { v->GetFloat(x); }, [&](const char* x) { v->GetDate(x); },
        [&](const char* x) { v->GetTime(x); },  [&](const char* x) { v->GetDateTime(x); },
        [&](const char* x) { v->GetShort(x); },
    };
    for (std::size_t i = 0; i < std::size(failing); ++i)
    {
        SCOPED_TRACE(failing[i].name);
        // The reader's result is dropped; what counts is that it throws, since -1 would come back
        // otherwise.
        EXPECT_EQ(CodeOf([&] { reads[i](failing[i].xpath); }), failing[i].expectedCode);
    }
    HRESULT hr = 0;
    EXPECT_EQ(CodeOf([&] { v->GetInt("@none"); }, &hr), 6);
    EXPECT_EQ(hr, S_FALSE);

    int number = 7;
    EXPECT_FALSE(v->TryGetInt("@none", number));
    // An empty value is treated like a missing one for numbers, and number keeps its 7.
    EXPECT_FALSE(v->TryGetInt("@empty", number));
    EXPECT_EQ(number, 7);
    double real = 0;
    EXPECT_TRUE(v->TryGetFloat("@f", real));
    EXPECT_DOUBLE_EQ(real, 2.5);
    CString text = "kept";
    // For text an empty attribute is a value: the call answers TRUE and overwrites "kept" with
    // nothing.
    EXPECT_TRUE(v->TryGetString("@empty", text));
    EXPECT_EQ(text, "");
    BOOL flag = TRUE;
    // TRUE here means the attribute was found; the value read from "yes" is FALSE and replaces the
    // earlier TRUE.
    EXPECT_TRUE(v->TryGetBool("@by", flag));
    EXPECT_FALSE(flag);
    COleDateTime when;
    // TryGet does not swallow bad data: an unparsable dateTime still throws, and FALSE is left for
    // the missing one below.
    EXPECT_EQ(CodeOf([&] { v->TryGetDateTime("@bad", when); }), 6);
    EXPECT_FALSE(v->TryGetDateTime("@none", when));
}

TEST(CsXmlValuesTest, EveryTypedReadCollapsesTheWhiteSpaceAroundTheValue)
{
    // Each value padded with spaces, tabs, line ends and carriage returns (kept by character references),
    // as a schema-valid document may hold it; each typed read sees the value the schema sees.
    auto doc = LoadDocument("<v><bt>&#13;&#10;\ttrue </bt><bf> false&#9;</bf><b1>  1</b1><b0>0&#10;</b0>"
                            "<f> 2.5&#13;&#10;</f><i>&#9;-42 </i><d> 2024-05-01&#10;</d><t>&#9;10:20:30 </t>"
                            "<dt>&#10;  2024-05-01T10:20:30&#13;&#10;</dt><dtz> 2024-05-01T10:20:30+01:00 </dtz>"
                            "<c>&#9;12.34567&#10;</c><inner>1 2</inner><word>tr ue</word></v>");
    auto v = doc->GetDocumentElement();

    EXPECT_TRUE(v->GetBool("bt"));
    EXPECT_FALSE(v->GetBool("bf"));
    EXPECT_TRUE(v->GetBool("b1"));
    EXPECT_FALSE(v->GetBool("b0"));
    // White space is dropped at the ends only, so "tr ue" does not become "true". The same holds
    // for "1 2", which fails as an int further down.
    EXPECT_FALSE(v->GetBool("word"));
    BOOL flag = FALSE;
    EXPECT_TRUE(v->TryGetBool("bt", flag));
    EXPECT_TRUE(flag);
    // flag goes from FALSE to TRUE and back, so each call is seen to write it.
    EXPECT_TRUE(v->TryGetBool("b0", flag));
    EXPECT_FALSE(flag);

    EXPECT_DOUBLE_EQ(v->GetFloat("f"), 2.5);
    EXPECT_EQ(v->GetInt("i"), -42);
    EXPECT_EQ(v->GetShort("i"), -42);
    EXPECT_EQ(v->GetCurrency("c").Format(0, 1033), "12.3457");
    EXPECT_EQ(CodeOf([&] { v->GetInt("inner"); }), 6);

    const COleDateTime date = v->GetDate("d");
    // The status is checked as well as the parts, so a date object that is set but not valid would
    // be noticed.
    EXPECT_EQ(date.GetStatus(), COleDateTime::valid);
    EXPECT_EQ(date.GetDay(), 1);
    EXPECT_EQ(v->GetTime("t").GetSecond(), 30);
    const COleDateTime both = v->GetDateTime("dt");
    EXPECT_EQ(both.GetStatus(), COleDateTime::valid);
    EXPECT_EQ(both.GetHour(), 10);
    COleDateTime when;
    EXPECT_TRUE(v->TryGetDateTime("dt", when));
    EXPECT_EQ(when.GetMinute(), 20);
    COleDateTimeSpan zone;
    EXPECT_EQ(v->GetDateTimeWithZone("dtz", zone).GetMinute(), 20);
    EXPECT_NEAR(zone.GetTotalDays(), 1.0 / 24.0, 1e-9);
    EXPECT_TRUE(v->TryGetDateTimeWithZone("dtz", when, zone));

    // Text is read as it stands.
    EXPECT_EQ(v->GetString("b1"), "  1");
}

TEST(CsXmlValuesTest, TypedWritesUseFixedTextForms)
{
    CzechLocale czech;
    // The setters write to a node that the path selects and do not create it, so x has to be there
    // from the start.
    auto doc = LoadDocument("<v><x/></v>");
    auto v = doc->GetDocumentElement();
    struct Case
    {
        double value;
        int precision;
        const char* expected;
    };
    // Precision is an upper limit: trailing zeros go, but one digit stays after the point unless
    // the precision is 0, so 2 with precision 2 gives "2.0". With -1 a short general form is used,
    // "1e+20". -0.125 lies exactly between two results and goes to the even digit, "-0.12".
    const Case floats[] = {{2.5, 3, "2.5"}, {2, 0, "2"},         {100, -1, "100"},
                           {2, 2, "2.0"},   {1e20, -1, "1e+20"}, {-0.125, 2, "-0.12"}};
    for (const Case& c : floats)
    {
        SCOPED_TRACE(c.expected);
        v->SetFloat(c.value, "x", c.precision);
        EXPECT_EQ(v->GetString("x"), c.expected);
    }
    // Large values and precisions are written whole, never cut to nothing: the digits of 1e300 (301 before
    // the point), and the exact tail of the smallest subnormal, however large the precision asked for.
    v->SetFloat(1e300, "x", 250);
    const CString large = v->GetString("x");
    // 301 digits, the point and a single remaining zero make 303; the other 249 zeros asked for
    // are trimmed.
    EXPECT_EQ(large.GetLength(), 303);
    EXPECT_EQ(large.Left(2), "10");
    EXPECT_EQ(large.Right(2), ".0");
    EXPECT_DOUBLE_EQ(v->GetFloat("x"), 1e300);
    // The largest finite double in size, with its sign, must come back unchanged from its full
    // text.
    v->SetFloat(-1.7976931348623157e308, "x", 2000);
    EXPECT_DOUBLE_EQ(v->GetFloat("x"), -1.7976931348623157e308);
    v->SetFloat(4.9406564584124654e-324, "x", 100000);
    const CString tiny = v->GetString("x");
    // The value is 2 to the power of -1074, which has exactly 1074 decimals; "0." adds two
    // characters. The zeros up to the requested 100000 are trimmed.
    EXPECT_EQ(tiny.GetLength(), 2 + 1074);
    EXPECT_EQ(tiny.Right(3), "625");
    v->SetInt(-5, "x");
    EXPECT_EQ(v->GetString("x"), "-5");
    v->SetString(CString("a\vb"), "x");
    // The vertical tab is dropped, as XML 1.0 does not allow it.
    EXPECT_EQ(v->GetString("x"), "ab");
    const COleDateTime moment(2024, 5, 1, 10, 20, 30);
    // One moment goes through the date, dateTime and time writers, and each takes only its own
    // part.
    v->SetDate(moment, "x");
    EXPECT_EQ(v->GetString("x"), "2024-05-01");
    v->SetDateTime(moment, "x");
    EXPECT_EQ(v->GetString("x"), "2024-05-01T10:20:30");
    v->SetDateTimeWithZone(moment, COleDateTimeSpan(1.0 / 24.0), "x");
    // The zone is appended and the clock time is not shifted by it.
    EXPECT_EQ(v->GetString("x"), "2024-05-01T10:20:30+01:00");
    v->SetTime(moment, "x");
    EXPECT_EQ(v->GetString("x"), "10:20:30");
    v->SetBool(2, "x");
    // Any nonzero BOOL is written as "true", not as its number.
    EXPECT_EQ(v->GetString("x"), "true");
    // The second argument counts ten-thousandths: 5000 is 0.5, so the text is "12.5".
    v->SetCurrency(COleCurrency(12, 5000), "x");
    EXPECT_EQ(v->GetString("x"), "12.5");

    // Nothing selected: code 12 and no node made.
    HRESULT hr = 0;
    EXPECT_EQ(CodeOf([&] { v->SetValue("1", "y"); }, &hr), 12);
    EXPECT_EQ(hr, S_FALSE);
    EXPECT_FALSE(v->SelectSingleNode("y"));

    auto element = v->AppendChildElement("price", 19.9, 2);
    // Creating an element follows the same number form: 19.9 with precision 2 would be "19.90" and
    // loses its last zero.
    EXPECT_EQ(element->GetText(), "19.9");
    element->SetAttribute("rate", 21.0, 1);
    EXPECT_EQ(element->GetAttribute("rate"), "21.0");
    element->SetAttributeBool("paid", 5);
    EXPECT_EQ(element->GetAttribute("paid"), "true");
}
