// SPDX-License-Identifier: MIT
#include "common/CsDateTime.h"

#include <Poco/DateTime.h>
#include <Poco/DateTimeParser.h>
#include <Poco/Exception.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>

namespace
{
// Reads, writes and calculates with OLE dates, whose value is a day count with the time as its
// fraction. Positional parsing runs through ParseEx, which reads the date and time parts
// separately and then settles the status. XML texts and POCO formats first pass a TextScanner
// shape check, because the readers behind it accept almost anything. Calendar arithmetic splits a
// date into fields and rebuilds it in MakeDate, while AddDays works on the number itself. Failure
// travels in the date's status, so callers test that before using the value. This constant is half
// a second in days, 0.5 / 86400.
constexpr double kHalfSecond = 5.787037037037037e-6;
// The OLE date range: 1 January 100 to 31 December 9999 23:59:59.
constexpr double kMinDate = -657434.0;
// The fraction lies between 23:59:59 (0.999988) and the next midnight, so the last second of the
// range still passes a "greater than" test.
constexpr double kMaxDate = 2958465.99999;
// 100-nanosecond intervals between 1601-01-01 (FILETIME) and 1970-01-01 (time_t).
constexpr long long kFileTimeUnixEpoch = 116444736000000000LL;
constexpr long long kFileTimeTicksPerSecond = 10000000LL;

// Gregorian rule: 2024 and 2000 are leap years, 1900 is not, because a century counts only when
// divisible by 400.
bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Gives 0 for a month outside 1-12, which also keeps the table index in range.
int DaysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
    {
        return 0;
    }
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

// Ordinal of the day within its year, counted from 1: 1 March 2024 gives 1 + 31 + 29 = 61. The day
// itself is not checked, so the fields must come from a real date.
int DayOfYear(int year, int month, int day)
{
    int result = day;
    for (int m = 1; m < month; ++m)
    {
        result += DaysInMonth(year, m);
    }
    return result;
}

// Common way from fields to a date. Fields that SetDateTime refuses, such as 30 February, give
// Invalid() with value 0, so no half-set value gets out.
COleDateTime MakeDate(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    COleDateTime date;
    if (date.SetDateTime(year, month, day, hour, minute, second) != 0)
    {
        return CsDateTime::Invalid();
    }
    return date;
}

// The positional pattern's month is an "mm" with no colon beside it; the minute is the "mm" next to a colon.
int FindPatternField(const std::string& lowerPattern, bool minute)
{
    // In "yyyy-mm-dd hh:mm:ss" the "mm" at 5 has no colon beside it and is the month; the one at
    // 14 has two and is the minute. Without a match the result is -1, which ReadNumberAt turns
    // into a failed read.
    for (size_t pos = lowerPattern.find("mm"); pos != std::string::npos; pos = lowerPattern.find("mm", pos + 1))
    {
        const bool colonBefore = pos > 0 && lowerPattern[pos - 1] == ':';
        const bool colonAfter = pos + 2 < lowerPattern.size() && lowerPattern[pos + 2] == ':';
        if ((colonBefore || colonAfter) == minute)
        {
            return static_cast<int>(pos);
        }
    }
    return -1;
}

// Walks a text with the small set of matchers the date shapes need. std::regex is avoided here: besides its cost,
// GCC 12 reports false maybe-uninitialized warnings from its instantiations in sanitizer builds.
class TextScanner
{
public:
    explicit TextScanner(std::string_view text) : m_text(text) {}

    size_t Pos() const { return m_iPos; }
    bool AtEnd() const { return m_iPos == m_text.size(); }
    // Cannot throw, because no matcher moves the position beyond the end of the text.
    std::string_view Rest() const { return m_text.substr(m_iPos); }

