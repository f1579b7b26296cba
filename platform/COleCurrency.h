// SPDX-License-Identifier: MIT
#pragma once

#include "platform/CString.h"
#include "platform/OleDecimal.h"
#include "platform/PlatformExport.h"
#include "platform/WinTypes.h"

// Currency conversions of OLE: VarCyFromR8 rounds to ten-thousandths (half to even) and gives DISP_E_OVERFLOW
// outside the range of CY (or for an infinity or NaN).
PLATFORM_API HRESULT VarR8FromCy(CY cyIn, double* pdblOut);
PLATFORM_API HRESULT VarCyFromR8(double dblIn, CY* pcyOut);

// The framework's currency: a CY (ten-thousandths) with a status.
class PLATFORM_API COleCurrency
{
public:
    enum CurrencyStatus
    {
        valid = 0,
        invalid = 1,
        null = 2
    };

    COleCurrency() = default;
    COleCurrency(CY cySrc) : m_cur(cySrc) {}
    // nUnits whole units and nFractionalUnits ten-thousandths (taking the sign of nUnits).
    COleCurrency(LONG nUnits, LONG nFractionalUnits);

    CurrencyStatus GetStatus() const { return m_status; }
    void SetStatus(CurrencyStatus status) { m_status = status; }
    void SetCurrency(LONG nUnits, LONG nFractionalUnits);

    // A number in the form of VarDecFromStr (US English); false, with value 0 and status invalid, when the text is
    // not a number or out of range.
    bool ParseCurrency(LPCTSTR lpszCurrency, DWORD dwFlags = 0, LCID lcid = 0);
    // The number as VarBstrFromDec writes it ("1.5"); empty for a currency that is not valid.
    CString Format(DWORD dwFlags = 0, LCID lcid = 0) const;

    // Status propagates: null wins over invalid; an overflow gives invalid.
    COleCurrency operator+(const COleCurrency& cur) const;
    COleCurrency operator-(const COleCurrency& cur) const;
    bool operator==(const COleCurrency& cur) const
    {
        return m_status == cur.m_status && m_cur.int64 == cur.m_cur.int64;
    }
    bool operator<(const COleCurrency& cur) const { return m_cur.int64 < cur.m_cur.int64; }

    CY m_cur = {0};
    CurrencyStatus m_status = valid;
};
