// SPDX-License-Identifier: MIT
#include "isdoc/model/CsIDBankPaymentDetail.h"

#include "isdoc/model/detail/CsModelHelpers.h"

// Describes a bank transfer: a bank account held as a child object, and three payment symbols held
// as plain texts. Both constructors pass the account to SetParent once the handle member exists,
// and SetBankAccount leaves replacing it to SetChildPart. The symbols are stored as given, after
// SetDirty.
CsIDBankPaymentDetail::CsIDBankPaymentDetail()
{
    SetParent(m_hBankAccount.Ptr());
}

CsIDBankPaymentDetail::CsIDBankPaymentDetail(const CsIDBankPaymentDetail& other)
    : CsIDPaymentDetailBase(other), m_hBankAccount(other.m_hBankAccount.Clone()),
      m_strVariableSymbol(other.m_strVariableSymbol), m_strConstantSymbol(other.m_strConstantSymbol),
      m_strSpecificSymbol(other.m_strSpecificSymbol)
{
    // Clone has made a different account object from the source's, so the link has to be set up
    // again for this pair.
    SetParent(m_hBankAccount.Ptr());
}

CsIDBankPaymentDetail::~CsIDBankPaymentDetail() = default;

CsIsDocFillerPtr CsIDBankPaymentDetail::GetInstanceFiller()
{
    return GetFillerFromFactory(&CsIsDocFillFactoryBase::GetBankPaymentDetailFiller);
}

int CsIDBankPaymentDetail::GetFragmentType()
{
    return IsDocTypes::BankPaymentDetail;
}

CsIDPaymentDetailBase::PaymentType CsIDBankPaymentDetail::GetPaymentType()
{
    return ptBankTransfer;
}

int CsIDBankPaymentDetail::IsAssignableTo(CsIsDocBase* parent)
{
    // Narrower than the account it holds, which accepts any parent: this one goes only under a
    // Payment.
    return IsFragmentOf(parent, IsDocTypes::Payment);
}

CsBankAccountPtr CsIDBankPaymentDetail::GetBankAccount()
{
    // Hands out the handle itself, without the Clone that the copy constructor uses.
    return m_hBankAccount;
}

void CsIDBankPaymentDetail::SetBankAccount(CsBankAccountPtr value)
{
    SetChildPart(m_hBankAccount, value);
}

CString CsIDBankPaymentDetail::GetVariableSymbol()
{
    return m_strVariableSymbol;
}

void CsIDBankPaymentDetail::SetVariableSymbol(CString value)
{
    SetDirty();
    m_strVariableSymbol = value;
}

CString CsIDBankPaymentDetail::GetConstantSymbol()
{
    return m_strConstantSymbol;
}

void CsIDBankPaymentDetail::SetConstantSymbol(CString value)
{
    SetDirty();
    m_strConstantSymbol = value;
}

CString CsIDBankPaymentDetail::GetSpecificSymbol()
{
    return m_strSpecificSymbol;
}

void CsIDBankPaymentDetail::SetSpecificSymbol(CString value)
{
    SetDirty();
    m_strSpecificSymbol = value;
}