    bool Char(char c)
    {
        if (m_iPos < m_text.size() && m_text[m_iPos] == c)
        {
            ++m_iPos;
            return true;
        }
        return false;
    }
    bool OneOf(std::string_view set)
    {
        if (m_iPos < m_text.size() && set.find(m_text[m_iPos]) != std::string_view::npos)
        {
            ++m_iPos;
            return true;
        }
        return false;
    }
    // Looks without consuming. With ahead = 1 a caller can check that a digit follows a separator
    // before it takes the separator.
    bool PeekOneOf(std::string_view set, size_t ahead = 0) const
    {
        return m_iPos + ahead < m_text.size() && set.find(m_text[m_iPos + ahead]) != std::string_view::npos;
    }
    // Greedy: up to max characters of the class, at least min.
    template <class Pred> bool Run(Pred pred, size_t min, size_t max)
    {
        // The position moves only on success, so a failed run leaves the scanner where it was.
        // Matchers chained with && do not rewind: what the earlier ones consumed stays consumed.
        size_t n = 0;
        while (n < max && m_iPos + n < m_text.size() && pred(static_cast<unsigned char>(m_text[m_iPos + n])))
        {
            ++n;
        }
        if (n < min)
        {
            return false;
        }
        m_iPos += n;
        return true;
    }
    bool Digits(size_t min, size_t max) { return Run(IsAsciiDigit, min, max); }
    bool Letters(size_t min, size_t max) { return Run(IsAsciiLetter, min, max); }
    size_t Spaces()
    {
        const size_t before = m_iPos;
        Run(IsAsciiSpace, 0, std::string_view::npos);
        return m_iPos - before;
    }

    // Plain range checks, independent of the C locale; bytes of multi-byte UTF-8 characters belong
    // to none of the three classes.
    static bool IsAsciiDigit(unsigned char c) { return c >= '0' && c <= '9'; }
    static bool IsAsciiLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool IsAsciiSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

private:
    // A view and not a copy: the scanned text must outlive the scanner and stay unchanged
    // meanwhile.
    std::string_view m_text;
    size_t m_iPos = 0;
};

// The largest size_t, so a run with this maximum is limited only by the end of the text.
constexpr size_t kUnbounded = std::string_view::npos;

// "+hh:mm" or "-hh:mm" as POCO writes and reads it (the colon optional).
bool ScanZoneOffset(TextScanner& scan)
{
    // No sign means no offset, which is a success: the zone may be just a name or absent. Once a
    // sign is there, four digits must follow, so "+0100" and "+01:00" pass and "+1" fails.
    if (!scan.PeekOneOf("+-"))
    {
        return true;
    }
    scan.OneOf("+-");
    if (!scan.Digits(2, 2))
    {
        return false;
    }
    scan.Char(':');
    return scan.Digits(2, 2);
}

// Whether the text has the shape a POCO DateTimeParser format stands for. POCO skips anything that is not a digit
// before a numeric field and ignores the format's literal characters, so it accepts almost any text (even "garbage"
// for "%Y-%m-%d"); the shape is checked first. Fields are matched greedily, as POCO reads them.
bool HasPocoShape(const std::string& text, const std::string& format)
{
    TextScanner scan(text);
    scan.Spaces();
    for (size_t i = 0; i < format.size(); ++i)
    {
        const char c = format[i];
        // A literal character must appear as it stands. White space in the format stands for one
        // or more white space characters in the text, and a lone '%' at the format's end counts as
        // a literal.
        if (c != '%' || i + 1 == format.size())
        {
            const bool ok = TextScanner::IsAsciiSpace(static_cast<unsigned char>(c)) ? scan.Spaces() > 0 : scan.Char(c);
            if (!ok)
            {
                return false;
            }
            continue;
        }
        bool ok = true;
        // The increment steps onto the specifier letter, and the loop's own increment then moves
        // past it. Fields never give characters back: for "%H%M" the text "12" fails, because the
        // hour takes both digits and none is left for the minute.
        switch (format[++i])
        {
        case 'w':
        case 'W':
            ok = scan.Letters(1, kUnbounded);
            break;
        case 'b':
        case 'B':
            ok = scan.Letters(3, kUnbounded);
            break;
        case 'e':
        case 'f':
        case 'o':
            // One padding blank is optional here, so both " 5" and "5" fit.
            scan.Char(' ');
            ok = scan.Digits(1, 2);
            break;
        case 'd':
        case 'm':
        case 'n':
        case 'H':
        case 'h':
        case 'M':
        case 'S':
            ok = scan.Digits(1, 2);
            break;
        case 'y':
            ok = scan.Digits(2, 2);
            break;
        case 'Y':
            ok = scan.Digits(4, 4);
            break;
        case 'r':
            ok = scan.Digits(2, 4);
            break;
        case 'a':
        case 'A':
            ok = scan.OneOf("AaPp") && scan.OneOf("Mm");
            break;
        case 's':
            ok = scan.Digits(1, 2);
            // The separator is taken only when a digit follows it. In "30." the dot stays in the
            // text and has to match whatever the format has next.
            if (ok && scan.PeekOneOf(".,") && scan.PeekOneOf("0123456789", 1))
            {
                scan.OneOf(".,");
                scan.Digits(1, kUnbounded);
            }
            break;
        case 'i':
            ok = scan.Digits(1, 3);
            break;
        case 'c':
            ok = scan.Digits(1, 1);
            break;
        case 'F':
            ok = scan.Digits(1, kUnbounded);
            break;
        case 'z':
        case 'Z':
            // Each part is optional: blanks, a name of up to four letters such as "GMT", then an
            // offset. An empty rest therefore fits as well.
            scan.Spaces();
            scan.Letters(0, 4);
            ok = ScanZoneOffset(scan);
            break;
        case '%':
            ok = scan.Char('%');
            break;
        default:
            break;
        }
        if (!ok)
        {
            return false;
        }
    }
    // Trailing white space is allowed, but any other leftover character refuses the text.
    scan.Spaces();
    return scan.AtEnd();
}

COleDateTime FromTm(const std::tm& tm)
{
    // std::tm counts years from 1900 and months from 0, hence the two corrections.
    return MakeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}
} // namespace

