// SPDX-License-Identifier: MIT
#include "isdoc/model/CsIDPayment.h"

#include "CsDocumentTestSupport.h"
#include "isdoc/model/CsIDBankPaymentDetail.h"
#include "isdoc/model/CsIDCashPaymentDetail.h"
#include "isdoc/model/CsIDPaymentMeans.h"
#include "isdoc/model/CsIDTaxedDeposit.h"

#include <gtest/gtest.h>

using model_test::ParentOf;

namespace
{
// The cast is not checked at run time, so the caller must pass a detail known to be a bank detail.
// The returned pointer borrows from the handle and adds no reference.
CsIDBankPaymentDetail* Bank(const CsPaymentDetailPtr& detail)
{
    return static_cast<CsIDBankPaymentDetail*>(detail.Ptr());
}
} // namespace

TEST(CsIDPaymentTest, NewPaymentIsCashAndTakesABankDetail)
{
    // A payment has a detail from the start, a cash one, so callers can read the payment type
    // without a null check.
    CsPaymentPtr payment;
    ASSERT_NE(payment->GetPaymentDetail().Ptr(), nullptr);
    EXPECT_EQ(payment->GetPaymentDetail()->GetPaymentType(), CsIDPaymentDetailBase::ptCash);
    EXPECT_EQ(payment->GetPaymentDetail()->GetFragmentType(), IsDocTypes::CashPaymentDetail);
    EXPECT_EQ(ParentOf(payment->GetPaymentDetail().Ptr()), payment.Ptr());
    EXPECT_TRUE(payment->GetAmount().IsZero());

    payment->SetFilled();
    // This default handle carries no detail. The setter ignores it, so the cash detail and the
    // marks both stay.
    payment->SetPaymentDetail(CsPaymentDetailPtr());
    EXPECT_EQ(payment->IsSet(), 1);
    EXPECT_EQ(payment->GetPaymentDetail()->GetPaymentType(), CsIDPaymentDetailBase::ptCash);

    CsPaymentDetailPtr bank(new CsIDBankPaymentDetail());
    payment->SetPaymentDetail(bank);
    EXPECT_EQ(payment->GetPaymentDetail()->GetPaymentType(), CsIDPaymentDetailBase::ptBankTransfer);
    EXPECT_EQ(ParentOf(bank.Ptr()), payment.Ptr());
    // The links form a chain: the bank account names the detail, and the detail names the payment.
    EXPECT_EQ(ParentOf(Bank(bank)->GetBankAccount().Ptr()), bank.Ptr());
    EXPECT_EQ(payment->IsFilled(), 0);

    payment->SetPaymentMeansCode(PaymentMeansCodes::MeansCode(42));
    EXPECT_EQ(payment->GetPaymentMeansCode(), 42);
}

TEST(CsIDPaymentTest, CopiedPaymentOwnsADetailThatNamesTheCopy)
{
    CsPaymentPtr payment;
    CsPaymentDetailPtr bank(new CsIDBankPaymentDetail());
    Bank(bank)->SetVariableSymbol("123");
    Bank(bank)->GetBankAccount()->SetIBAN("CZ65");
    payment->SetPaymentDetail(bank);
    Decimal amount;
    ASSERT_TRUE(amount.Parse("1500.50", 1033));
    payment->SetAmount(amount);

    CsPaymentPtr copy = payment.Clone();
    CsPaymentDetailPtr copied = copy->GetPaymentDetail();
    ASSERT_NE(copied.Ptr(), bank.Ptr());
    // The detail is held through a base-class handle, yet the copy is again a bank detail. Cloning
    // has to follow the actual class, or the casts made by Bank below would be wrong.
    EXPECT_EQ(copied->GetPaymentType(), CsIDPaymentDetailBase::ptBankTransfer);
    EXPECT_EQ(ParentOf(copied.Ptr()), copy.Ptr());
    EXPECT_EQ(ParentOf(bank.Ptr()), payment.Ptr());
    EXPECT_EQ(ParentOf(Bank(copied)->GetBankAccount().Ptr()), copied.Ptr());
    // The amount was parsed from "1500.50"; the text form drops the trailing zero.
    EXPECT_EQ(copy->GetAmount().ToString(1033), "1500.5");
    // One value is changed in the detail and one in its bank account, a level deeper, to show that
    // neither level is shared with the source.
    Bank(copied)->SetVariableSymbol("999");
    Bank(copied)->GetBankAccount()->SetIBAN("SK31");
    EXPECT_EQ(Bank(bank)->GetVariableSymbol(), "123");
    EXPECT_EQ(Bank(bank)->GetBankAccount()->GetIBAN(), "CZ65");

    // Assignment takes a copy of the detail too, and keeps the target's flags.
    CsPaymentPtr target;
    // The target is marked first because the assignment must leave its marks alone, although it
    // replaces the detail and the amount.
    target->SetFilled();
    *target = *payment;
    EXPECT_EQ(target->IsSet(), 1);
    EXPECT_NE(target->GetPaymentDetail().Ptr(), bank.Ptr());
    EXPECT_EQ(ParentOf(target->GetPaymentDetail().Ptr()), target.Ptr());
    *target = *target;
    EXPECT_EQ(target->GetAmount().ToString(1033), "1500.5");

    // The copy keeps working after its source is gone.
    payment = CsPaymentPtr(nullptr);
    // The local bank handle holds the source detail as well, so both handles have to be dropped
    // before the source is really gone.
    bank = CsPaymentDetailPtr();
    EXPECT_EQ(ParentOf(copied.Ptr()), copy.Ptr());
}

