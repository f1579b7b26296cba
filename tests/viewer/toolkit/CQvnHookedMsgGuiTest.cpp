// SPDX-License-Identifier: MIT
// Message boxes on a real display: each box is caught by a modal-dialog hook, its controls are pressed by events
// from inside its modal loop, and the results are checked.
#include "ToolkitGuiSupport.h"
#include "viewer/toolkit/CQvnHookedMsg.h"
#include "viewer/toolkit/CsLauncher.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/modalhook.h>
#include <wx/stattext.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace
{
// Runs the action inside the next box's modal loop and records what the box looked like.
class BoxDriver : public wxModalDialogHook
{
public:
    // The hook is active exactly as long as this object lives, so the scope of a driver decides
    // which boxes it sees. Actions capture test locals by reference, and those locals must outlive
    // the box.
    explicit BoxDriver(std::function<void(wxDialog*)> action) : m_fnAction(std::move(action)) { Register(); }
    ~BoxDriver() override { Unregister(); }

    int m_iShown = 0;

protected:
    int Enter(wxDialog* dialog) override
    {
        ++m_iShown;
        // Enter runs before the modal loop starts, so the action is queued on the dialog and runs
        // once that loop handles events. Called directly here, it would press a button in a dialog
        // that is not modal yet.
        dialog->CallAfter([this, dialog]() { m_fnAction(dialog); });
        // wxID_NONE lets the dialog go on to be shown; another value would become the result of
        // ShowModal without any box appearing.
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}

private:
    std::function<void(wxDialog*)> m_fnAction;
};

// The event is handled synchronously, so the button's handler has run when this returns. A failed
// ASSERT leaves only this function, not the action that called it.
void Click(wxWindow* button)
{
    ASSERT_NE(nullptr, button);
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
}

// Looks at direct children only, not at grandchildren, and returns the first match in the parent's
// child order, or null when there is none.
template <typename T> T* FindChild(wxWindow* parent)
{
    for (wxWindow* child : parent->GetChildren())
    {
        if (T* found = dynamic_cast<T*>(child))
        {
            return found;
        }
    }
    return nullptr;
}

// The text GTK draws in the window: its label's, or that of the label inside it (a check box's).
std::string DrawnText(wxWindow* window)
{
    GtkWidget* widget = window != nullptr ? window->GetHandle() : nullptr;
    // Goes down through single-child containers until a label turns up: a check button is such a
    // container, while a static text's label ends the loop at once. A null window skips the loop
    // and yields "no label", so the comparison in the test fails readably.
    while (widget != nullptr && !GTK_IS_LABEL(widget) && GTK_IS_BIN(widget))
    {
        widget = gtk_bin_get_child(GTK_BIN(widget));
    }
    return widget != nullptr && GTK_IS_LABEL(widget) ? gtk_label_get_text(GTK_LABEL(widget)) : "no label";
}

// The text with its line breaks as spaces: the box wraps its lines where a space stood.
std::string Unwrapped(std::string text)
{
    // Replaces one character by one, so the length stays the same. A line break in the source text
    // would be lost too, so the expected strings must contain none.
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

class RecordingLauncher : public ICsLauncher
{
public:
    BOOL Open(const CString& target) override
    {
        // Only notes the target and reports success, so no browser starts during the tests.
        m_lstOpened.push_back(target.GetString());
        return TRUE;
    }
    std::vector<std::string> m_lstOpened;
};

class GuiMsgBox : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ToolkitGui::EnsureStarted();
        CsLauncher::Set(&m_launcher);
    }
    // The launcher is a member of the fixture and was handed over by address, so it is withdrawn
    // before the fixture is destroyed.
    void TearDown() override { CsLauncher::Set(nullptr); }
    RecordingLauncher m_launcher;
};
} // namespace

