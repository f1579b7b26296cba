// SPDX-License-Identifier: MIT
#include "platform/COleDateTime.h"

#include "PlatformTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Checks COleDateTime on the OLE date scale, where the whole part of a double counts days from 30
// December 1899, the fraction is the time of day, and one second is 1/86400. Dates are built from
// fields, doubles or text, then read back through the getters, Format and m_dt. Failures appear as
// a status on the object, so the tests check that status along with the value.
constexpr double kSecond = 1.0 / 86400.0;
}

TEST(COleDateTimeTest, DaysCountFromTheZeroDate)
{
    struct Case
    {
        int y, mo, d, h, mi, s;
        double expected;
    };
    // Before the zero date the fraction still adds time to the day, but is stored with the day's
    // minus sign: 29 December 06:00 is day -1 and a quarter, written -1.25 and not -0.75.
    const Case cases[] = {
        {1899, 12, 30, 0, 0, 0, 0.0},
        {1899, 12, 30, 12, 0, 0, 0.5},
        {1900, 1, 1, 0, 0, 0, 2.0},
        {2024, 3, 15, 0, 0, 0, 45366.0},
        {2024, 3, 15, 18, 0, 0, 45366.75},
        {1899, 12, 29, 6, 0, 0, -1.25},
        {1899, 12, 29, 0, 0, 0, -1.0},
        {100, 1, 1, 0, 0, 0, -657434.0},
        {9999, 12, 31, 0, 0, 0, 2958465.0},
        {2000, 2, 29, 0, 0, 0, 36585.0},
        {1970, 1, 1, 0, 0, 1, 25569.0 + kSecond},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.y) + "-" + std::to_string(c.mo) + "-" + std::to_string(c.d));
        COleDateTime date(c.y, c.mo, c.d, c.h, c.mi, c.s);
        ASSERT_EQ(date.GetStatus(), COleDateTime::valid);
        // Compared with a small tolerance, since a fraction such as 1/86400 has no exact binary
        // form.
        EXPECT_DOUBLE_EQ(date.m_dt, c.expected);
        EXPECT_EQ(date.GetYear(), c.y);
        EXPECT_EQ(date.GetMonth(), c.mo);
        EXPECT_EQ(date.GetDay(), c.d);
        EXPECT_EQ(date.GetHour(), c.h);
        EXPECT_EQ(date.GetMinute(), c.mi);
        EXPECT_EQ(date.GetSecond(), c.s);
    }
}

TEST(COleDateTimeTest, FieldsThatFormNoDateAreInvalid)
{
    struct Case
    {
        const char* name;
        int y, mo, d, h, mi, s;
    };
    const Case cases[] = {
        {"29 February of a common year", 2023, 2, 29, 0, 0, 0},
        {"1900 was no leap year", 1900, 2, 29, 0, 0, 0},
        {"31 April", 2024, 4, 31, 0, 0, 0},
        {"month 13", 2024, 13, 1, 0, 0, 0},
        {"day 0", 2024, 1, 0, 0, 0, 0},
        {"before year 100", 99, 12, 31, 0, 0, 0},
        {"after 9999", 10000, 1, 1, 0, 0, 0},
        {"hour 24", 2024, 1, 1, 24, 0, 0},
        {"minute 60", 2024, 1, 1, 0, 60, 0},
        {"second 60", 2024, 1, 1, 0, 0, 60},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        COleDateTime date;
        // SetDateTime returns 1 for fields that form no date, the reverse of a success flag.
        EXPECT_EQ(date.SetDateTime(c.y, c.mo, c.d, c.h, c.mi, c.s), 1);
        EXPECT_EQ(date.GetStatus(), COleDateTime::invalid);
        // 0.0 is also the valid date 30 December 1899, so only the status tells the two apart.
        EXPECT_EQ(date.m_dt, 0.0);
        EXPECT_EQ(date.GetYear(), -1);
        EXPECT_EQ(date.GetSecond(), -1);
        EXPECT_EQ(date.GetDayOfWeek(), -1);
    }
}

