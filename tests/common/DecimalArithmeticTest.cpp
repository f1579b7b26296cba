// SPDX-License-Identifier: MIT
#include "common/Decimal.h"

#include <gtest/gtest.h>
#include <locale.h>

#include <clocale>

namespace
{
// Calls Parse without a locale argument. A text that does not parse fails the test, but the value
// is still returned and the test goes on.
Decimal D(const char* text)
{
    Decimal value;
    EXPECT_TRUE(value.Parse(text)) << text;
    return value;
}

// The stored number is 5, so the "0" expected from the null and invalid rows cannot be the
// operand's own digits shown again.
Decimal WithStatus(int status)
{
    Decimal value(5);
    value.SetStatus(status);
    return value;
}

// A Czech numeric locale for the process, when the machine has one: the text forms must not follow it.
class CzechNumericLocale
{
public:
    // The names are tried in order and the first installed one stays active. When none is
    // installed the locale is unchanged, and the test still runs under it.
    CzechNumericLocale()
    {
        // With nullptr setlocale only queries. The text it returns belongs to the C library and a
        // later call may overwrite it, so it is copied before the loop changes the locale.
        const char* previous = setlocale(LC_NUMERIC, nullptr);
        m_strPrevious = previous != nullptr ? previous : "C";
        for (const char* name : {"cs_CZ.UTF-8", "cs_CZ.utf8", "de_DE.UTF-8"})
        {
            if (setlocale(LC_NUMERIC, name) != nullptr)
            {
                break;
            }
        }
    }
    // The numeric locale is shared by the whole process, so without this step later tests would
    // run with a decimal comma.
    ~CzechNumericLocale() { setlocale(LC_NUMERIC, m_strPrevious.c_str()); }

private:
    std::string m_strPrevious;
};
} // namespace

