// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/model/CsBatches.h"
#include "isdoc/model/CsIDBatch.h"
#include "isdoc/model/CsIsDocBase.h"
#include "platform/CString.h"

// The item sold on an invoice line (ISDOC Item) with its identifications and stock batches; the
// identification texts hold the ID of the corresponding ...ItemIdentification element.
class FAKTURON_API CsIDItem : public CsIsDocBase
{
public:
    CsIDItem();
    // The copy owns its own batch list with copies of the batches.
    CsIDItem(const CsIDItem& other);
    ~CsIDItem() override;

    CsIsDocFillerPtr GetInstanceFiller() override;
    int GetFragmentType() override;

    CString GetDescription();
    void SetDescription(CString value);
    CString GetCatalogueItemId();
    void SetCatalogueItemId(CString value);
    CString GetSellersItemId();
    void SetSellersItemId(CString value);
    CString GetSecondarySellersItemId();
    void SetSecondarySellersItemId(CString value);
    CString GetTertiarySellersItemId();
    void SetTertiarySellersItemId(CString value);
    CString GetBuyersItemId();
    void SetBuyersItemId(CString value);
    // The list itself: batches are added through it and get the item as their parent.
    CsBatchesPtr GetBatches();

protected:
    int IsAssignableTo(CsIsDocBase* parent) override;

private:
    CString m_strDescription;
    CString m_strCatalogueItemId;
    CString m_strSellersItemId;
    CString m_strSecondarySellersItemId;
    CString m_strTertiarySellersItemId;
    CString m_strBuyersItemId;
    // Made on first use: most items have no batches.
    CsBatchesPtr m_hBatches{nullptr};
};
