// SPDX-License-Identifier: MIT
#include "common/CsBase64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Takes the characters without a terminating null; those above 0x7F become the bytes 128 to 255.
std::vector<unsigned char> Bytes(const std::string& text)
{
    return std::vector<unsigned char>(text.begin(), text.end());
}

// A text that cannot be decoded and one that holds nothing both give an empty string.
std::string Decoded(const std::string& text)
{
    const std::vector<unsigned char> bytes = CsBase64::DecodeToVector(CString(text));
    return std::string(bytes.begin(), bytes.end());
}
} // namespace

TEST(CsBase64Test, EncodesWithEachSetting)
{
    struct Case
    {
        const char* name;
        std::vector<unsigned char> input;
        int urlSafe;
        int padding;
        int lineLength;
        const char* expected;
    };
    // FB EF splits into the six-bit values 62, 62 and 60, so it shows where the alphabets differ:
    // "++8" or "--8". Padding counts towards the line length, as "==" on a line of its own shows,
    // and a text that just fills its line gets no break.
    const Case cases[] = {
        {"empty", {}, 0, 1, 0, ""},
        {"three letters", Bytes("abc"), 0, 1, 0, "YWJj"},
        {"two letters padded", Bytes("ab"), 0, 1, 0, "YWI="},
        {"two letters unpadded", Bytes("ab"), 0, 0, 0, "YWI"},
        {"one letter padded", Bytes("a"), 0, 1, 0, "YQ=="},
        {"one letter unpadded", Bytes("a"), 0, 0, 0, "YQ"},
        {"standard alphabet", {0xFB, 0xEF}, 0, 1, 0, "++8="},
        {"url-safe unpadded", {0xFB, 0xEF}, 1, 0, 0, "--8"},
        {"two lines", Bytes("abcdef"), 0, 1, 4, "YWJj\r\nZGVm"},
        {"exactly one line", Bytes("abc"), 0, 1, 4, "YWJj"},
        {"padding wraps", Bytes("abcd"), 0, 1, 4, "YWJj\r\nZA=="},
        {"short lines", Bytes("abcd"), 0, 1, 3, "YWJ\r\njZA\r\n=="},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CsBase64 encoder;
        encoder.SetUrlSafe(c.urlSafe).SetPadding(c.padding).SetLineLength(c.lineLength);
        const CString text = encoder.Encode(c.input);
        EXPECT_STREQ(c.expected, text);
        // The length includes padding and breaks: "abcdef" in lines of 4 takes 8 + 2 = 10
        // characters.
        EXPECT_EQ(text.GetLength(), encoder.EncodedLength(static_cast<int>(c.input.size())));
    }
}

TEST(CsBase64Test, LengthAgreesWithWrittenTextForEverySize)
{
    // Grows by one byte at the end of each round, so it holds exactly n bytes whenever it is
    // encoded.
    std::vector<unsigned char> data;
    for (int n = 0; n < 70; ++n)
    {
        for (int padding = 0; padding < 2; ++padding)
        {
            for (int line : {0, 1, 4, 5, 76})
            {
                CsBase64 encoder;
                // The separator is outside the Base64 alphabets, so it is easy to spot at the end
                // and the decoder skips it.
                encoder.SetPadding(padding).SetLineLength(line).SetLineSeparator("|");
                // The eight extra '#' show whether the encoder writes past its stated length, be
                // it only a terminating null.
                std::string buffer(static_cast<size_t>(encoder.EncodedLength(n)) + 8, '#');
                const int written = encoder.EncodeBytes(data.data(), n, buffer.data());
                ASSERT_EQ(encoder.EncodedLength(n), written) << n << " " << padding << " " << line;
                ASSERT_EQ('#', buffer[static_cast<size_t>(written)]);
                if (written > 0)
                {
                    ASSERT_NE('|', buffer[static_cast<size_t>(written - 1)]) << "a separator never ends the text";
                }
                EXPECT_EQ(data, CsBase64::DecodeToVector(CString(buffer.data(), written)));
            }
        }
        data.push_back(static_cast<unsigned char>(n * 37 + 11));
    }
}

