// SPDX-License-Identifier: MIT
#include "common/Decimal.h"

#include "Sandbox.h"
#include "common/CsNullable.h"
#include "platform/CArchive.h"
#include "platform/CException.h"
#include "platform/CFile.h"
#include "platform/COleCurrency.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace
{
// Archive round trips through one file in a scratch folder.
class DecimalArchiveTest : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so no test works with an empty path.
    void SetUp() override
    {
        ASSERT_TRUE(m_sandbox.IsValid());
        m_strPath = m_sandbox.Path("values.bin");
    }

    // modeCreate empties an existing file, so afterwards the file holds this one value and
    // StoredLength measures nothing else.
    void Store(const Decimal& value)
    {
        CFile file(m_strPath.c_str(), CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&file, CArchive::store);
        ar << value;
        // The archive buffers its data and writes it out on Close, so it has to be closed before
        // the file.
        ar.Close();
        file.Close();
    }

    // Reads one value from the start of the file. The archive is declared after the file and so
    // destroyed first, while the file is still open.
    Decimal Load()
    {
        CFile file(m_strPath.c_str(), CFile::modeRead);
        CArchive ar(&file, CArchive::load);
        Decimal value;
        ar >> value;
        return value;
    }

    // Opens the file anew, so it gives the size on disk once Store has closed its own handle.
    ULONGLONG StoredLength()
    {
        CFile file(m_strPath.c_str(), CFile::modeRead);
        return file.GetLength();
    }

    // The test framework builds a new fixture for each test, so every test gets its own folder and
    // finds no file left by another.
    Sandbox m_sandbox;
    std::string m_strPath;
};

// The result of Parse is not checked here. A caller that passes a bad text sees it only in the
// status.
Decimal Parsed(const char* text)
{
    Decimal value;
    value.Parse(text, 1033);
    return value;
}
} // namespace

TEST(DecimalTest, ParsesUsEnglishTexts)
{
    struct Case
    {
        const char* text;
        bool ok;
        // Compared, like printed, only for rows where ok is true; the other rows hold fillers.
        int scale;
        const char* printed;
    } cases[] = {
        {"1.5", true, 1, "1.5"},
        {"-12.345", true, 3, "-12.345"},
        {"1,234.5", true, 1, "1234.5"},
        {"  42  ", true, 0, "42"},
        {"", false, 0, ""},
        {"abc", false, 0, ""},
        {"1,5.3.", false, 0, ""},
        {"99999999999999999999999999999999", false, 0, ""},
    };
    // Group separators and outer blanks are accepted and dropped: "1,234.5" prints as 1234.5 with
    // scale 1. The long row of nines is above the largest Decimal, about 7.9e28, and fails instead
    // of being rounded.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        Decimal value;
        EXPECT_EQ(static_cast<bool>(value.Parse(c.text, 1033)), c.ok);
        EXPECT_EQ(value.GetStatus(), c.ok ? Decimal::valid : Decimal::invalid);
        if (c.ok)
        {
            EXPECT_EQ(value.GetDecimal().scale, c.scale);
            EXPECT_EQ(value.ToString(1033), CString(c.printed));
        }
    }
}

TEST(DecimalTest, NegativeZeroBecomesPlainZero)
{
    for (const char* text : {"-0", "-0.00"})
    {
        SCOPED_TRACE(text);
        const Decimal value = Parsed(text);
        EXPECT_TRUE(value.IsValid());
        EXPECT_EQ(value.GetDecimal().sign, 0);
        EXPECT_TRUE(value.IsZero());
        EXPECT_FALSE(value.IsNegative());
    }
    // A raw -0.00, with a zero mantissa, the sign set and two decimals. The constructor must clear
    // both sign and scale.
    DECIMAL negativeZero{};
    negativeZero.sign = DECIMAL_NEG;
    negativeZero.scale = 2;
    Decimal fromRaw(negativeZero);
    EXPECT_EQ(fromRaw.GetDecimal().sign, 0);
    EXPECT_EQ(fromRaw.GetDecimal().scale, 0);

    // NormalizeZero works on the number alone, so a null value must not turn valid through it.
    Decimal nullValue = Parsed("-0");
    nullValue.SetStatus(Decimal::null);
    nullValue.NormalizeZero();
    EXPECT_EQ(nullValue.GetStatus(), Decimal::null);
}

