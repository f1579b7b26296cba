// SPDX-License-Identifier: MIT
#include "common/Decimal.h"

#include "platform/CArchive.h"
#include "platform/COleCurrency.h"

#include <cstdint>

// Wraps a 96-bit DECIMAL together with a status of valid, null or invalid. Numbers and text are
// converted by the OLE Automation Var functions, and SetStatusFromResult then turns the HRESULT
// into the status and removes a negative zero. Parse first tries a hand-written reader for plain
// numbers and falls back to ParseString for other forms. The outward conversions read m_dec
// whatever the status is, so callers that care about null or invalid must look at the status too.
// The archive operators store the status and the raw parts of the number in one fixed order.
Decimal::Decimal() : m_dec(), m_iStatus(valid) {}

Decimal::Decimal(const COleCurrency& value) : m_dec(), m_iStatus(valid)
{
    // A null currency leaves the number at zero and carries over only the status; a valid one can
    // still end invalid if its conversion fails.
    switch (value.GetStatus())
    {
    case COleCurrency::valid:
        SetStatusFromResult(VarDecFromCy(value.m_cur, &m_dec));
        break;
    case COleCurrency::null:
        m_iStatus = null;
        break;
    default:
        m_iStatus = invalid;
        break;
    }
}

Decimal::Decimal(char value) : m_dec(), m_iStatus(valid)
{
    // Whether plain char is signed depends on the platform; the cast makes byte 0xFF give -1
    // everywhere.
    SetStatusFromResult(VarDecFromI1(static_cast<signed char>(value), &m_dec));
}

Decimal::Decimal(unsigned char value) : m_dec(), m_iStatus(valid)
{
    SetStatusFromResult(VarDecFromUI1(value, &m_dec));
}

Decimal::Decimal(short value) : m_dec(), m_iStatus(valid)
{
    SetStatusFromResult(VarDecFromI2(value, &m_dec));
}

Decimal::Decimal(unsigned short value) : m_dec(), m_iStatus(valid)
{
    SetStatusFromResult(VarDecFromUI2(value, &m_dec));
}

Decimal::Decimal(int value) : m_dec(), m_iStatus(valid)
{
    SetStatusFromResult(VarDecFromI4(value, &m_dec));
}

Decimal::Decimal(long value) : m_dec(), m_iStatus(valid)
{
    // long is 32 or 64 bits wide depending on the platform, so the 64-bit conversion covers both.
    SetStatusFromResult(VarDecFromI8(static_cast<LONGLONG>(value), &m_dec));
}

Decimal::Decimal(unsigned int value) : m_dec(), m_iStatus(valid)
{
    SetStatusFromResult(VarDecFromUI4(value, &m_dec));
}

Decimal::Decimal(float value) : m_dec(), m_iStatus(valid)
{
    SetStatusFromResult(VarDecFromR4(value, &m_dec));
}

Decimal::Decimal(double value) : m_dec(), m_iStatus(valid)
{
    // A double can exceed the range of DECIMAL (about 7.9e28): 1e30 fails to convert and leaves
    // the status invalid.
    SetStatusFromResult(VarDecFromR8(value, &m_dec));
}

Decimal::Decimal(unsigned long value) : m_dec(), m_iStatus(valid)
{
    SetStatusFromResult(VarDecFromUI8(static_cast<ULONGLONG>(value), &m_dec));
}

Decimal::Decimal(unsigned long long value) : m_dec(), m_iStatus(valid)
{
    SetStatusFromResult(VarDecFromUI8(static_cast<ULONGLONG>(value), &m_dec));
}

Decimal::Decimal(const DECIMAL& value) : m_dec(value), m_iStatus(valid)
{
    // No conversion takes place here, so there is no result to judge and only the sign of a zero
    // is adjusted.
    NormalizeZero();
}

Decimal& Decimal::SetStatus(int status)
{
    m_iStatus = status;
    return *this;
}

void Decimal::SetStatusFromResult(HRESULT hr)
{
    NormalizeZero();
    // Only S_OK counts as valid; any other success code also gives invalid.
    m_iStatus = hr == S_OK ? valid : invalid;
}

void Decimal::NormalizeZero()
{
    if (IsNegative() && IsZero())
    {
        DECIMAL_SETZERO(m_dec);
    }
}

BOOL Decimal::IsNegative() const
{
    return m_dec.sign == DECIMAL_NEG;
}

BOOL Decimal::IsZero() const
{
    // The scale is ignored, so 0.00 counts as zero just as 0 does.
    return m_dec.Hi32 == 0 && m_dec.Mid32 == 0 && m_dec.Lo32 == 0;
}

BOOL Decimal::ParseString(LPCOLESTR text, LCID locale)
{
    const HRESULT hr = VarDecFromStr(text, locale == 0 ? GetUserDefaultLCID() : locale, 0, &m_dec);
    SetStatusFromResult(hr);
    return SUCCEEDED(hr);
}

