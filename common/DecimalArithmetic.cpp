// SPDX-License-Identifier: MIT
// Decimal arithmetic, rounding and text forms. Every step goes through the OLE decimal routines, so the results
// are exact decimals; nothing passes through floating point except the one constant 0.05, which converts exactly.
#include "common/Decimal.h"

#include <algorithm>
#include <cstdlib>

namespace
{
// Null wins over invalid, invalid over valid.
int CombinedStatus(const Decimal& a, const Decimal& b)
{
    if (a.GetStatus() == Decimal::null || b.GetStatus() == Decimal::null)
    {
        return Decimal::null;
    }
    if (a.GetStatus() == Decimal::invalid || b.GetStatus() == Decimal::invalid)
    {
        return Decimal::invalid;
    }
    return Decimal::valid;
}

using DecimalRoutine = HRESULT (*)(const DECIMAL*, const DECIMAL*, DECIMAL*);

// Carries all the binary operators. An operand that is not valid is turned away before the routine
// is called, so its meaningless number never enters a calculation. The result is built in locals
// and returned by value, so an operand may be the very object assigned to, as in x *= x.
Decimal Apply(const Decimal& a, const Decimal& b, DecimalRoutine routine)
{
    const int status = CombinedStatus(a, b);
    Decimal result;
    if (status != Decimal::valid)
    {
        result.SetStatus(status);
        return result;
    }
    // Zeroed first, so a routine that fails without writing its output still leaves a defined
    // number.
    DECIMAL value{};
    const HRESULT hr = routine(&a.GetDecimal(), &b.GetDecimal(), &value);
    result = Decimal(value);
    // Must follow the construction from the DECIMAL, which sets the status to valid and would hide
    // a failure.
    result.SetStatusFromResult(hr);
    return result;
}

// The routine on the stored value; a value that is not valid keeps its status (the routine alone would call
// the zero left by an overflow a valid result).
Decimal Unary(const Decimal& a, HRESULT (*routine)(const DECIMAL*, DECIMAL*))
{
    DECIMAL value{};
    const HRESULT hr = routine(&a.GetDecimal(), &value);
    Decimal result(value);
    result.SetStatusFromResult(hr);
    if (!a.IsValid())
    {
        result.SetStatus(a.GetStatus());
    }
    return result;
}

// Builds a constant such as 0.75 from 75 and 100 by decimal division, without a binary
// floating-point literal.
Decimal Fraction(int numerator, int denominator)
{
    return Decimal(numerator) / Decimal(denominator);
}

// 10^0 to 10^10.
Decimal PowerOfTen(int exponent)
{
    // The index is not checked here: the rounding methods turn away positions beyond 10 before
    // they scale. The last entry does not fit in 32 bits, hence ULONGLONG.
    static const ULONGLONG powers[] = {1ULL,       10ULL,       100ULL,       1000ULL,       10000ULL,      100000ULL,
                                       1000000ULL, 10000000ULL, 100000000ULL, 1000000000ULL, 10000000000ULL};
    return Decimal(static_cast<unsigned long long>(powers[exponent]));
}

// Brings the digit at the position to the units place; Unscale undoes it.
void Scale(Decimal& value, int position)
{
    // With position -2, 12.345 becomes 1234.5; with position 2, 1234 becomes 12.34. Position 0
    // divides by 1.
    if (position < 0)
    {
        value *= PowerOfTen(-position);
    }
    else
    {
        value /= PowerOfTen(position);
    }
}

void Unscale(Decimal& value, int position)
{
    if (position < 0)
    {
        value /= PowerOfTen(-position);
    }
    else
    {
        value *= PowerOfTen(position);
    }
}

// After a rounding step that overflowed (the scaling of a value too large for the position, or a step after
// it): the value as it was before the rounding, with the status invalid, never a zero taken for a result.
void KeepOverflow(Decimal& value, const Decimal& before)
{
    // One test after the last step is enough, because the operators and Unary both carry an
    // invalid status through the steps that follow.
    if (!value.IsValid())
    {
        value = before;
        value.SetStatus(Decimal::invalid);
    }
}

// Drops the digits beyond the position, towards zero: -1.239 at -2 is scaled to -123.9, cut to
// -123 and scaled back to -1.23.
void Truncate(Decimal& value, int position)
{
    if (!value.IsValid() || std::abs(position) > 10)
    {
        return;
    }
    const Decimal before = value;
    Scale(value, position);
    value = Unary(value, VarDecFix);
    Unscale(value, position);
    KeepOverflow(value, before);
}

// The fixed rule of the text forms.
constexpr char kPoint = '.';
constexpr char kThousands = ',';
} // namespace

Decimal& Decimal::operator*=(const Decimal& other)
{
    return *this = Apply(*this, other, VarDecMul);
}

