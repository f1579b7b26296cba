// SPDX-License-Identifier: MIT
// The screen's density as the default source reads it, on a virtual display whose GTK scale the test's
// registration sets (run under Xvfb, label "gui").
#include "viewer/toolkit/CsDPI.h"

#include "ToolkitGuiSupport.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <cmath>
#include <cstdlib>
#include <string>

// VELMORA_TEST_SCALE is the scale a user chose (GDK_SCALE times GDK_DPI_SCALE): a design size must come
// out on the screen that many times larger, GTK's own factor included.
TEST(GuiDpi, DefaultSourceLeavesGtksOwnFactorToGtk)
{
    const char* scale = std::getenv("VELMORA_TEST_SCALE");
    ASSERT_NE(scale, nullptr);
    const double wanted = std::stod(scale);
    ToolkitGui::EnsureStarted();
    CsDPI::SetDpiSource({});
    CsDPI::Startup();
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxString::FromUTF8("dpi"));
    const double gtkFactor = frame->GetContentScaleFactor();
    // The 48-pixel icon and a 100-pixel bar, as the screen shows them.
    EXPECT_NEAR(CsDPI::ScaleX(48) * gtkFactor, 48 * wanted, 1.0);
    EXPECT_NEAR(CsDPI::ScaleY(100) * gtkFactor, 100 * wanted, 1.0);
    EXPECT_EQ(CsDPI::GetDpiX(), CsDPI::GetDpiY());
    frame->Destroy();
}
