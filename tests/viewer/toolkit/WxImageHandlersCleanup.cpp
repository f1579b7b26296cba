// SPDX-License-Identifier: MIT
// The toolkit registers wx's image handlers once per process; in a program wx's own module frees them when
// the application ends, but these tests run without a wxApp, so the handlers are freed here.
#include <gtest/gtest.h>
#include <wx/image.h>

namespace
{
class WxImageHandlersCleanup : public testing::Environment
{
public:
    void TearDown() override { wxImage::CleanUpHandlers(); }
};

const testing::Environment* const kCleanup = testing::AddGlobalTestEnvironment(new WxImageHandlersCleanup);
}
