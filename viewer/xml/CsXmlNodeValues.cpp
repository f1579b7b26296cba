// SPDX-License-Identifier: MIT
// The typed reads and writes of CsXmlNode.
#include "common/CsDateTime.h"
#include "common/CsText.h"
#include "platform/COleCurrency.h"
#include "viewer/xml/CsXmlException.h"
#include "viewer/xml/CsXmlNode.h"
#include "viewer/xml/detail/CsValueText.h"
#include "viewer/xml/detail/CsXmlLib.h"

#include <libxml/tree.h>

namespace CsXml
{
using detail::Throw;

// Reads and writes a node's value as typed data, on the node itself or on a node found by XPath.
// Reads go through Select into SelectTypedValue, which parses the text into a CsXmlVariant; the
// Get methods throw when there is no value, while the TryGet methods return FALSE. Date-time,
// Boolean and currency reads take the string or float read first and convert its result. Writes
// format the value and end in SetValue. Errors thrown here carry code 6 for reads and 12 for
// writes.
_xmlNode* CsXmlNode::Select(const CString& xpath, int code)
{
    xmlNodePtr self = RequireNode(code);
    if (xpath.IsEmpty())
    {
        return self;
    }
    for (xmlNodePtr node : detail::EvalXPath(GetNodeRef(), xpath, code))
    {
        // Matches of a kind that IsWrapped rejects are skipped, so the result is the first usable
        // match, not simply the first one. If none is usable the answer is null, the same as for
        // no match.
        if (detail::IsWrapped(node))
        {
            return node;
        }
    }
    return nullptr;
}

// The variant is reset first, so a reused one cannot carry an old result, and the reference
// returned is that same object. allowMissing excuses only a missing node or an empty value: text
// such as "abc" read as "int" throws in either case.
CsXmlVariant& CsXmlNode::SelectTypedValue(CsXmlVariant& value, const CString& typeName, const CString& xpath,
                                          BOOL allowMissing)
{
    value = CsXmlVariant();
    xmlNodePtr target = Select(xpath, 6);
    if (target != nullptr)
    {
        const CString text = detail::GetContentText(target);
        // An empty value is no value, except as text.
        if (typeName == "string")
        {
            value.eType = CsXmlVariant::String;
            value.strValue = text;
        }
        else if (!text.IsEmpty())
        {
            bool converted = false;
            long long integer = 0;
            if (typeName == "float")
            {
                converted = detail::ParseXsdFloat(text, value.dblValue);
                // The type tag is set before the outcome is known, here and in the branches below;
                // the reset under !converted takes it back.
                value.eType = CsXmlVariant::Double;
            }
            else if (typeName == "int")
            {
                // The limits are checked on the 64-bit number, so "2147483648" is refused instead
                // of wrapping in the cast below.
                converted = detail::ParseXsdInteger(text, INT32_MIN, INT32_MAX, integer);
                value.iValue = static_cast<int>(integer);
                value.eType = CsXmlVariant::Int;
            }
            else if (typeName == "short")
            {
                converted = detail::ParseXsdInteger(text, INT16_MIN, INT16_MAX, integer);
                value.iValue = static_cast<int>(integer);
                value.eType = CsXmlVariant::Short;
            }
            else if (typeName == "date")
            {
                converted = detail::ParseXsdDate(text, value.dtValue);
                value.eType = CsXmlVariant::Date;
            }
            else if (typeName == "time")
            {
                converted = detail::ParseXsdTime(text, value.dtValue);
                // Times share the Date tag and dtValue with dates; only the type name asked for
                // tells them apart.
                value.eType = CsXmlVariant::Date;
            }
            else
            {
                Throw(6, E_INVALIDARG, CString("Unknown data type ") + typeName + ".");
            }
            if (!converted)
            {
                // Emptied before the throw, so that the caller's variant does not keep a type
                // without a valid value.
                value = CsXmlVariant();
                Throw(6, DISP_E_TYPEMISMATCH, CString("The value \"") + text + "\" is not a valid " + typeName + ".");
            }
        }
    }
    if (value.IsNull() && !allowMissing)
    {
        // S_FALSE marks an absent value, so a handler can tell it from the DISP_E_TYPEMISMATCH of
        // text that does not parse.
        Throw(6, S_FALSE, CString());
    }
    return value;
}

namespace
{
// Only "true" in any letter case and "1" give TRUE. Other text, "yes" or an empty string included,
// gives FALSE and no error.
BOOL BoolOf(const CString& value)
{
    const CString text = detail::CollapsedText(value);
    return (text.CompareNoCase("true") == 0 || text == "1") ? TRUE : FALSE;
}

// A value that VarCyFromR8 rejects, such as one beyond the currency range, gives a default
// COleCurrency and no exception.
COleCurrency CurrencyOf(double value)
{
    CY cy{};
    if (VarCyFromR8(value, &cy) < 0)
    {
        return COleCurrency();
    }
    return COleCurrency(cy);
}

// ParseEx reports failure through the status of its result; this turns it into the code 6
// exception of the other reads.
COleDateTime DateTimeOf(const CString& text)
{
    COleDateTime result = CsDateTime::ParseEx(detail::CollapsedText(text), "yyyy-MM-ddThh:mm:ss", TRUE);
    if (result.GetStatus() != COleDateTime::valid)
    {
        detail::ThrowCode(6);
    }
    return result;
}

// zone goes straight to the parser, so a caller that must keep its old zone on failure has to pass
// a local, as TryGetDateTimeWithZone does.
COleDateTime DateTimeWithZoneOf(const CString& text, COleDateTimeSpan& zone)
{
    COleDateTime result;
    if (!CsDateTime::ParseXmlDateTime(detail::CollapsedText(text), result, zone))
    {
        detail::ThrowCode(6);
    }
    return result;
}
} // namespace

double CsXmlNode::GetFloat(const CString& xpath)
{
    CsXmlVariant value;
    return SelectTypedValue(value, "float", xpath, FALSE).dblValue;
}

int CsXmlNode::GetInt(const CString& xpath)
{
    CsXmlVariant value;
    return SelectTypedValue(value, "int", xpath, FALSE).iValue;
}

short CsXmlNode::GetShort(const CString& xpath)
{
    CsXmlVariant value;
    // The cast loses nothing, because the "short" branch has already limited the number to the
    // 16-bit range.
    return static_cast<short>(SelectTypedValue(value, "short", xpath, FALSE).iValue);
}

// A node that exists but is empty returns an empty string; only a missing node throws S_FALSE.
CString CsXmlNode::GetString(const CString& xpath)
{
    CsXmlVariant value;
    return SelectTypedValue(value, "string", xpath, FALSE).strValue;
}

COleDateTime CsXmlNode::GetDate(const CString& xpath)
{
    CsXmlVariant value;
    return SelectTypedValue(value, "date", xpath, FALSE).dtValue;
}

COleDateTime CsXmlNode::GetTime(const CString& xpath)
{
    CsXmlVariant value;
    return SelectTypedValue(value, "time", xpath, FALSE).dtValue;
}

// Built on the string read, so an empty node does not count as missing, as it does in GetDate, but
// reaches the parser as empty text.
COleDateTime CsXmlNode::GetDateTime(const CString& xpath)
{
    return DateTimeOf(GetString(xpath));
}

COleDateTime CsXmlNode::GetDateTimeWithZone(const CString& xpath, COleDateTimeSpan& zone)
{
    return DateTimeWithZoneOf(GetString(xpath), zone);
}

// Built on the float read, so an empty node counts as missing and throws.
COleCurrency CsXmlNode::GetCurrency(const CString& xpath)
{
    return CurrencyOf(GetFloat(xpath));
}

BOOL CsXmlNode::GetBool(const CString& xpath)
{
    return BoolOf(GetString(xpath));
}

// out is written only on success, so a default set by the caller survives a FALSE. Text that is
// not a number still throws, and the other TryGet methods for numbers, dates and times follow the
// same rule.
BOOL CsXmlNode::TryGetFloat(const CString& xpath, double& out)
{
    CsXmlVariant value;
    if (SelectTypedValue(value, "float", xpath, TRUE).IsNull())
    {
        return FALSE;
    }
    out = value.dblValue;
    return TRUE;
}

BOOL CsXmlNode::TryGetInt(const CString& xpath, int& out)
{
    CsXmlVariant value;
    if (SelectTypedValue(value, "int", xpath, TRUE).IsNull())
    {
        return FALSE;
    }
    out = value.iValue;
    return TRUE;
}

BOOL CsXmlNode::TryGetString(const CString& xpath, CString& out)
{
    CsXmlVariant value;
    if (SelectTypedValue(value, "string", xpath, TRUE).IsNull())
    {
        return FALSE;
    }
    out = value.strValue;
    return TRUE;
}

BOOL CsXmlNode::TryGetDate(const CString& xpath, COleDateTime& out)
{
    CsXmlVariant value;
    if (SelectTypedValue(value, "date", xpath, TRUE).IsNull())
    {
        return FALSE;
    }
    out = value.dtValue;
    return TRUE;
}

BOOL CsXmlNode::TryGetTime(const CString& xpath, COleDateTime& out)
{
    CsXmlVariant value;
    if (SelectTypedValue(value, "time", xpath, TRUE).IsNull())
    {
        return FALSE;
    }
    out = value.dtValue;
    return TRUE;
}

BOOL CsXmlNode::TryGetDateTime(const CString& xpath, COleDateTime& out)
{
    CString text;
    if (!TryGetString(xpath, text))
    {
        return FALSE;
    }
    // DateTimeOf throws before the assignment, so out is unchanged when the text is not a
    // date-time.
    out = DateTimeOf(text);
    return TRUE;
}

BOOL CsXmlNode::TryGetDateTimeWithZone(const CString& xpath, COleDateTime& out, COleDateTimeSpan& zone)
{
    CString text;
    if (!TryGetString(xpath, text))
    {
        return FALSE;
    }
    // Read into a local first: if parsing throws, neither out nor zone has been changed.
    COleDateTimeSpan readZone;
    out = DateTimeWithZoneOf(text, readZone);
    zone = readZone;
    return TRUE;
}

BOOL CsXmlNode::TryGetCurrency(const CString& xpath, COleCurrency& out)
{
    double value = 0;
    if (!TryGetFloat(xpath, value))
    {
        return FALSE;
    }
    out = CurrencyOf(value);
    return TRUE;
}

// A node that is present but empty returns TRUE with out set to FALSE; only a missing node returns
// FALSE.
BOOL CsXmlNode::TryGetBool(const CString& xpath, BOOL& out)
{
    CString text;
    if (!TryGetString(xpath, text))
    {
        return FALSE;
    }
    out = BoolOf(text);
    return TRUE;
}

// All typed setters end here. The target must exist already: a path without a match throws
// S_FALSE, and no node is created for it.
void CsXmlNode::SetValue(const CString& text, const CString& xpath)
{
    xmlNodePtr target = Select(xpath, 12);
    if (target == nullptr)
    {
        Throw(12, S_FALSE, CString());
    }
    // Reached, for example, with an empty xpath on a document object, where Select returns the
    // document node itself.
    if (target->type == XML_DOCUMENT_NODE)
    {
        Throw(12, E_FAIL, CString("The text of a document cannot be set."));
    }
    detail::SetContentText(*GetNodeRef().pCore, target, text);
}

// A negative precision selects six significant digits instead of a fixed number of decimals, as
// FloatText describes.
void CsXmlNode::SetFloat(double value, const CString& xpath, int precision)
{
    SetValue(detail::FloatText(value, precision), xpath);
}

void CsXmlNode::SetInt(int value, const CString& xpath)
{
    SetValue(detail::IntText(value), xpath);
}

// XML 1.0 forbids most control characters, even as character references, so they are taken out
// before the text enters the tree.
void CsXmlNode::SetString(const CString& value, const CString& xpath)
{
    SetValue(CsText::RemoveControlChars(value), xpath);
}

void CsXmlNode::SetDate(const COleDateTime& value, const CString& xpath)
{
    SetValue(detail::DateText(value), xpath);
}

void CsXmlNode::SetDateTime(const COleDateTime& value, const CString& xpath)
{
    SetValue(detail::DateTimeText(value), xpath);
}

// The zone is only appended; value is not shifted by it, so it must already hold the clock time of
// that zone.
void CsXmlNode::SetDateTimeWithZone(const COleDateTime& value, const COleDateTimeSpan& zone, const CString& xpath)
{
    SetValue(detail::DateTimeText(value) + detail::ZoneText(zone), xpath);
}

void CsXmlNode::SetTime(const COleDateTime& value, const CString& xpath)
{
    SetValue(detail::TimeText(value), xpath);
}

void CsXmlNode::SetCurrency(const COleCurrency& value, const CString& xpath)
{
    SetValue(detail::CurrencyText(value), xpath);
}

// Writes the lower-case words of XML Schema, which BoolOf reads back.
void CsXmlNode::SetBool(BOOL value, const CString& xpath)
{
    SetValue(CString(value ? "true" : "false"), xpath);
}
} // namespace CsXml
