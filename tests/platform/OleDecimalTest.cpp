// SPDX-License-Identifier: MIT
#include "platform/OleDecimal.h"

#include "PlatformTestSupport.h"
#include "platform/CString.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{
// Checks the OLE DECIMAL functions for arithmetic, rounding, comparison and conversion against
// exact results. D builds operands whose scale and trailing zeros are as written, the function
// under test fills a DECIMAL, and ExpectResult compares the HRESULT, then the text, scale and
// sign. Scale and sign are compared apart from the text because Text shows neither trailing
// fraction zeros nor the sign of zero. FromText hands text to the parser unchanged, so its
// failures can be tested too. kMax is 2^96 - 1, the largest mantissa.
constexpr const char* kMax = "79228162514264337593543950335";

// A DECIMAL written exactly as the text shows it, trailing zeros and all ("1.50" is 150 with scale 2).
DECIMAL D(const char* text)
{
    // The parser drops trailing fraction zeros, so it gets the digits as a whole number, and the
    // scale and sign are set by hand afterwards. "-1.50" loses its sign, gives scale 2, is parsed
    // as 150 and ends as 150, scale 2, negative.
    std::string s(text);
    const bool negative = !s.empty() && s[0] == '-';
    if (negative)
    {
        s.erase(0, 1);
    }
    BYTE scale = 0;
    if (const std::size_t point = s.find('.'); point != std::string::npos)
    {
        scale = static_cast<BYTE>(s.size() - point - 1);
        s.erase(point, 1);
    }
    BSTR mantissa = CString(s.c_str()).AllocSysString();
    DECIMAL d{};
    EXPECT_EQ(VarDecFromStr(mantissa, LOCALE_US_ENGLISH, 0, &d), S_OK) << text;
    SysFreeString(mantissa);
    // Set after the parse, which writes its own scale and sign to d. A negative zero such as
    // "-0.00" keeps DECIMAL_NEG this way.
    d.scale = scale;
    d.sign = negative ? DECIMAL_NEG : 0;
    return d;
}

// Formats through VarBstrFromDec, copies the result and frees the BSTR it was given. Different
// values can read alike: 150 at scale 2 and 15 at scale 1 both give "1.5".
std::string Text(const DECIMAL& d)
{
    BSTR b = nullptr;
    EXPECT_EQ(VarBstrFromDec(&d, LOCALE_US_ENGLISH, 0, &b), S_OK);
    std::string s = CString(b).GetString();
    SysFreeString(b);
    return s;
}

// Returns the parser's HRESULT instead of checking it, since callers expect failures as well as
// successes. The BSTR is freed in either case.
HRESULT FromText(const char* text, DECIMAL& d)
{
    BSTR b = CString(text).AllocSysString();
    const HRESULT hr = VarDecFromStr(b, LOCALE_US_ENGLISH, 0, &d);
    SysFreeString(b);
    return hr;
}

struct Expected
{
    HRESULT hr;
    const char* text; // the result when hr is S_OK
    int scale;
    BYTE sign;
};

void ExpectResult(HRESULT hr, const DECIMAL& d, const Expected& e)
{
    // A fatal failure leaves just this helper, so the caller's loop goes on with its next case.
    // After an expected error d is not looked at.
    ASSERT_EQ(hr, e.hr);
    if (e.hr == S_OK)
    {
        EXPECT_EQ(Text(d), e.text);
        EXPECT_EQ(d.scale, e.scale);
        EXPECT_EQ(d.sign, e.sign);
    }
}
} // namespace

