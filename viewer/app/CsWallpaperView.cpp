// SPDX-License-Identifier: MIT
#include "viewer/app/CsWallpaperView.h"

#include "viewer/app/ReaderPictures.h"

// Shows one fixed picture: InitPane does the base class's setup before setting picture and colour,
// and ShowFile sets the same picture again.
CsWallpaperView::CsWallpaperView(wxWindow* parent) : CsImageView(parent) {}

void CsWallpaperView::InitPane()
{
    CsImageView::InitPane();
    SetImage(ReaderPicture::Wallpaper());
    SetBackground(wxColour(209, 225, 250), TRUE);
}

void CsWallpaperView::ShowFile(const CString&)
{
    SetImage(ReaderPicture::Wallpaper());
}
