// SPDX-License-Identifier: MIT
// Drawing through wx's device contexts: needs a display (run under Xvfb, label "gui").
#include "viewer/toolkit/CsDPI.h"
#include "viewer/toolkit/CsDoubleBuffer.h"
#include "viewer/toolkit/CsGDI.h"
#include "viewer/toolkit/CsImage.h"
#include "viewer/toolkit/CsSvgImage.h"

#include "ToolkitGuiSupport.h"

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/cmndata.h>
#include <wx/dcmemory.h>
#include <wx/dcps.h>
#include <wx/frame.h>
#include <wx/imaglist.h>
#include <wx/statbmp.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

namespace
{
// Two 16 x 16 cells, red and blue, as the program's resource 4712 of type "SVG".
const char* const Sheet = R"(<svg xmlns="http://www.w3.org/2000/svg" width="32" height="16" viewBox="0 0 32 16">
  <g id="red"><rect x="0" y="0" width="16" height="16" fill="#FF0000"/></g>
  <g id="blue"><rect x="16" y="0" width="16" height="16" fill="#0000FF"/></g>
</svg>)";

void InstallSheet()
{
    CsImage::SetResourceLoader(
        [](HINSTANCE, LPCSTR name, LPCSTR type, CByteArray& bytes)
        {
            if (reinterpret_cast<std::uintptr_t>(name) != 4712 || std::string(type) != "SVG")
            {
                return FALSE;
            }
            const std::string text = Sheet;
            bytes.SetSize(static_cast<INT_PTR>(text.size()));
            std::copy(text.begin(), text.end(), bytes.GetData());
            return TRUE;
        });
}

// Draws with draw into a white 100 x 60 bitmap and returns its pixels.
wxImage Paint(const std::function<void(wxDC&)>& draw)
{
    wxBitmap bitmap(100, 60, 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        draw(dc);
    }
    return bitmap.ConvertToImage();
}
} // namespace

TEST(GuiDrawing, ImagesAreFittedAndBlendedIntoDeviceContexts)
{
    ToolkitGui::EnsureStarted();
    wxImage picture(20, 10);
    picture.SetRGB(wxRect(0, 0, 20, 10), 255, 0, 0);
    picture.InitAlpha();
    std::fill_n(picture.GetAlpha(), 200, 128);
    CsImage image;
    ASSERT_TRUE(image.LoadFromGdiplusBitmap(picture));

    const wxImage drawn = Paint([&](wxDC& dc) { image.Draw(dc, RECT{0, 0, 100, 60}); });
    // Fitted inside: 100 x 50 centred at y = 5; half-transparent red over white.
    EXPECT_EQ(drawn.GetRed(50, 30), 255);
    EXPECT_NEAR(drawn.GetGreen(50, 30), 127, 2);
    EXPECT_EQ(drawn.GetGreen(50, 2), 255);

    const wxImage stretched = Paint([&](wxDC& dc) { CsGDI::StretchBitmap(picture, dc, RECT{10, 10, 20, 20}); });
    EXPECT_EQ(stretched.GetGreen(15, 15), 0);
    EXPECT_EQ(stretched.GetGreen(25, 15), 255);

    const wxImage glyph = Paint([&](wxDC& dc) { CsGDI::DrawDownTriangle(dc, RECT{0, 0, 16, 16}, RGB(0, 0, 0)); });
    const RECT first = CsGDI::DownTriangleShape(RECT{0, 0, 16, 16}).front();
    EXPECT_EQ(glyph.GetRed(first.left, first.top), 0);
    EXPECT_EQ(glyph.GetRed(first.left - 1, first.top), 255);

    const wxImage buffered = Paint([&](wxDC& dc) {
        const RECT area{20, 20, 40, 40};
        CsGDI::CsMemDC memory(&dc, &area);
        memory.SetBrush(*wxBLUE_BRUSH);
        memory.SetPen(*wxTRANSPARENT_PEN);
        memory.DrawRectangle(30, 30, 5, 5);
    });
    EXPECT_EQ(buffered.GetBlue(32, 32), 255);
    EXPECT_EQ(buffered.GetRed(32, 32), 0);
    EXPECT_EQ(buffered.GetRed(50, 50), 255);
}

