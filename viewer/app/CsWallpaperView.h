// SPDX-License-Identifier: MIT
#pragma once

#include "viewer/app/CsImageView.h"

// The document pane while no document is open (kind 7): the program's background picture, centred at its natural
// size or smaller, on light blue.
class CsWallpaperView : public CsImageView
{
public:
    explicit CsWallpaperView(wxWindow* parent);

    int GetViewKind() const override { return 7; }
    void InitPane() override;
    // Shows the background picture again; the path is not used.
    void ShowFile(const CString& path) override;
};
