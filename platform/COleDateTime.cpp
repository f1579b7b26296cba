// SPDX-License-Identifier: MIT
#include "platform/COleDateTime.h"

#include "platform/CArchive.h"
#include "platform/detail/CLocaleScope.h"

#include <cctype>
#include <cmath>
#include <string>

namespace
{
// Half of 1/86400 of a day. PartsFromDate moves a date by this much before it truncates, which
// turns truncation into rounding to the nearest second.
constexpr double kHalfSecond = 1.0 / 172800.0;
// 1 January 100 and 31 December 9999 (end of day).
constexpr double kMinDate = -657434.0;
// Day 2958465 is 31 December 9999, so this value is already midnight of 1 January 10000; operator+
// therefore treats it as an excluded bound.
constexpr double kMaxDate = 2958466.0;
// Days from 30 December 1899 to 1 January 1970.
constexpr long long kUnixEpochOffset = 25569;

bool IsLeap(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysInMonth(int y, int m)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // m indexes the table directly and must be 1 to 12; DateFromParts checks the month earlier in
    // the same condition for that reason.
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// Days since 1 January 1970 of a proleptic Gregorian date (eras of 400 years, March-based years).
long long DaysFromCivil(long long y, int m, int d)
{
    // January and February are counted with the year before, so that the leap day becomes the last
    // day of the shifted year and does not disturb the month offsets.
    y -= m <= 2 ? 1 : 0;
    // Subtracting 399 makes the division round down for negative years: year -1 falls in era -1,
    // not 0.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    // Day within the March-based year. 1 March gives 0, 1 January gives (153 * 10 + 2) / 5 = 306,
    // and 29 February gives 337 + 28 = 365.
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era has 146097 days, and 719468 is the distance from 1 March of year 0 to 1 January 1970.
    // That date has era 4 and doe 135080, so 584388 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

// Inverse of DaysFromCivil. It undoes the same steps in reverse order: era, year of the era, day
// of the March-based year, then month and day.
void CivilFromDays(long long z, int& y, int& m, int& d)
{
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    // Takes the leap days out before dividing by 365. The last term matters on the final day of an
    // era: doe 146096 gives 145999 / 365 = 399, where 146000 / 365 would give a year too many.
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
}

bool DateFromParts(int y, int mo, int d, int h, int mi, int s, DATE& out)
{
    // The order of the tests matters: the month has to be known good before DaysInMonth uses it as
    // an index.
    if (y < 100 || y > 9999 || mo < 1 || mo > 12 || d < 1 || d > DaysInMonth(y, mo) || h < 0 || h > 23 || mi < 0 ||
        mi > 59 || s < 0 || s > 59)
    {
        return false;
    }
    const double days = static_cast<double>(DaysFromCivil(y, mo, d) + kUnixEpochOffset);
    const double fraction = (h * 3600 + mi * 60 + s) / 86400.0;
    // Before day 0 the fraction still counts forward in time but is stored with the sign of the
    // day, so it is subtracted: 29 December 1899 06:00 is -1 - 0.25 = -1.25.
    out = days >= 0 ? days + fraction : days - fraction;
    return true;
}

struct Parts
{
    int year, month, day, hour, minute, second, dayOfWeek, dayOfYear;
};

// The fields of a date rounded to the nearest second.
bool PartsFromDate(DATE dt, Parts& p)
{
    // The lower bound is one day looser because 1 January 100 at 18:00 is stored as -657434.75.
    // Writing the test as a negation makes a NaN fail as well, before it reaches the integer
    // conversion.
    if (!(dt >= kMinDate - 1 && dt <= kMaxDate))
    {
        return false;
    }
    const double rounded = dt + (dt > 0 ? kHalfSecond : -kHalfSecond);
    const double whole = std::trunc(rounded);
    const auto days = static_cast<long long>(whole);
    long seconds = static_cast<long>(std::fabs(rounded - whole) * 86400.0);
    // Keeps floating-point error in the product from reaching 86400, which would come out as hour
    // 24.
    seconds = std::min(seconds, 86399L);
    CivilFromDays(days - kUnixEpochOffset, p.year, p.month, p.day);
    // Catches what the loose bounds let through, such as a moment in the last half second of 9999
    // that was rounded into the year 10000.
    if (p.year < 100 || p.year > 9999)
    {
        return false;
    }
    p.hour = static_cast<int>(seconds / 3600);
    p.minute = static_cast<int>(seconds / 60 % 60);
    p.second = static_cast<int>(seconds % 60);
    // 1 January 1970 was a Thursday (day 5 counting Sunday as 1).
    const long long unixDays = days - kUnixEpochOffset;
    // The inner remainder is negative for days before 1970, so 7 is added and the remainder taken
    // again. 30 December 1899 is day -25569: -25565 % 7 = -1, then 6, then 7 for Saturday.
    p.dayOfWeek = static_cast<int>(((unixDays + 4) % 7 + 7) % 7) + 1;
    p.dayOfYear = static_cast<int>(unixDays - DaysFromCivil(p.year, 1, 1)) + 1;
    return true;
}

// Reads an unsigned number of 1 to maxDigits digits at s[i].
bool ReadNumber(const std::string& s, std::size_t& i, int maxDigits, int& value, int& digits)
{
    value = 0;
    digits = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) && digits < maxDigits)
    {
        value = value * 10 + (s[i] - '0');
        ++i;
        ++digits;
    }
    // A digit left over after maxDigits makes the read fail instead of splitting the number. i has
    // moved even on failure, so callers that want to try another form must restore it.
    return digits > 0 && (i == s.size() || !std::isdigit(static_cast<unsigned char>(s[i])));
}

int ExpandYear(int year, int digits)
{
    if (digits <= 2)
    {
        // Decided by the digits typed, not by the value: "29" becomes 2029 and "30" becomes 1930,
        // while "0029" stays 29 and is later refused as a year below 100.
        return year < 30 ? 2000 + year : 1900 + year;
    }
    return year;
}

// M/D/Y, Y-M-D or Y/M/D at s[i].
bool ParseDatePart(const std::string& s, std::size_t& i, int& y, int& m, int& d)
{
    int a = 0;
    int b = 0;
    int c = 0;
    int na = 0;
    int nb = 0;
    int nc = 0;
    if (!ReadNumber(s, i, 4, a, na) || i >= s.size() || (s[i] != '/' && s[i] != '-'))
    {
        return false;
    }
    const char sep = s[i++];
    if (!ReadNumber(s, i, 2, b, nb) || i >= s.size() || s[i] != sep)
    {
        return false;
    }
    ++i;
    if (!ReadNumber(s, i, 4, c, nc))
    {
        return false;
    }
    // More than two leading digits mean that the year comes first. The last number was read with
    // up to four digits because it could have been a year, so as a day it is checked again here.
    if (na > 2)
    {
        y = a;
        m = b;
        d = c;
        return nc <= 2;
    }
    // With the year last, only slashes are accepted: "3/15/2024" is read and "3-15-2024" is not.
    if (sep != '/')
    {
        return false;
    }
    m = a;
    d = b;
    y = ExpandYear(c, nc);
    return true;
}

bool ParseTimePart(const std::string& s, std::size_t& i, int& h, int& mi, int& sec)
{
    int n = 0;
    if (!ReadNumber(s, i, 2, h, n) || i >= s.size() || s[i] != ':')
    {
        return false;
    }
    ++i;
    if (!ReadNumber(s, i, 2, mi, n) || n != 2)
    {
        return false;
    }
    sec = 0;
    if (i < s.size() && s[i] == ':')
    {
        ++i;
        if (!ReadNumber(s, i, 2, sec, n) || n != 2)
        {
            return false;
        }
    }
    std::size_t j = i;
    while (j < s.size() && s[j] == ' ')
    {
        ++j;
    }
    if (j < s.size() && (std::toupper(static_cast<unsigned char>(s[j])) == 'A' ||
                         std::toupper(static_cast<unsigned char>(s[j])) == 'P'))
    {
        if (j + 1 >= s.size() || std::toupper(static_cast<unsigned char>(s[j + 1])) != 'M' || h < 1 || h > 12)
        {
            return false;
        }
        const bool pm = std::toupper(static_cast<unsigned char>(s[j])) == 'P';
        // Hour 12 is the start of its half day: 12 AM becomes 0, 12 PM becomes 12 and 1 PM becomes
        // 13.
        h = h % 12 + (pm ? 12 : 0);
        i = j + 2;
    }
    return true;
}
} // namespace