TEST(COleDateTimeTest, FieldsAreRoundedToTheNearestSecond)
{
    const double noon = 45366.5;
    EXPECT_EQ(COleDateTime(noon + 0.4 * kSecond).GetSecond(), 0);
    EXPECT_EQ(COleDateTime(noon + 0.6 * kSecond).GetSecond(), 1);
    // 0.3 seconds before midnight rounds up, and the carry must reach the day: 15 March becomes
    // the 16th at 00:00:00.
    const COleDateTime almostMidnight(45366.0 + 1.0 - 0.3 * kSecond);
    EXPECT_EQ(almostMidnight.GetDay(), 16);
    EXPECT_EQ(almostMidnight.GetHour(), 0);
    EXPECT_EQ(almostMidnight.Format("%Y-%m-%d %H:%M:%S"), "2024-03-16 00:00:00");
    // Before the zero date the fraction still counts forward from midnight.
    const COleDateTime early(-1.75 - 0.4 * kSecond);
    // -1.75 is 29 December 18:00. Subtracting 0.4 seconds enlarges the fraction's magnitude, so
    // the time is 18:00:00.4, which rounds back to second 0.
    EXPECT_EQ(early.GetDay(), 29);
    EXPECT_EQ(early.GetHour(), 18);
    EXPECT_EQ(early.GetSecond(), 0);
}

TEST(COleDateTimeTest, DayOfWeekAndOfYear)
{
    EXPECT_EQ(COleDateTime(2024, 3, 17, 15, 0, 0).GetDayOfWeek(), 1); // Sunday
    EXPECT_EQ(COleDateTime(2024, 3, 11, 0, 0, 0).GetDayOfWeek(), 2);  // Monday
    EXPECT_EQ(COleDateTime(1899, 12, 30, 0, 0, 0).GetDayOfWeek(), 7); // Saturday
    // Day number -1, a Friday: the weekday calculation must also hold for negative days.
    EXPECT_EQ(COleDateTime(1899, 12, 29, 0, 0, 0).GetDayOfWeek(), 6);
    EXPECT_EQ(COleDateTime(2024, 12, 31, 0, 0, 0).GetDayOfYear(), 366);
    // 31 + 28 + 1 = 60.
    EXPECT_EQ(COleDateTime(2023, 3, 1, 0, 0, 0).GetDayOfYear(), 60);
}

TEST(COleDateTimeTest, ArithmeticRunsStraightThroughTheZeroDate)
{
    const COleDateTime before(1899, 12, 29, 12, 0, 0);
    // The start is stored as -1.5, so plainly adding 1 would give -0.5. The sum has to run on a
    // continuous scale, where noon on the 29th is -0.5 and one day later is 0.5.
    const COleDateTime after = before + COleDateTimeSpan(1, 0, 0, 0);
    EXPECT_EQ(after.GetStatus(), COleDateTime::valid);
    EXPECT_DOUBLE_EQ(after.m_dt, 0.5);
    EXPECT_DOUBLE_EQ((after - before).GetTotalDays(), 1.0);
    // Two days before 0.5 is -1.5 on the continuous scale, stored as day -2 with fraction .5,
    // hence -2.5.
    EXPECT_DOUBLE_EQ((after - COleDateTimeSpan(2, 0, 0, 0)).m_dt, -2.5); // 28 December 12:00
    EXPECT_TRUE(before < after);
    EXPECT_TRUE(COleDateTime(-1.25) < COleDateTime(-1.75)); // 29 December 06:00 before 18:00
    COleDateTime d(2024, 3, 15, 0, 0, 0);
    d += COleDateTimeSpan(0, 36, 0, 0);
    EXPECT_EQ(d.Format("%d.%m.%Y %H:%M"), "16.03.2024 12:00");

    COleDateTime nullDate;
    nullDate.SetStatus(COleDateTime::null);
    // A null or invalid operand passes its status on to the result.
    EXPECT_EQ((nullDate + COleDateTimeSpan(1.0)).GetStatus(), COleDateTime::null);
    COleDateTime invalid;
    invalid.SetStatus(COleDateTime::invalid);
    EXPECT_EQ((invalid + COleDateTimeSpan(1.0)).GetStatus(), COleDateTime::invalid);
    // One day past the last supported date gives an invalid result, not a wrapped one.
    EXPECT_EQ((COleDateTime(9999, 12, 31, 0, 0, 0) + COleDateTimeSpan(1.0)).GetStatus(), COleDateTime::invalid);
}