TEST_F(GuiMsgBox, CancelIsRelabelledOnlyBesideOtherButtons)
{
    wxString okLabel;
    wxString cancelLabel;
    // The start values make the later checks fail if the action did not run: -1 is not greater
    // than 0.
    int bandTop = -1;
    int okBottom = 0;
    {
        // The block ends this driver before the second box opens. Were both registered, this
        // action would run on the second box as well and press its OK.
        BoxDriver driver(
            [&](wxDialog* dialog)
            {
                okLabel = dialog->FindWindow(IDOK)->GetLabel();
                Click(dialog->FindWindow(IDOK));
            });
        EXPECT_EQ(IDOK, CQvnMsgBox::ShowAppMessageBox("Hotovo.", MB_OK | MB_ICONINFORMATION, 0));
        EXPECT_EQ(1, driver.m_iShown);
    }
    EXPECT_NE(wxString::FromUTF8("Storno"), okLabel);
    {
        BoxDriver driver(
            [&](wxDialog* dialog)
            {
                cancelLabel = dialog->FindWindow(IDCANCEL)->GetLabel();
                // The cast is unchecked and relies on ShowAppMessageBox showing a CQvnMsgBox.
                // Everything is read before the click, while the box is still open.
                bandTop = static_cast<CQvnMsgBox*>(dialog)->GetBandTop();
                okBottom = dialog->FindWindow(IDOK)->GetRect().GetBottom();
                Click(dialog->FindWindow(IDCANCEL));
            });
        EXPECT_EQ(IDCANCEL, CQvnMsgBox::ShowAppMessageBox("Smazat fakturu?", MB_OKCANCEL | MB_ICONQUESTION, 0));
    }
    EXPECT_EQ(wxString::FromUTF8("Storno"), cancelLabel);
    EXPECT_GT(bandTop, 0);
    EXPECT_LT(bandTop, okBottom);
}

// The message and a check box's caption show every character as written, as GTK draws them: none is taken for the
// mark of a mnemonic ("&" in wx, "_" in GTK), whether alone, doubled or at the end.
TEST_F(GuiMsgBox, TextsShowEveryCharacterAsWritten)
{
    const std::string message = "Znak „&“ nezačíná platný odkaz na znak ani entitu; v textu musí být zapsán jako "
                                "„&amp;“. Firma Novák & syn, A && B, faktura_fdp.exe, __init__ &";
    const std::string caption = "Příště se neptat na Novák & syn_a &&";
    std::string drawnText;
    std::string drawnCaption;
    BoxDriver driver(
        [&](wxDialog* dialog)
        {
            drawnText = DrawnText(dialog->FindWindow(CQvnMsgBox::kTextId));
            drawnCaption = DrawnText(FindChild<wxCheckBox>(dialog));
            Click(dialog->FindWindow(IDNO));
        });
    int state = 0;
    EXPECT_EQ(IDNO, CQvnHookedMsg::MessageBoxWithCheck(message.c_str(), caption.c_str(), &state, MB_YESNO, 0));
    // Only the drawn side is unwrapped; the expected text is compared exactly as it was passed in,
    // so a swallowed "&" or "_" shows up as a difference.
    EXPECT_EQ(message, Unwrapped(drawnText));
    EXPECT_EQ(caption, Unwrapped(drawnCaption));
}

// A box is centred on its owner, but never put off the owner's display: an owner reaching past the screen's edges,
// or smaller than the box, leaves the whole box on the screen.
TEST_F(GuiMsgBox, BoxStaysOnTheScreenWhereverItsOwnerStands)
{
    // The client area leaves out panels and docks, so the box has to keep clear of those too.
    const wxRect screen = wxDisplay(0u).GetClientArea();
    // Owners are placed relative to the screen, whatever its size. The top left one starts 500
    // pixels to the left and is 520 wide, so a strip of just 20 pixels remains visible.
    const struct
    {
        const char* name;
        wxRect owner;
    } cases[] = {
        {"owner in the middle",
         wxRect(screen.x + screen.width / 4, screen.y + screen.height / 4, screen.width / 2, screen.height / 2)},
        {"past the top left corner", wxRect(screen.x - 500, screen.y - 400, 520, 420)},
        {"past the bottom right corner", wxRect(screen.GetRight() - 20, screen.GetBottom() - 20, 520, 420)},
        {"smaller than the box, at the left edge", wxRect(screen.x, screen.y + 100, 40, 30)},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        wxFrame* owner =
            new wxFrame(nullptr, wxID_ANY, wxString::FromUTF8("owner"), test.owner.GetPosition(), test.owner.GetSize());
        owner->Show();
        wxWindow* previousTop = wxTheApp->GetTopWindow();
        // ShowAppMessageBox takes no owner argument, so the frame is made the application's top
        // window for the length of the call.
        wxTheApp->SetTopWindow(owner);
        wxRect box;
        {
            BoxDriver driver(
                [&](wxDialog* dialog)
                {
                    box = dialog->GetScreenRect();
                    Click(dialog->FindWindow(IDOK));
                });
            CQvnMsgBox::ShowAppMessageBox("Soubor se nepodařilo otevřít.", MB_OK | MB_ICONERROR, 0);
        }
        // The former top window is put back before the frame is destroyed, so that the application
        // does not go on pointing to a dying window.
        wxTheApp->SetTopWindow(previousTop);
        owner->Destroy();
        // An empty rectangle means the action never measured a box, and the checks below would say
        // nothing.
        ASSERT_FALSE(box.IsEmpty());
        EXPECT_TRUE(screen.Contains(box)) << box.x << "," << box.y << " " << box.width << "x" << box.height;
        // Centring is expected only where the owner lies within the screen's width and is wider
        // than the box. On a screen 1920 wide starting at 0, the first owner begins at 480 and is
        // 960 wide, so the box's middle must be at 960. The tolerance of 1 covers halving odd
        // sizes.
        if (test.owner.GetLeft() >= screen.x && test.owner.GetRight() <= screen.GetRight() &&
            test.owner.width > box.width)
        {
            const wxRect owner = test.owner;
            EXPECT_NEAR(owner.x + owner.width / 2, box.x + box.width / 2, 1);
            EXPECT_NEAR(owner.y + owner.height / 2, box.y + box.height / 2, 1);
        }
    }
}

