// SPDX-License-Identifier: MIT
#pragma once

// Fragment kinds of the ISDOC model. Every model class reports one from GetFragmentType; the values are
// fixed because attach rules, filler factories and business-validation records compare them.
class IsDocTypes
{
public:
    enum ClassTypes
    {
        Invoice = 1,
        CompanyContact = 2,
        Supplier = 3,
        Party = 4,
        Person = 5,
        Address = 6,
        Customer = 7,
        Register = 8,
        TaxScheme = 9,
        OrderReference = 10,
        DeliveryReference = 11,
        OriginalDocRef = 12,
        Supplement = 13,
        Amount = 14,
        NonTaxedDeposit = 15,
        TaxedDeposit = 16,
        TaxTotal = 17,
        TaxSubTotal = 18,
        LegalMonetaryTotal = 19,
        BankAccount = 20,
        Payment = 21,
        CashPaymentDetail = 22,
        BankPaymentDetail = 23,
        PaymentMeans = 24,
        InvoiceLine = 25,
        OrderReferenceEx = 26,
        DeliveryReferenceEx = 27,
        OriginalDocRefEx = 28,
        Item = 29,
        Batch = 30,
        ClassifiedTaxCategory = 31,
        LocalReverseCharge = 32,
        TaxCategory = 33
    };
};
