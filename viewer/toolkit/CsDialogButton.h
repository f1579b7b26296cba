// SPDX-License-Identifier: MIT
#pragma once

#include <wx/button.h>

// A dialog's button (OK, Cancel) that shows the program's own text. wx hands a button whose id and text are a stock
// pair (wxID_CANCEL with wx's own translation of "Cancel", which is the program's "Storno" in Czech) to GTK's stock
// item, and GTK then shows its own translation instead ("Zrušit", or "Budiž" for OK).
class CsDialogButton : public wxButton
{
public:
    CsDialogButton(wxWindow* parent, wxWindowID id, const wxString& label);

    void SetLabel(const wxString& label) override;
};
