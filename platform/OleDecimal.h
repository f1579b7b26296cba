// SPDX-License-Identifier: MIT
#pragma once

#include "platform/Bstr.h"
#include "platform/PlatformExport.h"
#include "platform/WinError.h"
#include "platform/WinTypes.h"

// OLE automation's decimal number: value = (-1)^sign x (Hi32 x 2^64 + Mid32 x 2^32 + Lo32) / 10^scale, with
// scale 0 to 28 and sign 0 or DECIMAL_NEG. The fields have OLE's order and widths (16 bytes).
struct DECIMAL
{
    USHORT wReserved;
    BYTE scale;
    BYTE sign;
    ULONG Hi32;
    ULONG Lo32;
    ULONG Mid32;
};
using LPDECIMAL = DECIMAL*;
static_assert(sizeof(DECIMAL) == 16);

constexpr BYTE DECIMAL_NEG = 0x80;
constexpr BYTE DECIMAL_MAX_SCALE = 28;

inline void DECIMAL_SETZERO(DECIMAL& dec)
{
    dec = DECIMAL{};
}

// OLE currency: a signed 64-bit count of ten-thousandths.
struct CY
{
    LONGLONG int64;
};

// The results of VarDecCmp.
constexpr HRESULT VARCMP_LT = 0;
constexpr HRESULT VARCMP_EQ = 1;
constexpr HRESULT VARCMP_GT = 2;
constexpr HRESULT VARCMP_NULL = 3;

constexpr LCID LOCALE_US_ENGLISH = 1033;
constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;
constexpr ULONG LOCALE_NOUSEROVERRIDE = 0x80000000u;

// The user's default locale of the OLE conversions is US English (1033) on this platform, whatever the process
// locale: "." decimal point, "," thousands separator, "$" currency symbol. Every conversion below treats any
// locale identifier as 1033.
PLATFORM_API LCID GetUserDefaultLCID();

// Conversions into DECIMAL. Exact for the integer types. VarDecFromR8 keeps 15 significant digits and VarDecFromR4
// 7 (OLE's precision for them), then drops trailing zeros; a value of 7.9228e28 or more in magnitude, an infinity or
// a NaN gives DISP_E_OVERFLOW. VarDecFromCy keeps scale 4.
PLATFORM_API HRESULT VarDecFromI1(signed char cIn, DECIMAL* pdecOut);
PLATFORM_API HRESULT VarDecFromUI1(BYTE bIn, DECIMAL* pdecOut);
PLATFORM_API HRESULT VarDecFromI2(SHORT sIn, DECIMAL* pdecOut);
PLATFORM_API HRESULT VarDecFromUI2(USHORT uiIn, DECIMAL* pdecOut);
PLATFORM_API HRESULT VarDecFromI4(LONG lIn, DECIMAL* pdecOut);
PLATFORM_API HRESULT VarDecFromUI4(ULONG ulIn, DECIMAL* pdecOut);
PLATFORM_API HRESULT VarDecFromI8(LONGLONG i64In, DECIMAL* pdecOut);
PLATFORM_API HRESULT VarDecFromUI8(ULONGLONG ui64In, DECIMAL* pdecOut);
PLATFORM_API HRESULT VarDecFromR4(float fltIn, DECIMAL* pdecOut);
PLATFORM_API HRESULT VarDecFromR8(double dblIn, DECIMAL* pdecOut);
PLATFORM_API HRESULT VarDecFromCy(CY cyIn, DECIMAL* pdecOut);

// Parses a number in the US English form: white space around it; a sign before or after it, or parentheses for a
// negative number; a "$" currency symbol; "," thousands separators in the integer part; "." decimal point; an
// exponent "E" with an optional sign. Trailing fraction zeros are not kept ("1.50" gives 15 with scale 1). Digits
// beyond what 96 bits and scale 28 hold are rounded half to even. DISP_E_TYPEMISMATCH for a text that is not a
// number (an empty text included), DISP_E_OVERFLOW for a number beyond the range, E_INVALIDARG for null pointers.
PLATFORM_API HRESULT VarDecFromStr(LPCOLESTR strIn, LCID lcid, ULONG dwFlags, DECIMAL* pdecOut);

