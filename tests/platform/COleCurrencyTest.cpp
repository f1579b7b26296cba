// SPDX-License-Identifier: MIT
#include "platform/COleCurrency.h"

#include <gtest/gtest.h>

#include <cmath>

// Checks currency amounts held as a 64-bit integer in units of 1/10000: parsing, formatting,
// arithmetic, and conversion to and from double. Bad input and overflow show in the status or
// result code.
TEST(COleCurrencyTest, ParseFormatAndArithmetic)
{
    COleCurrency c;
    ASSERT_TRUE(c.ParseCurrency("1,234.56785"));
    EXPECT_EQ(c.m_cur.int64, 12345678); // half to even in the fifth digit
    EXPECT_EQ(c.Format(), "1234.5678");
    EXPECT_FALSE(c.ParseCurrency("12 Kč"));
    EXPECT_EQ(c.GetStatus(), COleCurrency::invalid);
    EXPECT_EQ(c.Format(), "");

    const COleCurrency a(10, 5000);
    // The fraction follows the sign of the units: this is -2.25, so the sum is 105000 - 22500 =
    // 82500.
    const COleCurrency b(-2, 2500);
    EXPECT_EQ((a + b).m_cur.int64, 82500);
    EXPECT_EQ((a - b).Format(), "12.75");
    EXPECT_EQ((COleCurrency(CY{INT64_MAX}) + COleCurrency(CY{1})).GetStatus(), COleCurrency::invalid);
}

TEST(COleCurrencyTest, DoubleConversions)
{
    CY cy{};
    ASSERT_EQ(VarCyFromR8(1.23456, &cy), S_OK);
    // 12345.6 units round to 12346.
    EXPECT_EQ(cy.int64, 12346);
    ASSERT_EQ(VarCyFromR8(-0.00004, &cy), S_OK);
    EXPECT_EQ(cy.int64, 0);
    EXPECT_EQ(VarCyFromR8(1e20, &cy), DISP_E_OVERFLOW);
    EXPECT_EQ(VarCyFromR8(NAN, &cy), DISP_E_OVERFLOW);
    double d = 0;
    ASSERT_EQ(VarR8FromCy(CY{-12500}, &d), S_OK);
    EXPECT_EQ(d, -1.25);
}