TEST_F(GuiMsgBox, CheckBoxStateComesBackAndSitsBelowTheText)
{
    wxRect textRect;
    wxRect checkRect;
    wxRect buttonRect;
    BoxDriver driver(
        [&](wxDialog* dialog)
        {
            wxCheckBox* check = FindChild<wxCheckBox>(dialog);
            ASSERT_NE(nullptr, check);
            textRect = dialog->FindWindow(CQvnMsgBox::kTextId)->GetRect();
            checkRect = check->GetRect();
            buttonRect = dialog->FindWindow(IDYES)->GetRect();
            check->SetValue(true);
            // SetValue changes the box without sending an event, so the event a user's click would
            // cause is sent by hand.
            wxCommandEvent toggled(wxEVT_CHECKBOX, check->GetId());
            toggled.SetEventObject(check);
            toggled.SetInt(1);
            check->ProcessWindowEvent(toggled);
            // The box is answered with No, which shows that the check state comes back whatever
            // button ends it.
            Click(dialog->FindWindow(IDNO));
        });
    int state = 0;
    const CString caption("Tuto otázku příště nezobrazovat, ani když se dokument změní a bude znovu otevřen");
    EXPECT_EQ(IDNO, CQvnHookedMsg::MessageBoxWithCheck("Uložit změny?", caption, &state, MB_YESNO, 0));
    EXPECT_EQ(1, state);
    // The rectangles are relative to the same dialog, so they can be compared directly: same left
    // edge, then text, check box and buttons from top to bottom.
    EXPECT_EQ(textRect.GetLeft(), checkRect.GetLeft());
    EXPECT_GE(checkRect.GetTop(), textRect.GetBottom());
    EXPECT_GT(buttonRect.GetTop(), checkRect.GetBottom());
}

TEST_F(GuiMsgBox, ExtraButtonEndsTheBoxWithTwelve)
{
    wxRect extraRect;
    wxRect okRect;
    BoxDriver driver(
        [&](wxDialog* dialog)
        {
            wxWindow* extra = dialog->FindWindow(CQvnHookedMsg::kExtraButtonId);
            ASSERT_NE(nullptr, extra);
            extraRect = extra->GetRect();
            okRect = dialog->FindWindow(IDOK)->GetRect();
            Click(extra);
        });
    int pressed = 0;
    // The press is reported twice, as the result 12 and through the pressed flag, and the button
    // stands left of OK in the same row.
    EXPECT_EQ(12, CQvnHookedMsg::MessageBoxWithButton("Chyba tisku.", "Podrobnosti", &pressed, MB_OKCANCEL, 0));
    EXPECT_EQ(1, pressed);
    EXPECT_LT(extraRect.GetRight(), okRect.GetLeft());
    EXPECT_EQ(extraRect.GetTop(), okRect.GetTop());
}