TEST(COleDateTimeTest, SpanPartsAndLimit)
{
    const COleDateTimeSpan span(1, 12, 30, 15);
    // 1 + 12/24 + 30/1440 + 15/86400 days.
    EXPECT_NEAR(span.GetTotalDays(), 1.5210069444, 1e-9);
    EXPECT_EQ(span.GetDays(), 1);
    EXPECT_EQ(span.GetHours(), 12);
    EXPECT_EQ(span.GetMinutes(), 30);
    EXPECT_EQ(span.GetSeconds(), 15);
    const COleDateTimeSpan negative = -COleDateTimeSpan(0, 1, 30, 0);
    // Every part carries the sign of the span: minus one and a half hours is -1 hour and -30
    // minutes.
    EXPECT_EQ(negative.GetHours(), -1);
    EXPECT_EQ(negative.GetMinutes(), -30);
    EXPECT_EQ(COleDateTimeSpan(3615897.0).GetStatus(), COleDateTimeSpan::valid);
    EXPECT_EQ(COleDateTimeSpan(-3615898.0).GetStatus(), COleDateTimeSpan::invalid);
}

TEST(COleDateTimeTest, FormatUsesStrftimeCodesInTheCLocale)
{
    CommaLocale comma; // whatever the process locale, names stay English
    const COleDateTime d(2024, 3, 5, 9, 7, 3);
    EXPECT_EQ(d.Format("%d.%m.%Y %H:%M:%S"), "05.03.2024 09:07:03");
    // The # flag drops leading zeros. %j is the day of the year, 31 + 29 + 5 = 65, padded to three
    // digits.
    EXPECT_EQ(d.Format("%#d.%#m. %y %j"), "5.3. 24 065");
    EXPECT_EQ(d.Format("%A %a %B %b %I %p"), "Tuesday Tue March Mar 09 AM");
    COleDateTime nullDate;
    nullDate.SetStatus(COleDateTime::null);
    // A null date formats as empty text, an invalid one as a fixed message.
    EXPECT_EQ(nullDate.Format("%Y"), "");
    COleDateTime invalid(2023, 2, 30, 0, 0, 0);
    EXPECT_EQ(invalid.Format("%Y"), "Invalid DateTime");
}

TEST(COleDateTimeTest, ParseDateTimeReadsUsEnglishDatesAndTimes)
{
    struct Case
    {
        const char* text;
        DWORD flags;
        bool ok;
        double expected;
    };
    // With VAR_TIMEVALUEONLY just the fraction is kept, with VAR_DATEVALUEONLY just the whole day,
    // so one text gives 0.75 or 45366.0. A two-digit year 24 is read as 2024, while an ISO date
    // and time joined by T is rejected.
    const Case cases[] = {
        {"01:00", VAR_TIMEVALUEONLY, true, 1.0 / 24},
        {"23:59", VAR_TIMEVALUEONLY, true, (23 * 60 + 59) / 1440.0},
        {"10:20:30", 0, true, (10 * 3600 + 20 * 60 + 30) * kSecond},
        {"3/15/2024", 0, true, 45366.0},
        {"2024-03-15", 0, true, 45366.0},
        {" 2024-03-15 18:00 ", 0, true, 45366.75},
        {"3/15/2024 6:00 PM", 0, true, 45366.75},
        {"12:00 AM", 0, true, 0.0},
        {"3/15/24", 0, true, 45366.0},
        {"2024-03-15 18:00", VAR_DATEVALUEONLY, true, 45366.0},
        {"2024-03-15 18:00", VAR_TIMEVALUEONLY, true, 0.75},
        {"", 0, false, 0.0},
        {"garbage", 0, false, 0.0},
        {"25:00", 0, false, 0.0},
        {"2/30/2024", 0, false, 0.0},
        {"2024-03-15T10:20:30", 0, false, 0.0},
        {"13:00 PM", 0, false, 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        // Starts from a valid non-zero date, so a failed parse must visibly reset both value and
        // status.
        COleDateTime date(1.0);
        // "12:00 AM" succeeds with 0.0, the same value a failure leaves, so the result has to be
        // checked as well.
        EXPECT_EQ(date.ParseDateTime(c.text, c.flags, 1033), c.ok);
        EXPECT_EQ(date.GetStatus(), c.ok ? COleDateTime::valid : COleDateTime::invalid);
        EXPECT_NEAR(date.m_dt, c.expected, 1e-9);
    }
}
