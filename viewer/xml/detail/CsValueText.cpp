// SPDX-License-Identifier: MIT
#include "viewer/xml/detail/CsValueText.h"

#include "common/CsDateTime.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace CsXml::detail
{
// Converts between typed values and the text stored in XML. The Text functions format a value; the
// ParseXsd functions trim the text, require all of it to match and return false otherwise. Numbers
// go through to_chars and from_chars, which ignore the locale. Dates and times are read piece by
// piece with ReadDigits and ReadZone, which work from a position in the trimmed text, and
// COleDateTime then judges the numbers.
CString FloatText(double value, int precision)
{
    // The exact decimal form of a double has at most 1074 digits after the point (the smallest subnormal), so
    // a larger precision only adds zeros that are dropped below; before the point there are at most 309.
    constexpr int kMaxFractionDigits = 1074;
    const int digits = std::min(precision, kMaxFractionDigits);
    // The extra 330 characters hold the sign, the point and the up to 309 digits before it.
    std::string buffer(static_cast<std::size_t>(std::max(digits, 0)) + 330, '\0');
    char* const begin = buffer.data();
    char* const end = begin + buffer.size();
    // A negative precision gives six significant digits, with an exponent where that is shorter:
    // 1234567 becomes "1.23457e+06".
    const std::to_chars_result result = precision < 0
                                            ? std::to_chars(begin, end, value, std::chars_format::general, 6)
                                            : std::to_chars(begin, end, value, std::chars_format::fixed, digits);
    if (result.ec != std::errc())
    {
        return CString();
    }
    std::string text(begin, result.ptr);
    const std::size_t point = text.find('.');
    // Drops trailing zeros but keeps one digit after the point: "2.50" becomes "2.5" and "3.00"
    // becomes "3.0". Text with an exponent is left alone, because its last zeros belong to the
    // exponent: "1.5e+10" would turn into "1.5e+1".
    if (point != std::string::npos && text.find_first_of("eE") == std::string::npos)
    {
        while (text.back() == '0')
        {
            text.pop_back();
        }
        if (text.back() == '.')
        {
            text += '0';
        }
    }
    return CString(text);
}

CString IntText(int value)
{
    return CString(std::to_string(value));
}

CString DateText(const COleDateTime& value)
{
    return CsDateTime::Format(value, "yyyy-MM-dd");
}

CString DateTimeText(const COleDateTime& value)
{
    return CsDateTime::FormatIso(value);
}

CString TimeText(const COleDateTime& value)
{
    return CsDateTime::Format(value, "hh:mm:ss");
}

CString ZoneText(const COleDateTimeSpan& zone)
{
    const double days = zone.GetTotalDays();
    const double halfSecond = 0.5 / 86400.0;
    // One hour, as a fraction of a day, may come back as 59.9999999 minutes, which trunc would cut
    // to 59. Half a second away from zero lifts it to about 60.008, so 60 remains; negative
    // offsets work the same way.
    const double minutes = (days + (days < 0 ? -halfSecond : halfSecond)) * 1440.0;
    return CsDateTime::FormatZoneOffset(static_cast<int>(std::trunc(minutes)));
}

CString CurrencyText(const COleCurrency& value)
{
    // The locale is fixed, so the text does not follow the user's regional settings.
    return value.Format(0, 1033);
}

namespace
{
std::string Trimmed(const CString& text)
{
    const std::string& s = text.Str();
    const std::size_t first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
    {
        return std::string();
    }
    const std::size_t last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

// Needs exactly count digits and moves pos past them only on success. On failure value may hold a
// partial number, so callers must not use it then.
bool ReadDigits(const std::string& s, std::size_t& pos, std::size_t count, int& value)
{
    if (pos + count > s.size())
    {
        return false;
    }
    value = 0;
    for (std::size_t i = 0; i < count; ++i)
    {
        const char c = s[pos + i];
        if (c < '0' || c > '9')
        {
            return false;
        }
        value = value * 10 + (c - '0');
    }
    pos += count;
    return true;
}

// "Z", "+hh:mm" or "-hh:mm" or nothing at pos, up to the end.
bool ReadZone(const std::string& s, std::size_t pos)
{
    if (pos == s.size())
    {
        return true;
    }
    if (s[pos] == 'Z')
    {
        return pos + 1 == s.size();
    }
    if (s[pos] != '+' && s[pos] != '-')
    {
        return false;
    }
    ++pos;
    // These serve only the range check. The offset is not handed back, so a date or time keeps the
    // clock value as written.
    int hours = 0;
    int minutes = 0;
    return ReadDigits(s, pos, 2, hours) && pos < s.size() && s[pos++] == ':' && ReadDigits(s, pos, 2, minutes) &&
           pos == s.size() && hours <= 14 && minutes <= 59;
}
} // namespace

bool ParseXsdFloat(const CString& text, double& value)
{
    const std::string s = Trimmed(text);
    if (s == "INF" || s == "+INF")
    {
        value = HUGE_VAL;
        return true;
    }
    if (s == "-INF")
    {
        value = -HUGE_VAL;
        return true;
    }
    if (s == "NaN")
    {
        value = std::nan("");
        return true;
    }
    // from_chars would also accept spellings such as "inf" and "nan", so only the characters of a
    // plain number may pass; the special names XML Schema knows were handled above.
    if (s.empty() || s.find_first_not_of("+-.0123456789eE") != std::string::npos)
    {
        return false;
    }
    const char* begin = s.data();
    // from_chars does not accept a leading plus sign, but XML Schema does.
    if (*begin == '+')
    {
        ++begin;
    }
    const std::from_chars_result result = std::from_chars(begin, s.data() + s.size(), value);
    // The end must be reached: "1.5.2" stops after "1.5" and is refused. A number too large for a
    // double fails through ec.
    return result.ec == std::errc() && result.ptr == s.data() + s.size();
}

bool ParseXsdInteger(const CString& text, long long minimum, long long maximum, long long& value)
{
    const std::string s = Trimmed(text);
    const char* begin = s.data();
    if (!s.empty() && *begin == '+')
    {
        ++begin;
    }
    // Refuses empty text and a lone "+".
    if (begin == s.data() + s.size())
    {
        return false;
    }
    const std::from_chars_result result = std::from_chars(begin, s.data() + s.size(), value);
    // Text beyond 64 bits fails through ec, a smaller excess through the limits: "40000" parses
    // but is refused for a short.
    return result.ec == std::errc() && result.ptr == s.data() + s.size() && value >= minimum && value <= maximum;
}

bool ParseXsdDate(const CString& text, COleDateTime& value)
{
    const std::string s = Trimmed(text);
    std::size_t pos = 0;
    int year = 0;
    int month = 0;
    int day = 0;
    // Each separator is read only after pos has been checked against the length, so the order of
    // these tests matters. The year has exactly four digits.
    if (!ReadDigits(s, pos, 4, year) || pos >= s.size() || s[pos++] != '-' || !ReadDigits(s, pos, 2, month) ||
        pos >= s.size() || s[pos++] != '-' || !ReadDigits(s, pos, 2, day) || !ReadZone(s, pos))
    {
        return false;
    }
    COleDateTime date;
    // The digits may still name no real day: "2024-02-30" passes the pattern and is refused here.
    if (date.SetDate(year, month, day) != 0)
    {
        return false;
    }
    value = date;
    return true;
}

bool ParseXsdTime(const CString& text, COleDateTime& value)
{
    const std::string s = Trimmed(text);
    std::size_t pos = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    if (!ReadDigits(s, pos, 2, hour) || pos >= s.size() || s[pos++] != ':' || !ReadDigits(s, pos, 2, minute) ||
        pos >= s.size() || s[pos++] != ':' || !ReadDigits(s, pos, 2, second))
    {
        return false;
    }
    // A fraction is checked but dropped, so "12:30:45.75" gives 12:30:45. A point without a digit
    // after it is refused.
    if (pos < s.size() && s[pos] == '.')
    {
        ++pos;
        const std::size_t digits = pos;
        while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9')
        {
            ++pos;
        }
        if (pos == digits)
        {
            return false;
        }
    }
    if (!ReadZone(s, pos))
    {
        return false;
    }
    COleDateTime time;
    if (time.SetTime(hour, minute, second) != 0)
    {
        return false;
    }
    value = time;
    return true;
}

// Removes whitespace at both ends only; whitespace inside the text stays as it is.
CString CollapsedText(const CString& text)
{
    return CString(Trimmed(text).c_str());
}
} // namespace CsXml::detail
