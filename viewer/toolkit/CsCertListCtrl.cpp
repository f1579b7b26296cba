// SPDX-License-Identifier: MIT
#include "viewer/toolkit/CsCertListCtrl.h"

#include "common/CsCertInfo.h"

#include <wx/settings.h>

// Keeps the address of a certificate record as its row's item data and works out the row's text
// colour from it. Setting a record colours the row at once; a later refresh reads the stored
// addresses back and tests each record again.
CsCertListCtrl::CsCertListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxListCtrl(parent, id, pos, size, wxLC_REPORT | wxLC_SINGLE_SEL)
{
}

void CsCertListCtrl::SetRowCertificate(long row, const CsCertInfo* certificate)
{
    SetItemPtrData(row, reinterpret_cast<wxUIntPtr>(certificate));
    ColourRow(row);
}

const CsCertInfo* CsCertListCtrl::GetRowCertificate(long row) const
{
    return reinterpret_cast<const CsCertInfo*>(GetItemData(row));
}

bool CsCertListCtrl::IsMarked(const CsCertInfo* certificate)
{
    // The null test must come first: a row without a record has item data 0, which reads back as
    // null.
    return certificate != nullptr &&
           (!certificate->IsValidNow() || certificate->GetChainTrust() == CsCertInfo::ChainUntrusted);
}

void CsCertListCtrl::ColourRow(long row)
{
    SetItemTextColour(row, IsMarked(GetRowCertificate(row)) ? wxColour(255, 0, 0)
                                                            : wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
}

void CsCertListCtrl::RefreshRowColours()
{
    for (long row = 0; row < GetItemCount(); ++row)
    {
        ColourRow(row);
    }
}
