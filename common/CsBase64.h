// SPDX-License-Identifier: MIT
#pragma once

#include "common/CommonExport.h"
#include "common/CsList.h"
#include "platform/CString.h"

#include <cstddef>
#include <vector>

// Base64 encoder (RFC 4648) with its settings, and the one decoder of the system. The decoder takes
// both the standard and the URL-safe alphabet and skips every other character ("=", line breaks,
// blanks, bytes above 127), so wrapped or unpadded texts from any source decode the same.
class COMMON_API CsBase64
{
public:
    CsBase64();

    // Each setter returns the encoder so that settings and an encoding can be chained.
    CsBase64& SetUrlSafe(int urlSafe);
    CsBase64& SetPadding(int padding);
    // 0 writes one line; otherwise the separator goes between lines of this many characters.
    CsBase64& SetLineLength(int lineLength);
    CsBase64& SetLineSeparator(const CString& separator);

    // Characters (separators included) that encoding count bytes gives with these settings.
    int EncodedLength(int count) const;
    // Writes the text into output, which holds at least EncodedLength(count) characters; no terminating
    // zero is written. Returns the characters written.
    int EncodeBytes(const unsigned char* data, int count, char* output) const;

    CString Encode(const unsigned char* data, int count) const;
    CString Encode(const char* data, int count) const;
    CString Encode(const std::vector<unsigned char>& data) const;
    CString Encode(const CsList<unsigned char>& data) const;
    // The string's bytes, without its terminator.
    CString Encode(const CString& text) const;

    // Conveniences with the default settings.
    static CString ToBase64(const CString& text);
    static CString ToBase64(const CsList<unsigned char>& data);
    static CString ToBase64(const std::vector<unsigned char>& data);
    static CString ToBase64(const unsigned char* data, int count);
    static CString ToBase64(const char* data, int count);
    static CString ToBase64(const unsigned char* data, int count, int lineLength);

    // Without an output buffer: the number of bytes the text decodes to. With one (at least that
    // large): the bytes written. 0 for an empty text and for a text that is not Base64, that is one
    // whose count of Base64 characters leaves a remainder of 1 when divided by 4.
    static int Decode(const char* text, int length, unsigned char* output);
    // Does nothing when an out parameter is null. Otherwise the caller owns *data, allocated with
    // new[] (also for 0 bytes, so a text that is not Base64 still gives an array) and freed with
    // delete[]; a null text leaves *data null and *count 0.
    static void DecodeToBuffer(const char* text, unsigned char** data, int* count);
    static void DecodeToBuffer(const char* text, unsigned char** data, unsigned int* count);
    static void DecodeToBuffer(const char* text, unsigned char** data, std::size_t* count);
    static std::vector<unsigned char> DecodeToVector(const CString& text);

private:
    int EncodeInternal(const unsigned char* data, int count, char* output) const;

    int m_bUrlSafe;
    int m_bPadding;
    int m_iLineLength;
    CString m_sLineSeparator;
};

// Each byte as two hexadecimal digits followed by the separator; characters of the separator are then
// trimmed from the end. A count of 0 gives an empty text.
COMMON_API CString HexText(const unsigned char* data, int count, int upperCase, const CString& separator);
