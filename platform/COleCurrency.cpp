// SPDX-License-Identifier: MIT
#include "platform/COleCurrency.h"

#include <cmath>

// Converts money amounts held as 64-bit counts of ten-thousandths to and from double and text, and
// adds and subtracts them. Text passes through DECIMAL in both directions, so parsing and
// formatting never go through a double. Each currency carries a status beside its count, and
// formatting and arithmetic look at that status before they use the count. Text that cannot be
// parsed and sums that overflow end as status invalid with a count of 0, while the two free
// functions report through their HRESULT.
HRESULT VarR8FromCy(CY cyIn, double* pdblOut)
{
    if (pdblOut == nullptr)
    {
        return E_INVALIDARG;
    }
    *pdblOut = static_cast<double>(cyIn.int64) / 10000.0;
    return S_OK;
}

HRESULT VarCyFromR8(double dblIn, CY* pcyOut)
{
    if (pcyOut == nullptr)
    {
        return E_INVALIDARG;
    }
    const double scaled = dblIn * 10000.0;
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    if (!std::isfinite(scaled) || scaled >= 9223372036854775808.0 || scaled < -9223372036854775808.0)
    {
        return DISP_E_OVERFLOW;
    }
    const double rounded = std::nearbyint(scaled);
    if (rounded >= 9223372036854775808.0)
    {
        return DISP_E_OVERFLOW;
    }
    pcyOut->int64 = static_cast<LONGLONG>(rounded);
    return S_OK;
}

COleCurrency::COleCurrency(LONG nUnits, LONG nFractionalUnits)
{
    SetCurrency(nUnits, nFractionalUnits);
}

void COleCurrency::SetCurrency(LONG nUnits, LONG nFractionalUnits)
{
    // The fraction is widened before it is negated, so even the lowest LONG cannot overflow.
    // SetCurrency(-1, 5000) gives -10000 - 5000 = -15000, which is -1.5; with nUnits 0 the
    // fraction keeps its own sign.
    const LONGLONG fraction = nUnits < 0 ? -static_cast<LONGLONG>(nFractionalUnits) : nFractionalUnits;
    m_cur.int64 = static_cast<LONGLONG>(nUnits) * 10000 + fraction;
    m_status = valid;
}

bool COleCurrency::ParseCurrency(LPCTSTR lpszCurrency, DWORD dwFlags, LCID lcid)
{
    m_cur.int64 = 0;
    m_status = invalid;
    if (lpszCurrency == nullptr)
    {
        return false;
    }
    BSTR text = CString(lpszCurrency).AllocSysString();
    DECIMAL dec{};
    HRESULT hr = VarDecFromStr(text, lcid, dwFlags, &dec);
    // Freed before hr is looked at, so the failing path releases the string too.
    SysFreeString(text);
    CY cy{};
    if (hr == S_OK)
    {
        hr = VarCyFromDec(&dec, &cy);
    }
    if (hr != S_OK)
    {
        return false;
    }
    m_cur = cy;
    m_status = valid;
    return true;
}

CString COleCurrency::Format(DWORD dwFlags, LCID lcid) const
{
    if (m_status != valid)
    {
        return CString();
    }
    DECIMAL dec{};
    VarDecFromCy(m_cur, &dec);
    BSTR text = nullptr;
    if (VarBstrFromDec(&dec, lcid, dwFlags, &text) != S_OK)
    {
        return CString();
    }
    CString result(text);
    SysFreeString(text);
    return result;
}

COleCurrency COleCurrency::operator+(const COleCurrency& cur) const
{
    COleCurrency result;
    if (m_status == null || cur.m_status == null)
    {
        result.m_status = null;
    }
    else if (m_status != valid || cur.m_status != valid ||
             __builtin_add_overflow(m_cur.int64, cur.m_cur.int64, &result.m_cur.int64))
    {
        // __builtin_add_overflow stores the wrapped sum even when it reports an overflow, so the
        // value has to be put back to 0.
        result.m_cur.int64 = 0;
        result.m_status = invalid;
    }
    return result;
}

COleCurrency COleCurrency::operator-(const COleCurrency& cur) const
{
    COleCurrency result;
    if (m_status == null || cur.m_status == null)
    {
        result.m_status = null;
    }
    else if (m_status != valid || cur.m_status != valid ||
             __builtin_sub_overflow(m_cur.int64, cur.m_cur.int64, &result.m_cur.int64))
    {
        result.m_cur.int64 = 0;
        result.m_status = invalid;
    }
    return result;
}
