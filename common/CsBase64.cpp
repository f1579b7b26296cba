// SPDX-License-Identifier: MIT
#include "common/CsBase64.h"

#include <array>
#include <cstdio>
#include <string>

namespace
{
// Turns bytes into Base64 text and back, and also writes bytes as hexadecimal. The Encode and
// ToBase64 forms all lead to EncodeInternal, which is run once to size the buffer and once to fill
// it, using the alphabet, padding and line settings held in the object. Decoding needs no
// settings: Decode looks characters up in one shared table and follows the same two-step pattern,
// where a null output asks for the size only. The buffer and vector forms allocate from that size
// and then call Decode again.
constexpr char kStandardAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kUrlSafeAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// One table for both alphabets and the variants "." and "," seen in older encoders. Every byte that
// is not marked valid is skipped by the decoder wherever it stands.
struct DecodeTable
{
    std::array<unsigned char, 256> value{};
    // A separate flag is needed because 'A' has the value 0, the same as an entry that was never
    // set.
    std::array<bool, 256> valid{};

    constexpr DecodeTable()
    {
        for (int i = 0; i < 26; ++i)
        {
            Set('A' + i, i);
            Set('a' + i, 26 + i);
        }
        for (int i = 0; i < 10; ++i)
        {
            Set('0' + i, 52 + i);
        }
        Set('+', 62);
        Set('-', 62);
        Set('.', 62);
        Set('/', 63);
        Set('_', 63);
        Set(',', 63);
    }

    constexpr void Set(int c, int v)
    {
        value[static_cast<unsigned char>(c)] = static_cast<unsigned char>(v);
        valid[static_cast<unsigned char>(c)] = true;
    }
};

// Built at compile time, so it is ready before any static initializer that might decode.
constexpr DecodeTable kDecode;

bool IsBase64Char(char c)
{
    // The cast keeps bytes above 127 from becoming negative indexes where char is signed.
    return kDecode.valid[static_cast<unsigned char>(c)];
}

unsigned int ValueOf(char c)
{
    return kDecode.value[static_cast<unsigned char>(c)];
}

CString MakeString(const std::string& text)
{
    return CString(text.data(), static_cast<int>(text.size()));
}
} // namespace

// The defaults give the standard alphabet with padding and no line breaks; the separator has an
// effect only once a positive line length is set.
CsBase64::CsBase64() : m_bUrlSafe(0), m_bPadding(1), m_iLineLength(0), m_sLineSeparator("\r\n") {}

// Like the other setters, this returns the object itself, so that settings can be chained before a
// call to Encode.
CsBase64& CsBase64::SetUrlSafe(int urlSafe)
{
    m_bUrlSafe = urlSafe;
    return *this;
}

CsBase64& CsBase64::SetPadding(int padding)
{
    m_bPadding = padding;
    return *this;
}

CsBase64& CsBase64::SetLineLength(int lineLength)
{
    m_iLineLength = lineLength;
    return *this;
}

CsBase64& CsBase64::SetLineSeparator(const CString& separator)
{
    m_sLineSeparator = separator;
    return *this;
}

int CsBase64::EncodedLength(int count) const
{
    return EncodeInternal(nullptr, count, nullptr);
}

// Writes no terminating zero. The output needs room for EncodedLength(count) characters, and
// passing null returns that length instead.
int CsBase64::EncodeBytes(const unsigned char* data, int count, char* output) const
{
    return EncodeInternal(data, count, output);
}