TEST(CsBase64Test, DecodesLeniently)
{
    struct Case
    {
        const char* name;
        std::string input;
        std::string expected;
    };
    // Two letters "QQ" hold 12 bits: one byte, 0x41, and four bits that are dropped. A single
    // letter left over holds only 6 bits, too few for a byte, and then the whole text gives
    // nothing: "YWJjZ" is not read as "abc".
    const Case cases[] = {
        {"blank and line break", "YW Jj\r\n", "abc"},
        {"no padding", "YWI", "ab"},
        {"padding optional", "QQ==", "A"},
        {"padding unpadded", "QQ", "A"},
        {"padding anywhere", "Q=Q", "A"},
        {"url-safe", "--8", "\xFB\xEF"},
        {"dot variant", "..8=", "\xFB\xEF"},
        {"comma variant", ",,,,", "\xFF\xFF\xFF"},
        {"high bytes skipped", "YW\xC3\xA1Jj", "abc"},
        {"remainder of one", "YWJjZ", ""},
        {"only padding", "====", ""},
        {"single character", "Y", ""},
        {"empty", "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, Decoded(c.input));
    }
    // A null text gives 0 whatever length is claimed for it.
    EXPECT_EQ(0, CsBase64::Decode(nullptr, 4, nullptr));
}

TEST(CsBase64Test, ByteListConstructorDecodes)
{
    const CsList<unsigned char> bytes(CString("YWJj"));
    ASSERT_EQ(3, bytes.GetSize());
    EXPECT_EQ('a', bytes[0]);
    EXPECT_EQ('c', bytes[2]);
    // The list stays empty for a text that cannot be decoded, as with the vector.
    EXPECT_EQ(0, CsList<unsigned char>(CString("YWJjZ")).GetSize());
    EXPECT_STREQ("YWJj", CsBase64::ToBase64(bytes));
}

TEST(CsBase64Test, DecodeToBufferAllocatesEvenForNothing)
{
    // Starts as null so that the check below proves an allocation even for zero bytes; the caller
    // frees it with delete[].
    unsigned char* data = nullptr;
    int count = -1;
    CsBase64::DecodeToBuffer("YWJjZ", &data, &count);
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(0, count);
    delete[] data;

    size_t size = 0;
    CsBase64::DecodeToBuffer("YWJj", &data, &size);
    ASSERT_EQ(3u, size);
    EXPECT_EQ('b', data[1]);
    delete[] data;

    // The pointer was just freed, and null lets the next check show that a null text allocates
    // nothing.
    data = nullptr;
    CsBase64::DecodeToBuffer(nullptr, &data, &count);
    EXPECT_EQ(nullptr, data);
    EXPECT_EQ(0, count);
    // Has no expectation: it only has to return when there is nowhere to put the data.
    CsBase64::DecodeToBuffer("YWJj", nullptr, &count);
}

TEST(CsBase64Test, StaticConveniences)
{
    const unsigned char abcdef[] = {'a', 'b', 'c', 'd', 'e', 'f'};
    EXPECT_STREQ("YWJjZGVm", CsBase64::ToBase64(abcdef, 6));
    EXPECT_STREQ("YWJj\r\nZGVm", CsBase64::ToBase64(abcdef, 6, 4));
    // A CString is encoded by its bytes: the two of the UTF-8 letter and four ASCII ones make 6
    // bytes, hence 8 characters.
    EXPECT_STREQ("xaFrb2xh", CsBase64::ToBase64(CString("\xC5\xA1kola")));
}

TEST(CsBase64Test, HexText)
{
    // The zero byte shows that both digits are written. The separator stands only between bytes,
    // and the number before it selects capital letters.
    const unsigned char bytes[] = {0x00, 0xAB};
    EXPECT_STREQ("00 ab", HexText(bytes, 2, 0, " "));
    EXPECT_STREQ("00 AB", HexText(bytes, 2, 1, " "));
    EXPECT_STREQ("00ab", HexText(bytes, 2, 0, ""));
    EXPECT_STREQ("00:AB", HexText(bytes, 2, 1, ":"));
    EXPECT_STREQ("", HexText(bytes, 0, 0, " "));
}
