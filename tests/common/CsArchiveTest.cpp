// SPDX-License-Identifier: MIT
#include "common/CsArchive.h"

#include "Sandbox.h"
#include "platform/CArchive.h"
#include "platform/CFile.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <clocale>
#include <functional>
#include <map>
#include <string>

namespace
{
// Writes the map the storing archive holds and reads it back as key/value texts.
std::map<std::string, std::string> Store(const Sandbox& sandbox, const std::function<void(CsArchive&)>& exchange)
{
    // Load uses the same file name, so in one sandbox each call replaces the archive of the one
    // before.
    const std::string path = sandbox.Path("archive.bin");
    {
        CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&file, CArchive::store);
        {
            // This scope ends the CsArchive while ar is still open. Nothing else here tells it
            // that the exchange is finished, so closing ar first would leave it nowhere to write
            // its map.
            CsArchive archive(&ar);
            exchange(archive);
        }
        // Closing flushes what the archive buffered into the file; the end of the block then
        // closes the file, before it is opened again for reading.
        ar.Close();
    }
    CFile file(path.c_str(), CFile::modeRead);
    CArchive ar(&file, CArchive::load);
    CMapStringToString map;
    map.Serialize(ar);
    std::map<std::string, std::string> result;
    // GetNextAssoc moves pos on and sets it to null after the last pair; an empty map starts at
    // null, so the loop is skipped.
    for (POSITION pos = map.GetStartPosition(); pos != nullptr;)
    {
        CString key;
        CString value;
        map.GetNextAssoc(pos, key, value);
        // The std::map sorts by key, so a comparison does not depend on the order in which the
        // hash map yields its pairs.
        result[key.GetString()] = value.GetString();
    }
    return result;
}

// Loads an archive whose map holds the given texts, then runs the exchange.
void Load(const Sandbox& sandbox, const std::map<std::string, std::string>& texts,
          const std::function<void(CsArchive&)>& exchange)
{
    const std::string path = sandbox.Path("archive.bin");
    {
        CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&file, CArchive::store);
        // The map is serialized directly, without a CsArchive, so a test can supply texts that a
        // storing archive would not write, such as "12abc" or a decimal comma.
        CMapStringToString map;
        for (const auto& [key, value] : texts)
        {
            map.SetAt(key.c_str(), value.c_str());
        }
        map.Serialize(ar);
        ar.Close();
    }
    CFile file(path.c_str(), CFile::modeRead);
    CArchive ar(&file, CArchive::load);
    // The archive lives only until this function returns, so tests put their expectations on
    // loaded values inside the exchange.
    CsArchive archive(&ar);
    exchange(archive);
}
} // namespace

// Stores one value of each kind and compares the raw texts, so a change of format shows even when
// reading would still accept it.
TEST(CsArchiveTest, ValuesAreWrittenInTheirFixedTextForms)
{
    Sandbox sandbox;
    // A decimal comma in the process locale must not reach the archive.
    std::setlocale(LC_NUMERIC, "cs_CZ.UTF-8");
    const auto texts = Store(sandbox,
                             [](CsArchive& a)
                             {
                                 int i = -5;
                                 double half = 0.5;
                                 double amount = 12345.67;
                                 double large = 1234567.0;
                                 COleCurrency money;
                                 // The amount is parsed from a text with a decimal point after the
                                 // locale was changed, so parsing must not depend on the locale
                                 // either.
                                 money.ParseCurrency("12345.67");
                                 COleDateTime date(2025, 1, 9, 14, 1, 9);
                                 COleDateTime invalid;
                                 // An invalid date still gets its key, with an empty text, as the
                                 // expected map shows.
                                 invalid.SetStatus(COleDateTime::invalid);
                                 RECT rect{1, 2, 3, 4};
                                 a.Exchange(i, "i");
                                 a.Exchange(half, "half");
                                 a.Exchange(amount, "amount");
                                 a.Exchange(large, "large");
                                 a.Exchange(money, "money");
                                 a.Exchange(date, "date");
                                 a.Exchange(invalid, "invalid");
                                 a.Exchange(rect, "rect");
                                 // The prefix and its separator go before each key until
                                 // PopPrefix: "Cert", "." and "sSerialNo" give "Cert.sSerialNo".
                                 a.PushPrefix("Cert", ".");
                                 CString serial = "01";
                                 a.Exchange(serial, "sSerialNo");
                                 a.PopPrefix();
                             });
    // The locale belongs to the whole process, so it is set to "C" again before other tests run.
    std::setlocale(LC_NUMERIC, "C");
    const std::map<std::string, std::string> expected = {
        {"i", "-5"},
        {"half", "0.5"},
        // Every digit is kept: "%g" would have written 12345.7 and 1.23457e+06.
        {"amount", "12345.67"},
        {"large", "1234567"},
        {"money", "12345.67"},
        {"date", "09.01.2025 14:01:09"},
        {"invalid", ""},
        {"rect", "1;2;3;4"},
        {"Cert.sSerialNo", "01"},
    };
    // Comparing whole maps also catches a key that is missing or was written in addition.
    EXPECT_EQ(expected, texts);
}