COleDateTime::COleDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec)
{
    SetDateTime(nYear, nMonth, nDay, nHour, nMin, nSec);
}

COleDateTime::COleDateTime(std::time_t timeSrc)
{
    std::tm t{};
    if (localtime_r(&timeSrc, &t) == nullptr)
    {
        m_dt = 0;
        m_status = invalid;
        return;
    }
    // tm_sec can be 60 in a leap second, which DateFromParts would refuse, so it is held at 59.
    SetDateTime(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, std::min(t.tm_sec, 59));
}

COleDateTime COleDateTime::GetCurrentTime()
{
    return COleDateTime(std::time(nullptr));
}

int COleDateTime::SetDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec)
{
    DATE dt = 0;
    if (DateFromParts(nYear, nMonth, nDay, nHour, nMin, nSec, dt))
    {
        m_dt = dt;
        m_status = valid;
        return 0;
    }
    m_dt = 0;
    m_status = invalid;
    return 1;
}

int COleDateTime::SetDate(int nYear, int nMonth, int nDay)
{
    return SetDateTime(nYear, nMonth, nDay, 0, 0, 0);
}

int COleDateTime::SetTime(int nHour, int nMin, int nSec)
{
    // 30 December 1899 is day 0, so the stored value is the bare fraction: 06:00 gives 0.25.
    return SetDateTime(1899, 12, 30, nHour, nMin, nSec);
}