TEST(GuiDrawing, SvgResourcesFillImageListsAndPictureControls)
{
    ToolkitGui::EnsureStarted();
    // Sizes at 96 DPI, as given.
    CsDPI::SetDpiSource(
        [](int& x, int& y)
        {
            x = 96;
            y = 96;
            return true;
        });
    InstallSheet();

    // Image lists: one 16 x 16 image per cell, and the greyed twin.
    wxImageList normal;
    wxImageList disabled;
    ASSERT_TRUE(LoadSvgResourceImageLists(&normal, nullptr, 4712, 16, &disabled, TRUE, FALSE, "SVG"));
    ASSERT_EQ(2, normal.GetImageCount());
    ASSERT_EQ(2, disabled.GetImageCount());
    const wxImage blue = normal.GetBitmap(1).ConvertToImage();
    EXPECT_EQ(16, blue.GetWidth());
    EXPECT_EQ(255, blue.GetBlue(8, 8));
    EXPECT_EQ(0, blue.GetRed(8, 8));
    const wxImage grey = disabled.GetBitmap(1).ConvertToImage();
    EXPECT_EQ(grey.GetRed(8, 8), grey.GetBlue(8, 8));
    wxImageList none;
    EXPECT_FALSE(LoadSvgResourceImageLists(&none, nullptr, 1, 16, nullptr, TRUE, FALSE, "SVG"));

    // A picture control shows the chosen cell over the given background; another control kind is refused.
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxS("svg"));
    auto* picture = new wxStaticBitmap(frame, wxID_ANY, wxBitmap());
    auto* button = new wxButton(frame, wxID_ANY, wxS("x"));
    ASSERT_TRUE(SetSvgResourceToStatic(picture, nullptr, 4712, 16, 0, RGB(255, 255, 255), "SVG"));
    const wxImage shown = picture->GetBitmap().ConvertToImage();
    EXPECT_EQ(16, shown.GetWidth());
    EXPECT_EQ(255, shown.GetRed(8, 8));
    EXPECT_EQ(0, shown.GetBlue(8, 8));
    EXPECT_FALSE(SetSvgResourceToStatic(button, nullptr, 4712, 16, 0, RGB(255, 255, 255), "SVG"));
    EXPECT_FALSE(SetSvgResourceToStatic(picture, nullptr, 1, 16, 0, RGB(255, 255, 255), "SVG"));
    EXPECT_FALSE(SetSvgResourceToStatic(nullptr, nullptr, 4712, 16, 0, RGB(255, 255, 255), "SVG"));
    frame->Destroy();
    CsImage::SetResourceLoader({});
    CsDPI::SetDpiSource({});
}

TEST(GuiDrawing, PrintingContextsGetNoAlphaBlending)
{
    ToolkitGui::EnsureStarted();
    // A PostScript context prints without a printer: its pages go to a file.
    const std::string path = testing::TempDir() + "velmora-print-test.ps";
    wxPrintData print;
    print.SetPrintMode(wxPRINT_MODE_FILE);
    print.SetFilename(wxString::FromUTF8(path));
    wxPostScriptDC printer(print);
    ASSERT_TRUE(printer.IsOk());
    EXPECT_TRUE(CsGDI::IsPrinting(printer));
    EXPECT_FALSE(CsGDI::CanDrawAlpha(printer));

    // Screen memory (where a print preview draws too) blends.
    wxBitmap deep(10, 10, 32);
    wxMemoryDC deepDc(deep);
    EXPECT_FALSE(CsGDI::IsPrinting(deepDc));
    EXPECT_TRUE(CsGDI::CanDrawAlpha(deepDc));

    // An SVG asked to blend still draws on the printer (opaque, over its background).
    CsSvgImage svg;
    ASSERT_TRUE(svg.LoadFromText(CString(Sheet), TRUE));
    ASSERT_TRUE(printer.StartDoc(wxString::FromUTF8("velmora")));
    printer.StartPage();
    EXPECT_TRUE(svg.Draw(printer, RECT{0, 0, 64, 32}, 1, RGB(255, 255, 255), TRUE, 0));
    printer.EndPage();
    printer.EndDoc();
    std::remove(path.c_str());
}
