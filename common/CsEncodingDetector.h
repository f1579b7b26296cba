// SPDX-License-Identifier: MIT
#pragma once

#include "common/CommonExport.h"
#include "platform/WinTypes.h"

// Guesses the encoding of a byte buffer from byte statistics: byte-order marks, the UTF-8 byte ranges, UTF-16
// line breaks and the share of zero bytes at even and odd positions. A short-lived local object.
class COMMON_API CsEncodingDetector
{
public:
    enum Encoding
    {
        EncNone = 0,
        EncAnsi = 1,
        EncAscii = 2,
        EncUtf8Bom = 3,
        EncUtf8 = 4,
        EncUtf16LeBom = 5,
        EncUtf16Le = 6,
        EncUtf16BeBom = 7,
        EncUtf16Be = 8
    };

    CsEncodingDetector();
    ~CsEncodingDetector();

    // The first scan with a result decides: byte-order mark, UTF-8 ranges, UTF-16 line breaks, zero-byte shares;
    // otherwise binary when a zero byte counts as binary and occurs, else 8-bit text.
    Encoding Detect(const BYTE* data, UINT length) const;

    // Each scan returns EncNone (0) when it cannot decide, except ScanUtf8, whose EncNone means "not UTF-8".
    Encoding MatchBom(const BYTE* data, UINT length) const;
    Encoding ScanUtf8(const BYTE* data, UINT length) const;
    Encoding ScanLineBreaks(const BYTE* data, UINT length) const;
    Encoding ScanZeroBytes(const BYTE* data, UINT length) const;
    BOOL HasZeroByte(const BYTE* data, UINT length) const;

    static int BomLength(Encoding encoding);

    // Values outside 1-99 are ignored.
    void SetExpectedZeroPercent(int percent);
    void SetUnexpectedZeroPercent(int percent);
    int GetExpectedZeroPercent() const { return m_iExpectedZeroPercent; }
    int GetUnexpectedZeroPercent() const { return m_iUnexpectedZeroPercent; }

    BOOL m_bZeroMeansBinary;

private:
    int m_iExpectedZeroPercent;
    int m_iUnexpectedZeroPercent;
};