// clang-format off
int COleDateTime::GetYear() const { Parts p{}; return m_status == valid && PartsFromDate(m_dt, p) ? p.year : -1; }
// The status is tested first, so the stored number is decoded only for a valid date. Nothing is
// cached, and each getter decodes again.
int COleDateTime::GetMonth() const { Parts p{}; return m_status == valid && PartsFromDate(m_dt, p) ? p.month : -1; }
int COleDateTime::GetDay() const { Parts p{}; return m_status == valid && PartsFromDate(m_dt, p) ? p.day : -1; }
int COleDateTime::GetHour() const { Parts p{}; return m_status == valid && PartsFromDate(m_dt, p) ? p.hour : -1; }
int COleDateTime::GetMinute() const { Parts p{}; return m_status == valid && PartsFromDate(m_dt, p) ? p.minute : -1; }
int COleDateTime::GetSecond() const { Parts p{}; return m_status == valid && PartsFromDate(m_dt, p) ? p.second : -1; }
int COleDateTime::GetDayOfWeek() const { Parts p{}; return m_status == valid && PartsFromDate(m_dt, p) ? p.dayOfWeek : -1; }
int COleDateTime::GetDayOfYear() const { Parts p{}; return m_status == valid && PartsFromDate(m_dt, p) ? p.dayOfYear : -1; }
// clang-format on

bool COleDateTime::ParseDateTime(LPCTSTR lpszDate, DWORD dwFlags, LCID /*lcid*/)
{
    // Set before any test, so every early return leaves the value 0 and the status invalid. Only
    // SetDateTime at the end can make the date valid.
    m_dt = 0;
    m_status = invalid;
    if (lpszDate == nullptr)
    {
        return false;
    }
    std::string s(lpszDate);
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && isBlank(s.back()))
    {
        s.pop_back();
    }
    std::size_t i = 0;
    while (i < s.size() && isBlank(s[i]))
    {
        ++i;
    }
    int y = 1899;
    int mo = 12;
    int d = 30;
    int h = 0;
    int mi = 0;
    int sec = 0;
    std::size_t start = i;
    const bool hasDate = ParseDatePart(s, i, y, mo, d);
    if (!hasDate)
    {
        // ParseDatePart may have moved i and written some fields before it failed. Both are reset
        // so that "12:30", whose 12 was tried as a month, is read again as a time.
        i = start;
        y = 1899;
        mo = 12;
        d = 30;
    }
    while (i < s.size() && isBlank(s[i]))
    {
        ++i;
    }
    start = i;
    bool hasTime = i < s.size() && ParseTimePart(s, i, h, mi, sec);
    if (!hasTime)
    {
        i = start;
        h = mi = sec = 0;
    }
    // Text left over is an error, which also refuses a time written before a date.
    if ((!hasDate && !hasTime) || i != s.size())
    {
        return false;
    }
    // The unwanted half is replaced before SetDateTime checks the ranges, so its numbers need not
    // form a real date or time. When both flags are set, the time wins.
    if ((dwFlags & VAR_TIMEVALUEONLY) != 0)
    {
        y = 1899;
        mo = 12;
        d = 30;
    }
    else if ((dwFlags & VAR_DATEVALUEONLY) != 0)
    {
        h = mi = sec = 0;
    }
    return SetDateTime(y, mo, d, h, mi, sec) == 0;
}

