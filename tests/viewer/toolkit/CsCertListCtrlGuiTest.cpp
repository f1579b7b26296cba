// SPDX-License-Identifier: MIT
// The certificate list on a display: rows of a valid, an expired and an untrusted certificate and a row without a
// record, and their text colours.
#include "viewer/toolkit/CsCertListCtrl.h"

#include "ToolkitGuiSupport.h"
#include "common/CsCertInfo.h"
#include "platform/COleDateTime.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/settings.h>

#include <iterator>

namespace
{
// A loaded record valid from days before today up to days after it (negative: in the past).
CsCertInfo Record(const char* name, int fromDays, int toDays, int chainTrust)
{
    CsCertInfo record;
    record.sCertificateName = name;
    record.bLoaded = 1;
    const COleDateTime now = COleDateTime::GetCurrentTime();
    record.dtValidFrom = now + COleDateTimeSpan(fromDays, 0, 0, 0);
    record.dtValidToIncl = now + COleDateTimeSpan(toDays, 0, 0, 0);
    record.iChainTrust = chainTrust;
    return record;
}
} // namespace

TEST(GuiCertList, ExpiredOrUntrustedRowsAreRedAndOthersKeepTheTextColour)
{
    ToolkitGui::EnsureStarted();
    const CsCertInfo valid = Record("Platný", -10, 10, CsCertInfo::ChainTrusted);
    const CsCertInfo unchecked = Record("Neověřený", -10, 10, CsCertInfo::ChainNotChecked);
    const CsCertInfo expired = Record("Prošlý", -20, -10, CsCertInfo::ChainTrusted);
    const CsCertInfo future = Record("Budoucí", 10, 20, CsCertInfo::ChainTrusted);
    const CsCertInfo untrusted = Record("Nedůvěryhodný", -10, 10, CsCertInfo::ChainUntrusted);

    auto* frame = new wxFrame(nullptr, wxID_ANY, wxS("certificates"));
    auto* list = new CsCertListCtrl(frame);
    list->AppendColumn(wxS("Název"));
    const struct
    {
        const CsCertInfo* record;
        bool red;
    } rows[] = {{&valid, false}, {&unchecked, false}, {&expired, true},
                {&future, true}, {&untrusted, true},  {nullptr, false}};
    for (long i = 0; i < static_cast<long>(std::size(rows)); ++i)
    {
        list->InsertItem(i, wxString::Format(wxS("row %ld"), i));
        list->SetRowCertificate(i, rows[i].record);
    }
    frame->Show();
    ToolkitGui::Pump(50);

    const wxColour normal = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
    for (long i = 0; i < static_cast<long>(std::size(rows)); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].record, list->GetRowCertificate(i));
        EXPECT_EQ(rows[i].red, CsCertListCtrl::IsMarked(rows[i].record));
        EXPECT_EQ(rows[i].red ? wxColour(255, 0, 0) : normal, list->GetItemTextColour(i));
    }

    // A row given a record later, or losing it, is coloured again.
    list->SetRowCertificate(5, &expired);
    EXPECT_EQ(wxColour(255, 0, 0), list->GetItemTextColour(5));
    list->SetRowCertificate(2, nullptr);
    EXPECT_EQ(normal, list->GetItemTextColour(2));
    list->RefreshRowColours();
    EXPECT_EQ(wxColour(255, 0, 0), list->GetItemTextColour(4));
    frame->Destroy();
    ToolkitGui::Pump(50);
}
