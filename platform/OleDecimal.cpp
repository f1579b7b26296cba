// SPDX-License-Identifier: MIT
#include "platform/OleDecimal.h"

#include "platform/CString.h"
#include "platform/detail/CLocaleScope.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// Unsigned integer of any size, 32-bit limbs, least significant first, no leading zero limbs. Big enough for the
// intermediate results of decimal arithmetic (a 192-bit product, a dividend scaled by 10^28).
class BigUint
{
public:
    // Zero is the empty limb vector. IsZero, FitsIn96, FitsIn64 and Compare judge by the number of
    // limbs alone, so each operation must leave no zero limb at the top.
    BigUint() = default;
    explicit BigUint(ULONGLONG v)
    {
        while (v != 0)
        {
            m_limbs.push_back(static_cast<std::uint32_t>(v));
            v >>= 32;
        }
    }

    // Takes only the 96-bit mantissa; scale and sign are left for the caller to handle.
    static BigUint FromDecimal(const DECIMAL& d)
    {
        BigUint b;
        b.m_limbs = {d.Lo32, d.Mid32, d.Hi32};
        b.Trim();
        return b;
    }

    // Needs n >= 0. It works in steps of nine because 10^9 is the largest power of ten that fits
    // 32 bits: 10^28 is three such steps and then small[1] = 10.
    static BigUint Pow10(int n)
    {
        BigUint b(1);
        for (; n >= 9; n -= 9)
        {
            b.MulSmall(1000000000u);
        }
        static constexpr std::uint32_t small[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
        b.MulSmall(small[n]);
        return b;
    }

    bool IsZero() const { return m_limbs.empty(); }
    bool IsOdd() const { return !m_limbs.empty() && (m_limbs[0] & 1) != 0; }
    bool FitsIn96() const { return m_limbs.size() <= 3; }
    bool FitsIn64() const { return m_limbs.size() <= 2; }
    // Limbs past the end read as zero, so operands of different lengths can be combined without
    // padding.
    std::uint32_t Limb(std::size_t i) const { return i < m_limbs.size() ? m_limbs[i] : 0; }
    ULONGLONG Low64() const { return (static_cast<ULONGLONG>(Limb(1)) << 32) | Limb(0); }

    void MulSmall(std::uint32_t m)
    {
        ULONGLONG carry = 0;
        for (std::uint32_t& limb : m_limbs)
        {
            // Cannot overflow: (2^32 - 1)^2 plus a carry of at most 2^32 - 1 stays below 2^64.
            const ULONGLONG v = static_cast<ULONGLONG>(limb) * m + carry;
            limb = static_cast<std::uint32_t>(v);
            carry = v >> 32;
        }
        if (carry != 0)
        {
            m_limbs.push_back(static_cast<std::uint32_t>(carry));
        }
        // Needed for m = 0, which would otherwise leave zero limbs behind.
        Trim();
    }

    void AddSmall(std::uint32_t a)
    {
        ULONGLONG carry = a;
        // Runs until the carry is used up and adds a limb when it passes the top. This is also how
        // a number grows from the empty zero.
        for (std::size_t i = 0; carry != 0; ++i)
        {
            if (i == m_limbs.size())
            {
                m_limbs.push_back(0);
            }
            const ULONGLONG v = static_cast<ULONGLONG>(m_limbs[i]) + carry;
            m_limbs[i] = static_cast<std::uint32_t>(v);
            carry = v >> 32;
        }
    }

    // Divides in place and returns the remainder.
    std::uint32_t DivSmall(std::uint32_t d)
    {
        ULONGLONG rem = 0;
        for (std::size_t i = m_limbs.size(); i-- > 0;)
        {
            // rem is always smaller than d, so the quotient of each step fits 32 bits. d must not
            // be zero.
            const ULONGLONG v = (rem << 32) | m_limbs[i];
            m_limbs[i] = static_cast<std::uint32_t>(v / d);
            rem = v % d;
        }
        Trim();
        return static_cast<std::uint32_t>(rem);
    }

    friend BigUint operator+(const BigUint& a, const BigUint& b)
    {
        BigUint r;
        const std::size_t n = std::max(a.m_limbs.size(), b.m_limbs.size());
        // One limb more than the longer operand holds the final carry; Trim removes it when the
        // carry is zero.
        r.m_limbs.resize(n + 1);
        ULONGLONG carry = 0;
        for (std::size_t i = 0; i < n; ++i)
        {
            const ULONGLONG v = static_cast<ULONGLONG>(a.Limb(i)) + b.Limb(i) + carry;
            r.m_limbs[i] = static_cast<std::uint32_t>(v);
            carry = v >> 32;
        }
        r.m_limbs[n] = static_cast<std::uint32_t>(carry);
        r.Trim();
        return r;
    }

    // a - b for a >= b.
    friend BigUint operator-(const BigUint& a, const BigUint& b)
    {
        BigUint r;
        r.m_limbs.resize(a.m_limbs.size());
        long long borrow = 0;
        for (std::size_t i = 0; i < a.m_limbs.size(); ++i)
        {
            // The signed 64-bit type lets the difference go below zero. A limb of 0 minus 1 gives
            // -1, which becomes 0xFFFFFFFF with a borrow of 1 from the next limb. For a < b the
            // last borrow would be lost, so callers compare first.
            long long v = static_cast<long long>(a.m_limbs[i]) - b.Limb(i) - borrow;
            borrow = v < 0 ? 1 : 0;
            if (v < 0)
            {
                v += 1LL << 32;
            }
            r.m_limbs[i] = static_cast<std::uint32_t>(v);
        }
        r.Trim();
        return r;
    }

    friend BigUint operator*(const BigUint& a, const BigUint& b)
    {
        BigUint r;
        if (a.IsZero() || b.IsZero())
        {
            return r;
        }
        r.m_limbs.assign(a.m_limbs.size() + b.m_limbs.size(), 0);
        for (std::size_t i = 0; i < a.m_limbs.size(); ++i)
        {
            ULONGLONG carry = 0;
            for (std::size_t j = 0; j < b.m_limbs.size(); ++j)
            {
                // The largest possible sum, (2^32 - 1)^2 + 2 * (2^32 - 1), is exactly 2^64 - 1, so
                // it still fits.
                const ULONGLONG v = static_cast<ULONGLONG>(a.m_limbs[i]) * b.m_limbs[j] + r.m_limbs[i + j] + carry;
                r.m_limbs[i + j] = static_cast<std::uint32_t>(v);
                carry = v >> 32;
            }
            // Assigned and not added, because no earlier row has reached this limb.
            r.m_limbs[i + b.m_limbs.size()] = static_cast<std::uint32_t>(carry);
        }
        r.Trim();
        return r;
    }

    // A longer number is larger only because neither operand has leading zero limbs; otherwise the
    // limbs are compared from the top down.
    friend int Compare(const BigUint& a, const BigUint& b)
    {
        if (a.m_limbs.size() != b.m_limbs.size())
        {
            return a.m_limbs.size() < b.m_limbs.size() ? -1 : 1;
        }
        for (std::size_t i = a.m_limbs.size(); i-- > 0;)
        {
            if (a.m_limbs[i] != b.m_limbs[i])
            {
                return a.m_limbs[i] < b.m_limbs[i] ? -1 : 1;
            }
        }
        return 0;
    }

    // Schoolbook binary long division: the operands here have a few hundred bits at most.
    static void DivMod(const BigUint& n, const BigUint& d, BigUint& q, BigUint& r)
    {
        // The outputs are cleared before the inputs are read, so q and r must not be the same
        // objects as n or d. The divisor must not be zero: powers of ten never are, and VarDecDiv
        // checks its own.
        q = BigUint();
        r = BigUint();
        if (Compare(n, d) < 0)
        {
            r = n;
            return;
        }
        // A divisor of one limb, such as any power of ten up to 10^9, takes this much shorter way.
        if (d.m_limbs.size() == 1)
        {
            q = n;
            r = BigUint(q.DivSmall(d.m_limbs[0]));
            return;
        }
        q.m_limbs.assign(n.m_limbs.size(), 0);
        for (std::size_t bit = n.m_limbs.size() * 32; bit-- > 0;)
        {
            // Brings down the next bit of n. r was below d before, so it is now below 2d and one
            // subtraction at most brings it back under d.
            r.ShiftLeft1();
            if ((n.m_limbs[bit / 32] >> (bit % 32)) & 1)
            {
                // Shifting a zero leaves no limbs, so there must be one before its lowest bit can
                // be set.
                if (r.m_limbs.empty())
                {
                    r.m_limbs.push_back(0);
                }
                r.m_limbs[0] |= 1;
            }
            if (Compare(r, d) >= 0)
            {
                r = r - d;
                q.m_limbs[bit / 32] |= 1u << (bit % 32);
            }
        }
        q.Trim();
    }

    // Limbs above the third are ignored, so the caller must have checked FitsIn96. Scale and sign
    // of d are not touched.
    void ToDecimal(DECIMAL& d) const
    {
        d.Lo32 = Limb(0);
        d.Mid32 = Limb(1);
        d.Hi32 = Limb(2);
    }

    std::string ToString() const
    {
        if (IsZero())
        {
            return "0";
        }
        BigUint t = *this;
        std::string s;
        while (!t.IsZero())
        {
            // Digits come out lowest first, hence the reversal afterwards.
            s += static_cast<char>('0' + t.DivSmall(10));
        }
        std::reverse(s.begin(), s.end());
        return s;
    }

private:
    void Trim()
    {
        while (!m_limbs.empty() && m_limbs.back() == 0)
        {
            m_limbs.pop_back();
        }
    }

    void ShiftLeft1()
    {
        std::uint32_t carry = 0;
        for (std::uint32_t& limb : m_limbs)
        {
            const std::uint32_t next = limb >> 31;
            limb = (limb << 1) | carry;
            carry = next;
        }
        if (carry != 0)
        {
            m_limbs.push_back(carry);
        }
    }

    std::vector<std::uint32_t> m_limbs;
};

// The gate for DECIMALs from outside. The arithmetic relies on it: a scale above 28 or a stray
// sign value would spoil the power-of-ten and sign handling.
bool IsValid(const DECIMAL* d)
{
    return d != nullptr && d->scale <= DECIMAL_MAX_SCALE && (d->sign == 0 || d->sign == DECIMAL_NEG);
}

// value / 10^k rounded half to even. `sticky` says that non-zero digits were dropped below value already, so that
// an apparent tie is really above the half.
BigUint DivPow10Round(const BigUint& value, int k, bool sticky)
{
    if (k == 0)
    {
        return value;
    }
    const BigUint p = BigUint::Pow10(k);
    BigUint q;
    BigUint r;
    BigUint::DivMod(value, p, q, r);
    // Comparing twice the remainder with the divisor avoids halving. 25 / 10 leaves 5, a tie, and
    // stays at the even 2; 35 / 10 goes up to 4; 25 with sticky set goes to 3.
    const int c = Compare(r + r, p);
    if (c > 0 || (c == 0 && (sticky || q.IsOdd())))
    {
        q.AddSmall(1);
    }
    return q;
}

// Stores sign x value / 10^scale, dropping fraction digits (rounding half to even) until the scale is at most 28 and
// the mantissa fits 96 bits.
HRESULT Store(const BigUint& value, int scale, bool negative, bool sticky, DECIMAL* out)
{
    // k counts the digits to drop. A product of scale 30 starts with k = 2.
    int k = std::max(0, scale - static_cast<int>(DECIMAL_MAX_SCALE));
    BigUint m = DivPow10Round(value, k, sticky);
    while (!m.FitsIn96())
    {
        ++k;
        // With no fraction digit left to give up, the integer part itself is too large. out is
        // still unwritten then, as in every failure here.
        if (scale - k < 0)
        {
            return DISP_E_OVERFLOW;
        }
        // Divides the original value again and not the rounded m, so rounding happens once.
        // Rounding 149 digit by digit would give 15 and then 2, while dropping both digits at once
        // gives 1.
        m = DivPow10Round(value, k, sticky);
    }
    if (scale - k < 0)
    {
        // Only a caller with a negative scale gets here: the value must be multiplied up.
        m = m * BigUint::Pow10(k - scale);
        if (!m.FitsIn96())
        {
            return DISP_E_OVERFLOW;
        }
        k = scale;
    }
    DECIMAL d{};
    m.ToDecimal(d);
    d.scale = static_cast<BYTE>(scale - k);
    d.sign = negative ? DECIMAL_NEG : 0;
    *out = d;
    return S_OK;
}

// Goes through decimal text, so the result has the digits a reader would expect and not the exact
// binary value. A non-finite value or one of at least 2^96 is refused before formatting.
HRESULT FromSignificantDigits(double value, int digits, DECIMAL* out)
{
    if (out == nullptr)
    {
        return E_INVALIDARG;
    }
    if (!std::isfinite(value) || std::fabs(value) >= 7.9228162514264337593543950335e28)
    {
        return DISP_E_OVERFLOW;
    }
    char text[64];
    {
        // The scope covers only the formatting: the parser accepts just '.' as decimal point,
        // whatever locale the program has set.
        platform_detail::CLocaleScope cLocale;
        // The e format prints one digit before the point, so digits - 1 after it gives the wanted
        // number of significant digits.
        std::snprintf(text, sizeof(text), "%.*e", digits - 1, value);
    }
    const std::u16string wide = PlatformUtf8ToUtf16(text);
    return VarDecFromStr(wide.c_str(), LOCALE_US_ENGLISH, 0, out);
}

// Any 64-bit magnitude fits the 96-bit mantissa, so a null pointer is the only failure. The result
// has scale 0.
HRESULT FromInteger(ULONGLONG magnitude, bool negative, DECIMAL* out)
{
    if (out == nullptr)
    {
        return E_INVALIDARG;
    }
    *out = DECIMAL{};
    out->Lo32 = static_cast<ULONG>(magnitude);
    out->Mid32 = static_cast<ULONG>(magnitude >> 32);
    out->sign = negative ? DECIMAL_NEG : 0;
    return S_OK;
}

ULONGLONG Magnitude(LONGLONG v)
{
    // Negating in unsigned arithmetic also works for the lowest LONGLONG, whose magnitude 2^63 has
    // no signed counterpart.
    return v < 0 ? 0 - static_cast<ULONGLONG>(v) : static_cast<ULONGLONG>(v);
}

// The integer nearest to the number (ties to even), as magnitude and sign.
BigUint RoundToInteger(const DECIMAL* d)
{
    // 2.5 gives 2 and 3.5 gives 4. The result is a bare magnitude, so callers pass the sign on
    // separately.
    return DivPow10Round(BigUint::FromDecimal(*d), d->scale, false);
}

// The signed 64-bit integer of the given magnitude and sign; out stays untouched on overflow.
HRESULT ToInt64(const BigUint& magnitude, bool negative, LONGLONG* out)
{
    // The negative side reaches one further: magnitude 2^63 is accepted with a minus sign and
    // overflows without it.
    const ULONGLONG limit = negative ? 0x8000000000000000ull : 0x7FFFFFFFFFFFFFFFull;
    if (!magnitude.FitsIn64() || magnitude.Low64() > limit)
    {
        return DISP_E_OVERFLOW;
    }
    *out = negative ? static_cast<LONGLONG>(0 - magnitude.Low64()) : static_cast<LONGLONG>(magnitude.Low64());
    return S_OK;
}

bool IsSpace(char16_t c)
{
    // 0xA0 is the no-break space, which some locales use in formatted numbers.
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == 0xA0;
}
} // namespace