TEST(DecimalTest, ConstructorsConvertAndSetTheStatus)
{
    EXPECT_EQ(Decimal().ToString(), CString("0"));
    // Where plain char is signed, 0x85 is 133 - 256 = -123.
    EXPECT_EQ(Decimal('\x85').ToString(), CString("-123"));
    EXPECT_EQ(Decimal(static_cast<unsigned char>(200)).ToString(), CString("200"));
    EXPECT_EQ(Decimal(static_cast<short>(-300)).ToString(), CString("-300"));
    EXPECT_EQ(Decimal(static_cast<unsigned short>(60000)).ToString(), CString("60000"));
    // Written as a subtraction because 2147483648 does not fit an int: -2147483648 would have a
    // wider type and pick another constructor.
    EXPECT_EQ(Decimal(-2147483647 - 1).ToString(), CString("-2147483648"));
    EXPECT_EQ(Decimal(4000000000u).ToString(), CString("4000000000"));
    EXPECT_EQ(Decimal(-5000000000L).ToString(), CString("-5000000000"));
    // 2^64 - 1, which would come out as -1 if it passed through a signed type.
    EXPECT_EQ(Decimal(18446744073709551615ull).ToString(), CString("18446744073709551615"));
    // The double nearest to 0.1 is slightly above it, so the conversion has to round that tail
    // away.
    EXPECT_EQ(Decimal(0.1).ToString(), CString("0.1"));
    EXPECT_EQ(Decimal(2.5f).ToString(), CString("2.5"));

    EXPECT_EQ(Decimal(std::numeric_limits<double>::quiet_NaN()).GetStatus(), Decimal::invalid);
    EXPECT_EQ(Decimal(std::numeric_limits<double>::infinity()).GetStatus(), Decimal::invalid);
    // Finite, but above the largest Decimal.
    EXPECT_EQ(Decimal(1e30).GetStatus(), Decimal::invalid);
    EXPECT_EQ(Decimal(-0.0).GetDecimal().sign, 0);
}

TEST(DecimalTest, CurrencyStatusCarriesOver)
{
    // The second argument counts ten-thousandths: 3400 / 10000 is 0.34, so the amount is 12.34.
    COleCurrency amount(12, 3400);
    const Decimal fromValid(amount);
    EXPECT_TRUE(fromValid.IsValid());
    EXPECT_EQ(fromValid.ToString(), CString("12.34"));

    COleCurrency nullAmount;
    nullAmount.SetStatus(COleCurrency::null);
    EXPECT_EQ(Decimal(nullAmount).GetStatus(), Decimal::null);

    COleCurrency invalidAmount;
    invalidAmount.SetStatus(COleCurrency::invalid);
    EXPECT_EQ(Decimal(invalidAmount).GetStatus(), Decimal::invalid);
}

TEST(DecimalTest, StatusFromResultTreatsOnlySOkAsValid)
{
    Decimal value;
    // S_FALSE passes the usual SUCCEEDED test, yet it must give an invalid status here.
    value.SetStatusFromResult(S_FALSE);
    EXPECT_EQ(value.GetStatus(), Decimal::invalid);
    value.SetStatusFromResult(S_OK);
    EXPECT_TRUE(value.IsValid());
    EXPECT_EQ(value.SetStatus(Decimal::null).GetStatus(), Decimal::null);
}

TEST(DecimalTest, ToDoubleNeedsAValidStatus)
{
    double out = 7;
    Decimal value = Parsed("-12.345");
    EXPECT_TRUE(value.ToDouble(out));
    EXPECT_DOUBLE_EQ(out, -12.345);

    // The number is unchanged and only the status forbids the conversion. out must keep -12.345
    // from the call before, so a failed call writes nothing.
    value.SetStatus(Decimal::invalid);
    EXPECT_FALSE(value.ToDouble(out));
    EXPECT_DOUBLE_EQ(out, -12.345);
}