CString COleDateTime::Format(LPCTSTR pFormat) const
{
    if (m_status == null)
    {
        return CString();
    }
    Parts p{};
    if (m_status != valid || !PartsFromDate(m_dt, p))
    {
        return CString("Invalid DateTime");
    }
    std::tm t{};
    t.tm_year = p.year - 1900;
    t.tm_mon = p.month - 1;
    t.tm_mday = p.day;
    t.tm_hour = p.hour;
    t.tm_min = p.minute;
    t.tm_sec = p.second;
    t.tm_wday = p.dayOfWeek - 1;
    t.tm_yday = p.dayOfYear - 1;
    t.tm_isdst = -1;
    // Windows spells "no leading zeros" %#d; the C library spells it %-d.
    std::string format(pFormat != nullptr ? pFormat : "");
    // The character after each % is skipped, so in "%%#d" the second % does not start a code and
    // the # stays as text.
    for (std::size_t k = 0; k + 1 < format.size(); ++k)
    {
        if (format[k] == '%')
        {
            if (format[k + 1] == '#')
            {
                format[k + 1] = '-';
            }
            ++k;
        }
    }
    if (format.empty())
    {
        return CString();
    }
    std::string out(256, '\0');
    std::size_t n = 0;
    {
        platform_detail::CLocaleScope cLocale;
        // strftime returns 0 both for a buffer that is too small and for an empty result, so the
        // doubling stops at 65536 bytes. If that is still too small, the text is empty.
        while ((n = std::strftime(out.data(), out.size(), format.c_str(), &t)) == 0 && out.size() < 65536)
        {
            out.resize(out.size() * 2);
        }
    }
    out.resize(n);
    return CString(out);
}

double COleDateTime::DoubleFromDate(DATE date)
{
    if (date >= 0)
    {
        return date;
    }
    // For -1.25, ceil gives -1 and the result is -1 + 0.25 = -0.75, a quarter of a day after the
    // start of day -1.
    const double whole = std::ceil(date);
    return whole - (date - whole);
}

DATE COleDateTime::DateFromDouble(double value)
{
    if (value >= 0)
    {
        return value;
    }
    // For -0.75, floor gives -1 and the result is -1 - 0.25 = -1.25, undoing DoubleFromDate.
    const double whole = std::floor(value);
    return whole + (whole - value);
}

COleDateTime COleDateTime::operator+(const COleDateTimeSpan& dateSpan) const
{
    COleDateTime result;
    if (m_status == null || dateSpan.GetStatus() == COleDateTimeSpan::null)
    {
        result.m_status = null;
        return result;
    }
    if (m_status != valid || dateSpan.GetStatus() != COleDateTimeSpan::valid)
    {
        result.m_status = invalid;
        return result;
    }
    // The sum is formed on the straight line because stored negative dates run backwards within a
    // day. -1.25 plus half a day is -0.75 + 0.5 = -0.25, stored as -1.75: 29 December 1899 18:00.
    result.m_dt = DateFromDouble(DoubleFromDate(m_dt) + dateSpan.m_span);
    if (!(result.m_dt >= kMinDate && result.m_dt < kMaxDate))
    {
        result.m_dt = 0;
        result.m_status = invalid;
    }
    return result;
}

COleDateTime COleDateTime::operator-(const COleDateTimeSpan& dateSpan) const
{
    return *this + (-dateSpan);
}

COleDateTime& COleDateTime::operator+=(const COleDateTimeSpan& dateSpan)
{
    *this = *this + dateSpan;
    return *this;
}

COleDateTime& COleDateTime::operator-=(const COleDateTimeSpan& dateSpan)
{
    *this = *this - dateSpan;
    return *this;
}

COleDateTimeSpan COleDateTime::operator-(const COleDateTime& date) const
{
    COleDateTimeSpan result;
    if (m_status == null || date.m_status == null)
    {
        result.SetStatus(COleDateTimeSpan::null);
        return result;
    }
    if (m_status != valid || date.m_status != valid)
    {
        result.SetStatus(COleDateTimeSpan::invalid);
        return result;
    }
    return COleDateTimeSpan(DoubleFromDate(m_dt) - DoubleFromDate(date.m_dt));
}