// A constant, whatever the user's settings. The conversions with strings ignore their lcid
// argument, so the number format is the same everywhere.
LCID GetUserDefaultLCID()
{
    return LOCALE_US_ENGLISH;
}

HRESULT VarDecFromI1(signed char cIn, DECIMAL* pdecOut)
{
    return FromInteger(Magnitude(cIn), cIn < 0, pdecOut);
}

HRESULT VarDecFromUI1(BYTE bIn, DECIMAL* pdecOut)
{
    return FromInteger(bIn, false, pdecOut);
}

HRESULT VarDecFromI2(SHORT sIn, DECIMAL* pdecOut)
{
    return FromInteger(Magnitude(sIn), sIn < 0, pdecOut);
}

HRESULT VarDecFromUI2(USHORT uiIn, DECIMAL* pdecOut)
{
    return FromInteger(uiIn, false, pdecOut);
}

HRESULT VarDecFromI4(LONG lIn, DECIMAL* pdecOut)
{
    return FromInteger(Magnitude(lIn), lIn < 0, pdecOut);
}

HRESULT VarDecFromUI4(ULONG ulIn, DECIMAL* pdecOut)
{
    return FromInteger(ulIn, false, pdecOut);
}

HRESULT VarDecFromI8(LONGLONG i64In, DECIMAL* pdecOut)
{
    return FromInteger(Magnitude(i64In), i64In < 0, pdecOut);
}