// Covers damaged, foreign and missing texts. The variables start with values that differ from the
// expected results wherever the test must tell "set to zero" from "left alone".
TEST(CsArchiveTest, ValuesAreReadFromTheirTexts)
{
    Sandbox sandbox;
    Load(sandbox,
         {{"a", "12abc"},
          {"b", "abc"},
          {"c", "0,5"},
          {"d", "1.23457e+06"},
          {"e", "x"},
          {"f", "9.1.2025"},
          {"g", "2025-01-09"},
          {"h", "1;2;3"},
          {"k", "12345,67"}},
         [](CsArchive& a)
         {
             int a1 = 7;
             int b1 = 7;
             int missing = 7;
             double c1 = 0;
             double d1 = 0;
             double e1 = 3;
             COleDateTime f1;
             COleDateTime g1;
             RECT h1{9, 9, 9, 9};
             COleCurrency k1;
             a.Exchange(a1, "a");
             a.Exchange(b1, "b");
             a.Exchange(missing, "missing");
             a.Exchange(c1, "c");
             a.Exchange(d1, "d");
             a.Exchange(e1, "e");
             a.Exchange(f1, "f");
             a.Exchange(g1, "g");
             a.Exchange(h1, "h");
             a.Exchange(k1, "k");
             // Reading stops at the first character that is not part of the number, so "12abc"
             // gives 12.
             EXPECT_EQ(12, a1);
             // A text without a number overwrites the 7 with 0, whereas the missing key in the
             // next check leaves the 7 in place.
             EXPECT_EQ(0, b1);
             EXPECT_EQ(7, missing);
             EXPECT_DOUBLE_EQ(0.5, c1);
             // The six digits of "1.23457e+06" are all the text holds, so the result is 1234570
             // and not the 1234567 it may have come from.
             EXPECT_DOUBLE_EQ(1234570.0, d1);
             EXPECT_DOUBLE_EQ(0.0, e1);
             // The day and month need no leading zero, and a date without a time means midnight.
             EXPECT_EQ(COleDateTime(2025, 1, 9, 0, 0, 0), f1);
             // Only the day.month.year order is understood: the ISO form gives a null date, which
             // is a different status from invalid.
             EXPECT_EQ(COleDateTime::null, g1.GetStatus());
             // Three numbers instead of four leave the rectangle alone; had they been taken one by
             // one, left would now be 1.
             EXPECT_EQ(9, h1.left);
             EXPECT_EQ(CString("12345.67"), k1.Format());
         });
}

