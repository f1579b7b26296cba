// SPDX-License-Identifier: MIT
#include "viewer/toolkit/CsResourceData.h"

#include "viewer/toolkit/CsImage.h"
#include "viewer/toolkit/CsSvgImage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
// Registrations last for the process, so each test registers under a module handle of its own.
HINSTANCE ModuleOf(const char* name)
{
    // The address alone serves as the handle; the character behind it plays no part.
    return name;
}

const char* const Logo = R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10" viewBox="0 0 20 10">
<rect x="0" y="0" width="20" height="10" fill="#0000FF"/></svg>)";
} // namespace

TEST(CsResourceDataTest, FindsResourcesByNameAndByNumber)
{
    // Static, so that the address stays taken for the whole process and cannot be reused for
    // another test's handle, as a stack address could.
    static const char tag = 0;
    const HINSTANCE module = ModuleOf(&tag);
    const std::string logo = "logo bytes";
    const std::string numbered = "numbered";
    ASSERT_TRUE(RegisterResource(module, "Svg", "Logo", logo.data(), static_cast<DWORD>(logo.size())));
    ASSERT_TRUE(
        RegisterResource(module, "SVG", MAKEINTRESOURCEA(143), numbered.data(), static_cast<DWORD>(numbered.size())));
    // Only the first 3 bytes are registered, which is why the lookup below expects "num". The name
    // "#7" has to be found again as the number 7.
    ASSERT_TRUE(RegisterResource(module, MAKEINTRESOURCEA(10), "#7", numbered.data(), 3));
    // Registering an empty resource succeeds, yet looking it up below reports it as not found.
    ASSERT_TRUE(RegisterResource(module, "SVG", "Empty", nullptr, 0));
    // The first registration stays: pointers handed out to it must not change.
    EXPECT_FALSE(RegisterResource(module, "svg", "LOGO", numbered.data(), 1));
    EXPECT_FALSE(RegisterResource(module, "SVG", "", logo.data(), 1));
    EXPECT_FALSE(RegisterResource(module, nullptr, "X", logo.data(), 1));

    const struct
    {
        const char* name;
        HINSTANCE module;
        LPCSTR resource;
        LPCSTR type;
        const char* expected; // null: not found
    } cases[] = {
        {"name and type ignore case", module, "lOgO", "svg", "logo bytes"},
        {"number", module, MAKEINTRESOURCEA(143), "SVG", "numbered"},
        {"number written as text", module, "#143", "SVG", "numbered"},
        {"numeric type and a text number that meets a number", module, MAKEINTRESOURCEA(7), MAKEINTRESOURCEA(10),
         "num"},
        {"other type", module, "Logo", "PNG", nullptr},
        {"other name", module, "Logos", "SVG", nullptr},
        {"other number", module, MAKEINTRESOURCEA(144), "SVG", nullptr},
        {"the text 143 is a name, not a number", module, "143", "SVG", nullptr},
        {"other module", nullptr, "Logo", "SVG", nullptr},
        {"empty resource", module, "Empty", "SVG", nullptr},
        {"null name", module, nullptr, "SVG", nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both outputs start with recognisable values, so a failed lookup can be seen to leave the
        // pointer alone.
        const void* data = &tag;
        DWORD size = 99;
        const BOOL found = LoadResourceData(c.module, c.resource, c.type, data, size);
        // Compared as truth values, and fatal because the lines below read the data only when it
        // was found.
        ASSERT_EQ(c.expected != nullptr, found != FALSE);
        if (c.expected == nullptr)
        {
            EXPECT_EQ(&tag, data); // untouched
            continue;
        }
        // Built from the returned size, since registered bytes need not end in a null character.
        EXPECT_EQ(std::string(c.expected), std::string(static_cast<const char*>(data), size));
    }

    // The bytes are the module's own copy, at the same place on every call.
    const void* first = nullptr;
    const void* second = nullptr;
    DWORD size = 0;
    // The number is passed directly as a WORD here and as the text "#143" next; both must reach
    // the same entry.
    ASSERT_TRUE(LoadResourceData(module, WORD{143}, "SVG", first, size));
    ASSERT_TRUE(LoadResourceData(module, "#143", "SVG", second, size));
    EXPECT_EQ(first, second);
    // A different address from the caller's buffer shows that the registry does not just keep the
    // pointer it was given.
    EXPECT_NE(static_cast<const void*>(numbered.data()), first);
}

TEST(CsResourceDataTest, SvgImagesLoadFromRegisteredResources)
{
    static const char tag = 0;
    const HINSTANCE module = ModuleOf(&tag);
    // The length leaves out the terminating null, so loading must rely on the registered size.
    ASSERT_TRUE(RegisterResource(module, "SVG", MAKEINTRESOURCEA(300), Logo, static_cast<DWORD>(std::strlen(Logo))));
    // Registration does not parse the bytes, so a malformed sheet is accepted here and fails only
    // when an image loads it.
    ASSERT_TRUE(RegisterResource(module, "SVG", "Broken", "<svg", 4));

    CsSvgImage svg;
    ASSERT_TRUE(svg.LoadFromResource(module, 300, "SVG", FALSE));
    EXPECT_EQ(20, svg.GetDocumentWidth());
    EXPECT_EQ(10, svg.GetDocumentHeight());
    // A failed load also drops the sheet loaded before it, so the object does not go on showing
    // the old picture.
    EXPECT_FALSE(svg.LoadFromResource(module, 301, "SVG", FALSE));
    EXPECT_FALSE(svg.IsLoaded());

    CsImage image;
    ASSERT_TRUE(image.LoadFromResource(module, MAKEINTRESOURCEA(300), "SVG"));
    EXPECT_EQ(20, image.GetWidth());
    // As with the sheet above, the failure empties an image that held a picture.
    EXPECT_FALSE(image.LoadFromResource(module, "Broken", "SVG"));
    EXPECT_TRUE(image.IsEmpty());
}
