// SPDX-License-Identifier: MIT
#include "common/CsDateTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>

namespace
{
// Checks CsDateTime: parsing by position, by percent format and from XML text, then formatting,
// calendar arithmetic and local time. Many results are compared as text through Iso, which relies
// on FormatIso, itself checked against a literal in FormatReplacesFields. A COleDateTime holds
// days since 30 December 1899 as a double with a status beside it, so the tests look at value and
// status separately. Tests that depend on the time zone change TZ for the whole process through
// ZoneGuard, which puts the earlier value back when the test ends.
COleDateTime Date(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return COleDateTime(y, mo, d, h, mi, s);
}

// Turns a date into text so that a failed comparison prints something readable; fractions of a
// second are not seen this way.
std::string Iso(const COleDateTime& date)
{
    return CsDateTime::FormatIso(date).Str();
}

// Selects a time zone for the test's lifetime and restores the previous one afterwards.
class ZoneGuard
{
public:
    ZoneGuard()
    {
        const char* previous = std::getenv("TZ");
        m_bHadZone = previous != nullptr;
        // The text is copied at once, because a later setenv may invalidate the pointer from
        // getenv.
        m_strPrevious = previous ? previous : "";
    }
    ~ZoneGuard()
    {
        if (m_bHadZone)
        {
            setenv("TZ", m_strPrevious.c_str(), 1);
        }
        else
        {
            unsetenv("TZ");
        }
        // The C library keeps the zone it has read, so it must be told to read TZ again after
        // either branch.
        tzset();
    }
    // A copy would restore TZ a second time, possibly in the middle of another test.
    ZoneGuard(const ZoneGuard&) = delete;
    ZoneGuard& operator=(const ZoneGuard&) = delete;

    // May be called several times in a test; the value put back is the one the constructor saw,
    // not the last one used.
    void Use(const char* zone)
    {
        setenv("TZ", zone, 1);
        tzset();
    }

private:
    // An unset TZ and an empty one are different to the C library, and the string alone could not
    // tell them apart.
    bool m_bHadZone = false;
    std::string m_strPrevious;
};

// A FILETIME counts steps of 100 nanoseconds from the year 1601, so a second is 10,000,000 steps
// and the constant is the distance from 1601 to 1970. Unix time 0 gives just that constant.
FILETIME FileTimeOf(long long unixSeconds)
{
    const unsigned long long ticks = static_cast<unsigned long long>(unixSeconds * 10000000LL + 116444736000000000LL);
    FILETIME ft{};
    // The 64-bit count is split into its lower and upper 32 bits, the form the structure holds.
    ft.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFu);
    ft.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return ft;
}
} // namespace