Decimal& Decimal::operator+=(const Decimal& other)
{
    return *this = Apply(*this, other, VarDecAdd);
}

Decimal& Decimal::operator-=(const Decimal& other)
{
    return *this = Apply(*this, other, VarDecSub);
}

Decimal& Decimal::operator/=(const Decimal& other)
{
    return *this = Apply(*this, other, VarDecDiv);
}

Decimal operator*(const Decimal& a, const Decimal& b)
{
    return Apply(a, b, VarDecMul);
}

Decimal operator-(const Decimal& a, const Decimal& b)
{
    return Apply(a, b, VarDecSub);
}

Decimal operator/(const Decimal& a, const Decimal& b)
{
    return Apply(a, b, VarDecDiv);
}

// Works on ten times the value, where the step of 0.05 is 0.5, and sorts the fraction by 0.25 and
// 0.75. 1.22 gives 12.2, then 12, then 1.2; 1.225 gives 12.25, then 12.5, then 1.25; 1.275 gives
// 12.75, then 13, then 1.3.
Decimal& Decimal::RoundToFiveHundredths()
{
    if (!IsValid())
    {
        return *this;
    }
    const Decimal before = *this;
    // Read before the value is overwritten: -0.08 scales to -0.8, whose whole part is a plain zero
    // with no sign left to step by.
    const BOOL negative = IsNegative();
    const Decimal twentieth(0.05);
    // Without this branch 0.01 would scale to 0.1, fall under 0.25 and become zero. Zero itself is
    // kept out so that it stays zero.
    if (!IsZero() && VarDecCmp(&Unary(*this, VarDecAbs).GetDecimal(), &twentieth.GetDecimal()) == VARCMP_LT)
    {
        *this = negative ? Unary(twentieth, VarDecNeg) : twentieth;
        return *this;
    }
    *this *= Decimal(10);
    const Decimal whole = Unary(*this, VarDecFix);
    const Decimal fraction = Unary(*this - whole, VarDecAbs);
    *this = whole;
    const Decimal sign(negative ? -1 : 1);
    // The higher limit is tested first, since a fraction of 0.75 or more would pass the 0.25 test
    // as well.
    if (VarDecCmp(&fraction.GetDecimal(), &Fraction(75, 100).GetDecimal()) != VARCMP_LT)
    {
        *this += sign;
    }
    else if (VarDecCmp(&fraction.GetDecimal(), &Fraction(25, 100).GetDecimal()) != VARCMP_LT)
    {
        *this += sign * Fraction(5, 10);
    }
    *this /= Decimal(10);
    KeepOverflow(*this, before);
    return *this;
}

// Adds half a unit away from zero at the scaled position, then drops the fraction: 2.345 at -2
// goes 234.5, 235, 2.35, and 1250 at 2 goes 12.5, 13, 1300.
Decimal& Decimal::RoundHalfAwayFromZero(int position)
{
    if (!IsValid() || std::abs(position) > 10)
    {
        return *this;
    }
    const Decimal before = *this;
    Scale(*this, position);
    const Decimal half = Fraction(5, 10);
    // VarDecInt rounds towards minus infinity, so a negative value is negated around it. -2.344 at
    // -2 reaches -234.9, which must become -234; VarDecInt alone would give -235.
    if (IsNegative())
    {
        *this -= half;
        *this = Unary(Unary(Unary(*this, VarDecNeg), VarDecInt), VarDecNeg);
    }
    else
    {
        *this += half;
        *this = Unary(*this, VarDecInt);
    }
    Unscale(*this, position);
    KeepOverflow(*this, before);
    return *this;
}

// Steps one unit away from zero when the scaled value has any fraction: 1.231 at -2 gives 1.24,
// -1.231 gives -1.24, and 1.23 stays.
Decimal& Decimal::RoundUp(int position)
{
    if (!IsValid() || std::abs(position) >= 11)
    {
        return *this;
    }
    const Decimal before = *this;
    Scale(*this, position);
    // Taken before the fraction is cut off, because -0.1 has the whole part zero and would then
    // step to 1 instead of -1.
    const BOOL negative = IsNegative();
    const Decimal whole = Unary(*this, VarDecFix);
    const Decimal fraction = *this - whole;
    *this = whole;
    if (!fraction.IsZero())
    {
        *this += Decimal(negative ? -1 : 1);
    }
    Unscale(*this, position);
    KeepOverflow(*this, before);
    return *this;
}