COleDateTime CsDateTime::Parse(const CString& text, const CString& pattern)
{
    return ParseEx(text, pattern, FALSE);
}

// Reads both parts independently and keeps the value of whatever was read, even when the status
// ends up invalid. With "yyyy-MM-ddThh:mm:ss" the text "2024-03-15" yields that day with status
// invalid, because the time is missing; with eitherPart set it is valid, at midnight.
COleDateTime CsDateTime::ParseEx(const CString& text, const CString& pattern, BOOL eitherPart)
{
    CString lower(pattern);
    // The part readers search for lower-case field names, so the pattern has to be lowered before
    // either of them is called.
    lower.MakeLower();
    const bool needsBoth = lower.Find('t') >= 0;

    COleDateTime date;
    COleDateTime time;
    bool dateRead = ParseDatePart(text, lower, date);
    bool timeRead = ParseTimePart(text, lower, time);

    COleDateTime result;
    // Gives a defined value of 0 for the case that neither part can be read.
    result.m_dt = 0;
    if (dateRead && timeRead)
    {
        // Combined by fields: an OLE date before the zero date does not take a time by adding its fraction.
        result = MakeDate(date.GetYear(), date.GetMonth(), date.GetDay(), time.GetHour(), time.GetMinute(),
                          time.GetSecond());
    }
    else if (dateRead)
    {
        result = date;
    }
    else if (timeRead)
    {
        result = time;
    }

    if (eitherPart && (dateRead || timeRead))
    {
        dateRead = timeRead = true;
    }
    const bool ok = needsBoth ? (dateRead && timeRead) : (dateRead || timeRead);
    // Set last, because the assignments above bring their own status along, and a date read alone
    // would otherwise count as valid even where both parts are required.
    result.SetStatus(ok ? COleDateTime::valid : COleDateTime::invalid);
    return result;
}

COleDateTime CsDateTime::ParseIso(const CString& text)
{
    return Parse(text, "yyyy-MM-ddThh:mm:ss");
}

BOOL CsDateTime::ParseDatePart(const CString& text, const CString& lowerPattern, COleDateTime& date)
{
    int year = 0;
    int month = 0;
    int day = 0;
    if (!ReadNumberAt(text, lowerPattern.Find("yyyy"), 4, year) ||
        !ReadNumberAt(text, FindPatternField(lowerPattern.Str(), false), 2, month) ||
        !ReadNumberAt(text, lowerPattern.Find("dd"), 2, day))
    {
        return FALSE;
    }
    // ReadNumberAt checks no ranges; SetDate does, and it refuses a month of 13 or a day of 0.
    return date.SetDate(year, month, day) == 0 && date.GetStatus() == COleDateTime::valid;
}