TEST(DecimalTest, ToBstrGivesACallerOwnedText)
{
    // The temporary Decimal is gone after this statement, so the text must be a separate
    // allocation, which the caller frees with SysFreeString. The trailing zero of 1.50 is not
    // printed.
    BSTR text = Parsed("1.50").ToBstr(1033);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(CString(static_cast<const char16_t*>(text)), CString("1.5"));
    SysFreeString(text);
}

TEST_F(DecimalArchiveTest, RoundTripKeepsScaleSignMantissaAndStatus)
{
    const Decimal value = Parsed("-12.345");
    Store(value);
    // Four bytes of status, two for scale and sign, and three mantissa parts of four bytes each: 4
    // + 2 + 12 = 18.
    EXPECT_EQ(StoredLength(), 18u);
    const Decimal loaded = Load();
    EXPECT_EQ(loaded.GetStatus(), Decimal::valid);
    EXPECT_EQ(loaded.GetDecimal().scale, 3);
    EXPECT_EQ(loaded.GetDecimal().sign, DECIMAL_NEG);
    // -12.345 is held as the integer 12345 with scale 3 and a separate sign, so the two upper
    // parts are zero.
    EXPECT_EQ(loaded.GetDecimal().Lo32, 12345u);
    EXPECT_EQ(loaded.GetDecimal().Mid32, 0u);
    EXPECT_EQ(loaded.GetDecimal().Hi32, 0u);
}

TEST_F(DecimalArchiveTest, ByteLayoutIsStatusSignScaleHiMidLo)
{
    // Each mantissa byte has its own value, so swapped parts or a changed byte order show up in
    // the comparison.
    DECIMAL raw{};
    raw.scale = 2;
    raw.sign = DECIMAL_NEG;
    raw.Hi32 = 0x01020304;
    raw.Mid32 = 0x05060708;
    raw.Lo32 = 0x090A0B0C;
    Decimal value(raw);
    value.SetStatus(Decimal::null);
    Store(value);

    // Numbers are stored with the low byte first. Status 2 takes four bytes, then come scale 2 and
    // sign 0x80, then Hi32, Mid32 and Lo32. Files already written depend on this order.
    const unsigned char expected[] = {2, 0, 0, 0, 2, 0x80, 4, 3, 2, 1, 8, 7, 6, 5, 0x0C, 0x0B, 0x0A, 9};
    CFile file(m_strPath.c_str(), CFile::modeRead);
    // Larger than the 18 expected bytes, so extra output would raise the count returned by Read
    // and fail the check.
    unsigned char bytes[32] = {};
    ASSERT_EQ(file.Read(bytes, sizeof(bytes)), sizeof(expected));
    EXPECT_EQ(std::string(bytes, bytes + sizeof(expected)), std::string(expected, expected + sizeof(expected)));
    file.Close();

    const Decimal loaded = Load();
    EXPECT_EQ(loaded.GetStatus(), Decimal::null);
    EXPECT_EQ(loaded.GetDecimal().Hi32, raw.Hi32);
    EXPECT_EQ(loaded.GetDecimal().Mid32, raw.Mid32);
    EXPECT_EQ(loaded.GetDecimal().Lo32, raw.Lo32);
}

TEST_F(DecimalArchiveTest, WrongDirectionAndShortDataRaiseArchiveExceptions)
{
    Store(Parsed("1"));
    {
        CFile file(m_strPath.c_str(), CFile::modeRead);
        CArchive ar(&file, CArchive::load);
        try
        {
            ar << Parsed("2");
            FAIL() << "storing into a loading archive";
        }
        catch (CArchiveException* e)
        {
            EXPECT_EQ(e->m_cause, CArchiveException::readOnly);
            // The exception arrives as a pointer, and the handler that catches it has to free it
            // with Delete.
            e->Delete();
        }
    }
    {
        // Without modeCreate the stored bytes stay in the file.
        CFile file(m_strPath.c_str(), CFile::modeWrite);
        // The archive is destroyed without Close, and the flag keeps its destructor from flushing.
        CArchive ar(&file, CArchive::store | CArchive::bNoFlushOnDelete);
        Decimal value;
        try
        {
            ar >> value;
            FAIL() << "loading from a storing archive";
        }
        catch (CArchiveException* e)
        {
            EXPECT_EQ(e->m_cause, CArchiveException::writeOnly);
            e->Delete();
        }
    }
    {
        CFile file(m_strPath.c_str(), CFile::modeWrite);
        // Ten bytes hold the status, scale, sign and Hi32. The data ends where Mid32 should start,
        // so the load fails midway.
        file.SetLength(10);
    }
    CFile file(m_strPath.c_str(), CFile::modeRead);
    CArchive ar(&file, CArchive::load);
    // A value unlike the stored 1, so a partly overwritten target would be noticed.
    Decimal value = Parsed("7");
    try
    {
        ar >> value;
        FAIL() << "reading past the end";
    }
    catch (CArchiveException* e)
    {
        EXPECT_EQ(e->m_cause, CArchiveException::endOfFile);
        e->Delete();
    }
    // A failed load leaves the target as it was.
    EXPECT_EQ(value.ToString(), CString("7"));
}