// With a null output only counts, so that the length and the written text can never disagree.
int CsBase64::EncodeInternal(const unsigned char* data, int count, char* output) const
{
    if (count <= 0)
    {
        return 0;
    }
    const int separatorLength = m_sLineSeparator.GetLength();
    if (output == nullptr)
    {
        const long long n = count;
        // Padded text rounds up to whole groups of four; unpadded text needs 2 characters for one
        // left-over byte and 3 for two. With n = 1 that is 4 or 2.
        long long length = m_bPadding ? 4 * ((n + 2) / 3) : (4 * n + 2) / 3;
        if (m_iLineLength > 0)
        {
            long long separators = length / m_iLineLength;
            // Separators stand only between lines, so an exactly full last line has none after it:
            // 128 characters in lines of 64 take one separator, not two.
            if (length % m_iLineLength == 0)
            {
                --separators;
            }
            length += separators * separatorLength;
        }
        return static_cast<int>(length);
    }

    const char* alphabet = m_bUrlSafe ? kUrlSafeAlphabet : kStandardAlphabet;
    const char* separator = static_cast<const char*>(m_sLineSeparator);
    int written = 0;
    int characters = 0;
    // The separator goes out just before the character that opens a new line, which keeps the text
    // free of a trailing one and agrees with the count above. Padding signs pass through here too,
    // so they count towards the line length.
    auto put = [&](char c)
    {
        if (m_iLineLength > 0 && characters > 0 && characters % m_iLineLength == 0)
        {
            for (int i = 0; i < separatorLength; ++i)
            {
                output[written++] = separator[i];
            }
        }
        output[written++] = c;
        ++characters;
    };

    int i = 0;
    for (; i + 3 <= count; i += 3)
    {
        // Three bytes are regrouped into four 6-bit indexes: "Man" becomes 19, 22, 5, 46, written
        // as "TWFu".
        const unsigned int b0 = data[i];
        const unsigned int b1 = data[i + 1];
        const unsigned int b2 = data[i + 2];
        put(alphabet[b0 >> 2]);
        put(alphabet[((b0 << 4) | (b1 >> 4)) & 63]);
        put(alphabet[((b1 << 2) | (b2 >> 6)) & 63]);
        put(alphabet[b2 & 63]);
    }
    const int rest = count - i;
    if (rest == 1)
    {
        // One byte leaves 2 bits for the second character, filled up with four zero bits: "M" (77)
        // gives 19 and 16, so "TQ" and then the padding.
        const unsigned int b0 = data[i];
        put(alphabet[b0 >> 2]);
        put(alphabet[(b0 & 3) << 4]);
        if (m_bPadding)
        {
            put('=');
            put('=');
        }
    }
    else if (rest == 2)
    {
        // Two bytes fill three characters, the last with two zero bits at its end: "Ma" gives
        // "TWE".
        const unsigned int b0 = data[i];
        const unsigned int b1 = data[i + 1];
        put(alphabet[b0 >> 2]);
        put(alphabet[((b0 & 3) << 4) | (b1 >> 4)]);
        put(alphabet[(b1 & 15) << 2]);
        if (m_bPadding)
        {
            put('=');
        }
    }
    return written;
}

CString CsBase64::Encode(const unsigned char* data, int count) const
{
    std::string text(static_cast<std::size_t>(EncodedLength(count)), '\0');
    // The string was sized by the same settings, so the write fits it.
    const int written = EncodeBytes(data, count, text.data());
    text.resize(static_cast<std::size_t>(written));
    return MakeString(text);
}

CString CsBase64::Encode(const char* data, int count) const
{
    return Encode(reinterpret_cast<const unsigned char*>(data), count);
}

CString CsBase64::Encode(const std::vector<unsigned char>& data) const
{
    return Encode(data.data(), static_cast<int>(data.size()));
}

CString CsBase64::Encode(const CsList<unsigned char>& data) const
{
    return Encode(data.GetData(), static_cast<int>(data.GetSize()));
}

CString CsBase64::Encode(const CString& text) const
{
    return Encode(static_cast<const char*>(text), text.GetLength());
}

CString CsBase64::ToBase64(const CString& text)
{
    return CsBase64().Encode(text);
}

CString CsBase64::ToBase64(const CsList<unsigned char>& data)
{
    return CsBase64().Encode(data);
}

CString CsBase64::ToBase64(const std::vector<unsigned char>& data)
{
    return CsBase64().Encode(data);
}

CString CsBase64::ToBase64(const unsigned char* data, int count)
{
    return CsBase64().Encode(data, count);
}

CString CsBase64::ToBase64(const char* data, int count)
{
    return CsBase64().Encode(data, count);
}

// With 100 bytes and a line length of 64, the 136 characters take two separators of two characters
// each, 140 in total.
CString CsBase64::ToBase64(const unsigned char* data, int count, int lineLength)
{
    return CsBase64().SetLineLength(lineLength).Encode(data, count);
}