BOOL CsDateTime::ParseTimePart(const CString& text, const CString& lowerPattern, COleDateTime& time)
{
    int hour = 0;
    int minute = 0;
    int second = 0;
    // The hour is read from four characters: atoi stops at the colon, so "10:20" gives 10.
    if (!ReadNumberAt(text, lowerPattern.Find("hh"), 4, hour) ||
        !ReadNumberAt(text, FindPatternField(lowerPattern.Str(), true), 2, minute) ||
        !ReadNumberAt(text, lowerPattern.Find("ss"), 2, second))
    {
        return FALSE;
    }
    return time.SetTime(hour, minute, second) == 0 && time.GetStatus() == COleDateTime::valid;
}

// Success only says that the characters are there. A field without a leading number reads as 0, so
// range checks are left to the caller. On failure number keeps its value.
BOOL CsDateTime::ReadNumberAt(const CString& text, int pos, int length, int& number)
{
    if (pos < 0 || length < 0 || text.GetLength() < pos + length)
    {
        return FALSE;
    }
    number = std::atoi(text.Mid(pos, length).GetString());
    return TRUE;
}

// Checks the fixed shape, lets ParseIso read the values and hands the rest to ParseZoneDesignator.
// A text without a designator succeeds with a zone of status null, so callers must look at the
// zone's status before using it as an offset.
BOOL CsDateTime::ParseXmlDateTime(const CString& text, COleDateTime& date, COleDateTimeSpan& zone)
{
    date = Invalid();
    zone = COleDateTimeSpan();
    zone.SetStatus(COleDateTimeSpan::invalid);

    // "yyyy-MM-ddThh:mm:ss" with an optional fraction of 1 to 9 digits; the rest is the zone designator.
    TextScanner scan(text.Str());
    // Needed because ParseIso reads by position only and would not notice wrong separators. The
    // chain stops at its first mismatch.
    const bool shaped = scan.Digits(4, 4) && scan.Char('-') && scan.Digits(2, 2) && scan.Char('-') &&
                        scan.Digits(2, 2) && scan.Char('T') && scan.Digits(2, 2) && scan.Char(':') &&
                        scan.Digits(2, 2) && scan.Char(':') && scan.Digits(2, 2);
    if (!shaped)
    {
        return FALSE;
    }
    // A dot without a digit, or a tenth digit of the fraction, is left over for the zone
    // designator and makes the text fail there.
    if (scan.PeekOneOf(".") && scan.PeekOneOf("0123456789", 1))
    {
        scan.Char('.');
        scan.Digits(1, 9);
    }
    // The fraction may be part of this text: the pattern covers the first 19 characters and
    // whatever follows is not read.
    date = ParseIso(text.Left(static_cast<int>(scan.Pos())));
    if (date.GetStatus() != COleDateTime::valid)
    {
        return FALSE;
    }
    const CString designator(scan.Rest());
    if (designator.IsEmpty())
    {
        zone.SetStatus(COleDateTimeSpan::null);
        return TRUE;
    }
    if (!ParseZoneDesignator(designator, zone))
    {
        // A bad zone spoils the whole result. Only the status changes; the clock time already read
        // stays in the date.
        date.SetStatus(COleDateTime::invalid);
        return FALSE;
    }
    return zone.GetStatus() != COleDateTimeSpan::invalid;
}

BOOL CsDateTime::ParseZoneDesignator(const CString& text, COleDateTimeSpan& zone)
{
    zone = COleDateTimeSpan();
    // Set before any check, so each refusal below leaves the zone invalid.
    zone.SetStatus(COleDateTimeSpan::invalid);
    const std::string& str = text.Str();
    if (str == "Z" || str == "z")
    {
        zone = COleDateTimeSpan(0, 0, 0, 0);
        return TRUE;
    }
    // "+hh:mm" or "-hh:mm", hours 00-23, minutes 00-59, nothing else.
    auto digit = [&str](size_t i) { return str[i] - '0'; };
    TextScanner scan(str);
    if (!(scan.OneOf("+-") && scan.Digits(2, 2) && scan.Char(':') && scan.Digits(2, 2) && scan.AtEnd()))
    {
        return FALSE;
    }
    // The indexes are in range only because the scan above has fixed the text at exactly six
    // characters, with the colon at index 3.
    const int hours = digit(1) * 10 + digit(2);
    const int minutes = digit(4) * 10 + digit(5);
    if (hours > 23 || minutes > 59)
    {
        return FALSE;
    }
    // The offset as a fraction of a day: "-05:30" is 330 minutes, 330 / 1440 = 0.22917, and the
    // span gets the negative value.
    const double fraction = (hours * 60 + minutes) / (24.0 * 60.0);
    zone = COleDateTimeSpan(str[0] == '-' ? -fraction : fraction);
    return TRUE;
}