TEST(CsNullableTest, HasValueNeedsAReadOrDefaultStatusAndNoNullFlag)
{
    struct Case
    {
        // 0 and 1 are the valid statuses. A value is present when the status is valid and isNull
        // is FALSE, so status 0 with the null flag has a valid status but no value.
        int status;
        BOOL isNull;
        bool hasValue;
        bool validStatus;
    } cases[] = {
        {0, FALSE, true, true},   {1, FALSE, true, true},  {0, TRUE, false, true},
        {2, FALSE, false, false}, {3, TRUE, false, false},
    };
    for (const Case& c : cases)
    {
        // Puts both inputs into one number: 31 is status 3 with the null flag set.
        SCOPED_TRACE(c.status * 10 + c.isNull);
        const CsNullable<int> value(5, c.status, c.isNull);
        EXPECT_EQ(static_cast<bool>(value.HasValue()), c.hasValue);
        EXPECT_EQ(static_cast<bool>(value.HasValidStatus()), c.validStatus);
        // GetValue returns the stored 5 even when HasValue is false, so callers must ask HasValue
        // first.
        EXPECT_EQ(value.GetValue(), 5);
    }
    const CsNullable<CString> text(CString("x"));
    EXPECT_TRUE(text.HasValue());
    const CsNullable<Decimal> amount(Parsed("2.5"), 0, FALSE);
    EXPECT_EQ(amount.GetValue().ToString(), CString("2.5"));
}

// Plain numbers are read without the general conversion; the value, scale, sign and status must be exactly
// those the general conversion gives, at the edges of the plain form too.
TEST(DecimalTest, PlainNumbersParseExactlyAsTheGeneralConversion)
{
    // The texts cover signs, leading and trailing zeros, a missing digit on either side of the
    // point, and malformed forms. The long ones lie around 18446744073709551615, the largest
    // 64-bit number, and beyond it.
    const char* texts[] = {"0",       "-0",       "0.000",     "-0.10",  "007",      "1.50",  "100",
                           "0.05",    "-12.3400", "120.0",     "1.",     ".5",       "-",     "1.2.3",
                           "-.5",     "+5",       "1e3",       "5 ",     "1,000.5",  "--1",   "12a",
                           "9999999999999999999", "18446744073709551615", "0.0000000000000000001",
                           "12345678901234567.89", "99999999999999999999.5", "123456789012345678901234567"};
    for (const char* text : texts)
    {
        SCOPED_TRACE(text);
        Decimal plain;
        const BOOL plainOk = plain.Parse(CString(text));
        Decimal general;
        // Widens char by char, which is right only because the texts are plain ASCII.
        const std::u16string wide(text, text + std::char_traits<char>::length(text));
        const BOOL generalOk = general.ParseString(wide.c_str());
        // Both ways must agree on refusal as well as on success. For a refused text the status and
        // the number left behind are compared too.
        ASSERT_EQ(generalOk, plainOk);
        EXPECT_EQ(general.GetStatus(), plain.GetStatus());
        const DECIMAL& a = general.GetDecimal();
        const DECIMAL& b = plain.GetDecimal();
        EXPECT_EQ(a.scale, b.scale);
        EXPECT_EQ(a.sign, b.sign);
        EXPECT_EQ(a.Hi32, b.Hi32);
        EXPECT_EQ(a.Mid32, b.Mid32);
        EXPECT_EQ(a.Lo32, b.Lo32);
    }
}