bool COleDateTime::operator<(const COleDateTime& date) const
{
    // Stored values cannot be compared directly: -1.75 is later than -1.25 on the same day. The
    // status plays no part here.
    return DoubleFromDate(m_dt) < DoubleFromDate(date.m_dt);
}

COleDateTimeSpan::COleDateTimeSpan(double dblSpanSrc) : m_span(dblSpanSrc)
{
    CheckRange();
}

COleDateTimeSpan::COleDateTimeSpan(LONG lDays, int nHours, int nMins, int nSecs)
{
    SetDateTimeSpan(lDays, nHours, nMins, nSecs);
}

void COleDateTimeSpan::SetDateTimeSpan(LONG lDays, int nHours, int nMins, int nSecs)
{
    m_span = lDays + nHours / 24.0 + nMins / 1440.0 + nSecs / 86400.0;
    // Must come before CheckRange, which can only turn the status to invalid and never back.
    m_status = valid;
    CheckRange();
}

void COleDateTimeSpan::CheckRange()
{
    // Written as a negation so that a NaN span also becomes invalid.
    if (!(m_span >= -kMaxDays && m_span <= kMaxDays))
    {
        m_status = invalid;
    }
}

namespace
{
long long TotalSeconds(double span)
{
    // Rounding the whole span once, before it is split, keeps the parts consistent: 23:59:59.7
    // becomes one day and zero hours, minutes and seconds.
    return std::llround(span * 86400.0);
}
} // namespace

LONG COleDateTimeSpan::GetDays() const
{
    return static_cast<LONG>(TotalSeconds(m_span) / 86400);
}

LONG COleDateTimeSpan::GetHours() const
{
    // Integer division and remainder truncate toward zero, so every part keeps the sign of the
    // span: -1.5 days is -129600 seconds, giving -1 day and -12 hours.
    return static_cast<LONG>(TotalSeconds(m_span) / 3600 % 24);
}

LONG COleDateTimeSpan::GetMinutes() const
{
    return static_cast<LONG>(TotalSeconds(m_span) / 60 % 60);
}

LONG COleDateTimeSpan::GetSeconds() const
{
    return static_cast<LONG>(TotalSeconds(m_span) % 60);
}

COleDateTimeSpan COleDateTimeSpan::operator+(const COleDateTimeSpan& other) const
{
    COleDateTimeSpan result;
    if (m_status == null || other.m_status == null)
    {
        result.m_status = null;
    }
    else if (m_status != valid || other.m_status != valid)
    {
        result.m_status = invalid;
    }
    else
    {
        // Going through the constructor applies the range check to the sum.
        result = COleDateTimeSpan(m_span + other.m_span);
    }
    return result;
}

COleDateTimeSpan COleDateTimeSpan::operator-(const COleDateTimeSpan& other) const
{
    return *this + (-other);
}

COleDateTimeSpan COleDateTimeSpan::operator-() const
{
    COleDateTimeSpan result(*this);
    result.m_span = -m_span;
    return result;
}

CArchive& operator<<(CArchive& ar, const COleDateTime& date)
{
    return ar << static_cast<LONG>(date.m_status) << date.m_dt;
}

CArchive& operator>>(CArchive& ar, COleDateTime& date)
{
    LONG status = 0;
    ar >> status >> date.m_dt;
    // A number outside valid to null is not cast to the enum but read as invalid; a date stored
    // with status error (-1) therefore comes back as invalid.
    date.m_status = status >= COleDateTime::valid && status <= COleDateTime::null
                        ? static_cast<COleDateTime::DateTimeStatus>(status)
                        : COleDateTime::invalid;
    return ar;
}

CArchive& operator<<(CArchive& ar, const COleDateTimeSpan& span)
{
    return ar << static_cast<LONG>(span.m_status) << span.m_span;
}

CArchive& operator>>(CArchive& ar, COleDateTimeSpan& span)
{
    LONG status = 0;
    ar >> status >> span.m_span;
    span.m_status = status >= COleDateTimeSpan::valid && status <= COleDateTimeSpan::null
                        ? static_cast<COleDateTimeSpan::DateTimeSpanStatus>(status)
                        : COleDateTimeSpan::invalid;
    return ar;
}