COleDateTime CsDateTime::ParseWithFormat(const CString& text, const CString& format)
{
    int zoneDifferential = 0;
    return ParseWithFormat(text, format, zoneDifferential);
}

// The shape check must come before tryParse, which by itself accepts texts that do not fit.
// zoneDifferential is written only after POCO has succeeded; a refused text leaves the caller's
// value alone, and the shorter overload therefore starts it at 0.
COleDateTime CsDateTime::ParseWithFormat(const CString& text, const CString& format, int& zoneDifferential)
{
    if (!HasPocoShape(text.Str(), format.Str()))
    {
        return Invalid();
    }
    try
    {
        Poco::DateTime parsed;
        int tzd = 0;
        if (!Poco::DateTimeParser::tryParse(format.Str(), text.Str(), parsed, tzd))
        {
            return Invalid();
        }
        zoneDifferential = tzd;
        return MakeDate(parsed.year(), parsed.month(), parsed.day(), parsed.hour(), parsed.minute(), parsed.second());
    }
    catch (...)
    {
        // Turns an exception from the parser into the same result as a refused text.
        return Invalid();
    }
}

// Replaces the field names one after another. Unlike parsing, letter case matters here: "MM" is
// the month and "mm" the minute. The inserted values hold only digits or a minus sign, so a later
// replacement cannot hit an earlier result.
CString CsDateTime::Format(const COleDateTime& date, const CString& pattern)
{
    const bool valid = date.GetStatus() == COleDateTime::valid;
    auto field = [valid](int value)
    {
        CString text;
        text.Format("%02d", valid ? value : -1);
        return text;
    };
    const CString year = field(date.GetYear());
    CString result(pattern);
    // Must come before "yy", which would otherwise match twice inside "yyyy" and print the short
    // year two times.
    result.Replace("yyyy", year);
    result.Replace("yy", year.Right(2));
    result.Replace("MM", field(date.GetMonth()));
    result.Replace("dd", field(date.GetDay()));
    result.Replace("hh", field(date.GetHour()));
    result.Replace("mm", field(date.GetMinute()));
    result.Replace("ss", field(date.GetSecond()));
    return result;
}

CString CsDateTime::FormatIso(const COleDateTime& date)
{
    return Format(date, "yyyy-MM-ddThh:mm:ss");
}

CString CsDateTime::FormatZoneOffset(int minutes)
{
    // The sign is written separately, since it would be lost in the division for offsets under an
    // hour: -30 gives "-00:30", although -30 / 60 is 0.
    const int magnitude = std::abs(minutes);
    CString text;
    text.Format("%c%.2d:%.2d", minutes < 0 ? '-' : '+', magnitude / 60, magnitude % 60);
    return text;
}

int CsDateTime::GetLocalZoneOffset()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr)
    {
        return 0;
    }
    // tm_gmtoff is in seconds east of UTC: 19800 gives 330 minutes. The failure value 0 above
    // looks the same as UTC to the caller.
    return static_cast<int>(local.tm_gmtoff / 60);
}

