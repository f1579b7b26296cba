// SPDX-License-Identifier: MIT
#pragma once

#include "common/Decimal.h"
#include "isdoc/model/CsIsDocBase.h"
#include "platform/COleDateTime.h"
#include "platform/CString.h"

// One stock batch of an item (ISDOC StoreBatch); it may hang only under an item.
class FAKTURON_API CsIDBatch : public CsIsDocBase
{
public:
    // The numeric, date and text values are set one by one through the setters below; no
    // constructor takes them as arguments.
    CsIDBatch();
    CsIDBatch(const CsIDBatch& other);
    ~CsIDBatch() override;

    CsIsDocFillerPtr GetInstanceFiller() override;
    int GetFragmentType() override;

    CString GetName();
    void SetName(CString value);
    CString GetNote();
    void SetNote(CString value);
    COleDateTime GetExpirationDate();
    void SetExpirationDate(COleDateTime value);
    CString GetSpecification();
    void SetSpecification(CString value);
    Decimal GetQuantity();
    void SetQuantity(Decimal value);
    // ISDOC BatchOrSerialNumber.
    CString GetBatchNo();
    void SetBatchNo(CString value);

protected:
    // The item's side of this rule is CsIDItem::GetBatches, which makes the item the parent of the
    // batch list, so a batch added through that list gets an item as its parent.
    int IsAssignableTo(CsIsDocBase* parent) override;

private:
    CString m_strName;
    CString m_strNote;
    COleDateTime m_dtExpirationDate;
    CString m_strSpecification;
    // Kept as a Decimal, so a fraction such as 0.1 is held exactly and not as a binary
    // approximation.
    Decimal m_decQuantity;
    // Text, not a number: a value such as 007 keeps its leading zeros.
    CString m_strBatchNo;
};