TEST(OleDecimalTest, ArithmeticMatchesOleResults)
{
    enum Op
    {
        Add,
        Sub,
        Mul,
        Div
    };
    struct Case
    {
        const char* name;
        Op op;
        const char* a;
        const char* b;
        Expected expected;
    };
    // Results that do not fit 96 bits or scale 28 lose fraction digits, rounding half to even. 10
    // + 1e-28 would be 10^29 + 1 at scale 28, more than kMax, so one digit goes and scale 27
    // remains. kMax - 0.5 is a tie and goes to the even ...334; kMax + 0.5 goes to ...336, which
    // no longer fits. Division starts from the scale of a minus that of b: 4.00 / 2 stays at scale
    // 2, while 1 / 4 ends at scale 2 because 0.25 needs it.
    const Case cases[] = {
        {"add keeps the larger scale", Add, "1.50", "1", {S_OK, "2.5", 2, 0}},
        {"add of mixed signs", Add, "-1.25", "0.5", {S_OK, "-0.75", 2, DECIMAL_NEG}},
        {"sub to zero keeps scale, plain sign", Sub, "1.5", "1.5", {S_OK, "0", 1, 0}},
        {"add at scale 28",
         Add,
         "1",
         "0.0000000000000000000000000001",
         {S_OK, "1.0000000000000000000000000001", 28, 0}},
        {"add drops a digit beyond 96 bits", Add, "10", "0.0000000000000000000000000001", {S_OK, "10", 27, 0}},
        {"add overflow", Add, kMax, "1", {DISP_E_OVERFLOW, "", 0, 0}},
        {"add rounds half to even: down", Sub, kMax, "0.5", {S_OK, "79228162514264337593543950334", 0, 0}},
        {"add below the half fits", Add, kMax, "0.4", {S_OK, kMax, 0, 0}},
        {"add overflow after rounding", Add, kMax, "0.5", {DISP_E_OVERFLOW, "", 0, 0}},
        {"negative overflow", Sub, "-79228162514264337593543950335", "1", {DISP_E_OVERFLOW, "", 0, 0}},
        {"mul adds the scales", Mul, "1.5", "2.0", {S_OK, "3", 2, 0}},
        {"mul of signs", Mul, "-1.5", "-2", {S_OK, "3", 1, 0}},
        {"mul below scale 28 rounds half to even (up)",
         Mul,
         "0.000000000000015",
         "0.00000000000001",
         {S_OK, "0.0000000000000000000000000002", 28, 0}},
        {"mul below scale 28 rounds half to even (down)",
         Mul,
         "0.000000000000025",
         "0.00000000000001",
         {S_OK, "0.0000000000000000000000000002", 28, 0}},
        {"mul underflow to zero", Mul, "0.00000000000001", "0.000000000000001", {S_OK, "0", 28, 0}},
        {"mul drops fraction digits beyond 96 bits",
         Mul,
         "1.23456789012345678901234567",
         "9.87654321",
         {S_OK, "12.193263112482853211248285233", 27, 0}},
        {"mul overflow", Mul, kMax, "2", {DISP_E_OVERFLOW, "", 0, 0}},
        {"mul giving negative zero", Mul, "-1", "0", {S_OK, "0", 0, DECIMAL_NEG}},
        {"div one third", Div, "1", "3", {S_OK, "0.3333333333333333333333333333", 28, 0}},
        {"div two thirds rounds up", Div, "2", "3", {S_OK, "0.6666666666666666666666666667", 28, 0}},
        {"div one seventh", Div, "1", "7", {S_OK, "0.1428571428571428571428571429", 28, 0}},
        {"div negative", Div, "-1", "3", {S_OK, "-0.3333333333333333333333333333", 28, DECIMAL_NEG}},
        {"div limited by 96 bits", Div, "100", "3", {S_OK, "33.333333333333333333333333333", 27, 0}},
        {"div large quotient", Div, "1000000", "3", {S_OK, "333333.33333333333333333333333", 23, 0}},
        {"div drops the zeros it added", Div, "1", "4", {S_OK, "0.25", 2, 0}},
        {"div carries on from the natural scale", Div, "10", "4", {S_OK, "2.5", 1, 0}},
        {"div exact keeps the natural scale", Div, "4.00", "2", {S_OK, "2", 2, 0}},
        {"div natural scale below 0", Div, "6", "0.02", {S_OK, "300", 0, 0}},
        {"div maximum by one", Div, kMax, "1", {S_OK, kMax, 0, 0}},
        {"div overflow", Div, kMax, "0.1", {DISP_E_OVERFLOW, "", 0, 0}},
        {"div by zero", Div, "1", "0.00", {DISP_E_DIVBYZERO, "", 0, 0}},
        {"div of zero by a negative", Div, "0", "-5", {S_OK, "0", 0, DECIMAL_NEG}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const DECIMAL a = D(c.a);
        const DECIMAL b = D(c.b);
        DECIMAL r{};
        // No case expects E_FAIL, so an operation the switch does not handle fails the comparison.
        HRESULT hr = E_FAIL;
        switch (c.op)
        {
        case Add:
            hr = VarDecAdd(&a, &b, &r);
            break;
        case Sub:
            hr = VarDecSub(&a, &b, &r);
            break;
        case Mul:
            hr = VarDecMul(&a, &b, &r);
            break;
        case Div:
            hr = VarDecDiv(&a, &b, &r);
            break;
        }
        ExpectResult(hr, r, c.expected);
    }
}

TEST(OleDecimalTest, RoundingAndIntegerParts)
{
    enum Op
    {
        Round,
        Int,
        Fix,
        Neg,
        Abs
    };
    struct Case
    {
        const char* name;
        Op op;
        const char* a;
        int decimals;
        Expected expected;
    };
    // 1.235 to two places is 123.5 hundredths and goes to the even 124; 1.225 is 122.5 and goes to
    // 122; 1.2251 lies above the half and goes up. Int and Fix differ below zero: -1.5 becomes -2
    // and -1. A negative value rounded or cut to zero keeps its sign, and rounding to more places
    // than the value has does not pad it: 1.5 keeps scale 1.
    const Case cases[] = {
        {"half to even, down", Round, "2.5", 0, {S_OK, "2", 0, 0}},
        {"half to even, up", Round, "3.5", 0, {S_OK, "4", 0, 0}},
        {"negative half to even", Round, "-2.5", 0, {S_OK, "-2", 0, DECIMAL_NEG}},
        {"two places up", Round, "1.235", 2, {S_OK, "1.24", 2, 0}},
        {"two places down", Round, "1.225", 2, {S_OK, "1.22", 2, 0}},
        {"above the half", Round, "1.2251", 2, {S_OK, "1.23", 2, 0}},
        {"negative zero result", Round, "-0.001", 2, {S_OK, "0", 2, DECIMAL_NEG}},
        {"fewer digits are copied", Round, "1.5", 3, {S_OK, "1.5", 1, 0}},
        {"negative places", Round, "1.5", -1, {E_INVALIDARG, "", 0, 0}},
        {"int toward minus infinity", Int, "-1.5", 0, {S_OK, "-2", 0, DECIMAL_NEG}},
        {"int of a positive", Int, "1.9", 0, {S_OK, "1", 0, 0}},
        {"fix toward zero", Fix, "-1.5", 0, {S_OK, "-1", 0, DECIMAL_NEG}},
        {"fix giving negative zero", Fix, "-0.5", 0, {S_OK, "0", 0, DECIMAL_NEG}},
        {"neg of zero is negative zero", Neg, "0", 0, {S_OK, "0", 0, DECIMAL_NEG}},
        {"abs", Abs, "-1.50", 0, {S_OK, "1.5", 2, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const DECIMAL a = D(c.a);
        DECIMAL r{};
        HRESULT hr = E_FAIL;
        switch (c.op)
        {
        case Round:
            hr = VarDecRound(&a, c.decimals, &r);
            break;
        case Int:
            hr = VarDecInt(&a, &r);
            break;
        case Fix:
            hr = VarDecFix(&a, &r);
            break;
        case Neg:
            hr = VarDecNeg(&a, &r);
            break;
        case Abs:
            hr = VarDecAbs(&a, &r);
            break;
        }
        ExpectResult(hr, r, c.expected);
    }
}

TEST(OleDecimalTest, CompareAlignsScalesAndEqualsBothZeros)
{
    struct Case
    {
        const char* a;
        const char* b;
        HRESULT expected;
    };
    // Stored digits cannot be compared directly: 2.1 is 21 at scale 1 and would beat 10. Bringing
    // kMax to the scale of 1e-28 multiplies it by 10^28, far beyond 96 bits, yet the order must
    // come out right. Zeros are equal whatever their sign and scale.
    const Case cases[] = {
        {"1.50", "1.5", VARCMP_EQ},    {"-0", "0.00", VARCMP_EQ}, {"-1", "0", VARCMP_LT},
        {"2.1", "10", VARCMP_LT},      {"-2", "-10", VARCMP_GT},  {kMax, "0.0000000000000000000000000001", VARCMP_GT},
        {"0.3", "0.29999", VARCMP_GT},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        const DECIMAL a = D(c.a);
        const DECIMAL b = D(c.b);
        EXPECT_EQ(VarDecCmp(&a, &b), c.expected);
    }
    DECIMAL bad = D("1");
    // One above the largest valid scale, 28; D writes a valid value first, so the scale is the
    // single wrong field.
    bad.scale = 29;
    const DECIMAL one = D("1");
    DECIMAL r{};
    EXPECT_EQ(VarDecCmp(&bad, &one), E_INVALIDARG);
    EXPECT_EQ(VarDecAdd(&bad, &one, &r), E_INVALIDARG);
}

TEST(OleDecimalTest, ParsesTheUsEnglishForm)
{
    struct Case
    {
        const char* text;
        Expected expected;
    };
    // Scale follows the digits kept: "1.50" ends at scale 1, and "1.5E-3" is 15 with scale 1 + 3 =
    // 4. A 29th decimal place is rounded away, so 1.5e-28 becomes 2e-28.
    // 7922816251426433759354395033.45 needs more than 96 bits with two places; at one place it is
    // a tie, and the last digit stays at the even 4. Too large a whole part is an overflow, while
    // text that is no number, empty text included, is a type mismatch.
    const Case cases[] = {
        {"1.5", {S_OK, "1.5", 1, 0}},
        {"  -12  ", {S_OK, "-12", 0, DECIMAL_NEG}},
        {"1.50", {S_OK, "1.5", 1, 0}},
        {"100", {S_OK, "100", 0, 0}},
        {"-0", {S_OK, "0", 0, DECIMAL_NEG}},
        {"-0.00", {S_OK, "0", 0, DECIMAL_NEG}},
        {"+.5", {S_OK, "0.5", 1, 0}},
        {"1,234.50", {S_OK, "1234.5", 1, 0}},
        {"1,5", {S_OK, "15", 0, 0}}, // "," is the thousands separator of 1033
        {"$5", {S_OK, "5", 0, 0}},
        {"(5.25)", {S_OK, "-5.25", 2, DECIMAL_NEG}},
        {"5-", {S_OK, "-5", 0, DECIMAL_NEG}},
        {"1.5E-3", {S_OK, "0.0015", 4, 0}},
        {"2e3", {S_OK, "2000", 0, 0}},
        {kMax, {S_OK, kMax, 0, 0}},
        {"0.0000000000000000000000000001", {S_OK, "0.0000000000000000000000000001", 28, 0}},
        {"0.00000000000000000000000000015", {S_OK, "0.0000000000000000000000000002", 28, 0}},
        {"0.12345678901234567890123456789", {S_OK, "0.1234567890123456789012345679", 28, 0}},
        {"7922816251426433759354395033.45", {S_OK, "7922816251426433759354395033.4", 1, 0}},
        {"79228162514264337593543950336", {DISP_E_OVERFLOW, "", 0, 0}},
        {"1e29", {DISP_E_OVERFLOW, "", 0, 0}},
        {"", {DISP_E_TYPEMISMATCH, "", 0, 0}},
        {"   ", {DISP_E_TYPEMISMATCH, "", 0, 0}},
        {"abc", {DISP_E_TYPEMISMATCH, "", 0, 0}},
        {"1.2.3", {DISP_E_TYPEMISMATCH, "", 0, 0}},
        {"12a", {DISP_E_TYPEMISMATCH, "", 0, 0}},
        {"--1", {DISP_E_TYPEMISMATCH, "", 0, 0}},
        {"(5", {DISP_E_TYPEMISMATCH, "", 0, 0}},
        {".", {DISP_E_TYPEMISMATCH, "", 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        DECIMAL d{};
        ExpectResult(FromText(c.text, d), d, c.expected);
    }
    DECIMAL d{};
    EXPECT_EQ(VarDecFromStr(nullptr, LOCALE_US_ENGLISH, 0, &d), E_INVALIDARG);
}

TEST(OleDecimalTest, TextRoundTrips)
{
    // The texts are in the form Text produces, with no trailing fraction zeros or plus sign, as
    // otherwise the comparison would fail. The last one fills the whole mantissa at scale 28.
    for (const char* text : {"0", "1.5", "-0.005", "123456789.123456789", kMax, "-79228162514264337593543950335",
                             "0.0000000000000000000000000001", "7.9228162514264337593543950335"})
    {
        SCOPED_TRACE(text);
        DECIMAL d{};
        ASSERT_EQ(FromText(text, d), S_OK);
        EXPECT_EQ(Text(d), text);
    }
    EXPECT_EQ(Text(D("1.50")), "1.5");
    EXPECT_EQ(Text(D("100")), "100");
    EXPECT_EQ(Text(D("1.000")), "1");
    EXPECT_EQ(Text(D("-0.00")), "0");
}

TEST(OleDecimalTest, FormattingIgnoresTheProcessLocale)
{
    CommaLocale comma;
    if (!comma.Active())
    {
        GTEST_SKIP() << "no locale with a decimal comma on this machine";
    }
    DECIMAL d{};
    ASSERT_EQ(VarDecFromR8(1.25, &d), S_OK);
    EXPECT_EQ(Text(d), "1.25");
    ASSERT_EQ(FromText("2.5", d), S_OK);
    double v = 0;
    ASSERT_EQ(VarR8FromDec(&d, &v), S_OK);
    EXPECT_EQ(v, 2.5);
}

TEST(OleDecimalTest, FloatingPointConversions)
{
    struct Case
    {
        double value;
        Expected expected;
    };
    // A double is taken to 15 significant digits: 1/3 ends after fifteen 3s, and
    // 123456789012345678 becomes 123456789012346000. 1e-30 lies below scale 28 and gives zero
    // without an error, but 1e29, infinity and NaN report overflow.
    const Case cases[] = {
        {0.1, {S_OK, "0.1", 1, 0}},
        {-2.5, {S_OK, "-2.5", 1, DECIMAL_NEG}},
        {1.0 / 3, {S_OK, "0.333333333333333", 15, 0}},
        {123456789012345678.0, {S_OK, "123456789012346000", 0, 0}},
        {1e-30, {S_OK, "0", 28, 0}},
        {1e29, {DISP_E_OVERFLOW, "", 0, 0}},
        {std::numeric_limits<double>::infinity(), {DISP_E_OVERFLOW, "", 0, 0}},
        {std::numeric_limits<double>::quiet_NaN(), {DISP_E_OVERFLOW, "", 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        DECIMAL d{};
        ExpectResult(VarDecFromR8(c.value, &d), d, c.expected);
    }
    DECIMAL f{};
    // As a double 0.1f is about 0.1000000015, so a float must be rounded to fewer digits than a
    // double to read as 0.1.
    ASSERT_EQ(VarDecFromR4(0.1f, &f), S_OK);
    EXPECT_EQ(Text(f), "0.1");

    double v = 0;
    const DECIMAL tenth = D("0.1");
    ASSERT_EQ(VarR8FromDec(&tenth, &v), S_OK);
    EXPECT_EQ(v, 0.1);
    const DECIMAL big = D("-79228162514264337593543950335");
    ASSERT_EQ(VarR8FromDec(&big, &v), S_OK);
    // A double has 53 bits of precision and cannot hold this 96-bit integer exactly, so the
    // comparison allows a few units in the last place.
    EXPECT_DOUBLE_EQ(v, -7.9228162514264337593543950335e28);
}

TEST(OleDecimalTest, IntegerAndCurrencyConversions)
{
    DECIMAL d{};
    // Written as a subtraction because 2147483648 does not fit an int before the minus is applied.
    ASSERT_EQ(VarDecFromI4(-2147483647 - 1, &d), S_OK);
    EXPECT_EQ(Text(d), "-2147483648");
    ASSERT_EQ(VarDecFromUI8(18446744073709551615ull, &d), S_OK);
    EXPECT_EQ(Text(d), "18446744073709551615");
    ASSERT_EQ(VarDecFromI8(-9223372036854775807 - 1, &d), S_OK);
    EXPECT_EQ(Text(d), "-9223372036854775808");

    struct Case
    {
        const char* text;
        HRESULT hr;
        LONG value;
    };
    // Rounding half to even comes before the range check: 2147483647.5 goes to 2147483648 and
    // overflows, while -2147483648.5 goes to the even -2147483648 and fits.
    const Case cases[] = {
        {"2.5", S_OK, 2},
        {"3.5", S_OK, 4},
        {"-2.5", S_OK, -2},
        {"2147483647.4", S_OK, 2147483647},
        {"2147483647.5", DISP_E_OVERFLOW, 0},
        {"-2147483648.5", S_OK, -2147483647 - 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const DECIMAL in = D(c.text);
        LONG l = 0;
        EXPECT_EQ(VarI4FromDec(&in, &l), c.hr);
        if (c.hr == S_OK)
        {
            EXPECT_EQ(l, c.value);
        }
    }

    struct TextCase
    {
        const char* text;
        HRESULT hr;
        LONG value;
    };
    const TextCase texts[] = {
        {" 42 ", S_OK, 42},
        {"-7", S_OK, -7},
        {"2.5", S_OK, 2},
        {"1,000", S_OK, 1000},
        {"abc", DISP_E_TYPEMISMATCH, 0},
        {"", DISP_E_TYPEMISMATCH, 0},
        {"2147483648", DISP_E_OVERFLOW, 0},
    };
    for (const TextCase& c : texts)
    {
        SCOPED_TRACE(c.text);
        BSTR b = CString(c.text).AllocSysString();
        LONG l = 0;
        EXPECT_EQ(VarI4FromStr(b, LOCALE_US_ENGLISH, 0, &l), c.hr);
        SysFreeString(b);
        if (c.hr == S_OK)
        {
            EXPECT_EQ(l, c.value);
        }
    }

    CY cy{};
    const DECIMAL money = D("-1.23455");
    // CY counts ten-thousandths: -1.23455 is -12345.5 of them, a tie between -12345 and the even
    // -12346.
    ASSERT_EQ(VarCyFromDec(&money, &cy), S_OK);
    EXPECT_EQ(cy.int64, -12346); // half to even
    ASSERT_EQ(VarDecFromCy(CY{12345}, &d), S_OK);
    EXPECT_EQ(d.scale, 4);
    EXPECT_EQ(Text(d), "1.2345");
}