// long and unsigned long hold 64 bits; doubles of any magnitude come back exactly; older archives, which wrote
// every integer through a signed 32-bit "%d", still read as they were meant.
TEST(CsArchiveTest, WideIntegersAndDoublesRoundTripExactly)
{
    Sandbox sandbox;
    // The first two need more than 32 bits, the next two are the limits of a 64-bit long. The
    // lowest is written as a subtraction because 9223372036854775808 does not fit a long literal.
    const long longs[] = {5000000000L, -5000000000L, 9223372036854775807L, -9223372036854775807L - 1, -5};
    // 4000000000 fits 32 bits only without a sign, and 18446744073709551615 would turn into -1 if
    // it went through a signed type.
    const unsigned long unsignedLongs[] = {4000000000UL, 18446744073709551615UL, 0UL, 7UL};
    // Hard cases for a text form: the smallest subnormal, the most negative finite double, and 0.1
    // + 0.2, which needs 17 significant digits to come back as the same number.
    const double doubles[] = {1e-30, 4.9406564584124654e-324, 0.1 + 0.2, -1.7976931348623157e308, 1e28, 123456789.125};
    const float floats[] = {1e-30f, 0.1f, 3.4028235e38f};
    const auto texts = Store(sandbox,
                             [&](CsArchive& a)
                             {
                                 // The loop limits repeat the array lengths (5, 4, 6 and 3) here
                                 // and in the loading part below; a value added to an array is
                                 // tested only when both are raised.
                                 for (int i = 0; i < 5; ++i)
                                 {
                                     // Exchange takes a variable it may also write to, so the
                                     // constant is copied first. ItemKey joins name and index with
                                     // an underscore: "l" and 0 give "l_0".
                                     long l = longs[i];
                                     a.Exchange(l, CsArchive::ItemKey("l", i));
                                 }
                                 for (int i = 0; i < 4; ++i)
                                 {
                                     unsigned long u = unsignedLongs[i];
                                     a.Exchange(u, CsArchive::ItemKey("u", i));
                                 }
                                 for (int i = 0; i < 6; ++i)
                                 {
                                     double d = doubles[i];
                                     a.Exchange(d, CsArchive::ItemKey("d", i));
                                 }
                                 for (int i = 0; i < 3; ++i)
                                 {
                                     float f = floats[i];
                                     a.Exchange(f, CsArchive::ItemKey("f", i));
                                 }
                             });
    // A round trip alone would accept any reversible notation, so a few texts are checked as
    // written. "1e-30" also shows that no needless digits are added.
    EXPECT_EQ("5000000000", texts.at("l_0"));
    EXPECT_EQ("4000000000", texts.at("u_0"));
    EXPECT_EQ("18446744073709551615", texts.at("u_1"));
    EXPECT_EQ("1e-30", texts.at("d_0"));
    std::map<std::string, std::string> loaded(texts.begin(), texts.end());
    Load(sandbox, loaded,
         [&](CsArchive& a)
         {
             for (int i = 0; i < 5; ++i)
             {
                 // The variables start at 1, which is in none of the arrays, so a value that was
                 // not loaded cannot pass.
                 long l = 1;
                 a.Exchange(l, CsArchive::ItemKey("l", i));
                 EXPECT_EQ(longs[i], l) << i;
             }
             for (int i = 0; i < 4; ++i)
             {
                 unsigned long u = 1;
                 a.Exchange(u, CsArchive::ItemKey("u", i));
                 EXPECT_EQ(unsignedLongs[i], u) << i;
             }
             for (int i = 0; i < 6; ++i)
             {
                 double d = 1;
                 a.Exchange(d, CsArchive::ItemKey("d", i));
                 // Plain equality instead of EXPECT_DOUBLE_EQ, which would tolerate a difference
                 // of a few units in the last place.
                 EXPECT_EQ(doubles[i], d) << i;
             }
             for (int i = 0; i < 3; ++i)
             {
                 float f = 1;
                 a.Exchange(f, CsArchive::ItemKey("f", i));
                 EXPECT_EQ(floats[i], f) << i;
             }
         });

    // An archive of the older form: integers through "%d" (an unsigned 3000000000 as -1294967296), doubles
    // through "%g" with the locale's decimal comma.
    Load(sandbox,
         {{"l", "-5"},
          {"big", " 2147483647"},
          {"u", "-1294967296"},
          {"uSmall", "42"},
          {"ui", "-1294967296"},
          {"d", "1.23457e+06"},
          {"comma", "0,5"},
          {"tiny", "1e-30"},
          {"junk", "12abc"}},
         [](CsArchive& a)
         {
             long l = 0;
             long big = 0;
             unsigned long u = 0;
             unsigned long uSmall = 0;
             unsigned int ui = 0;
             double d = 0;
             double comma = 0;
             double tiny = 0;
             unsigned long junk = 0;
             a.Exchange(l, "l");
             a.Exchange(big, "big");
             a.Exchange(u, "u");
             a.Exchange(uSmall, "uSmall");
             a.Exchange(ui, "ui");
             a.Exchange(d, "d");
             a.Exchange(comma, "comma");
             a.Exchange(tiny, "tiny");
             a.Exchange(junk, "junk");
             EXPECT_EQ(-5L, l);
             // The leading blank in the text of "big" is skipped, and its number is the largest
             // that "%d" could write.
             EXPECT_EQ(2147483647L, big);
             // A negative text for an unsigned value is taken as 32 bits: -1294967296 + 4294967296
             // = 3000000000. Converting it straight to 64 bits would give 18446744072414584320.
             EXPECT_EQ(3000000000UL, u);
             EXPECT_EQ(42UL, uSmall);
             EXPECT_EQ(3000000000U, ui);
             EXPECT_EQ(1234570.0, d);
             EXPECT_EQ(0.5, comma);
             EXPECT_EQ(1e-30, tiny);
             EXPECT_EQ(12UL, junk);
         });
}