COleDateTime CsDateTime::FromFileTime(const FILETIME& fileTime)
{
    const unsigned long long ticks =
        (static_cast<unsigned long long>(fileTime.dwHighDateTime) << 32) | fileTime.dwLowDateTime;
    // FILETIME to SYSTEMTIME refuses values with the top bit set.
    if (ticks > static_cast<unsigned long long>(INT64_MAX))
    {
        return Invalid();
    }
    const long long sinceUnix = static_cast<long long>(ticks) - kFileTimeUnixEpoch;
    long long seconds = sinceUnix / kFileTimeTicksPerSecond;
    // Division truncates towards zero, so times before 1970 need rounding down. One tick before
    // the epoch gives quotient 0 and remainder -1, and becomes second -1, that is 23:59:59 of the
    // day before in UTC.
    if (sinceUnix % kFileTimeTicksPerSecond < 0)
    {
        --seconds;
    }
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (localtime_r(&t, &local) == nullptr)
    {
        return Invalid();
    }
    return FromTm(local);
}

COleDateTime CsDateTime::Now()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr)
    {
        return Invalid();
    }
    return FromTm(local);
}

COleDateTime CsDateTime::Today()
{
    return StartOfDay(Now());
}

// Value 0 alone does not mark a failure, since it is also the zero date; the status makes the
// difference. The same goes for Null().
COleDateTime CsDateTime::Invalid()
{
    COleDateTime date;
    date.m_dt = 0;
    date.SetStatus(COleDateTime::invalid);
    return date;
}

COleDateTime CsDateTime::Null()
{
    COleDateTime date;
    date.m_dt = 0;
    date.SetStatus(COleDateTime::null);
    return date;
}

BOOL CsDateTime::IsValid(const COleDateTime& date)
{
    return date.GetStatus() == COleDateTime::valid;
}

BOOL CsDateTime::IsInvalid(const COleDateTime& date)
{
    return date.GetStatus() == COleDateTime::invalid;
}

BOOL CsDateTime::IsNull(const COleDateTime& date)
{
    return date.GetStatus() == COleDateTime::null;
}

BOOL CsDateTime::IsSet(const COleDateTime& date)
{
    // A date equal to 30 December 1899 00:00 counts as not set, while one second past it (about
    // 0.0000116 days) does. The margin absorbs rounding in the floating-point value.
    return IsValid(date) && std::fabs(date.m_dt) > kHalfSecond;
}

COleDateTime CsDateTime::StartOfDay(const COleDateTime& date)
{
    if (!IsValid(date))
    {
        return date;
    }
    return MakeDate(date.GetYear(), date.GetMonth(), date.GetDay());
}

COleDateTime CsDateTime::EndOfDay(const COleDateTime& date)
{
    if (!IsValid(date))
    {
        return date;
    }
    return MakeDate(date.GetYear(), date.GetMonth(), date.GetDay(), 23, 59, 59);
}

COleDateTime CsDateTime::StartOfWeek(const COleDateTime& date)
{
    if (!IsValid(date))
    {
        return date;
    }
    // GetDayOfWeek counts from Sunday (1) to Saturday (7).
    const int dayOfWeek = date.GetDayOfWeek();
    // Days back to Monday: Monday (2) gives 0, Wednesday (4) gives 2, and Sunday (1) gives 6,
    // since it closes the week.
    const int back = dayOfWeek == 1 ? 6 : dayOfWeek - 2;
    return AddDays(StartOfDay(date), -back);
}

COleDateTime CsDateTime::EndOfMonth(const COleDateTime& date)
{
    if (!IsValid(date))
    {
        return date;
    }
    return EndOfMonth(date.GetYear(), date.GetMonth());
}

// Midnight at the start of the month's last day, not its last second; pass the result to EndOfDay
// for that. For February 2024 this is the 29th at 00:00.
COleDateTime CsDateTime::EndOfMonth(int year, int month)
{
    if (month < 1 || month > 12)
    {
        return Invalid();
    }
    return MakeDate(year, month, DaysInMonth(year, month));
}

COleDateTime CsDateTime::AddDays(const COleDateTime& date, int days)
{
    if (!IsValid(date))
    {
        return date;
    }
    // Before the zero date the OLE fraction still counts forward from midnight, so adding directly
    // would shift the clock time. -1.25 is 29 December 1899 06:00; it becomes -0.75 on the linear
    // scale, two days more give 1.25, 31 December 06:00, whereas -1.25 + 2 = 0.75 would be 18:00.
    const double dt = COleDateTime::DateFromDouble(COleDateTime::DoubleFromDate(date.m_dt) + days);
    if (dt < kMinDate || dt > kMaxDate)
    {
        return Invalid();
    }
    return COleDateTime(dt);
}

