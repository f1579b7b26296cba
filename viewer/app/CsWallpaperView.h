// SPDX-License-Identifier: MIT
#pragma once

#include "viewer/app/CsReaderViewBase.h"

// The document pane while no document is open: a quiet background with the program's name.
class CsWallpaperView : public CsReaderViewBase
{
public:
    explicit CsWallpaperView(wxWindow* parent);

    int GetViewKind() const override { return 7; }

protected:
    void OnPaintPane(wxPaintEvent& event) override;
};