int CsBase64::Decode(const char* text, int length, unsigned char* output)
{
    if (text == nullptr || length <= 0)
    {
        return 0;
    }
    // Only characters in the table count; '=' is not among them, so padding and line breaks are
    // ignored and the group size follows from k alone.
    int k = 0;
    for (int i = 0; i < length; ++i)
    {
        if (IsBase64Char(text[i]))
        {
            ++k;
        }
    }
    const int r = k % 4;
    // A single left-over character carries 6 bits, too few for a byte, so the whole text is
    // refused with 0.
    if (r == 1)
    {
        return 0;
    }
    // p is the number of characters missing from the last group, each costing one byte: k = 7
    // gives p = 1 and a total of 8 / 4 * 3 - 1 = 5.
    const int p = r == 0 ? 0 : 4 - r;
    if (k + p < 4)
    {
        return 0;
    }
    const int total = ((k + p) / 4) * 3 - p;
    if (output == nullptr)
    {
        return total;
    }

    int written = 0;
    int pos = 0;
    // Has no bounds check of its own: it is called exactly k times, the number of valid characters
    // counted above, so it always finds one before the end.
    auto next = [&]() -> unsigned int
    {
        while (!IsBase64Char(text[pos]))
        {
            ++pos;
        }
        return ValueOf(text[pos++]);
    };
    const int fullGroups = k / 4;
    for (int g = 0; g < fullGroups; ++g)
    {
        const unsigned int a = next();
        const unsigned int b = next();
        const unsigned int c = next();
        const unsigned int d = next();
        // Four 6-bit values are joined into 24 bits and cut into three bytes: "TWFu" becomes
        // 0x4D616E.
        const unsigned int v = (a << 18) | (b << 12) | (c << 6) | d;
        output[written++] = static_cast<unsigned char>((v >> 16) & 0xFF);
        output[written++] = static_cast<unsigned char>((v >> 8) & 0xFF);
        output[written++] = static_cast<unsigned char>(v & 0xFF);
    }
    if (r >= 2)
    {
        const unsigned int a = next();
        const unsigned int b = next();
        // The low four bits of b belong to the next byte, which exists only when a third character
        // is present; otherwise they are dropped.
        output[written++] = static_cast<unsigned char>(((a << 2) | (b >> 4)) & 0xFF);
        if (r == 3)
        {
            const unsigned int c = next();
            output[written++] = static_cast<unsigned char>((((b & 15) << 4) | (c >> 2)) & 0xFF);
        }
    }
    return written;
}

namespace
{
// Shared by the overloads, which differ only in the count type. The caller owns the array and
// frees it with delete[]. Text that decodes to nothing still gives a non-null array of length
// zero, while null text gives a null pointer.
template <class Count> void DecodeToBufferImpl(const char* text, unsigned char** data, Count* count)
{
    if (data == nullptr || count == nullptr)
    {
        return;
    }
    *data = nullptr;
    *count = 0;
    if (text == nullptr)
    {
        return;
    }
    const int length = static_cast<int>(std::char_traits<char>::length(text));
    const int size = CsBase64::Decode(text, length, nullptr);
    *data = new unsigned char[static_cast<std::size_t>(size)];
    *count = static_cast<Count>(CsBase64::Decode(text, length, *data));
}
} // namespace

void CsBase64::DecodeToBuffer(const char* text, unsigned char** data, int* count)
{
    DecodeToBufferImpl(text, data, count);
}

void CsBase64::DecodeToBuffer(const char* text, unsigned char** data, unsigned int* count)
{
    DecodeToBufferImpl(text, data, count);
}

void CsBase64::DecodeToBuffer(const char* text, unsigned char** data, std::size_t* count)
{
    DecodeToBufferImpl(text, data, count);
}

std::vector<unsigned char> CsBase64::DecodeToVector(const CString& text)
{
    const char* chars = static_cast<const char*>(text);
    std::vector<unsigned char> bytes(static_cast<std::size_t>(Decode(chars, text.GetLength(), nullptr)), 0);
    // An empty vector may return null from data(), which Decode would take as a request for the
    // size.
    if (!bytes.empty())
    {
        Decode(chars, text.GetLength(), bytes.data());
    }
    return bytes;
}

// Bytes 0A and FF with upperCase set and ":" as separator give "0A:FF".
CString HexText(const unsigned char* data, int count, int upperCase, const CString& separator)
{
    if (data == nullptr || count <= 0)
    {
        return CString();
    }
    const char* format = upperCase ? "%02X" : "%02x";
    std::string text;
    text.reserve(static_cast<std::size_t>(count) * (2 + static_cast<std::size_t>(separator.GetLength())));
    for (int i = 0; i < count; ++i)
    {
        // Room for two digits and the terminator that snprintf writes; only the digits are
        // appended.
        char digits[3];
        std::snprintf(digits, sizeof digits, format, static_cast<unsigned int>(data[i]));
        text.append(digits, 2);
        text.append(static_cast<const char*>(separator), static_cast<std::size_t>(separator.GetLength()));
    }
    CString result = MakeString(text);
    if (!separator.IsEmpty())
    {
        // The loop puts a separator after the last pair as well, so the end is trimmed here.
        result.TrimRight(static_cast<const char*>(separator));
    }
    return result;
}
