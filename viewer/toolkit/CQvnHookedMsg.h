// SPDX-License-Identifier: MIT
#pragma once

#include "viewer/toolkit/CQvnMsgBox.h"

#include <functional>

class wxButton;
class wxCheckBox;
class wxCommandEvent;
class wxWindow;

// A message box with one extra control: a push button at the left of the button row (it ends the box with
// 12), a check box below the text (its state is read back) or a link below the text (it opens its http or
// https target through the program's launcher, or runs a callback). The box grows by what the control needs.
// The control objects live on the caller's stack; the windows they create belong to the box.
class CQvnHookedMsg : public CQvnMsgBox
{
public:
    static constexpr int kExtraButtonId = 12;

    // An extra control. The window it makes is owned by the box, never by this object.
    class CsAdditional
    {
    public:
        virtual ~CsAdditional() = default;
        // FALSE when the window cannot be made: the box is then shown without it.
        virtual BOOL Create(CQvnMsgBox* box) = 0;
        // Below the text, the box grown by the measured size (the check box and the link).
        virtual void Place();
        virtual wxWindow* GetWnd() const = 0;
        // The size the control needs when its text may wrap at width.
        virtual SIZE* Measure(SIZE* out, int width) = 0;
        // The gap above the control, at 96 dpi.
        virtual int GetSpacing() const { return 0; }
        // What an answerer is told about the control, and what it answered.
        virtual void Describe(CsMsgBoxRequest& request) const = 0;
        virtual void TakeAnswer(const CsMsgBoxRequest& request) = 0;

    protected:
        CQvnMsgBox* m_pBox = nullptr;
    };

    class CsButton : public CsAdditional
    {
    public:
        explicit CsButton(const CString& caption);
        BOOL Create(CQvnMsgBox* box) override;
        void Place() override;
        wxWindow* GetWnd() const override;
        SIZE* Measure(SIZE* out, int width) override;
        void Describe(CsMsgBoxRequest& request) const override;
        void TakeAnswer(const CsMsgBoxRequest& request) override;
        int m_iPressed = 0;
        CString m_strCaption;

    private:
        wxButton* m_pButton = nullptr;
    };

    class CsCheckbox : public CsAdditional
    {
    public:
        CsCheckbox(const CString& caption, int state);
        BOOL Create(CQvnMsgBox* box) override;
        wxWindow* GetWnd() const override;
        SIZE* Measure(SIZE* out, int width) override;
        int GetSpacing() const override { return 20; }
        void Describe(CsMsgBoxRequest& request) const override;
        void TakeAnswer(const CsMsgBoxRequest& request) override;
        CString m_strCaption;
        int m_iState;

    private:
        void OnToggle(wxCommandEvent& event);
        wxCheckBox* m_pCheck = nullptr;
    };

    class CsHyperlink : public CsAdditional
    {
    public:
        CsHyperlink(const CString& caption, const CString& target);
        CsHyperlink(const CString& caption, std::function<void()> callback);
        ~CsHyperlink() override;
        BOOL Create(CQvnMsgBox* box) override;
        wxWindow* GetWnd() const override;
        SIZE* Measure(SIZE* out, int width) override;
        int GetSpacing() const override { return 10; }
        void Describe(CsMsgBoxRequest& request) const override;
        void TakeAnswer(const CsMsgBoxRequest& request) override;
        // The callback when one is set; else the target through the launcher, when it is an http or https URL
        // (anything else is not opened).
        void Open();
        // Where the link was last painted, in its own client coordinates; a click counts only inside it.
        RECT GetLastPaintedRect() const { return m_rcLastPainted; }

        CString m_strCaption;
        CString m_strTarget;

    private:
        class LinkWindow;
        friend class LinkWindow;
        RECT m_rcLastPainted{0, 0, 0, 0};
        std::function<void()> m_fnCallback;
        LinkWindow* m_pWindow = nullptr;
    };

    CQvnHookedMsg();
    ~CQvnHookedMsg() override;

    void SetAdditional(CsAdditional* additional) { m_pAdditional = additional; }

    // The core of the entry points below: shows the box with the extra control (or none) and returns its result.
    static int DoMessageBox(CsAdditional* additional, const CString& text, UINT type, UINT helpId);
    // Writes the final check state back through state.
    static int MessageBoxWithCheck(const CString& text, const CString& caption, int* state, UINT type, UINT helpId);
    // pressed is 1 when the extra button ended the box (which then returns 12).
    static int MessageBoxWithButton(const CString& text, const CString& caption, int* pressed, UINT type, UINT helpId);
    static int MessageBoxWithButtonNoFlag(const CString& text, const CString& caption, UINT type, UINT helpId);
    static int MessageBoxWithLink(const CString& text, const CString& linkCaption, const CString& linkTarget, UINT type,
                                  UINT helpId);
    static int MessageBoxWithCallbackLink(const CString& text, const CString& linkCaption,
                                          std::function<void()> callback, UINT type, UINT helpId);

protected:
    void OnInitMsgBox() override;

private:
    void OnExtraButton(wxCommandEvent& event);
    CsAdditional* m_pAdditional = nullptr;
};