COleDateTime CsDateTime::AddMonths(const COleDateTime& date, int months, BOOL firstOfNext)
{
    if (!IsValid(date))
    {
        return date;
    }
    // The quotient truncates towards zero and leaves -11 to 11 months, so one correction by 12 is
    // enough. January 2024 minus 14 months: q is -1, month -1 and year 2023, corrected to November
    // 2022.
    const int q = months / 12;
    int month = date.GetMonth() + months - 12 * q;
    int year = date.GetYear() + q;
    if (month > 12)
    {
        ++year;
        month -= 12;
    }
    else if (month <= 0)
    {
        --year;
        month += 12;
    }
    if (year < 100 || year > 9999)
    {
        return date;
    }
    const int day = date.GetDay();
    // 31 January 2024 plus one month has no matching day: the result is 29 February, or 1 March
    // with firstOfNext.
    if (day <= DaysInMonth(year, month))
    {
        return MakeDate(year, month, day);
    }
    if (!firstOfNext)
    {
        return MakeDate(year, month, DaysInMonth(year, month));
    }
    return month == 12 ? MakeDate(year + 1, 1, 1) : MakeDate(year, month + 1, 1);
}

// The order changes the result. 30 January 2023 plus one day and one month, without firstOfNext,
// is 28 February with days first (through 31 January) and 1 March with months first (through 28
// February). The time of day is dropped even when the months add up to 0, because the date still
// passes through AddMonths.
COleDateTime CsDateTime::AddPeriod(const COleDateTime& date, int days, int months, int years, BOOL daysFirst,
                                   BOOL firstOfNext)
{
    const int totalMonths = months + 12 * years;
    if (daysFirst)
    {
        return AddMonths(AddDays(date, days), totalMonths, firstOfNext);
    }
    return AddDays(AddMonths(date, totalMonths, firstOfNext), days);
}

// Counts changes of calendar day and not spans of 24 hours: 23:59 to 00:01 of the next day is 1.
// The result is never negative, so the caller cannot tell from it which date came first.
int CsDateTime::DaysBetween(const COleDateTime& a, const COleDateTime& b)
{
    if (!IsValid(a) || !IsValid(b))
    {
        return 0;
    }
    const bool aFirst = a <= b;
    const COleDateTime& early = aFirst ? a : b;
    const COleDateTime& late = aFirst ? b : a;
    const int earlyYear = early.GetYear();
    const int lateYear = late.GetYear();
    const int earlyDay = DayOfYear(earlyYear, early.GetMonth(), early.GetDay());
    const int lateDay = DayOfYear(lateYear, late.GetMonth(), late.GetDay());
    if (earlyYear == lateYear)
    {
        return lateDay - earlyDay;
    }
    // Rest of the early year, then the full years between, then the days into the late year. 30
    // December 2023 to 2 January 2024: 365 - 364 = 1, no full year, plus 2 gives 3.
    int days = DayOfYear(earlyYear, 12, 31) - earlyDay;
    for (int year = earlyYear + 1; year < lateYear; ++year)
    {
        days += IsLeapYear(year) ? 366 : 365;
    }
    return days + lateDay;
}

// Works on year, month and day only, so the time of day matters solely for deciding which date is
// earlier. When either date is not valid, both the result and days are 0.
int CsDateTime::MonthsBetween(const COleDateTime& a, const COleDateTime& b, int& days)
{
    days = 0;
    if (!IsValid(a) || !IsValid(b))
    {
        return 0;
    }
    const bool aFirst = a <= b;
    const COleDateTime& early = aFirst ? a : b;
    const COleDateTime& late = aFirst ? b : a;
    int months = 12 * (late.GetYear() - early.GetYear()) + late.GetMonth() - early.GetMonth();
    days = late.GetDay() - early.GetDay();
    if (days < 0)
    {
        // Borrows a month when the late day is smaller, using the length of the early date's
        // month. 20 January to 5 March: 2 months and -15 days become 1 month and 16 days.
        days += DaysInMonth(early.GetYear(), early.GetMonth());
        --months;
    }
    return months;
}
