// SPDX-License-Identifier: MIT
#include "isdoc/io/CsISDOCResMgr.h"

#include "IoTestSupport.h"
#include "isdoc/model/CsIsDocUnsupportedOperationException.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace
{
// Restores the default search and unloads the table whatever a test did.
struct ResMgrReset
{
    // Runs even when a fatal ASSERT_ returns from the test body early. The resource folder and the
    // loaded table are static state of the manager, so without this the next test would start with
    // the folder and language of this one.
    ~ResMgrReset()
    {
        CsISDOCResMgr::SetResourceFolder("");
        CsISDOCResMgr::UninitializeManager();
    }
};
} // namespace

TEST(CsISDOCResMgrTest, LoadsBothLanguagesFromBesideTheLibrary)
{
    // Declared before the first InitManager call, so that a failing assertion on the very next
    // line still resets the manager.
    ResMgrReset reset;
    ASSERT_EQ(TRUE, CsISDOCResMgr::InitManager(CsISDOCResMgr::Czech));
    EXPECT_EQ(CString("Doklad není elektronicky podepsán."), CsISDOCResMgr::LoadStringA(1518));
    ASSERT_EQ(TRUE, CsISDOCResMgr::InitManager(CsISDOCResMgr::Slovak));
    EXPECT_EQ(CString("Doklad nie je elektronicky podpísaný."), CsISDOCResMgr::LoadStringA(1518));

    // Every text exists in both languages, and the formatted ones keep their one argument.
    for (unsigned int id = 1501; id <= 1538; ++id)
    {
        SCOPED_TRACE(id);
        ASSERT_EQ(TRUE, CsISDOCResMgr::InitManager(CsISDOCResMgr::Czech));
        // Each text goes into its own variable before the next InitManager, because the manager
        // answers for one language at a time and LoadStringA takes no language.
        const CString czech = CsISDOCResMgr::LoadStringA(id);
        ASSERT_EQ(TRUE, CsISDOCResMgr::InitManager(CsISDOCResMgr::Slovak));
        const CString slovak = CsISDOCResMgr::LoadStringA(id);
        EXPECT_FALSE(czech.IsEmpty());
        EXPECT_FALSE(slovak.IsEmpty());
        // Ids 1512 and 1538 take one text, 1513 takes one number, and the others in this range
        // take no argument, which the null pointer stands for.
        const char* argument = id == 1512 || id == 1538 ? "%s" : id == 1513 ? "%d" : nullptr;
        for (const CString& text : {czech, slovak})
        {
            // Compares presence, not position: for id 1510 the argument is null, so a percent sign
            // anywhere in its text fails, while the text of 1513 must contain one.
            EXPECT_EQ(argument ? 1 : 0, text.Find('%') >= 0 ? 1 : 0);
            if (argument)
            {
                EXPECT_NE(-1, text.Find(argument));
            }
        }
    }
    // The refusal and attachment texts: both languages take the same arguments in the same order.
    const struct
    {
        // Both ends belong to the range: {1770, 1772} checks 1770, 1771 and 1772.
        unsigned first;
        unsigned last;
    } ranges[] = {{1560, 1567}, {1570, 1590}, {1700, 1709}, {1770, 1772}};
    // The value lists the specifiers in the order they appear in the text. An id that is in a
    // range but not in this map, such as 1570, must have none.
    const std::map<unsigned, std::string> arguments = {
        {1560, "%s%d"}, {1561, "%s"},   {1562, "%s%s"}, {1563, "%s%s%s"}, {1564, "%s"},   {1565, "%s"}, {1566, "%s"},
        {1567, "%s"},   {1574, "%d%d"}, {1586, "%s"},   {1587, "%s%s"},   {1589, "%s%s"}, {1590, "%s"}, {1700, "%s"},
        {1701, "%s"},   {1705, "%s"},   {1707, "%s"},   {1708, "%s"},     {1709, "%s%s"}};
    auto specifiers = [](const CString& text)
    {
        std::string found;
        const std::string value = text.Str();
        // Steps over two characters, the percent sign and its letter, so a text with "%s" and
        // later "%d" yields "%s%d". A doubled percent sign would count as one pair and show up in
        // the result.
        for (std::size_t at = value.find('%'); at != std::string::npos; at = value.find('%', at + 2))
        {
            found += value.substr(at, 2);
        }
        return found;
    };
    for (const auto& range : ranges)
    {
        for (unsigned id = range.first; id <= range.last; ++id)
        {
            SCOPED_TRACE(id);
            ASSERT_EQ(TRUE, CsISDOCResMgr::InitManager(CsISDOCResMgr::Czech));
            const CString czech = CsISDOCResMgr::LoadStringA(id);
            ASSERT_EQ(TRUE, CsISDOCResMgr::InitManager(CsISDOCResMgr::Slovak));
            const CString slovak = CsISDOCResMgr::LoadStringA(id);
            EXPECT_FALSE(czech.IsEmpty());
            EXPECT_FALSE(slovak.IsEmpty());
            // Catches a text missing from the Slovak file: the built-in Czech text would answer
            // for it, which is not empty and has the right specifiers, so the other checks would
            // pass.
            EXPECT_NE(czech, slovak);
            const auto expected = arguments.find(id);
            EXPECT_EQ(expected != arguments.end() ? expected->second : std::string(), specifiers(czech));
            EXPECT_EQ(specifiers(czech), specifiers(slovak));
        }
    }
    CString line;
    // The loaded text is itself the format string, so its specifier has to fit the int passed
    // here.
    line.Format(CsISDOCResMgr::LoadStringA(1513), 42);
    EXPECT_NE(-1, line.Find("42"));
}

