// SPDX-License-Identifier: MIT
#pragma once

#include "platform/CString.h"
#include "platform/PlatformExport.h"
#include "platform/WinTypes.h"

#include <ctime>

class CArchive;

// OLE date: days since 30 December 1899 00:00 as a double; the fraction is the time of day. Before that day the
// integer part counts back and the fraction still counts forward: -1.25 is 29 December 1899 06:00.
using DATE = double;

// A point in time as 100-nanosecond intervals since 1 January 1601 (UTC unless stated).
struct FILETIME
{
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

// Flags of ParseDateTime.
constexpr DWORD VAR_TIMEVALUEONLY = 0x00000001;
constexpr DWORD VAR_DATEVALUEONLY = 0x00000002;

class COleDateTimeSpan;

// The framework's OLE date with a status. Years 100 to 9999; a date outside that range, or made from fields that
// form no date (31 April, hour 24), is invalid. The fields (GetYear ... GetSecond) are those of the date rounded to
// the nearest second, and -1 for a date that is not valid. Nothing here depends on the process locale or time zone,
// except GetCurrentTime and the time_t constructor, which give local time.
class PLATFORM_API COleDateTime
{
public:
    enum DateTimeStatus
    {
        error = -1,
        valid = 0,
        invalid = 1,
        null = 2
    };

    COleDateTime() = default;
    COleDateTime(DATE dtSrc) : m_dt(dtSrc), m_status(valid) {}
    COleDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec);
    // Local time of a time_t.
    explicit COleDateTime(std::time_t timeSrc);

    // The current local time, whole seconds.
    static COleDateTime GetCurrentTime();

    DateTimeStatus GetStatus() const { return m_status; }
    void SetStatus(DateTimeStatus status) { m_status = status; }

    // 0 when the result is valid, 1 otherwise (the value is then 0).
    int SetDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec);
    // SetDateTime at 00:00:00.
    int SetDate(int nYear, int nMonth, int nDay);
    // SetDateTime on 30 December 1899: a pure day fraction.
    int SetTime(int nHour, int nMin, int nSec);

    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    // 1 for Sunday to 7 for Saturday.
    int GetDayOfWeek() const;
    // 1 for 1 January.
    int GetDayOfYear() const;

    // Reads a date, a time or both in the US English form (locale 1033 whatever lcid says): the date as M/D/Y or
    // Y-M-D (or Y/M/D), a two-digit year meaning 1930-2029; the time as H:MM or H:MM:SS with an optional AM or PM;
    // date and time separated by blanks. VAR_TIMEVALUEONLY keeps only the time, VAR_DATEVALUEONLY only the date.
    // A text without a date gives a time of 30 December 1899. On failure the value is 0, the status invalid and
    // the result false.
    bool ParseDateTime(LPCTSTR lpszDate, DWORD dwFlags = 0, LCID lcid = 0);

    // strftime-style codes in the C locale (English names): %a %A %b %B %c %d %H %I %j %m %M %p %S %U %w %W %x %X
    // %y %Y %%; "#" after "%" drops leading zeros as on Windows ("%#d"). A null date gives an empty text, an
    // invalid one "Invalid DateTime".
    CString Format(LPCTSTR pFormat) const;

    COleDateTime operator+(const COleDateTimeSpan& dateSpan) const;
    COleDateTime operator-(const COleDateTimeSpan& dateSpan) const;
    COleDateTime& operator+=(const COleDateTimeSpan& dateSpan);
    COleDateTime& operator-=(const COleDateTimeSpan& dateSpan);
    COleDateTimeSpan operator-(const COleDateTime& date) const;

    bool operator==(const COleDateTime& date) const { return m_status == date.m_status && m_dt == date.m_dt; }
    bool operator<(const COleDateTime& date) const;
    bool operator>(const COleDateTime& date) const { return date < *this; }
    bool operator<=(const COleDateTime& date) const { return !(date < *this); }
    bool operator>=(const COleDateTime& date) const { return !(*this < date); }

    operator DATE() const { return m_dt; }

    // Days as a straight line through the zero date (-1.25 becomes -0.75), for arithmetic; and back.
    static double DoubleFromDate(DATE date);
    static DATE DateFromDouble(double value);

    DATE m_dt = 0;
    DateTimeStatus m_status = valid;
};

// A signed difference of dates in days, with the framework's status; at most 3615897 days either way.
class PLATFORM_API COleDateTimeSpan
{
public:
    enum DateTimeSpanStatus
    {
        valid = 0,
        invalid = 1,
        null = 2
    };

    static constexpr double kMaxDays = 3615897.0;

    COleDateTimeSpan() = default;
    COleDateTimeSpan(double dblSpanSrc);
    COleDateTimeSpan(LONG lDays, int nHours, int nMins, int nSecs);

    DateTimeSpanStatus GetStatus() const { return m_status; }
    void SetStatus(DateTimeSpanStatus status) { m_status = status; }
    void SetDateTimeSpan(LONG lDays, int nHours, int nMins, int nSecs);

    double GetTotalDays() const { return m_span; }
    double GetTotalHours() const { return m_span * 24; }
    double GetTotalMinutes() const { return m_span * 24 * 60; }
    double GetTotalSeconds() const { return m_span * 24 * 60 * 60; }
    // The parts of the span rounded to the nearest second, each with the span's sign.
    LONG GetDays() const;
    LONG GetHours() const;
    LONG GetMinutes() const;
    LONG GetSeconds() const;

    COleDateTimeSpan operator+(const COleDateTimeSpan& other) const;
    COleDateTimeSpan operator-(const COleDateTimeSpan& other) const;
    COleDateTimeSpan operator-() const;
    bool operator==(const COleDateTimeSpan& other) const
    {
        return m_status == other.m_status && m_span == other.m_span;
    }
    bool operator<(const COleDateTimeSpan& other) const { return m_span < other.m_span; }

    operator double() const { return m_span; }

    double m_span = 0;
    DateTimeSpanStatus m_status = valid;

private:
    void CheckRange();
};

// Archive form: the status as a LONG, then the value as a double (12 bytes).
PLATFORM_API CArchive& operator<<(CArchive& ar, const COleDateTime& date);
PLATFORM_API CArchive& operator>>(CArchive& ar, COleDateTime& date);
PLATFORM_API CArchive& operator<<(CArchive& ar, const COleDateTimeSpan& span);
PLATFORM_API CArchive& operator>>(CArchive& ar, COleDateTimeSpan& span);