TEST(CsDateTimeTest, ParseByPositionalPattern)
{
    const char* iso = "yyyy-MM-ddThh:mm:ss";
    struct Case
    {
        const char* name;
        const char* text;
        const char* pattern;
        // TRUE accepts a text that completes only one part of the pattern: "2024-03-15" under the
        // iso pattern gives midnight, while FALSE refuses it.
        BOOL eitherPart;
        bool valid;
        // Null for refused rows, where only the status is checked.
        const char* expected;
    } cases[] = {
        {"date pattern", "2024-03-15", "yyyy-MM-dd", FALSE, true, "2024-03-15T00:00:00"},
        {"full date and time", "2024-03-15T10:20:30", iso, FALSE, true, "2024-03-15T10:20:30"},
        {"date only needs the time with a t", "2024-03-15", iso, FALSE, false, nullptr},
        {"either part accepts the date", "2024-03-15", iso, TRUE, true, "2024-03-15T00:00:00"},
        {"missing seconds keep the date only", "2024-03-15T10:20", iso, TRUE, true, "2024-03-15T00:00:00"},
        {"lower-case pattern", "2024-03-15", "yyyy-mm-dd", FALSE, true, "2024-03-15T00:00:00"},
        {"month not followed by a hyphen", "15.03.2024", "dd.MM.yyyy", FALSE, true, "2024-03-15T00:00:00"},
        {"month and minute without seconds' colon", "15.03.2024 10:20:30", "dd.MM.yyyy hh:mm:ss", FALSE, true,
         "2024-03-15T10:20:30"},
        {"impossible day", "2024-02-30", "yyyy-MM-dd", FALSE, false, nullptr},
        {"hour out of range", "2024-03-15T24:00:00", iso, FALSE, false, nullptr},
        {"text too short", "2024-03", "yyyy-MM-dd", FALSE, false, nullptr},
        {"garbage", "garbage!!!", "yyyy-MM-dd", FALSE, false, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const COleDateTime result = CsDateTime::ParseEx(c.text, c.pattern, c.eitherPart);
        EXPECT_EQ(static_cast<bool>(CsDateTime::IsValid(result)), c.valid);
        if (c.expected)
        {
            EXPECT_EQ(Iso(result), c.expected);
        }
    }
    EXPECT_EQ(Iso(CsDateTime::ParseIso("2024-03-15T23:59:59")), "2024-03-15T23:59:59");
    // Parse has no such flag and is as strict as ParseEx with FALSE.
    EXPECT_TRUE(CsDateTime::IsInvalid(CsDateTime::Parse("2024-03-15", iso)));
}

TEST(CsDateTimeTest, TimeOnlyPatternLandsOnTheZeroDate)
{
    const COleDateTime time = CsDateTime::Parse("10:20:30", "hh:mm:ss");
    ASSERT_TRUE(CsDateTime::IsValid(time));
    EXPECT_EQ(time.GetHour(), 10);
    EXPECT_EQ(time.GetMinute(), 20);
    EXPECT_EQ(time.GetSecond(), 30);
    // Without a date in the pattern the value is only the fraction of a day: 10:20:30 is 37230 of
    // 86400 seconds, about 0.43.
    EXPECT_LT(time.m_dt, 1.0);
}

TEST(CsDateTimeTest, ReadNumberAtChecksBounds)
{
    // An odd starting value shows that a refused read leaves the output alone.
    int n = -7;
    EXPECT_FALSE(CsDateTime::ReadNumberAt("2024", -1, 2, n));
    // Start 3 plus length 2 would end at 5, past the 4 characters; 2 plus 2 below is an exact fit.
    EXPECT_FALSE(CsDateTime::ReadNumberAt("2024", 3, 2, n));
    EXPECT_EQ(n, -7);
    EXPECT_TRUE(CsDateTime::ReadNumberAt("2024", 2, 2, n));
    EXPECT_EQ(n, 24);
    // The four characters are "10:2": the number ends at the colon, and the read still succeeds
    // with 10.
    EXPECT_TRUE(CsDateTime::ReadNumberAt("10:20", 0, 4, n));
    EXPECT_EQ(n, 10);
}

TEST(CsDateTimeTest, ParseXmlDateTimeWithZoneDesignators)
{
    struct Case
    {
        const char* text;
        bool ok;
        // Three outcomes: valid with a zone, null when a good text names none, and invalid when
        // the text is refused.
        int zoneStatus;
        // The zone as a part of a day: +01:00 is 1/24, and in -05:30 the sign covers the minutes
        // too, -5.5/24.
        double zoneDays;
    } cases[] = {
        {"2024-03-15T10:20:30Z", true, COleDateTimeSpan::valid, 0},
        {"2024-03-15T10:20:30.123+01:00", true, COleDateTimeSpan::valid, 1.0 / 24},
        {"2024-03-15T10:20:30-05:30", true, COleDateTimeSpan::valid, -5.5 / 24},
        {"2024-03-15T10:20:30", true, COleDateTimeSpan::null, 0},
        {"2024-03-15T10:20:30+24:00", false, COleDateTimeSpan::invalid, 0},
        {"2024-03-15T10:20:30 +01:00", false, COleDateTimeSpan::invalid, 0},
        {"2024-03-15T10:20:30+01:60", false, COleDateTimeSpan::invalid, 0},
        {"2024-13-15T10:20:30Z", false, COleDateTimeSpan::invalid, 0},
        {"2024-03-15", false, COleDateTimeSpan::invalid, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        COleDateTime date;
        COleDateTimeSpan zone;
        EXPECT_EQ(static_cast<bool>(CsDateTime::ParseXmlDateTime(c.text, date, zone)), c.ok);
        EXPECT_EQ(zone.GetStatus(), c.zoneStatus);
        if (c.ok)
        {
            EXPECT_EQ(date.GetSecond(), 30);
            // The hour stays 10 for every accepted zone: the offset is returned beside the date
            // and not applied to it.
            EXPECT_EQ(date.GetHour(), 10);
            EXPECT_NEAR(zone.m_span, c.zoneDays, 1e-9);
        }
        else
        {
            // A refused text also leaves a date that is not valid, so the failure shows without
            // the return value.
            EXPECT_FALSE(CsDateTime::IsValid(date));
        }
    }
}

TEST(CsDateTimeTest, ParseWithFormatChecksTheTextsShape)
{
    struct Case
    {
        const char* text;
        const char* format;
        const char* expected;
        // The zone in seconds here, +02:00 being 7200, unlike the day fractions of
        // ParseXmlDateTime and the minutes of GetLocalZoneOffset.
        int zone;
    } cases[] = {
        {"2024-03-15", "%Y-%m-%d", "2024-03-15T00:00:00", 0},
        {"15.3.2024 7:05:09", "%e.%n.%Y %H:%M:%S", "2024-03-15T07:05:09", 0},
        {"2024-03-15T10:20:30.250+02:00", "%Y-%m-%dT%H:%M:%s%z", "2024-03-15T10:20:30", 7200},
        {"Fri, 15 Mar 2024 10:20:30 GMT", "%w, %e %b %Y %H:%M:%S %Z", "2024-03-15T10:20:30", 0},
        {"20240315", "%Y%m%d", "2024-03-15T00:00:00", 0},
        {"03/15/2024 02:05 PM", "%m/%d/%Y %h:%M %a", "2024-03-15T14:05:00", 0},
        {"garbage", "%Y-%m-%d", nullptr, 0},
        {"2024-03-15T10:20:30+2:00", "%Y-%m-%dT%H:%M:%S%z", nullptr, 0},
        {"15 Xy 2024", "%e %b %Y", nullptr, 0},
        {"2024/03/15", "%Y-%m-%d", nullptr, 0},
        {"2024-03-15x", "%Y-%m-%d", nullptr, 0},
        {"2024-02-30", "%Y-%m-%d", nullptr, 0},
        {"", "%Y-%m-%d", nullptr, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // Starts at -1, so an accepted text without a zone must have it set to 0.
        int zone = -1;
        const COleDateTime result = CsDateTime::ParseWithFormat(c.text, c.format, zone);
        if (c.expected)
        {
            EXPECT_TRUE(CsDateTime::IsValid(result));
            EXPECT_EQ(Iso(result), c.expected);
            EXPECT_EQ(zone, c.zone);
        }
        else
        {
            EXPECT_TRUE(CsDateTime::IsInvalid(result));
            // A refused text gives the value 0 beside the invalid status, not a half-read date.
            EXPECT_EQ(result.m_dt, 0);
        }
    }
}

TEST(CsDateTimeTest, FormatReplacesFields)
{
    // Month, day and time are single digits, so the results also show the leading zeros.
    const COleDateTime date = Date(2024, 3, 5, 9, 7, 3);
    EXPECT_EQ(CsDateTime::Format(date, "dd.MM.yy hh:mm"), CString("05.03.24 09:07"));
    EXPECT_EQ(CsDateTime::FormatIso(date), CString("2024-03-05T09:07:03"));
    // An invalid date gives -1 in each field and no error, so callers have to check the status
    // before formatting.
    EXPECT_EQ(CsDateTime::Format(CsDateTime::Invalid(), "yyyy-MM-dd yy"), CString("-1--1--1 -1"));
    // The offset is in minutes: 90 is 1 hour 30, and -330 is 5 hours 30 with the sign in front.
    EXPECT_EQ(CsDateTime::FormatZoneOffset(90), CString("+01:30"));
    EXPECT_EQ(CsDateTime::FormatZoneOffset(-330), CString("-05:30"));
    EXPECT_EQ(CsDateTime::FormatZoneOffset(0), CString("+00:00"));
}

TEST(CsDateTimeTest, FormatThenParseRoundTrips)
{
    for (const COleDateTime& date : {Date(1900, 1, 1), Date(2024, 2, 29, 23, 59, 59), Date(9999, 12, 31, 12)})
    {
        SCOPED_TRACE(Iso(date));
        const COleDateTime back = CsDateTime::ParseIso(CsDateTime::FormatIso(date));
        EXPECT_TRUE(CsDateTime::IsValid(back));
        // 1e-7 of a day is under 9 milliseconds, so a lost second would fail.
        EXPECT_NEAR(back.m_dt, date.m_dt, 1e-7);
    }
}

TEST(CsDateTimeTest, StatusHelpers)
{
    EXPECT_TRUE(CsDateTime::IsInvalid(CsDateTime::Invalid()));
    EXPECT_TRUE(CsDateTime::IsNull(CsDateTime::Null()));
    EXPECT_FALSE(CsDateTime::IsSet(COleDateTime(0.0)));
    // The limit lies between 4e-6 and 1e-5 of a day, about 0.35 and 0.86 seconds, so a value that
    // is almost zero still counts as not set.
    EXPECT_FALSE(CsDateTime::IsSet(COleDateTime(4e-6)));
    EXPECT_TRUE(CsDateTime::IsSet(COleDateTime(1e-5)));
    EXPECT_FALSE(CsDateTime::IsSet(CsDateTime::Invalid()));
}

TEST(CsDateTimeTest, DayWeekAndMonthBoundaries)
{
    EXPECT_EQ(Iso(CsDateTime::StartOfDay(Date(2024, 3, 15, 10, 20, 30))), "2024-03-15T00:00:00");
    // The day ends at its last whole second, not at the next midnight.
    EXPECT_EQ(Iso(CsDateTime::EndOfDay(Date(2024, 3, 15, 10, 20, 30))), "2024-03-15T23:59:59");
    // 17 March 2024 is a Sunday and still belongs to the week of Monday the 11th.
    EXPECT_EQ(Iso(CsDateTime::StartOfWeek(Date(2024, 3, 17, 15))), "2024-03-11T00:00:00");
    EXPECT_EQ(Iso(CsDateTime::StartOfWeek(Date(2024, 3, 11, 15))), "2024-03-11T00:00:00");
    EXPECT_EQ(Iso(CsDateTime::StartOfWeek(Date(2024, 3, 13))), "2024-03-11T00:00:00");
    // Gives midnight at the start of the last day, unlike EndOfDay.
    EXPECT_EQ(Iso(CsDateTime::EndOfMonth(2024, 2)), "2024-02-29T00:00:00");
    EXPECT_EQ(Iso(CsDateTime::EndOfMonth(2023, 12)), "2023-12-31T00:00:00");
    // 2100 is divisible by 100 but not by 400, so its February has 28 days.
    EXPECT_EQ(Iso(CsDateTime::EndOfMonth(Date(2100, 2, 10, 8))), "2100-02-28T00:00:00");

    // A null date passes through these functions as null and is not counted from day zero.
    const COleDateTime null = CsDateTime::Null();
    EXPECT_TRUE(CsDateTime::IsNull(CsDateTime::StartOfDay(null)));
    EXPECT_TRUE(CsDateTime::IsNull(CsDateTime::EndOfDay(null)));
    EXPECT_TRUE(CsDateTime::IsNull(CsDateTime::StartOfWeek(null)));
    EXPECT_TRUE(CsDateTime::IsNull(CsDateTime::AddDays(null, 1)));
    EXPECT_TRUE(CsDateTime::IsNull(CsDateTime::AddMonths(null, 1, FALSE)));
}

TEST(CsDateTimeTest, AddDaysKeepsTheTimeAcrossTheZeroDate)
{
    EXPECT_EQ(Iso(CsDateTime::AddDays(Date(1899, 12, 29, 12), 1)), "1899-12-30T12:00:00");
    // Before day zero the whole part counts backwards but the fraction still runs forward.
    // 1899-12-30 06:00 is 0.25; plainly subtracting 2 gives -1.75, which reads as 1899-12-29
    // 18:00, while the right value is -2.25.
    EXPECT_EQ(Iso(CsDateTime::AddDays(Date(1899, 12, 30, 6), -2)), "1899-12-28T06:00:00");
    EXPECT_EQ(Iso(CsDateTime::AddDays(Date(2024, 2, 28, 18, 30), 2)), "2024-03-01T18:30:00");
    // 9999-12-31 is the last day the type can hold.
    EXPECT_TRUE(CsDateTime::IsInvalid(CsDateTime::AddDays(Date(9999, 12, 31), 1)));
}

TEST(CsDateTimeTest, AddMonths)
{
    struct Case
    {
        COleDateTime date;
        int months;
        // Decides what happens when the target month lacks the day: 31 January plus one month is
        // 29 February with FALSE and 1 March with TRUE.
        BOOL firstOfNext;
        const char* expected;
    } cases[] = {
        {Date(2024, 1, 31), 1, FALSE, "2024-02-29T00:00:00"},
        {Date(2024, 1, 31), 1, TRUE, "2024-03-01T00:00:00"},
        {Date(2024, 3, 15), -3, FALSE, "2023-12-15T00:00:00"},
        {Date(2024, 3, 15, 10), 0, FALSE, "2024-03-15T00:00:00"},
        {Date(2024, 3, 31), 1, FALSE, "2024-04-30T00:00:00"},
        {Date(2023, 12, 31), 14, FALSE, "2025-02-28T00:00:00"},
        {Date(2024, 11, 30), 1, FALSE, "2024-12-30T00:00:00"},
        {Date(2024, 1, 31), -2, TRUE, "2023-12-01T00:00:00"},
        {Date(2024, 12, 31), -12, FALSE, "2023-12-31T00:00:00"},
        {Date(9999, 12, 1, 5), 1, FALSE, "9999-12-01T05:00:00"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(Iso(c.date) + " " + std::to_string(c.months));
        // A moved date loses its time, even with 0 months, but the row that would pass the year
        // 9999 returns its input unchanged, 05:00 included.
        EXPECT_EQ(Iso(CsDateTime::AddMonths(c.date, c.months, c.firstOfNext)), c.expected);
    }
    // The first flag sets the order. TRUE adds the day first: 30 January, 31 January, then 29
    // February. FALSE adds the month first: 29 February, then 1 March.
    EXPECT_EQ(Iso(CsDateTime::AddPeriod(Date(2024, 1, 30), 1, 1, 0, TRUE, FALSE)), "2024-02-29T00:00:00");
    EXPECT_EQ(Iso(CsDateTime::AddPeriod(Date(2024, 1, 30), 1, 1, 0, FALSE, FALSE)), "2024-03-01T00:00:00");
    // 29 February does not exist in 2025, and the last flag moves the result to the first of the
    // next month.
    EXPECT_EQ(Iso(CsDateTime::AddPeriod(Date(2024, 2, 29), 0, 0, 1, FALSE, TRUE)), "2025-03-01T00:00:00");
}

TEST(CsDateTimeTest, DifferencesInDaysAndMonths)
{
    // One day to the new year plus the 366 days of 2024.
    EXPECT_EQ(CsDateTime::DaysBetween(Date(2023, 12, 31), Date(2025, 1, 1)), 367);
    // Neither the order of the dates nor their times matter; two hours across midnight below count
    // as one day.
    EXPECT_EQ(CsDateTime::DaysBetween(Date(2025, 1, 1, 1), Date(2023, 12, 31, 23)), 367);
    EXPECT_EQ(CsDateTime::DaysBetween(Date(2024, 3, 1, 23), Date(2024, 3, 2, 1)), 1);
    EXPECT_EQ(CsDateTime::DaysBetween(Date(2024, 3, 1), CsDateTime::Invalid()), 0);

    int days = -1;
    // One month from 31 January reaches 29 February, the last day there is, and one day is left.
    EXPECT_EQ(CsDateTime::MonthsBetween(Date(2024, 1, 31), Date(2024, 3, 1), days), 1);
    EXPECT_EQ(days, 1);
    // The later date comes first: 10 January 2024 plus 14 months is 10 March 2025, and 10 days
    // remain.
    EXPECT_EQ(CsDateTime::MonthsBetween(Date(2025, 3, 20), Date(2024, 1, 10), days), 14);
    EXPECT_EQ(days, 10);
    EXPECT_EQ(CsDateTime::MonthsBetween(CsDateTime::Null(), Date(2024, 1, 10), days), 0);
    // The 10 from the call before must be cleared too.
    EXPECT_EQ(days, 0);
}

TEST(CsDateTimeTest, LocalZoneFromTzdata)
{
    ZoneGuard zone;
    zone.Use("Europe/Prague");
    // 2024-01-15 12:00 UTC is 13:00 in winter; 2024-07-15 12:00 UTC is 14:00 in summer.
    EXPECT_EQ(Iso(CsDateTime::FromFileTime(FileTimeOf(1705320000))), "2024-01-15T13:00:00");
    EXPECT_EQ(Iso(CsDateTime::FromFileTime(FileTimeOf(1721044800))), "2024-07-15T14:00:00");
    const int offset = CsDateTime::GetLocalZoneOffset();
    // The offset is that of the moment the test runs, so winter and summer values are both right.
    EXPECT_TRUE(offset == 60 || offset == 120) << offset;

    zone.Use("Asia/Kolkata");
    // A zone with a half hour and no summer time: 5 * 60 + 30.
    EXPECT_EQ(CsDateTime::GetLocalZoneOffset(), 330);
    zone.Use("UTC");
    EXPECT_EQ(CsDateTime::GetLocalZoneOffset(), 0);

    // All ones in the upper half is a time far beyond the year 9999.
    FILETIME beyond{};
    beyond.dwHighDateTime = 0xFFFFFFFFu;
    EXPECT_TRUE(CsDateTime::IsInvalid(CsDateTime::FromFileTime(beyond)));
}

TEST(CsDateTimeTest, NowAndTodayAreLocal)
{
    ZoneGuard zone;
    // In UTC the local time equals what gmtime_r returns, so the two can be compared.
    zone.Use("UTC");
    const std::time_t before = std::time(nullptr);
    const COleDateTime now = CsDateTime::Now();
    const COleDateTime today = CsDateTime::Today();
    ASSERT_TRUE(CsDateTime::IsValid(now));
    std::tm utc{};
    gmtime_r(&before, &utc);
    EXPECT_EQ(now.GetYear(), utc.tm_year + 1900);
    EXPECT_LE(today.m_dt, now.m_dt);
    // None of the three is negative in a valid date, so a sum of 0 means midnight.
    EXPECT_EQ(today.GetHour() + today.GetMinute() + today.GetSecond(), 0);
}