// A cipher that fails never loses a secret silently: storing says so and writes nothing, loading says so and
// keeps the value.
TEST(CsArchiveTest, AFailingCipherWritesNothingAndSaysSo)
{
    Sandbox sandbox;
    const auto texts = Store(sandbox,
                             [](CsArchive& a)
                             {
                                 CString secret = "Tajné";
                                 // The ciphers 4 and -1 lie on either side of the supported 0 to
                                 // 3.
                                 EXPECT_FALSE(a.ExchangeEncrypted(secret, "direct", "pass", 4));
                                 EXPECT_FALSE(a.ExchangeMaybeEncrypted(secret, "maybe", "pass", -1));
                                 // A failed store must not touch the caller's variable.
                                 EXPECT_EQ(CString("Tajné"), secret);
                                 CString empty;
                                 // An empty secret is no failure: it is stored as an empty text,
                                 // with the flag "1" beside it.
                                 EXPECT_TRUE(a.ExchangeMaybeEncrypted(empty, "empty", "pass", 0));
                             });
    const std::map<std::string, std::string> expected = {{"empty", ""}, {"empty_IsEncrypted", "1"}};
    // Neither failed call may leave a key behind, not even "maybe_IsEncrypted".
    EXPECT_EQ(expected, texts);

    // EncryptText gives the same form that an archive stores, so the loading half does not depend
    // on the storing half above.
    const CString enciphered = CsArchive::EncryptText("Tajné", "pass", 0);
    Load(sandbox, {{"v", enciphered.GetString()}, {"v_IsEncrypted", "1"}, {"empty", ""}, {"empty_IsEncrypted", "1"}},
         [](CsArchive& a)
         {
             CString value = "before";
             EXPECT_FALSE(a.ExchangeMaybeEncrypted(value, "v", "pass", 5));
             // Even an empty stored text is refused under an unknown cipher; otherwise the failure
             // would look like an empty secret.
             EXPECT_FALSE(a.ExchangeMaybeEncrypted(value, "empty", "pass", 5));
             EXPECT_EQ(CString("before"), value);
             EXPECT_TRUE(a.ExchangeMaybeEncrypted(value, "v", "pass", 0));
             EXPECT_EQ(CString("Tajné"), value);
             // The value still holds "Tajné" from the load before, so an empty result proves that
             // it was replaced.
             EXPECT_TRUE(a.ExchangeMaybeEncrypted(value, "empty", "pass", 0));
             EXPECT_TRUE(value.IsEmpty());
         });
}

