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

    // Arithmetic that carries the status: when either operand is null the result is a null zero, else when either
    // is invalid an invalid zero; otherwise the OLE routine's result, invalid on overflow or division by zero.
    Decimal& operator*=(const Decimal& other);
    Decimal& operator+=(const Decimal& other);
    Decimal& operator-=(const Decimal& other);
    Decimal& operator/=(const Decimal& other);

    // Rounding. A position names a power of ten: -2 is hundredths, 0 units, 2 hundreds. A value that is not valid
    // is left as it is, and so is one whose position lies beyond 10 (either way).
    // To the nearest multiple of 0.05, half-way away from zero; a non-zero value below 0.05 in magnitude
    // becomes 0.05 with its sign.
    Decimal& RoundToFiveHundredths();
    Decimal& RoundHalfAwayFromZero(int position);
    // Away from zero: anything beyond the position rounds the magnitude up.
    Decimal& RoundUp(int position);

    // Text forms. They use one fixed rule whatever the process or user locale: "." as the decimal point and ","
    // as the thousands separator, so a text made here reads back the same everywhere. width > 0 left-pads the
    // integer part with pad (a longer one stays whole, "-" goes before the padding); fractionPosition < 0 asks
    // for at least that many fraction digits; pointAsDot is kept for callers and changes nothing under this rule.
    CString& ToDisplayText(CString& out, int fractionPosition, BOOL thousands, BOOL pointAsDot, int width,
                           char pad) const;
    // Rounds a copy (roundMode -1 truncates, 1 rounds up, 2 to five hundredths, any other half away from zero)
    // and writes its text with the more negative of the two positions as the fraction digits shown.
    CString& Format(CString& out, int roundPosition, int shownPosition, int roundMode, BOOL thousands,
                    BOOL pointAsDot, int width, char pad) const;

    // Archive form, little-endian, 18 bytes: status (4), sign and scale (2: low byte scale, high byte sign),
    // Hi32, Mid32, Lo32 (4 each). The reserved word is not stored. The archive raises its own exceptions
    // (read-only, write-only, end of file).
    friend CArchive& operator<<(CArchive& ar, const Decimal& value);
    friend CArchive& operator>>(CArchive& ar, Decimal& value);

private:
    DECIMAL m_dec;
    int m_iStatus;
};

// A null or invalid operand gives a zero with the combined status, as the compound operators do.
COMMON_API Decimal operator*(const Decimal& a, const Decimal& b);
COMMON_API Decimal operator-(const Decimal& a, const Decimal& b);
COMMON_API Decimal operator/(const Decimal& a, const Decimal& b);

// A byte count as "<number> <unit>": unit 1 "B", 2 "kB", 3 "MB", 4 "GB", 5 "TB" (powers of 1024). unit 0 picks the
// largest unit the size reaches; the unit used is never below minUnit. Bytes are shown whole; larger units are
// formatted as Decimal::Format does with the given positions and rounding mode.
COMMON_API CString& FormatByteSize(CString& out, ULONGLONG size, int unit, int minUnit, int roundPosition,
                                   int shownPosition, int roundMode, BOOL thousands, BOOL pointAsDot);

COMMON_API CArchive& operator<<(CArchive& ar, const Decimal& value);
COMMON_API CArchive& operator>>(CArchive& ar, Decimal& value);