HRESULT VarDecFromUI8(ULONGLONG ui64In, DECIMAL* pdecOut)
{
    return FromInteger(ui64In, false, pdecOut);
}

HRESULT VarDecFromR4(float fltIn, DECIMAL* pdecOut)
{
    // 0.1f widened to double is 0.10000000149..., and seven digits bring it back to 0.1.
    return FromSignificantDigits(fltIn, 7, pdecOut);
}

HRESULT VarDecFromR8(double dblIn, DECIMAL* pdecOut)
{
    // Fifteen digits hide binary noise: 0.30000000000000004 becomes 0.3.
    return FromSignificantDigits(dblIn, 15, pdecOut);
}

HRESULT VarDecFromCy(CY cyIn, DECIMAL* pdecOut)
{
    const HRESULT hr = FromInteger(Magnitude(cyIn.int64), cyIn.int64 < 0, pdecOut);
    if (hr == S_OK)
    {
        // A CY counts ten-thousandths, so the integer 12345 only needs scale 4 to mean 1.2345.
        pdecOut->scale = 4;
    }
    return hr;
}

// Reads the text in one pass: leading marks, digits, optional exponent, trailing marks. The digits
// become an integer with a power of ten, and Store rounds that to the DECIMAL limits. pdecOut is
// written only on success.
HRESULT VarDecFromStr(LPCOLESTR strIn, LCID /*lcid*/, ULONG /*dwFlags*/, DECIMAL* pdecOut)
{
    if (strIn == nullptr || pdecOut == nullptr)
    {
        return E_INVALIDARG;
    }
    const std::u16string_view s(strIn);
    std::size_t i = 0;
    const auto skipSpace = [&]
    {
        while (i < s.size() && IsSpace(s[i]))
        {
            ++i;
        }
    };
    bool negative = false;
    bool signSeen = false;
    bool parens = false;
    bool currencySeen = false;

    skipSpace();
    // Leading sign, parenthesis and currency symbol, in any order, each at most once.
    for (bool more = true; more && i < s.size();)
    {
        more = false;
        // A sign and parentheses exclude each other, so "-(5)" stops here and later fails as a
        // type mismatch.
        if ((s[i] == u'+' || s[i] == u'-') && !signSeen && !parens)
        {
            negative = s[i] == u'-';
            signSeen = more = true;
            ++i;
        }
        else if (s[i] == u'(' && !parens && !signSeen)
        {
            parens = more = true;
            ++i;
        }
        else if (s[i] == u'$' && !currencySeen)
        {
            currencySeen = more = true;
            ++i;
        }
        skipSpace();
    }

    // Significant digits (at most 40 kept; the rest only decide rounding) and the power of ten they carry.
    constexpr int kMaxDigits = 40;
    std::string digits;
    long long exponent = 0;
    bool sticky = false;
    bool anyDigit = false;
    bool point = false;
    for (; i < s.size(); ++i)
    {
        const char16_t c = s[i];
        if (c >= u'0' && c <= u'9')
        {
            anyDigit = true;
            // Leading zeros are not stored, but those after the point still count: in "0.05" the
            // zero lowers exponent to -1 and the 5 lowers it to -2, giving 5 x 10^-2.
            if (digits.empty() && c == u'0')
            {
                if (point)
                {
                    --exponent;
                }
                continue;
            }
            // A DECIMAL holds at most 29 digits, so 40 leave room for correct rounding while
            // bounding the size of the integer.
            if (static_cast<int>(digits.size()) < kMaxDigits)
            {
                digits += static_cast<char>(c);
                if (point)
                {
                    --exponent;
                }
            }
            else
            {
                // Remembers whether anything but zeros was cut off, which turns an apparent tie
                // into a round up.
                sticky = sticky || c != u'0';
                if (!point)
                {
                    // A dropped integer digit still makes the number ten times larger; a dropped
                    // fraction digit changes nothing.
                    ++exponent;
                }
            }
        }
        else if (c == u',' && !point && anyDigit)
        {
            continue;
        }
        else if (c == u'.' && !point)
        {
            point = true;
        }
        else
        {
            break;
        }
    }
    if (!anyDigit)
    {
        // Covers an empty text as well as a lone "$" or ".".
        return DISP_E_TYPEMISMATCH;
    }
    if (i < s.size() && (s[i] == u'e' || s[i] == u'E'))
    {
        // Looks ahead with j, so an "e" without digits is not consumed: "1e" then fails the check
        // for leftover text.
        std::size_t j = i + 1;
        bool expNegative = false;
        if (j < s.size() && (s[j] == u'+' || s[j] == u'-'))
        {
            expNegative = s[j] == u'-';
            ++j;
        }
        if (j < s.size() && s[j] >= u'0' && s[j] <= u'9')
        {
            long long e = 0;
            for (; j < s.size() && s[j] >= u'0' && s[j] <= u'9'; ++j)
            {
                // The cap keeps e from overflowing on a very long exponent, while the loop still
                // consumes all its digits.
                e = std::min<long long>(e * 10 + (s[j] - u'0'), 100000);
            }
            exponent += expNegative ? -e : e;
            i = j;
        }
    }
    skipSpace();
    for (bool more = true; more && i < s.size();)
    {
        more = false;
        // A sign may follow the number if none came before: "5-" is -5.
        if ((s[i] == u'+' || s[i] == u'-') && !signSeen && !parens)
        {
            negative = s[i] == u'-';
            signSeen = more = true;
            ++i;
        }
        else if (s[i] == u')' && parens)
        {
            parens = false;
            negative = true;
            more = true;
            ++i;
        }
        else if (s[i] == u'$' && !currencySeen)
        {
            currencySeen = more = true;
            ++i;
        }
        skipSpace();
    }
    // Everything must have been consumed and an opened parenthesis closed, so "(5" and "5 x" are
    // both refused.
    if (i != s.size() || parens)
    {
        return DISP_E_TYPEMISMATCH;
    }

    // Trailing zeros of the digits are not kept.
    while (!digits.empty() && digits.back() == '0')
    {
        // "1.500" arrives as 1500 with exponent -3 and leaves as 15 with exponent -1, so its scale
        // is 1.
        digits.pop_back();
        ++exponent;
    }
    // All digits were zeros. The result has scale 0, however many zeros were written after the
    // point.
    if (digits.empty())
    {
        *pdecOut = DECIMAL{};
        pdecOut->sign = negative ? DECIMAL_NEG : 0;
        return S_OK;
    }
    // The position of the first digit relative to the point: "123.4" has 4 digits and exponent -1,
    // so 3. The value lies between 10^(magnitude - 1) and 10^magnitude. Checking this first keeps
    // the powers of ten below small.
    const long long magnitude = static_cast<long long>(digits.size()) + exponent;
    if (magnitude > 29)
    {
        return DISP_E_OVERFLOW;
    }
    if (magnitude < -DECIMAL_MAX_SCALE - 1)
    {
        // Far below the smallest step of scale 28: a zero.
        *pdecOut = DECIMAL{};
        pdecOut->scale = DECIMAL_MAX_SCALE;
        pdecOut->sign = negative ? DECIMAL_NEG : 0;
        return S_OK;
    }
    BigUint value;
    for (char d : digits)
    {
        value.MulSmall(10);
        value.AddSmall(static_cast<std::uint32_t>(d - '0'));
    }
    if (exponent > 0)
    {
        // The exponent is at most 28 here, since magnitude is at most 29 and there is at least one
        // digit. Store then gets a scale of 0.
        value = value * BigUint::Pow10(static_cast<int>(exponent));
        exponent = 0;
    }
    return Store(value, static_cast<int>(-exponent), negative, sticky, pdecOut);
}