TEST_F(GuiMsgBox, LinkOpensOnlyWebTargetsThroughTheLauncher)
{
    // Shared by the three boxes below. Pressing the link does not end the box, so OK is pressed
    // afterwards and IDOK is expected each time.
    auto clickLinkThenOk = [](wxDialog* dialog)
    {
        wxWindow* link = nullptr;
        for (wxWindow* child : dialog->GetChildren())
        {
            // The link is the one child that is not a native control.
            if (dynamic_cast<wxControl*>(child) == nullptr)
            {
                link = child;
            }
        }
        ASSERT_NE(nullptr, link);
        // The link is repainted and events are pumped first, so that it has been drawn before the
        // mouse button is released over it.
        link->Refresh();
        link->Update();
        ToolkitGui::Pump(200);
        wxMouseEvent up(wxEVT_LEFT_UP);
        // The position is in the link's own coordinates, just inside its top left corner.
        up.SetPosition(wxPoint(2, 2));
        up.SetEventObject(link);
        link->ProcessWindowEvent(up);
        Click(dialog->FindWindow(IDOK));
    };
    {
        BoxDriver driver(clickLinkThenOk);
        EXPECT_EQ(IDOK, CQvnHookedMsg::MessageBoxWithLink("Chybí prohlížeč.", "Stáhnout", "https://example.org/runtime",
                                                          MB_OK, 0));
    }
    {
        BoxDriver driver(clickLinkThenOk);
        EXPECT_EQ(IDOK,
                  CQvnHookedMsg::MessageBoxWithLink("Chybí prohlížeč.", "Otevřít", "file:///etc/passwd", MB_OK, 0));
    }
    // Comparing the whole list proves both halves at once: the https target was opened exactly
    // once and the file target not at all.
    EXPECT_EQ(std::vector<std::string>{"https://example.org/runtime"}, m_launcher.m_lstOpened);

    int called = 0;
    BoxDriver driver(clickLinkThenOk);
    EXPECT_EQ(IDOK, CQvnHookedMsg::MessageBoxWithCallbackLink(
                        "Text.", "Odkaz", [&]() { ++called; }, MB_OK, 0));
    EXPECT_EQ(1, called);
}

// Without a display the program's answerer stands in for every box, extra controls included.
TEST(CQvnHookedMsgTest, AnswererReceivesTheRequestAndAnswers)
{
    class Answerer : public ICsMsgBoxAnswerer
    {
    public:
        int Answer(CsMsgBoxRequest& request) override
        {
            // The copy is taken before the request is changed, so the test sees the values as they
            // were sent.
            m_request = request;
            // Flips the state, 1 to 0 or 0 to 1, so a returned value can be told from one left
            // untouched.
            request.iCheckState = 1 - request.iCheckState;
            request.iPressed = 1;
            return request.iExtraKind == CsMsgBoxRequest::EXTRA_BUTTON ? 12 : IDYES;
        }
        CsMsgBoxRequest m_request;
    } answerer;
    CQvnMsgBox::SetAnswerer(&answerer);
    int state = 1;
    EXPECT_EQ(IDYES, CQvnHookedMsg::MessageBoxWithCheck("Otázka", "Nezobrazovat", &state, MB_YESNO, 7));
    EXPECT_EQ(0, state);
    EXPECT_EQ(CsMsgBoxRequest::EXTRA_CHECKBOX, answerer.m_request.iExtraKind);
    EXPECT_EQ(7u, answerer.m_request.uHelpId);
    int pressed = 0;
    EXPECT_EQ(12, CQvnHookedMsg::MessageBoxWithButton("Text", "Více", &pressed, MB_OK, 0));
    EXPECT_EQ(1, pressed);
    // The answer IDYES comes back although the box has only an OK button: the answerer's result is
    // passed on as it is.
    EXPECT_EQ(IDYES, CQvnHookedMsg::MessageBoxWithLink("Text", "Odkaz", "https://example.org", MB_OK, 0));
    EXPECT_STREQ("https://example.org", answerer.m_request.strLinkTarget.GetString());
    // The answerer is a local object registered by address, so it must be removed before the test
    // returns.
    CQvnMsgBox::SetAnswerer(nullptr);
}

TEST(CsLauncherTest, WebUrlsOnly)
{
    struct Case
    {
        const char* url;
        BOOL web;
    };
    const Case cases[] = {
        {"https://example.org", TRUE},
        {"HTTP://example.org/a?b", TRUE},
        {"https://user@host:8080/", TRUE},
        {"file:///etc/passwd", FALSE},
        {"javascript:alert(1)", FALSE},
        {"https://", FALSE},
        {"https:///path", FALSE},
        {"ftp://example.org", FALSE},
        {"https://exa mple.org", FALSE},
        {"https://example.org/\n", FALSE},
        {"-https://x", FALSE},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(c.web, CsLauncher::IsWebUrl(c.url));
    }
}