namespace
{
// The usual form of a number in a document ("-1234.50"): an optional minus, digits, and a point followed by
// digits, at most 19 digits in all. Gives the value the general conversion gives: the fraction's trailing
// zeros dropped. False for every other form, which the general conversion then reads.
bool ParsePlainNumber(const CString& text, DECIMAL& out)
{
    const char* p = text.GetString();
    const char* const end = p + text.GetLength();
    const bool negative = p < end && *p == '-';
    if (negative)
    {
        ++p;
    }
    if (p == end || *p < '0' || *p > '9')
    {
        return false;
    }
    std::uint64_t mantissa = 0;
    int digits = 0;
    int scale = 0;
    bool point = false;
    for (; p < end; ++p)
    {
        const char c = *p;
        if (c >= '0' && c <= '9')
        {
            // The largest 19-digit number, 9999999999999999999, still fits in 64 unsigned bits, so
            // the mantissa cannot overflow. Leading zeros count towards the limit.
            if (++digits > 19)
            {
                return false;
            }
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
            scale += point ? 1 : 0;
        }
        else if (c == '.' && !point && p + 1 < end && p[1] >= '0' && p[1] <= '9')
        {
            point = true;
        }
        else
        {
            return false;
        }
    }
    // "-1234.50" arrives as 123450 with scale 2 and leaves as 12345 with scale 1. The scale test
    // keeps the zeros of a whole number such as "100".
    while (scale > 0 && mantissa % 10 == 0)
    {
        mantissa /= 10;
        --scale;
    }
    out = DECIMAL{};
    // The mantissa is split into 32-bit halves: 5000000000 gives Mid32 1 and Lo32 705032704. Hi32
    // stays zero from the initialisation above.
    out.Lo32 = static_cast<ULONG>(mantissa);
    out.Mid32 = static_cast<ULONG>(mantissa >> 32);
    out.scale = static_cast<BYTE>(scale);
    out.sign = negative ? DECIMAL_NEG : 0;
    return true;
}
} // namespace

BOOL Decimal::Parse(const CString& text, LCID locale)
{
    if (DECIMAL plain; ParsePlainNumber(text, plain))
    {
        m_dec = plain;
        // Needed even after success: it turns "-0" into a plain zero and clears a null or invalid
        // status left from before.
        SetStatusFromResult(S_OK);
        return TRUE;
    }
    BSTR wide = text.AllocSysString();
    const BOOL ok = ParseString(wide, locale);
    SysFreeString(wide);
    return ok;
}

BSTR Decimal::ToBstr(LCID locale) const
{
    BSTR text = nullptr;
    if (FAILED(VarBstrFromDec(&m_dec, locale == 0 ? GetUserDefaultLCID() : locale, 0, &text)))
    {
        return nullptr;
    }
    // The caller owns the returned string and must release it with SysFreeString, as ToString
    // does.
    return text;
}

CString Decimal::ToString(LCID locale) const
{
    BSTR text = ToBstr(locale);
    if (text == nullptr)
    {
        return CString();
    }
    CString result(static_cast<const char16_t*>(text));
    SysFreeString(text);
    return result;
}

BOOL Decimal::ToDouble(double& value) const
{
    value = 0;
    double converted = 0;
    if (FAILED(VarR8FromDec(&m_dec, &converted)))
    {
        return FALSE;
    }
    value = converted;
    // A null or invalid object gives FALSE here although value already holds the converted number.
    return IsValid();
}

CArchive& operator<<(CArchive& ar, const Decimal& value)
{
    // The scale takes the low byte and the sign the high byte: a negative number with scale 1
    // gives 0x8001.
    const WORD signScale = static_cast<WORD>(value.m_dec.scale | (value.m_dec.sign << 8));
    ar << static_cast<LONG>(value.m_iStatus);
    ar << signScale;
    ar << static_cast<DWORD>(value.m_dec.Hi32);
    ar << static_cast<DWORD>(value.m_dec.Mid32);
    ar << static_cast<DWORD>(value.m_dec.Lo32);
    return ar;
}

CArchive& operator>>(CArchive& ar, Decimal& value)
{
    LONG status = 0;
    WORD signScale = 0;
    DWORD hi = 0;
    DWORD mid = 0;
    DWORD lo = 0;
    // The order and widths must match operator<<, or stored data is read into the wrong fields.
    ar >> status >> signScale >> hi >> mid >> lo;
    value.m_iStatus = status;
    value.m_dec.scale = static_cast<BYTE>(signScale & 0xFF);
    value.m_dec.sign = static_cast<BYTE>(signScale >> 8);
    value.m_dec.Hi32 = hi;
    value.m_dec.Mid32 = mid;
    value.m_dec.Lo32 = lo;
    return ar;
}
