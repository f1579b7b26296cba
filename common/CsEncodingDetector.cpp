// SPDX-License-Identifier: MIT
#include "common/CsEncodingDetector.h"

namespace
{
// Guesses the encoding of a byte buffer by a chain of tests, from firm evidence to statistics.
// Detect tries a byte order mark, then UTF-8 validity, then line breaks stored as 16-bit units,
// then the share of zero bytes at even and odd offsets. Each test returns EncNone when it cannot
// decide, which passes the data to the next one. The tests only read the buffer; the two
// percentages and the zero-byte switch are the settings they share.
constexpr BYTE kCr = 0x0D;
constexpr BYTE kLf = 0x0A;

bool IsLineBreak(BYTE b)
{
    return b == kCr || b == kLf;
}
} // namespace

// The defaults ask for zeros in more than 70 percent of one byte position and in less than 10
// percent of the other before data without a mark passes for UTF-16.
CsEncodingDetector::CsEncodingDetector()
    : m_bZeroMeansBinary(TRUE), m_iExpectedZeroPercent(70), m_iUnexpectedZeroPercent(10)
{
}

CsEncodingDetector::~CsEncodingDetector() = default;

// The order matters: the first test with an answer wins. Empty data comes out as EncAscii, since
// ScanUtf8 finds nothing against it. As a final result EncNone means binary data, not "undecided".
CsEncodingDetector::Encoding CsEncodingDetector::Detect(const BYTE* data, UINT length) const
{
    if (Encoding e = MatchBom(data, length); e != EncNone)
    {
        return e;
    }
    if (Encoding e = ScanUtf8(data, length); e != EncNone)
    {
        return e;
    }
    if (Encoding e = ScanLineBreaks(data, length); e != EncNone)
    {
        return e;
    }
    if (Encoding e = ScanZeroBytes(data, length); e != EncNone)
    {
        return e;
    }
    // Bytes that fit no test are taken as ANSI text, unless they hold a zero byte and zeros are
    // set to mean binary.
    return m_bZeroMeansBinary && HasZeroByte(data, length) ? EncNone : EncAnsi;
}

CsEncodingDetector::Encoding CsEncodingDetector::MatchBom(const BYTE* data, UINT length) const
{
    // The length is tested first in each condition, so a short or empty buffer is not read past
    // its end.
    if (length >= 2 && data[0] == 0xFF && data[1] == 0xFE)
    {
        return EncUtf16LeBom;
    }
    if (length >= 2 && data[0] == 0xFE && data[1] == 0xFF)
    {
        return EncUtf16BeBom;
    }
    if (length >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF)
    {
        return EncUtf8Bom;
    }
    return EncNone;
}

// Only the byte ranges decide: overlong forms and surrogate code points pass, and data that ends inside a
// sequence simply ends the scan.
CsEncodingDetector::Encoding CsEncodingDetector::ScanUtf8(const BYTE* data, UINT length) const
{
    bool onlyAscii = true;
    UINT i = 0;
    while (i < length)
    {
        const BYTE lead = data[i++];
        int continuation = 0;
        if (lead == 0)
        {
            if (m_bZeroMeansBinary)
            {
                // Ends this test only. UTF-16 text without a mark usually holds zeros and so gets
                // on to the line break and zero share tests.
                return EncNone;
            }
        }
        else if (lead <= 0x7F)
        {
        }
        else if (lead >= 0xC2 && lead <= 0xDF)
        {
            continuation = 1;
        }
        else if (lead >= 0xE0 && lead <= 0xEF)
        {
            continuation = 2;
        }
        else if (lead >= 0xF0 && lead <= 0xF4)
        {
            continuation = 3;
        }
        else
        {
            // 0x80-0xC1 and 0xF5-0xFF cannot start a sequence, so one such byte rules out UTF-8
            // for the whole buffer.
            return EncNone;
        }
        // Each lead byte calls for its own number of bytes in 0x80-0xBF: C3 A9 passes and makes
        // the text UTF-8, C3 28 rejects it.
        for (; continuation > 0 && i < length; --continuation)
        {
            const BYTE b = data[i++];
            if (b < 0x80 || b > 0xBF)
            {
                return EncNone;
            }
            onlyAscii = false;
        }
    }
    return onlyAscii ? EncAscii : EncUtf8;
}