TEST(CsIDPaymentTest, PaymentMeansCopyOwnsItsLists)
{
    CsPaymentMeansPtr means;
    CsPaymentPtr payment;
    // Adding to a list makes the payment means the parent of the entry, not the list itself.
    means->GetPayments()->Add(payment);
    CsBankAccountPtr account;
    account->SetId("2000145399");
    means->GetAlternateBankAccounts()->Add(account);
    means->SetFilled();

    CsPaymentMeansPtr copy = means.Clone();
    // The source was marked as filled just before, but its clone starts unfilled.
    EXPECT_EQ(copy->IsFilled(), 0);
    ASSERT_EQ(copy->GetPayments()->GetCount(), 1);
    EXPECT_NE(copy->GetPayments()->GetAt(0).Ptr(), payment.Ptr());
    EXPECT_EQ(ParentOf(copy->GetPayments()->GetAt(0).Ptr()), copy.Ptr());
    EXPECT_EQ(ParentOf(copy->GetAlternateBankAccounts()->GetAt(0).Ptr()), copy.Ptr());
    EXPECT_EQ(copy->GetAlternateBankAccounts()->GetAt(0)->GetId(), "2000145399");
    // Cloning the lists must not move the original payment to the new owner.
    EXPECT_EQ(ParentOf(payment.Ptr()), means.Ptr());

    copy->GetPayments()->Add(CsPaymentPtr());
    // An entry added to the copy's list does not show up in the source, so the lists are separate
    // as well as their entries.
    EXPECT_EQ(means->GetPayments()->GetCount(), 1);

    // The account belongs to the payment means, but its clone belongs to nobody. The clone is
    // taken before SetFilled, so its valid mark cannot come from that call.
    CsBankAccountPtr accountCopy = account.Clone();
    account->SetFilled();
    EXPECT_EQ(ParentOf(accountCopy.Ptr()), nullptr);
    EXPECT_EQ(accountCopy->IsValid(), 1);
    CsBankAccountPtr target;
    target->SetFilled();
    *target = *account;
    EXPECT_EQ(target->GetId(), "2000145399");
    EXPECT_EQ(target->IsSet(), 1);
}

TEST(CsIDPaymentTest, DepositsOwnTheirParts)
{
    CsTaxedDepositPtr deposit;
    CsIsDocBase* parts[] = {deposit->GetAmount().Ptr(), deposit->GetTaxInclusiveAmount().Ptr(),
                            deposit->GetClassifiedTaxCategory().Ptr()};
    for (CsIsDocBase* part : parts)
    {
        EXPECT_EQ(ParentOf(part), deposit.Ptr());
    }
    // The first two parts have the same type, so this makes sure that they are two objects and not
    // one returned by both getters.
    EXPECT_NE(parts[0], parts[1]);

    // An empty tax-inclusive amount is not stored, but the deposit counts as changed.
    deposit->SetFilled();
    CsIsDocBase* before = deposit->GetTaxInclusiveAmount().Ptr();
    // SetPaymentDetail ignores an empty handle completely, whereas this setter keeps the old
    // amount and still clears the filled and valid marks.
    deposit->SetTaxInclusiveAmount(CsAmountPtr(nullptr));
    EXPECT_EQ(deposit->GetTaxInclusiveAmount().Ptr(), before);
    EXPECT_EQ(deposit->IsFilled(), 0);
    EXPECT_EQ(deposit->IsValid(), 0);

    // The code sits two levels below the deposit, so finding it in the copy shows that the tax
    // category is cloned together with its own part.
    deposit->GetClassifiedTaxCategory()->GetLocalReverseCharge()->SetCode("1");
    CsTaxedDepositPtr copy = deposit.Clone();
    EXPECT_EQ(copy->GetFragmentType(), IsDocTypes::TaxedDeposit);
    EXPECT_NE(copy->GetAmount().Ptr(), deposit->GetAmount().Ptr());
    EXPECT_NE(copy->GetClassifiedTaxCategory().Ptr(), deposit->GetClassifiedTaxCategory().Ptr());
    EXPECT_EQ(ParentOf(copy->GetClassifiedTaxCategory().Ptr()), copy.Ptr());
    EXPECT_EQ(copy->GetClassifiedTaxCategory()->GetLocalReverseCharge()->GetCode(), "1");
}