HRESULT VarBstrFromDec(const DECIMAL* pdecIn, LCID /*lcid*/, ULONG /*dwFlags*/, BSTR* pbstrOut)
{
    if (!IsValid(pdecIn) || pbstrOut == nullptr)
    {
        return E_INVALIDARG;
    }
    std::string digits = BigUint::FromDecimal(*pdecIn).ToString();
    int scale = pdecIn->scale;
    // Only fraction zeros go: 1500 with scale 2 prints as "15", while 100 with scale 0 keeps its
    // zeros.
    while (scale > 0 && digits.size() > 1 && digits.back() == '0')
    {
        digits.pop_back();
        --scale;
    }
    std::string text;
    // Zero is printed without sign or fraction, even when the DECIMAL has a minus sign or a scale.
    if (digits != "0")
    {
        if (pdecIn->sign == DECIMAL_NEG)
        {
            text += '-';
        }
        if (static_cast<int>(digits.size()) <= scale)
        {
            // Pads so that one digit stands before the point: 5 with scale 3 becomes "0005" and
            // prints as "0.005".
            digits.insert(0, static_cast<std::size_t>(scale) - digits.size() + 1, '0');
        }
        text += digits.substr(0, digits.size() - static_cast<std::size_t>(scale));
        if (scale > 0)
        {
            text += '.';
            text += digits.substr(digits.size() - static_cast<std::size_t>(scale));
        }
    }
    else
    {
        text = "0";
    }
    const std::u16string wide = PlatformUtf8ToUtf16(text);
    *pbstrOut = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    return *pbstrOut != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT VarR8FromDec(const DECIMAL* pdecIn, double* pdblOut)
{
    if (!IsValid(pdecIn) || pdblOut == nullptr)
    {
        return E_INVALIDARG;
    }
    std::string text = BigUint::FromDecimal(*pdecIn).ToString();
    // 12345 with scale 2 becomes "12345e-2". Letting strtod do the whole conversion avoids a
    // separate inexact division by a power of ten.
    text += "e-" + std::to_string(pdecIn->scale);
    double v = 0;
    {
        platform_detail::CLocaleScope cLocale;
        v = std::strtod(text.c_str(), nullptr);
    }
    *pdblOut = pdecIn->sign == DECIMAL_NEG ? -v : v;
    return S_OK;
}

HRESULT VarR4FromDec(const DECIMAL* pdecIn, float* pfltOut)
{
    if (pfltOut == nullptr)
    {
        return E_INVALIDARG;
    }
    double d = 0;
    // Also validates pdecIn, so only the output pointer needs a check here.
    const HRESULT hr = VarR8FromDec(pdecIn, &d);
    if (hr == S_OK)
    {
        *pfltOut = static_cast<float>(d);
    }
    return hr;
}

HRESULT VarI8FromDec(const DECIMAL* pdecIn, LONGLONG* pi64Out)
{
    if (!IsValid(pdecIn) || pi64Out == nullptr)
    {
        return E_INVALIDARG;
    }
    // Rounds before the range check, so a value just outside the range may still round into it.
    return ToInt64(RoundToInteger(pdecIn), pdecIn->sign == DECIMAL_NEG, pi64Out);
}

HRESULT VarI4FromDec(const DECIMAL* pdecIn, LONG* plOut)
{
    if (plOut == nullptr)
    {
        return E_INVALIDARG;
    }
    LONGLONG v = 0;
    const HRESULT hr = VarI8FromDec(pdecIn, &v);
    if (hr != S_OK)
    {
        return hr;
    }
    // The value is already rounded: 2147483647.4 passes as 2147483647, while 2147483647.5 rounds
    // to 2147483648 and overflows.
    if (v < INT32_MIN || v > INT32_MAX)
    {
        return DISP_E_OVERFLOW;
    }
    *plOut = static_cast<LONG>(v);
    return S_OK;
}

HRESULT VarUI4FromDec(const DECIMAL* pdecIn, ULONG* pulOut)
{
    if (pulOut == nullptr)
    {
        return E_INVALIDARG;
    }
    LONGLONG v = 0;
    const HRESULT hr = VarI8FromDec(pdecIn, &v);
    if (hr != S_OK)
    {
        return hr;
    }
    // A small negative number is accepted if it rounds to zero: -0.4 gives 0, -0.6 gives -1 and
    // overflows.
    if (v < 0 || v > static_cast<LONGLONG>(UINT32_MAX))
    {
        return DISP_E_OVERFLOW;
    }
    *pulOut = static_cast<ULONG>(v);
    return S_OK;
}

HRESULT VarCyFromDec(const DECIMAL* pdecIn, CY* pcyOut)
{
    if (!IsValid(pdecIn) || pcyOut == nullptr)
    {
        return E_INVALIDARG;
    }
    // Multiplying first leaves a single rounding. For 1.23456, 123456 x 10^4 / 10^5 is 12345.6,
    // which rounds to 12346, that is 1.2346.
    const BigUint exact = BigUint::FromDecimal(*pdecIn) * BigUint::Pow10(4);
    return ToInt64(DivPow10Round(exact, pdecIn->scale, false), pdecIn->sign == DECIMAL_NEG, &pcyOut->int64);
}

HRESULT VarI4FromStr(LPCOLESTR strIn, LCID lcid, ULONG dwFlags, LONG* plOut)
{
    if (plOut == nullptr)
    {
        return E_INVALIDARG;
    }
    DECIMAL dec{};
    const HRESULT hr = VarDecFromStr(strIn, lcid, dwFlags, &dec);
    // The text is read as a full DECIMAL, so "2.5" is accepted and rounds to 2.
    return hr == S_OK ? VarI4FromDec(&dec, plOut) : hr;
}

HRESULT VarDecAdd(const DECIMAL* pdecLeft, const DECIMAL* pdecRight, DECIMAL* pdecResult)
{
    if (!IsValid(pdecLeft) || !IsValid(pdecRight) || pdecResult == nullptr)
    {
        return E_INVALIDARG;
    }
    // Both mantissas are brought to the larger scale, where they can be added as integers: 1.5 +
    // 0.25 becomes 150 + 25 at scale 2. The sum may exceed 96 bits, and Store then gives up
    // fraction digits.
    const int scale = std::max(pdecLeft->scale, pdecRight->scale);
    const BigUint a = BigUint::FromDecimal(*pdecLeft) * BigUint::Pow10(scale - pdecLeft->scale);
    const BigUint b = BigUint::FromDecimal(*pdecRight) * BigUint::Pow10(scale - pdecRight->scale);
    const bool negA = pdecLeft->sign == DECIMAL_NEG;
    const bool negB = pdecRight->sign == DECIMAL_NEG;
    if (negA == negB)
    {
        return Store(a + b, scale, negA, false, pdecResult);
    }
    const int c = Compare(a, b);
    if (c == 0)
    {
        // Opposite numbers cancel to a zero without a minus sign.
        return Store(BigUint(), scale, false, false, pdecResult);
    }
    // Subtracts the smaller magnitude from the larger, as operator- demands, and the larger one
    // gives the sign.
    return c > 0 ? Store(a - b, scale, negA, false, pdecResult) : Store(b - a, scale, negB, false, pdecResult);
}

HRESULT VarDecSub(const DECIMAL* pdecLeft, const DECIMAL* pdecRight, DECIMAL* pdecResult)
{
    // Checked here because *pdecRight is copied first; VarDecAdd checks the other two pointers.
    if (!IsValid(pdecRight))
    {
        return E_INVALIDARG;
    }
    DECIMAL negated = *pdecRight;
    negated.sign ^= DECIMAL_NEG;
    return VarDecAdd(pdecLeft, &negated, pdecResult);
}

HRESULT VarDecMul(const DECIMAL* pdecLeft, const DECIMAL* pdecRight, DECIMAL* pdecResult)
{
    if (!IsValid(pdecLeft) || !IsValid(pdecRight) || pdecResult == nullptr)
    {
        return E_INVALIDARG;
    }
    const BigUint product = BigUint::FromDecimal(*pdecLeft) * BigUint::FromDecimal(*pdecRight);
    // Scales add up to at most 56 and the product to at most 192 bits. Store reduces both with one
    // rounding.
    return Store(product, pdecLeft->scale + pdecRight->scale, pdecLeft->sign != pdecRight->sign, false, pdecResult);
}

HRESULT VarDecDiv(const DECIMAL* pdecLeft, const DECIMAL* pdecRight, DECIMAL* pdecResult)
{
    if (!IsValid(pdecLeft) || !IsValid(pdecRight) || pdecResult == nullptr)
    {
        return E_INVALIDARG;
    }
    const BigUint d = BigUint::FromDecimal(*pdecRight);
    if (d.IsZero())
    {
        return DISP_E_DIVBYZERO;
    }
    const bool negative = pdecLeft->sign != pdecRight->sign;
    BigUint n = BigUint::FromDecimal(*pdecLeft);
    // Dividing mantissas subtracts the scales. When that is negative, the dividend is multiplied
    // up: 6 / 0.25 becomes 600 / 25 with scale 0.
    int scale = pdecLeft->scale - pdecRight->scale;
    if (scale < 0)
    {
        n = n * BigUint::Pow10(-scale);
        scale = 0;
    }
    BigUint q;
    BigUint r;
    BigUint::DivMod(n, d, q, r);
    // The quotient before any added digits is already too large, so no choice of scale can hold
    // it.
    if (!q.FitsIn96())
    {
        return DISP_E_OVERFLOW;
    }
    if (r.IsZero())
    {
        return Store(q, scale, negative, false, pdecResult);
    }
    // Carry the quotient to the largest scale at which its integer part still fits 96 bits.
    int extra = 0;
    while (scale + extra < DECIMAL_MAX_SCALE)
    {
        BigUint q2;
        BigUint r2;
        // Starts again from n with one more power of ten each time. For 1 / 8 the quotients are 1,
        // 12 and 125, and the zero remainder ends the loop at 0.125.
        BigUint::DivMod(n * BigUint::Pow10(extra + 1), d, q2, r2);
        if (!q2.FitsIn96())
        {
            break;
        }
        ++extra;
        q = q2;
        r = r2;
        if (r.IsZero())
        {
            break;
        }
    }
    scale += extra;
    // Rounds the last kept digit half to even, judged by the remainder that belongs to the
    // accepted q.
    const int c = Compare(r + r, d);
    if (c > 0 || (c == 0 && q.IsOdd()))
    {
        q.AddSmall(1);
    }
    // Rounding up may carry past 96 bits; Store then drops one more digit (the dropped part was not zero).
    BigUint m = q;
    int s = scale;
    bool sticky = !r.IsZero();
    if (!m.FitsIn96())
    {
        // The carry past 96 bits happened in the integer part, so there is no fraction digit to
        // drop.
        if (s == 0)
        {
            return DISP_E_OVERFLOW;
        }
        m = DivPow10Round(m, 1, sticky);
        --s;
        sticky = false;
    }
    // The trailing zeros of the digits carried beyond the natural scale are dropped.
    while (s > 0 && extra > 0)
    {
        BigUint t = m;
        if (t.DivSmall(10) != 0)
        {
            break;
        }
        m = t;
        --s;
    }
    return Store(m, s, negative, false, pdecResult);
}

HRESULT VarDecRound(const DECIMAL* pdecIn, int cDecimals, DECIMAL* pdecResult)
{
    if (!IsValid(pdecIn) || pdecResult == nullptr || cDecimals < 0)
    {
        return E_INVALIDARG;
    }
    // Already short enough, so the number is copied with its scale and not padded with zeros.
    if (cDecimals >= pdecIn->scale)
    {
        *pdecResult = *pdecIn;
        return S_OK;
    }
    // Rounding 2.345 to two places drops one digit of 2345; the tie goes to the even 234, so the
    // result is 2.34.
    const BigUint m = DivPow10Round(BigUint::FromDecimal(*pdecIn), pdecIn->scale - cDecimals, false);
    return Store(m, cDecimals, pdecIn->sign == DECIMAL_NEG, false, pdecResult);
}

HRESULT VarDecFix(const DECIMAL* pdecIn, DECIMAL* pdecResult)
{
    if (!IsValid(pdecIn) || pdecResult == nullptr)
    {
        return E_INVALIDARG;
    }
    BigUint q;
    BigUint r;
    BigUint::DivMod(BigUint::FromDecimal(*pdecIn), BigUint::Pow10(pdecIn->scale), q, r);
    // Dropping the remainder cuts towards zero: -1.5 gives -1, where VarDecInt gives -2.
    return Store(q, 0, pdecIn->sign == DECIMAL_NEG, false, pdecResult);
}

HRESULT VarDecInt(const DECIMAL* pdecIn, DECIMAL* pdecResult)
{
    if (!IsValid(pdecIn) || pdecResult == nullptr)
    {
        return E_INVALIDARG;
    }
    BigUint q;
    BigUint r;
    BigUint::DivMod(BigUint::FromDecimal(*pdecIn), BigUint::Pow10(pdecIn->scale), q, r);
    const bool negative = pdecIn->sign == DECIMAL_NEG;
    // Rounds down, not towards zero. For -1.5 the magnitude 1 with a remainder becomes 2, so the
    // result is -2; -2.0 has no remainder and stays.
    if (negative && !r.IsZero())
    {
        q.AddSmall(1);
    }
    return Store(q, 0, negative, false, pdecResult);
}

HRESULT VarDecNeg(const DECIMAL* pdecIn, DECIMAL* pdecResult)
{
    if (!IsValid(pdecIn) || pdecResult == nullptr)
    {
        return E_INVALIDARG;
    }
    *pdecResult = *pdecIn;
    // The whole number was copied before the flip, so input and result may be the same object.
    pdecResult->sign ^= DECIMAL_NEG;
    return S_OK;
}

HRESULT VarDecAbs(const DECIMAL* pdecIn, DECIMAL* pdecResult)
{
    if (!IsValid(pdecIn) || pdecResult == nullptr)
    {
        return E_INVALIDARG;
    }
    *pdecResult = *pdecIn;
    pdecResult->sign = 0;
    return S_OK;
}

HRESULT VarDecCmp(const DECIMAL* pdecLeft, const DECIMAL* pdecRight)
{
    if (!IsValid(pdecLeft) || !IsValid(pdecRight))
    {
        return E_INVALIDARG;
    }
    const int scale = std::max(pdecLeft->scale, pdecRight->scale);
    const BigUint a = BigUint::FromDecimal(*pdecLeft) * BigUint::Pow10(scale - pdecLeft->scale);
    const BigUint b = BigUint::FromDecimal(*pdecRight) * BigUint::Pow10(scale - pdecRight->scale);
    // A zero counts as unsigned here, so a zero with a minus sign equals a plain one.
    const bool negA = pdecLeft->sign == DECIMAL_NEG && !a.IsZero();
    const bool negB = pdecRight->sign == DECIMAL_NEG && !b.IsZero();
    if (negA != negB)
    {
        return negA ? VARCMP_LT : VARCMP_GT;
    }
    // Magnitudes at a common scale make 1.5 and 1.50 equal. For two negative numbers the order is
    // reversed: -3 is less than -2.
    int c = Compare(a, b);
    if (negA)
    {
        c = -c;
    }
    return c < 0 ? VARCMP_LT : (c == 0 ? VARCMP_EQ : VARCMP_GT);
}
