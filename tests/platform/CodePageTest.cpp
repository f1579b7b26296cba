// SPDX-License-Identifier: MIT
#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Checks conversion between byte text in several code pages and UTF-16, in both directions, along
// with its error codes. ToWide and FromWide call the conversion twice: the first call, with no
// buffer, returns the size needed, and the second fills a buffer of that size and must report the
// same count. Both pass explicit lengths, so no terminator is added; the checks of -1 lengths and
// of failures call the functions directly.
std::u16string ToWide(UINT codePage, const std::string& bytes)
{
    const int n = MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::u16string wide(static_cast<std::size_t>(n), u'\0');
    EXPECT_EQ(MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(), n), n);
    return wide;
}

std::string FromWide(UINT codePage, const std::u16string& wide, BOOL* usedDefault = nullptr)
{
    const int n =
        WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, usedDefault);
    std::string bytes(static_cast<std::size_t>(n), '\0');
    EXPECT_EQ(WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), bytes.data(), n, nullptr,
                                  usedDefault),
              n);
    return bytes;
}

// The order matters: the nth byte of a code page row below stands for the nth letter here.
const std::u16string kCzechLetters = u"áčďéěíňóřšťúůýžÁČĎÉĚÍŇÓŘŠŤÚŮÝŽ";
} // namespace

TEST(CodePageTest, CzechLettersInTheCentralEuropeanCodePages)
{
    struct Case
    {
        UINT codePage;
        const char* bytes;
    };
    const Case cases[] = {
        {1250,
         "\xe1\xe8\xef\xe9\xec\xed\xf2\xf3\xf8\x9a\x9d\xfa\xf9\xfd\x9e\xc1\xc8\xcf\xc9\xcc\xcd\xd2\xd3\xd8\x8a\x8d"
         "\xda\xd9\xdd\x8e"},
        {852, "\xa0\x9f\xd4\x82\xd8\xa1\xe5\xa2\xfd\xe7\x9c\xa3\x85\xec\xa7\xb5\xac\xd2\x90\xb7\xd6\xd5\xe0\xfc\xe6\x9b"
              "\xe9\xde\xed\xa6"},
        {28592, "\xe1\xe8\xef\xe9\xec\xed\xf2\xf3\xf8\xb9\xbb\xfa\xf9\xfd\xbe\xc1\xc8\xcf\xc9\xcc\xcd\xd2\xd3\xd8\xa9"
                "\xab\xda\xd9\xdd\xae"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.codePage);
        EXPECT_TRUE(IsValidCodePage(c.codePage));
        EXPECT_EQ(FromWide(c.codePage, kCzechLetters), c.bytes);
        EXPECT_EQ(ToWide(c.codePage, c.bytes), kCzechLetters);
    }
}

TEST(CodePageTest, AnsiCodePageIsUtf8)
{
    const std::string utf8 = "Příliš žluťoučký kůň 😀";
    EXPECT_EQ(ToWide(CP_ACP, utf8), u"Příliš žluťoučký kůň 😀");
    EXPECT_EQ(FromWide(CP_ACP, u"Příliš žluťoučký kůň 😀"), utf8);
    EXPECT_EQ(FromWide(CP_UTF8, u"a\xD800z"), "a\xEF\xBF\xBDz"); // an unpaired surrogate
    EXPECT_EQ(ToWide(CP_UTF8, "a\xC3"), u"a\uFFFD");
}

TEST(CodePageTest, MissingCharactersBecomeTheDefaultCharacter)
{
    BOOL usedDefault = FALSE;
    // Code page 437 has neither č nor €, so both become question marks.
    EXPECT_EQ(FromWide(437, u"čaj €", &usedDefault), "?aj ?");
    EXPECT_TRUE(usedDefault);
    // usedDefault is still TRUE from the call above, so the FALSE that follows shows that a
    // conversion without a substitute resets it.
    EXPECT_EQ(FromWide(28591, u"é", &usedDefault), "\xe9");
    EXPECT_FALSE(usedDefault);
    // 0x81 is undefined in 1250: it reads as the C1 control and writes back unchanged.
    EXPECT_EQ(ToWide(1250, "\x81"), u"\u0081");
    EXPECT_EQ(FromWide(1250, u"\u0081"), "\x81");
}

TEST(CodePageTest, TerminatorBufferSizeAndErrors)
{
    char16_t wide[8] = {};
    // -1: the terminator is converted and counted.
    EXPECT_EQ(MultiByteToWideChar(1250, 0, "ab\xe8", -1, nullptr, 0), 4);
    EXPECT_EQ(MultiByteToWideChar(1250, 0, "ab\xe8", -1, wide, 8), 4);
    EXPECT_EQ(std::u16string(wide), u"abč");
    // Six letters and the terminator need 7 units but 4 are offered: the result is 0 and
    // GetLastError, read right after, tells why.
    EXPECT_EQ(MultiByteToWideChar(1250, 0, "abcdef", -1, wide, 4), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(MultiByteToWideChar(1251, 0, "a", -1, wide, 8), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // The flag turns a malformed byte into a failure; without it, bad input converts to U+FFFD as
    // in AnsiCodePageIsUtf8.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "\xff", 1, wide, 8), 0);
    EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
    char bytes[8] = {};
    // One byte for ř and one for the terminator.
    EXPECT_EQ(WideCharToMultiByte(852, 0, u"ř", -1, bytes, 8, nullptr, nullptr), 2);
    EXPECT_STREQ(bytes, "\xfd");
    EXPECT_FALSE(IsValidCodePage(1251));
    CPINFO info{};
    EXPECT_TRUE(GetCPInfo(CP_UTF8, &info));
    EXPECT_EQ(info.MaxCharSize, 4u);
    EXPECT_TRUE(GetCPInfo(437, &info));
    EXPECT_EQ(info.MaxCharSize, 1u);
}
