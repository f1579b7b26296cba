// SPDX-License-Identifier: MIT
// The layout engine bound to a real dialog: resizing moves the controls to their panels, the minimum holds, and
// a split moved by name moves both panes' controls.
#include "ToolkitGuiSupport.h"
#include "viewer/toolkit/CsWndResizer.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>

namespace
{
constexpr int kEdit = 100;
constexpr int kOk = 101;
constexpr int kLeftList = 102;
constexpr int kRightList = 103;

class TestDialog : public wxDialog
{
public:
    TestDialog()
        : wxDialog(nullptr, wxID_ANY, wxString::FromUTF8("Nastavení"), wxDefaultPosition, wxDefaultSize,
                   wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
    {
        SetClientSize(400, 300);
        new wxTextCtrl(this, kEdit, wxString(), wxPoint(10, 10), wxSize(380, 30));
        new wxListBox(this, kLeftList, wxPoint(10, 50), wxSize(185, 190));
        new wxListBox(this, kRightList, wxPoint(205, 50), wxSize(185, 190));
        new wxButton(this, kOk, wxString::FromUTF8("OK"), wxPoint(310, 260), wxSize(80, 30));
        m_resizer.Attach(this);
        m_resizer.SetAnchor(CsWndResizer::MemberRef(kEdit),
                            CsWndResizer::ANCHOR_LEFT | CsWndResizer::ANCHOR_TOP | CsWndResizer::ANCHOR_RIGHT);
        m_resizer.SetAnchor(CsWndResizer::MemberRef(kOk), CsWndResizer::ANCHOR_RIGHT | CsWndResizer::ANCHOR_BOTTOM);
        m_resizer.AddSplitContainer("lists", CsWndResizer::MemberRef(kLeftList), CsWndResizer::MemberRef(kRightList));
        m_resizer.SetAnchor(CsWndResizer::MemberRef(CString("lists")), CsWndResizer::ANCHOR_ALL);
        m_resizer.SetMinimumToCurrentSize();
    }
    CsWndResizer m_resizer;
};

wxRect RectOf(wxWindow* dialog, int id)
{
    return dialog->FindWindow(id)->GetRect();
}

// The dialog is on the display at the client size asked for, and laid out at it.
bool ShownAt(wxWindow* dialog, const wxSize& client)
{
    GdkWindow* shown = gtk_widget_get_window(static_cast<GtkWidget*>(dialog->GetHandle()));
    return shown != nullptr && gdk_window_is_viewable(shown) && dialog->GetClientSize() == client &&
           gdk_window_get_width(shown) == dialog->GetSize().GetWidth() &&
           gdk_window_get_height(shown) == dialog->GetSize().GetHeight();
}

class GuiWndResizer : public ::testing::Test
{
protected:
    void SetUp() override { ToolkitGui::EnsureStarted(); }
};
} // namespace

TEST_F(GuiWndResizer, ResizingMovesControlsToTheirPanels)
{
    auto* dialog = new TestDialog;
    dialog->Show();
    // Mapped first, so that the display's answer to the showing cannot come after the resize below.
    ASSERT_TRUE(ToolkitGui::PumpUntil([&] { return ShownAt(dialog, wxSize(400, 300)); }));
    EXPECT_TRUE(dialog->m_resizer.IsAttached());

    dialog->SetClientSize(600, 450);
    ASSERT_TRUE(ToolkitGui::PumpUntil(
        [&] { return ShownAt(dialog, wxSize(600, 450)) && RectOf(dialog, kOk).GetLeft() == 510; }));
    EXPECT_EQ(wxRect(510, 410, 80, 30), RectOf(dialog, kOk));
    EXPECT_EQ(wxRect(10, 10, 580, 30), RectOf(dialog, kEdit));
    // The split keeps its proportion: 185 of 370 pixels before, so half of 570 now.
    const wxRect left = RectOf(dialog, kLeftList);
    const wxRect right = RectOf(dialog, kRightList);
    EXPECT_EQ(10, left.GetLeft());
    EXPECT_EQ(285, left.GetWidth());
    EXPECT_EQ(left.GetRight() + 11, right.GetLeft());
    EXPECT_EQ(590, right.GetRight() + 1);
    EXPECT_EQ(340, left.GetHeight());

    // A split moved by name moves both panes at once.
    EXPECT_TRUE(dialog->m_resizer.SetSplitPosition("lists", 200));
    EXPECT_EQ(190, RectOf(dialog, kLeftList).GetWidth());
    EXPECT_EQ(210, RectOf(dialog, kRightList).GetLeft());
    EXPECT_FALSE(dialog->m_resizer.SetSplitPosition("nothing", 200));
    EXPECT_FALSE(dialog->m_resizer.SetSplitMode(CsWndResizer::GetControlPanelName(kOk), 1));

    // The initial size is the minimum: the window cannot be made smaller.
    dialog->SetClientSize(200, 100);
    EXPECT_TRUE(ToolkitGui::PumpUntil([&] { return ShownAt(dialog, dialog->GetClientSize()); }));
    EXPECT_GE(dialog->GetClientSize().x, 400);
    EXPECT_GE(dialog->GetClientSize().y, 300);

    dialog->Destroy();
    ToolkitGui::Pump(100);
}

// A resizer that outlives its window leaves it when the window is destroyed: it is no longer attached, its panels
// are gone, and it can serve another window.
TEST_F(GuiWndResizer, DestroyingTheDialogDetaches)
{
    CsWndResizer resizer;
    auto* dialog = new wxDialog(nullptr, wxID_ANY, wxString::FromUTF8("Okno"));
    new wxButton(dialog, kOk, wxString::FromUTF8("OK"), wxPoint(10, 10), wxSize(80, 30));
    ASSERT_TRUE(resizer.Attach(dialog));
    ASSERT_TRUE(resizer.SetAnchor(CsWndResizer::MemberRef(kOk), CsWndResizer::ANCHOR_RIGHT | CsWndResizer::ANCHOR_BOTTOM));
    ASSERT_NE(nullptr, resizer.FindPanel(CsWndResizer::GetControlPanelName(kOk)));
    EXPECT_NE(static_cast<wxEvtHandler*>(dialog), dialog->GetEventHandler());
    dialog->Show();
    ToolkitGui::Pump(50);
    // Gone at once (Destroy waits for the application's idle time); wx also checks on the way that no handler of the
    // resizer is left in the window's chain.
    delete dialog;
    EXPECT_FALSE(resizer.IsAttached());
    EXPECT_EQ(nullptr, resizer.FindPanel(CsWndResizer::GetControlPanelName(kOk))) << "the panels went with it";

    // Another window takes the resizer; detaching by hand leaves that window's own handler in place.
    auto* next = new wxDialog(nullptr, wxID_ANY, wxString::FromUTF8("Další"));
    ASSERT_TRUE(resizer.Attach(next));
    EXPECT_TRUE(resizer.IsAttached());
    resizer.Detach();
    EXPECT_FALSE(resizer.IsAttached());
    EXPECT_EQ(static_cast<wxEvtHandler*>(next), next->GetEventHandler());
    delete next;
}
