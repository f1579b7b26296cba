// SPDX-License-Identifier: MIT
#pragma once

#include "common/CommonExport.h"
#include "platform/COleDateTime.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

// Static date operations over the framework's OLE date: parsing and formatting by positional patterns, XML Schema
// dateTime texts with their zone designators and POCO formats, day, week and month boundaries, adding days and
// months, differences, and the local zone offset. Every operation that returns a date passes an invalid or null
// input through unchanged unless said otherwise. Local time comes from the C library and the system's tzdata.
class COMMON_API CsDateTime
{
public:
    // A positional pattern places its fields at fixed character positions: "yyyy" year, "MM" month, "dd" day,
    // "hh" hour (0-23), "mm" minute, "ss" second; "yy" (last two digits of the year) for formatting only.
    // Parsing ignores the pattern's letter case: an "mm" next to a colon is the minute, the other one the month.
    static COleDateTime Parse(const CString& text, const CString& pattern);
    // With a "t" in the pattern both the date and the time part must be read, otherwise either; eitherPart
    // counts one successful part as both.
    static COleDateTime ParseEx(const CString& text, const CString& pattern, BOOL eitherPart);
    // "yyyy-MM-ddThh:mm:ss".
    static COleDateTime ParseIso(const CString& text);
    static BOOL ParseDatePart(const CString& text, const CString& lowerPattern, COleDateTime& date);
    // The time lands on the zero date (a fraction of a day).
    static BOOL ParseTimePart(const CString& text, const CString& lowerPattern, COleDateTime& time);
    // atoi of length characters at pos; FALSE when pos is negative or the text is too short.
    static BOOL ReadNumberAt(const CString& text, int pos, int length, int& number);

    // An XML Schema dateTime ("2024-03-15T10:20:30.5+01:00"): the date holds the clock time as written, the zone
    // span the designator's offset (status null without a designator). The fraction of a second is dropped.
    static BOOL ParseXmlDateTime(const CString& text, COleDateTime& date, COleDateTimeSpan& zone);
    // "Z", "z" or "+hh:mm"/"-hh:mm" with hours 00-23.
    static BOOL ParseZoneDesignator(const CString& text, COleDateTimeSpan& zone);
    // Parses by a POCO DateTimeParser format; a text whose shape does not fit the format is refused before POCO
    // sees it. Value 0 with status invalid when refused. Milliseconds are dropped; the zone differential (seconds)
    // is handed back, not applied.
    static COleDateTime ParseWithFormat(const CString& text, const CString& format);
    static COleDateTime ParseWithFormat(const CString& text, const CString& format, int& zoneDifferential);

    // Fields of a date that is not valid appear as "-1".
    static CString Format(const COleDateTime& date, const CString& pattern);
    static CString FormatIso(const COleDateTime& date);
    // "+01:30" for 90 minutes.
    static CString FormatZoneOffset(int minutes);
    // Minutes east of UTC at this moment, daylight saving included.
    static int GetLocalZoneOffset();
    // A UTC file time as local date and time (milliseconds dropped); value 0 with status invalid when it cannot
    // be converted.
    static COleDateTime FromFileTime(const FILETIME& fileTime);

    static COleDateTime Now();
    static COleDateTime Today();
    static COleDateTime Invalid();
    static COleDateTime Null();
    static BOOL IsValid(const COleDateTime& date);
    static BOOL IsInvalid(const COleDateTime& date);
    static BOOL IsNull(const COleDateTime& date);
    // Valid and more than half a second away from the zero date.
    static BOOL IsSet(const COleDateTime& date);

    static COleDateTime StartOfDay(const COleDateTime& date);
    static COleDateTime EndOfDay(const COleDateTime& date);
    // Weeks begin on Monday.
    static COleDateTime StartOfWeek(const COleDateTime& date);
    static COleDateTime EndOfMonth(const COleDateTime& date);
    static COleDateTime EndOfMonth(int year, int month);
    // The time of day is kept; dates before the zero date are handled as a linear day count.
    static COleDateTime AddDays(const COleDateTime& date, int days);
    // The time of day is dropped. A day missing from the target month gives the first of the following month
    // with firstOfNext, else the month's last day. A target year outside 100-9999 returns the date unchanged.
    static COleDateTime AddMonths(const COleDateTime& date, int months, BOOL firstOfNext);
    // Years count as 12 months.
    static COleDateTime AddPeriod(const COleDateTime& date, int days, int months, int years, BOOL daysFirst,
                                  BOOL firstOfNext);
    // Calendar days between the two, in either order; 0 when either is not valid.
    static int DaysBetween(const COleDateTime& a, const COleDateTime& b);
    // Whole months between the two, in either order, and the remaining days.
    static int MonthsBetween(const COleDateTime& a, const COleDateTime& b, int& days);
};