TEST(DecimalArithmeticTest, OperatorsAreExactAndCarryTheStatus)
{
    struct Case
    {
        const char* name;
        Decimal a;
        char op;
        Decimal b;
        int status;
        // The expected text. nullptr skips the text checks, so the overflow and division by zero
        // rows pin the status alone.
        const char* text;
    };
    // The largest Decimal, 2^96 - 1 with no decimals. Neither twice this value nor this value plus
    // 1 can be represented.
    const Decimal max = D("79228162514264337593543950335");
    const Case cases[] = {
        {"tenths add exactly", D("0.1"), '+', D("0.2"), Decimal::valid, "0.3"},
        {"subtract to negative", D("1.05"), '-', D("2.1"), Decimal::valid, "-1.05"},
        {"multiply keeps scale", D("1.5"), '*', D("1.5"), Decimal::valid, "2.25"},
        {"divide to 28 places", D("1"), '/', D("3"), Decimal::valid, "0.3333333333333333333333333333"},
        {"negative zero becomes zero", D("-1"), '*', D("0"), Decimal::valid, "0"},
        {"overflow", max, '*', D("2"), Decimal::invalid, nullptr},
        {"overflow on add", max, '+', D("1"), Decimal::invalid, nullptr},
        {"division by zero", D("1"), '/', D("0"), Decimal::invalid, nullptr},
        {"invalid operand", WithStatus(Decimal::invalid), '+', D("1"), Decimal::invalid, "0"},
        {"null beats invalid", WithStatus(Decimal::invalid), '*', WithStatus(Decimal::null), Decimal::null, "0"},
        {"null right operand", D("2"), '/', WithStatus(Decimal::null), Decimal::null, "0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The compound operators change their left operand in place, so they work on a copy of the
        // const case.
        Decimal compound = c.a;
        Decimal binary;
        switch (c.op)
        {
        case '+':
            compound += c.b;
            binary = compound;
            break;
        case '-':
            compound -= c.b;
            binary = c.a - c.b;
            break;
        case '*':
            compound *= c.b;
            binary = c.a * c.b;
            break;
        default:
            compound /= c.b;
            binary = c.a / c.b;
            break;
        }
        EXPECT_EQ(c.status, compound.GetStatus());
        EXPECT_EQ(c.status, binary.GetStatus());
        if (c.text != nullptr)
        {
            EXPECT_STREQ(c.text, compound.ToString().GetString());
            EXPECT_STREQ(c.text, binary.ToString().GetString());
            // A zero must not carry a sign: -1 * 0 has a negative operand, yet its result must not
            // report itself as negative.
            EXPECT_FALSE(compound.IsNegative() && compound.IsZero());
        }
    }
}

TEST(DecimalArithmeticTest, RoundingRulesForEveryCase)
{
    struct Case
    {
        const char* name;
        const char* input;
        char rule; // 'f' five hundredths, 'h' half away from zero, 'u' up
        // The power of ten to round to: -2 is hundredths, 0 is units, 2 is hundreds. The 'f' rows
        // give 0, which is not used because RoundToFiveHundredths takes no position.
        int position;
        const char* expected;
    };
    // Five hundredths go to the nearest multiple: 1.274 gives 1.25, and the midpoint 1.275 gives
    // 1.3. A tiny nonzero value is the exception, as 0.01 gives 0.05 and not 0. Rounding up means
    // away from zero, so -2.01 becomes -2.1. Position 11 leaves the value as it is and still
    // valid.
    const Case cases[] = {
        {"tiny positive goes to 0.05", "0.01", 'f', 0, "0.05"},
        {"tiny negative goes to -0.05", "-0.01", 'f', 0, "-0.05"},
        {"zero stays", "0", 'f', 0, "0"},
        {"down to tenth", "1.22", 'f', 0, "1.2"},
        {"up to half", "1.23", 'f', 0, "1.25"},
        {"below three quarters", "1.274", 'f', 0, "1.25"},
        {"three quarters rounds up", "1.275", 'f', 0, "1.3"},
        {"negative three quarters", "-1.275", 'f', 0, "-1.3"},
        {"hundredths half-way", "2.345", 'h', -2, "2.35"},
        {"negative hundredths half-way", "-2.345", 'h', -2, "-2.35"},
        {"below half-way", "2.3449", 'h', -2, "2.34"},
        {"hundreds", "1250", 'h', 2, "1300"},
        {"negative result rounding to zero", "-0.001", 'h', -2, "0"},
        {"position 11 ignored", "2.345", 'h', 11, "2.345"},
        {"scale 28 value rounds", "0.0000000000000000000000000005", 'h', -10, "0"},
        {"up a tenth", "2.01", 'u', -1, "2.1"},
        {"up a negative tenth", "-2.01", 'u', -1, "-2.1"},
        {"exact stays", "2.1", 'u', -1, "2.1"},
        {"up to hundreds", "1201", 'u', 2, "1300"},
        {"up position 11 ignored", "2.01", 'u', 11, "2.01"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Decimal value = D(c.input);
        switch (c.rule)
        {
        case 'f':
            value.RoundToFiveHundredths();
            break;
        case 'h':
            value.RoundHalfAwayFromZero(c.position);
            break;
        default:
            value.RoundUp(c.position);
            break;
        }
        EXPECT_TRUE(value.IsValid());
        EXPECT_STREQ(c.expected, value.ToString().GetString());
    }

    // Rounding leaves the digits of an invalid value alone. Any of the three calls would show if
    // it acted on 1.23: they would give 1.25, 1.3 and 1.
    Decimal invalid = D("1.23");
    invalid.SetStatus(Decimal::invalid);
    invalid.RoundToFiveHundredths().RoundUp(-1).RoundHalfAwayFromZero(0);
    EXPECT_STREQ("1.23", invalid.ToString().GetString());
}

TEST(DecimalArithmeticTest, AnOverflowInTheRoundingStepLeavesTheValueInvalid)
{
    // Scaling the value to the position overflows: the status says so, and the value is the one given, never a
    // zero taken for the rounded result.
    const char* const maximum = "79228162514264337593543950335";
    struct Case
    {
        const char* name;
        const char* input;
        char rule; // 'f' five hundredths, 'h' half away from zero, 'u' up, 't' truncating Format
        int position;
    };
    // At position -10, 1e20 has to be scaled by 1e10. That makes 1e30, above the largest Decimal
    // of about 7.9e28.
    const Case cases[] = {
        {"1e20 half away from zero at -10", "100000000000000000000", 'h', -10},
        {"-1e20 half away from zero at -10", "-100000000000000000000", 'h', -10},
        {"1e20 up at -10", "100000000000000000000", 'u', -10},
        {"maximum to five hundredths", maximum, 'f', 0},
        {"negative maximum to five hundredths", "-79228162514264337593543950335", 'f', 0},
        {"maximum half away from zero at units", maximum, 'h', 0},
        {"maximum up at tenths", maximum, 'u', -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Decimal value = D(c.input);
        switch (c.rule)
        {
        case 'f':
            value.RoundToFiveHundredths();
            break;
        case 'h':
            value.RoundHalfAwayFromZero(c.position);
            break;
        default:
            value.RoundUp(c.position);
            break;
        }
        EXPECT_EQ(Decimal::invalid, value.GetStatus());
        // ToString still gives the digits of an invalid value, which is how the kept input can be
        // seen.
        EXPECT_STREQ(c.input, value.ToString(1033).GetString());
    }

    // The text forms built on the same step never show a zero for a value that could not be rounded.
    CString out;
    for (int mode : {-1, 0, 1})
    {
        SCOPED_TRACE(mode);
        D("100000000000000000000").Format(out, -10, -10, mode, FALSE, TRUE, 0, ' ');
        // The shown position -10 only adds ten zeros after the unrounded digits.
        EXPECT_STREQ("100000000000000000000.0000000000", out.GetString());
    }
    D(maximum).Format(out, 0, 0, 2, FALSE, TRUE, 0, ' ');
    EXPECT_STREQ(maximum, out.GetString());

    // A value that can be scaled still rounds as before at the same position.
    Decimal fits = D("12345678.123456789012");
    fits.RoundHalfAwayFromZero(-10);
    EXPECT_TRUE(fits.IsValid());
    EXPECT_STREQ("12345678.123456789", fits.ToString(1033).GetString());
}

TEST(DecimalArithmeticTest, TextFormsFollowOneFixedRule)
{
    // Declared first and destroyed at the end of the test, so the locale is active for every case
    // below. The expected texts keep '.' for decimals and ',' for groups.
    CzechNumericLocale czech;
    struct Case
    {
        const char* name;
        const char* input;
        // Where digits are rounded away, while shownPosition sets how many decimals are printed.
        // With -1 and -2, 2.99 is cut to 2.9 and printed as 2.90.
        int roundPosition;
        int shownPosition;
        // -1 truncates, 0 rounds half away from zero, 1 rounds up and 2 rounds to five hundredths.
        int roundMode;
        BOOL thousands;
        // The least number of integer digits, not counting sign or fraction: -12.5 with width 6
        // gives -000012.5. A longer integer is never cut, and 0 means no padding.
        int width;
        const char* expected;
    };
    const Case cases[] = {
        {"truncate then show two digits", "2.99", -1, -2, -1, FALSE, 0, "2.90"},
        {"padded negative keeps fraction", "-12.5", -1, -1, 0, FALSE, 6, "-000012.5"},
        {"integer longer than width", "1234567", 0, 0, 0, FALSE, 3, "1234567"},
        {"grouping of a negative number", "-123456.5", -1, -1, 0, TRUE, 0, "-123,456.5"},
        {"no separator after the minus", "-123", 0, 0, 0, TRUE, 0, "-123"},
        {"grouping without fraction", "1234567", 0, 0, 0, TRUE, 0, "1,234,567"},
        {"grouping with shown fraction", "1234.5", -2, -2, 0, TRUE, 0, "1,234.50"},
        {"half away then two digits", "1234.565", -2, -2, 0, FALSE, 0, "1234.57"},
        {"five hundredths mode", "1.23", -2, -2, 2, FALSE, 0, "1.25"},
        {"round up mode", "2.01", -1, -1, 1, FALSE, 0, "2.1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Decimal value = D(c.input);
        CString out;
        value.Format(out, c.roundPosition, c.shownPosition, c.roundMode, c.thousands, TRUE, c.width, '0');
        EXPECT_STREQ(c.expected, out.GetString());
        EXPECT_STREQ(c.input, value.ToString().GetString()); // the value itself is not rounded
    }

    CString out;
    // ToDisplayText must give the same padded text as the Format row for -12.5, with the sign
    // before the padding.
    D("-12.5").ToDisplayText(out, 0, FALSE, TRUE, 6, '0');
    EXPECT_STREQ("-000012.5", out.GetString());
}

TEST(DecimalArithmeticTest, ByteSizesPickTheirUnit)
{
    struct Case
    {
        const char* name;
        ULONGLONG size;
        // 0 lets the size choose the unit. A nonzero number forces one: 1 is B and 2 is kB, so
        // 1536 with 2 gives 1.50 kB.
        int unit;
        // The smallest unit the automatic choice may take, with 0 for no limit. 3 is MB, so 1024
        // bytes are about 0.001 MB and print as 0.00 MB.
        int minUnit;
        const char* expected;
    };
    // Units are 1024 apart: 1572864 / 1048576 is 1.5, and 1023 is still shown in bytes. Byte
    // counts print without decimals although the call asks for two.
    const Case cases[] = {
        {"below a kilobyte", 1023, 0, 0, "1,023 B"},
        {"one kilobyte", 1024, 0, 0, "1.00 kB"},
        {"one and a half megabytes", 1572864, 0, 0, "1.50 MB"},
        {"one gigabyte", 1ULL << 30, 0, 0, "1.00 GB"},
        {"terabytes", 5ULL << 40, 0, 0, "5.00 TB"},
        {"minimum unit MB", 1024, 0, 3, "0.00 MB"},
        {"forced kB", 1536, 2, 0, "1.50 kB"},
        {"grouped bytes", 1000, 1, 0, "1,000 B"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CString out;
        FormatByteSize(out, c.size, c.unit, c.minUnit, -2, -2, 0, TRUE, TRUE);
        EXPECT_STREQ(c.expected, out.GetString());
    }
}