// The number as text: "-" for a negative number, digits, "." and the fraction without its trailing zeros, no
// grouping (scale 2, mantissa 150 gives "1.5"; a zero of any sign or scale gives "0"). The caller frees *pbstrOut
// with SysFreeString.
PLATFORM_API HRESULT VarBstrFromDec(const DECIMAL* pdecIn, LCID lcid, ULONG dwFlags, BSTR* pbstrOut);

// Conversions out of DECIMAL. The integer and currency conversions round half to even and give DISP_E_OVERFLOW
// outside the target's range; VarR8FromDec is correctly rounded.
PLATFORM_API HRESULT VarR8FromDec(const DECIMAL* pdecIn, double* pdblOut);
PLATFORM_API HRESULT VarR4FromDec(const DECIMAL* pdecIn, float* pfltOut);
PLATFORM_API HRESULT VarI4FromDec(const DECIMAL* pdecIn, LONG* plOut);
PLATFORM_API HRESULT VarUI4FromDec(const DECIMAL* pdecIn, ULONG* pulOut);
PLATFORM_API HRESULT VarI8FromDec(const DECIMAL* pdecIn, LONGLONG* pi64Out);
PLATFORM_API HRESULT VarCyFromDec(const DECIMAL* pdecIn, CY* pcyOut);

// Text to a 32-bit integer by OLE's rules (what changing a string VARIANT to VT_I4 does): the number form of
// VarDecFromStr, rounded half to even ("2.5" gives 2); DISP_E_TYPEMISMATCH for a text that is not a number,
// DISP_E_OVERFLOW outside the range.
PLATFORM_API HRESULT VarI4FromStr(LPCOLESTR strIn, LCID lcid, ULONG dwFlags, LONG* plOut);

// Arithmetic with OLE's rules. The exact result keeps its natural scale (the larger operand scale for addition
// and subtraction, the sum of the scales for multiplication) when it fits 96 bits and scale 28; otherwise digits
// are dropped from the fraction, rounding half to even, and DISP_E_OVERFLOW is returned when the integer part alone
// does not fit. Division carries as many fraction digits as fit (at most 28), rounds half to even and drops the
// trailing zeros it added; an exact quotient keeps the natural scale (dividend scale minus divisor scale, at least
// 0). DISP_E_DIVBYZERO for a zero divisor. The sign of a zero result follows the operands (0 x -1 and -1 x 0 are
// a negative zero); VarDecCmp treats both zeros as equal. Invalid operands (scale above 28, another sign byte)
// give E_INVALIDARG. The result may be one of the operands.
PLATFORM_API HRESULT VarDecAdd(const DECIMAL* pdecLeft, const DECIMAL* pdecRight, DECIMAL* pdecResult);
PLATFORM_API HRESULT VarDecSub(const DECIMAL* pdecLeft, const DECIMAL* pdecRight, DECIMAL* pdecResult);
PLATFORM_API HRESULT VarDecMul(const DECIMAL* pdecLeft, const DECIMAL* pdecRight, DECIMAL* pdecResult);
PLATFORM_API HRESULT VarDecDiv(const DECIMAL* pdecLeft, const DECIMAL* pdecRight, DECIMAL* pdecResult);
// Rounds half to even to cDecimals fraction digits (E_INVALIDARG below 0); a number with fewer digits is copied.
PLATFORM_API HRESULT VarDecRound(const DECIMAL* pdecIn, int cDecimals, DECIMAL* pdecResult);
// The integer part rounded toward minus infinity (Int) or toward zero (Fix); scale 0, sign kept.
PLATFORM_API HRESULT VarDecInt(const DECIMAL* pdecIn, DECIMAL* pdecResult);
PLATFORM_API HRESULT VarDecFix(const DECIMAL* pdecIn, DECIMAL* pdecResult);
// Flips the sign (a zero too) / clears it.
PLATFORM_API HRESULT VarDecNeg(const DECIMAL* pdecIn, DECIMAL* pdecResult);
PLATFORM_API HRESULT VarDecAbs(const DECIMAL* pdecIn, DECIMAL* pdecResult);
// VARCMP_LT, VARCMP_EQ or VARCMP_GT; E_INVALIDARG for invalid operands.
PLATFORM_API HRESULT VarDecCmp(const DECIMAL* pdecLeft, const DECIMAL* pdecRight);