// Starts from the plain text and edits it in a fixed order: padding, fraction digits, grouping.
// Grouping comes last, so padding characters are grouped too: 1234.5 with width 6 and pad '0'
// becomes 001,234.5.
CString& Decimal::ToDisplayText(CString& out, int fractionPosition, BOOL thousands, BOOL pointAsDot, int width,
                                char pad) const
{
    (void)pointAsDot; // the fixed rule's point already is "."
    out = ToString(LOCALE_US_ENGLISH);

    if (width > 0)
    {
        // The integer digits without sign, cut and not rounded, so they agree with the fraction
        // copied from out below. With width 3 and pad '0', -7.5 gives 7, 007, -007 and finally
        // -007.5; the sign is not counted in the width.
        const Decimal whole = Unary(Unary(*this, VarDecAbs), VarDecFix);
        CString integer = whole.ToString(LOCALE_US_ENGLISH);
        CString text;
        if (integer.GetLength() < width)
        {
            text = CString(pad, width - integer.GetLength());
        }
        text += integer;
        if (IsNegative() && !IsZero())
        {
            text = CString('-') + text;
        }
        const int point = out.Find(kPoint);
        if (point >= 0)
        {
            text += out.Mid(point);
        }
        out = text;
    }

    if (fractionPosition < 0)
    {
        int point = out.Find(kPoint);
        if (point < 0)
        {
            out += kPoint;
            point = out.GetLength() - 1;
        }
        // Only appends zeros, so a longer fraction is never shortened: at -2, 1.5 becomes 1.50 and
        // 1.234 stays.
        while (out.GetLength() - point - 1 < -fractionPosition)
        {
            out += '0';
        }
    }

    if (thousands)
    {
        int point = out.Find(kPoint);
        // A temporary point marks where the integer part ends and is removed after grouping. An
        // empty text gets none, which also keeps the last-character access below from running on
        // it.
        if (point < 0 && !out.IsEmpty())
        {
            out += kPoint;
            point = out.GetLength() - 1;
        }
        if (point >= 0)
        {
            // Going from right to left, an insertion moves only characters already passed, so the
            // next position stays right: 1234567 gets its separators at 4 and then at 1.
            for (int position = point - 3; position > 0; position -= 3)
            {
                // Stops a separator from landing right behind the sign, as in -,123.
                if (out[position - 1] == '-')
                {
                    break;
                }
                out.Insert(position, kThousands);
            }
            if (out[out.GetLength() - 1] == kPoint)
            {
                out = out.Left(out.Find(kPoint));
            }
        }
    }
    return out;
}

CString& Decimal::Format(CString& out, int roundPosition, int shownPosition, int roundMode, BOOL thousands,
                         BOOL pointAsDot, int width, char pad) const
{
    Decimal rounded(*this);
    switch (roundMode)
    {
    case -1:
        Truncate(rounded, roundPosition);
        break;
    case 1:
        rounded.RoundUp(roundPosition);
        break;
    case 2:
        rounded.RoundToFiveHundredths();
        break;
    default:
        rounded.RoundHalfAwayFromZero(roundPosition);
        break;
    }
    return rounded.ToDisplayText(out, std::min(roundPosition, shownPosition), thousands, pointAsDot, width, pad);
}

CString& FormatByteSize(CString& out, ULONGLONG size, int unit, int minUnit, int roundPosition, int shownPosition,
                        int roundMode, BOOL thousands, BOOL pointAsDot)
{
    if (unit == 0)
    {
        if (size >= (1ULL << 40))
        {
            unit = 5;
        }
        else if (size >= (1ULL << 30))
        {
            unit = 4;
        }
        else if (size >= (1ULL << 20))
        {
            unit = 3;
        }
        else if (size >= 1024)
        {
            unit = 2;
        }
        else
        {
            unit = 1;
        }
    }
    // Applies to a unit the caller chose as well: 512 bytes with minUnit 2 become 0.5 kB.
    unit = std::max(unit, minUnit);

    const Decimal bytes(static_cast<unsigned long long>(size));
    CString number;
    if (unit == 1)
    {
        bytes.Format(number, 0, 0, roundMode, thousands, pointAsDot, 0, '0');
        out.Format("%s B", number.GetString());
        return out;
    }
    // TB is the starting choice, and any unit other than 2, 3 or 4 that gets this far keeps it.
    int shift = 40;
    LPCSTR name = "TB";
    switch (unit)
    {
    case 2:
        shift = 10;
        name = "kB";
        break;
    case 3:
        shift = 20;
        name = "MB";
        break;
    case 4:
        shift = 30;
        name = "GB";
        break;
    default:
        break;
    }
    // The shift is done on a 64-bit one because 2^40 does not fit in 32 bits. 1536 in kB is 1536 /
    // 1024 = 1.5.
    const Decimal quotient = bytes / Decimal(static_cast<unsigned long long>(1ULL << shift));
    quotient.Format(number, roundPosition, shownPosition, roundMode, thousands, pointAsDot, 0, '0');
    out.Format("%s %s", number.GetString(), name);
    return out;
}
