// SPDX-License-Identifier: MIT
#pragma once

#include "common/CommonExport.h"
#include "platform/Bstr.h"
#include "platform/CString.h"
#include "platform/OleDecimal.h"
#include "platform/WinTypes.h"

class CArchive;
class COleCurrency;

// Exact decimal number of amounts, prices and quantities: an OLE DECIMAL with a status (valid, invalid, null).
// Nothing here raises: a conversion the OLE routine refuses leaves the status invalid. A negative zero coming
// out of an OLE routine is always replaced by plain zero. The layout is the same in every deliverable.
class COMMON_API Decimal
{
public:
    enum DecimalStatus
    {
        valid = 0,
        invalid = 1,
        null = 2
    };

    Decimal();
    Decimal(const Decimal& other) = default;
    // A valid currency converts; a null or invalid one gives that status (the number then carries no meaning).
    Decimal(const COleCurrency& value);
    Decimal(char value);
    Decimal(unsigned char value);
    Decimal(short value);
    Decimal(unsigned short value);
    Decimal(int value);
    // The framework's long is 32 bits; values beyond that range still convert exactly.
    Decimal(long value);
    Decimal(unsigned int value);
    Decimal(float value);
    Decimal(double value);
    Decimal(unsigned long value);
    Decimal(unsigned long long value);
    // Takes the number as it is, status valid (a negative zero becomes plain zero).
    explicit Decimal(const DECIMAL& value);

    Decimal& operator=(const Decimal& other) = default;

    int GetStatus() const { return m_iStatus; }
    Decimal& SetStatus(int status);
    BOOL IsValid() const { return m_iStatus == valid; }
    const DECIMAL& GetDecimal() const { return m_dec; }

    // Status valid for S_OK only; any other code, success codes included, gives invalid.
    void SetStatusFromResult(HRESULT hr);
    void NormalizeZero();
    BOOL IsNegative() const;
    // True for a zero mantissa, whatever the scale.
    BOOL IsZero() const;

    // Locale 0 is the user default (US English, 1033). True when VarDecFromStr succeeded.
    BOOL ParseString(LPCOLESTR text, LCID locale = 0);
    // The UTF-8 text converted to UTF-16, then ParseString.
    BOOL Parse(const CString& text, LCID locale = 0);
    // The caller frees the result with SysFreeString; null when the conversion failed.
    BSTR ToBstr(LCID locale = 0) const;
    // Empty when the conversion failed. Locale 1033 gives "." and no group separators.
    CString ToString(LCID locale = 0) const;
    // value is 0 unless VarR8FromDec succeeds; true only when it succeeded and the status is valid.
    BOOL ToDouble(double& value) const;

    // Archive form, little-endian, 18 bytes: status (4), sign and scale (2: low byte scale, high byte sign),
    // Hi32, Mid32, Lo32 (4 each). The reserved word is not stored. The archive raises its own exceptions
    // (read-only, write-only, end of file).
    friend CArchive& operator<<(CArchive& ar, const Decimal& value);
    friend CArchive& operator>>(CArchive& ar, Decimal& value);

private:
    DECIMAL m_dec;
    int m_iStatus;
};

COMMON_API CArchive& operator<<(CArchive& ar, const Decimal& value);
COMMON_API CArchive& operator>>(CArchive& ar, Decimal& value);
