// SPDX-License-Identifier: MIT
#pragma once

// Private to viewer/xml: the fixed text forms of typed values (never the process locale) and the
// parsing of XML Schema lexical forms.

#include "platform/COleCurrency.h"
#include "platform/COleDateTime.h"
#include "platform/CString.h"

namespace CsXml::detail
{
// Fixed-point with precision decimals (general form for a negative precision), "." as the decimal
// point, trailing zeros dropped but one kept after the point: 2.50 gives 2.5, 2.00 gives 2.0.
CString FloatText(double value, int precision);
CString IntText(int value);
CString DateText(const COleDateTime& value);
CString DateTimeText(const COleDateTime& value);
CString TimeText(const COleDateTime& value);
// "+hh:mm" or "-hh:mm" of a zone offset in days.
CString ZoneText(const COleDateTimeSpan& zone);
CString CurrencyText(const COleCurrency& value);

// The text as the schema reads a boolean, number or date value: the white space around it collapsed away.
CString CollapsedText(const CString& text);

// XML Schema lexical forms, surrounding white space ignored; false when the text does not fit.
bool ParseXsdFloat(const CString& text, double& value);
bool ParseXsdInteger(const CString& text, long long minimum, long long maximum, long long& value);
bool ParseXsdDate(const CString& text, COleDateTime& value);
bool ParseXsdTime(const CString& text, COleDateTime& value);
} // namespace CsXml::detail