CsEncodingDetector::Encoding CsEncodingDetector::ScanLineBreaks(const BYTE* data, UINT length) const
{
    if (length < 2)
    {
        return EncNone;
    }
    int littleEndian = 0;
    int bigEndian = 0;
    // Steps by whole 16-bit units from offset 0, and an odd last byte is ignored. 0A 00 counts as
    // little endian and 00 0A as big endian.
    for (UINT i = 0; i + 1 < length; i += 2)
    {
        if (IsLineBreak(data[i]) && data[i + 1] == 0)
        {
            ++littleEndian;
        }
        else if (data[i] == 0 && IsLineBreak(data[i + 1]))
        {
            ++bigEndian;
        }
        // Evidence for both byte orders cancels out, and the decision is left to ScanZeroBytes.
        if (littleEndian && bigEndian)
        {
            return EncNone;
        }
    }
    if (littleEndian)
    {
        return EncUtf16Le;
    }
    return bigEndian ? EncUtf16Be : EncNone;
}

CsEncodingDetector::Encoding CsEncodingDetector::ScanZeroBytes(const BYTE* data, UINT length) const
{
    if (length == 0)
    {
        return EncNone;
    }
    UINT evenZeros = 0;
    UINT oddZeros = 0;
    for (UINT i = 0; i < length; ++i)
    {
        if (data[i] == 0)
        {
            ++(i % 2 == 0 ? evenZeros : oddZeros);
        }
    }
    // Each position makes up half of the bytes, hence the factor 2. For 48 00 69 00 the odd share
    // is 2 * 2 / 4 = 1.0 and the even share 0, which means little endian: the high bytes, zero for
    // Latin text, come second.
    const double evenShare = evenZeros * 2.0 / length;
    const double oddShare = oddZeros * 2.0 / length;
    const double expected = m_iExpectedZeroPercent / 100.0;
    const double unexpected = m_iUnexpectedZeroPercent / 100.0;
    if (evenShare < unexpected && oddShare > expected)
    {
        return EncUtf16Le;
    }
    if (oddShare < unexpected && evenShare > expected)
    {
        return EncUtf16Be;
    }
    return EncNone;
}

BOOL CsEncodingDetector::HasZeroByte(const BYTE* data, UINT length) const
{
    for (UINT i = 0; i < length; ++i)
    {
        if (data[i] == 0)
        {
            return TRUE;
        }
    }
    return FALSE;
}

// The number of bytes to skip before the text starts; 0 for encodings recognized without a mark.
int CsEncodingDetector::BomLength(Encoding encoding)
{
    switch (encoding)
    {
    case EncUtf8Bom:
        return 3;
    case EncUtf16LeBom:
    case EncUtf16BeBom:
        return 2;
    default:
        return 0;
    }
}

// A value outside 1-99 is ignored without notice and the old one stays. The comparisons in
// ScanZeroBytes are strict, so an expected 100 could not be exceeded by data of even length.
void CsEncodingDetector::SetExpectedZeroPercent(int percent)
{
    if (percent >= 1 && percent <= 99)
    {
        m_iExpectedZeroPercent = percent;
    }
}

void CsEncodingDetector::SetUnexpectedZeroPercent(int percent)
{
    // 0 is refused because no share can be below it, and neither UTF-16 branch of ScanZeroBytes
    // could then be taken.
    if (percent >= 1 && percent <= 99)
    {
        m_iUnexpectedZeroPercent = percent;
    }
}