TEST(CsISDOCResMgrTest, FallsBackToTheBuiltInCzechTable)
{
    ResMgrReset reset;
    IoTest::ScratchFolder folder;
    // A Slovak file that lacks most texts: the missing ones come from the Czech table inside the library.
    folder.Write("FakturonResSK.txt", "# partial\n1516\tPodpis je v poriadku.\n\nbroken line\n");
    CsISDOCResMgr::SetResourceFolder(CString(folder.Path().string()));
    // The comment, the blank line and the line without a tab do not make loading fail; the one
    // line of id, tab and text is still read.
    ASSERT_EQ(TRUE, CsISDOCResMgr::InitManager(CsISDOCResMgr::Slovak));
    EXPECT_EQ(CString("Podpis je v poriadku."), CsISDOCResMgr::LoadStringA(1516));
    EXPECT_EQ(CString("Doklad není elektronicky podepsán."), CsISDOCResMgr::LoadStringA(1518));
    // An id that neither the file nor the built-in table has gives an empty text, not an error.
    EXPECT_TRUE(CsISDOCResMgr::LoadStringA(1600).IsEmpty());

    // Without any table loaded the built-in Czech texts answer.
    CsISDOCResMgr::UninitializeManager();
    EXPECT_EQ(CString("Doklad není elektronicky podepsán."), CsISDOCResMgr::LoadStringA(1518));
}

TEST(CsISDOCResMgrTest, UnknownLanguageThrows207AndLeavesNoTable)
{
    ResMgrReset reset;
    IoTest::ScratchFolder folder;
    // The text differs on purpose from the built-in one for 1516, so the last check can tell which
    // table answered.
    folder.Write("FakturonResSK.txt", "1516\tzo suboru\n");
    CsISDOCResMgr::SetResourceFolder(CString(folder.Path().string()));
    ASSERT_EQ(TRUE, CsISDOCResMgr::InitManager(CsISDOCResMgr::Slovak));
    // Stays 0 if nothing is thrown, and the comparison with 207 then fails.
    int code = 0;
    try
    {
        CsISDOCResMgr::InitManager(static_cast<CsISDOCResMgr::Localization>(2));
    }
    catch (CsIsDocUnsupportedOperationException* e)
    {
        // The exception arrives as a pointer that the catcher has to release, so the code is read
        // before Delete.
        code = e->m_iErrorCode;
        e->Delete();
    }
    EXPECT_EQ(207, code);
    // The Slovak table loaded earlier is gone after the failed call: the built-in Czech text
    // answers, not the one from the file.
    EXPECT_EQ(CString("Elektronický podpis je platný."), CsISDOCResMgr::LoadStringA(1516));
}
