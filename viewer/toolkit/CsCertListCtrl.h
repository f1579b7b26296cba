// SPDX-License-Identifier: MIT
#pragma once

#include <wx/listctrl.h>

class CsCertInfo;

// A report list with one certificate per row. A row whose item data is a certificate record (set with
// SetRowCertificate; the record must live as long as the row) is drawn in red when the certificate is not
// valid now or its chain was found untrusted; rows without a record keep the normal text colour. Texts too
// wide for their column end in "..." (the list draws them so); column alignment follows the header.
class CsCertListCtrl : public wxListCtrl
{
public:
    CsCertListCtrl(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize);

    // Not owned; null removes the record from the row.
    void SetRowCertificate(long row, const CsCertInfo* certificate);
    const CsCertInfo* GetRowCertificate(long row) const;
    // Colours every row again (validity changes with time).
    void RefreshRowColours();

    // Whether a row with this record is marked: not valid now, or its chain untrusted. A row without a
    // record is not.
    static bool IsMarked(const CsCertInfo* certificate);

private:
    void ColourRow(long row);
};