TEST(CsArchiveTest, EncipheredValuesRoundTripAndFailVisibly)
{
    Sandbox sandbox;
    const auto texts = Store(sandbox,
                             [](CsArchive& a)
                             {
                                 CString secret = "Tajné heslo 123";
                                 a.ExchangeMaybeEncrypted(secret, "pwd");
                             });
    // One text and one flag. The check is fatal because at() below would throw for a missing key.
    ASSERT_EQ(2u, texts.size());
    EXPECT_EQ("1", texts.at("pwd_IsEncrypted"));
    EXPECT_NE(std::string::npos, texts.at("pwd").find_first_not_of(" "));
    // Looks for the ASCII part of the secret, which would be found if the plain text had been
    // stored.
    EXPECT_EQ(std::string::npos, texts.at("pwd").find("heslo"));

    // An archive written with the built-in pass phrase (AES-256-CBC, key and vector from SHA-256, no salt; the
    // same as "openssl enc -aes-256-cbc -md sha256 -nosalt") stays readable through the setting's default.
    Load(sandbox,
         {{"pwd", "YBsdo2hH8Wne+BJldm3DDQjCPkPmisbd40XvTcMlBnQ="}, {"pwd_IsEncrypted", "1"}, {"plain", "text"}},
         [](CsArchive& a)
         {
             CString value;
             EXPECT_TRUE(a.ExchangeMaybeEncrypted(value, "pwd"));
             EXPECT_EQ(CString("Tajné heslo 123"), value);
             CString plain;
             // Without a "plain_IsEncrypted" entry the text is taken as it stands, so values
             // stored in the clear still load.
             EXPECT_TRUE(a.ExchangeMaybeEncrypted(plain, "plain"));
             EXPECT_EQ(CString("text"), plain);
         });

    // A wrong pass phrase is reported and the value is not replaced by an empty text.
    CsArchive::SetDefaultPassPhrase("another pass phrase");
    Load(sandbox, {{"pwd", "YBsdo2hH8Wne+BJldm3DDQjCPkPmisbd40XvTcMlBnQ="}, {"pwd_IsEncrypted", "1"}},
         [](CsArchive& a)
         {
             CString value = "before";
             EXPECT_FALSE(a.ExchangeMaybeEncrypted(value, "pwd"));
             EXPECT_EQ(CString("before"), value);
         });
    // The default pass phrase is static and outlives the test, so the other phrase must not stay
    // set.
    CsArchive::SetDefaultPassPhrase("");
}

TEST(CsArchiveTest, CipherTextForEveryCipher)
{
    for (int cipher = 0; cipher <= 3; ++cipher)
    {
        SCOPED_TRACE(cipher);
        const CString text = "Přílišžluťoučký kůň úpěl ďábelské ódy, a long enough text for several lines of Base64";
        const CString enciphered = CsArchive::EncryptText(text, "pass", cipher);
        ASSERT_FALSE(enciphered.IsEmpty());
        // Find gives the position of the first line break, or -1 without one, so this demands both
        // that the text is wrapped and that its first line has at least 64 characters.
        EXPECT_GE(enciphered.Find("\r\n"), 64);
        EXPECT_EQ(text, CsArchive::DecryptText(enciphered, "pass", cipher));
        // Only a different text is required, not an empty one: with a CBC cipher, a wrong key can
        // by chance leave valid padding and yield garbage.
        EXPECT_NE(text, CsArchive::DecryptText(enciphered, "wrong", cipher));
    }
    // An empty input and an unsupported cipher both give an empty text, so a caller cannot tell
    // them apart by the result alone.
    EXPECT_TRUE(CsArchive::EncryptText("", "pass", 1).IsEmpty());
    EXPECT_TRUE(CsArchive::EncryptText("x", "pass", 4).IsEmpty());
}

TEST(CsArchiveTest, DecryptWithKeyGivesNothingUnlessTheTagChecks)
{
    const std::vector<unsigned char> key(32, 7);
    // Twelve bytes is the default vector length of GCM, so the context needs no call to set
    // another.
    const std::vector<unsigned char> iv(12, 1);
    // AES-256-GCM of "hello" with the tag appended, made with the same key and vector.
    std::vector<unsigned char> sealed;
    {
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, key.data(), iv.data());
        unsigned char out[64];
        int n = 0;
        int f = 0;
        EVP_EncryptUpdate(ctx, out, &n, reinterpret_cast<const unsigned char*>("hello"), 5);
        // GCM adds no bytes here, but the tag can be read only after this call.
        EVP_EncryptFinal_ex(ctx, out + n, &f);
        sealed.assign(out, out + n + f);
        unsigned char tag[16];
        EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_AEAD_GET_TAG, 16, tag);
        // The layout is cipher text, then tag: 5 + 16 = 21 bytes for "hello".
        sealed.insert(sealed.end(), tag, tag + 16);
        EVP_CIPHER_CTX_free(ctx);
    }
    EXPECT_EQ(CString("hello"), CsArchive::DecryptWithKey(sealed, key, iv, 1));
    std::vector<unsigned char> damaged = sealed;
    // Flips one bit of the cipher text. GCM enciphers like a stream, so without the tag check this
    // would decipher to "iello" rather than fail.
    damaged[0] ^= 1;
    EXPECT_TRUE(CsArchive::DecryptWithKey(damaged, key, iv, 1).IsEmpty());
    EXPECT_TRUE(CsArchive::DecryptWithKey(sealed, std::vector<unsigned char>(32, 8), iv, 1).IsEmpty());
}
