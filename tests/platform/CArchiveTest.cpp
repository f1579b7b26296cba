// SPDX-License-Identifier: MIT
#include "platform/CArchive.h"

#include "PlatformTestSupport.h"
#include "platform/CArray.h"
#include "platform/CException.h"
#include "platform/CFile.h"
#include "platform/CMap.h"
#include "platform/COleDateTime.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

namespace
{
using Bytes = std::vector<unsigned char>;

// Checks the byte format and the failure behaviour of CArchive and CFile on real files in a
// scratch folder. Store runs a callback over a storing archive and returns the bytes that reached
// the file; Load writes given bytes to a file and runs a callback over a loading archive. Tests
// compare Store's result with byte lists built by Prefix, feed hand-made bytes to Load, or chain
// the two for a round trip. Both helpers use the same path, so each call replaces the content left
// by the one before.
class CArchiveTest : public ::testing::Test
{
protected:
    // The bytes that `store` writes through a storing archive.
    Bytes Store(const std::function<void(CArchive&)>& store)
    {
        {
            CFile file(m_path.c_str(), CFile::modeCreate | CFile::modeWrite);
            CArchive ar(&file, CArchive::store);
            store(ar);
            // The archive closes before the file, because bytes it still buffers are written out
            // through that file.
            ar.Close();
            file.Close();
        }
        // Opened only after the inner scope has ended, so the writer is closed and its bytes can
        // be read back.
        std::ifstream in(m_path, std::ios::binary);
        // istreambuf_iterator takes raw bytes; a formatted istream_iterator would skip those that
        // look like white space.
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Runs `load` over a loading archive of the given bytes.
    void Load(const Bytes& bytes, const std::function<void(CArchive&)>& load)
    {
        {
            // The inner scope closes this stream, which flushes it, before CFile opens the same
            // path for reading.
            std::ofstream out(m_path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
        CFile file(m_path.c_str(), CFile::modeRead | CFile::shareDenyWrite);
        // Declared after the file, so it is destroyed first, while the file it refers to still
        // exists.
        CArchive ar(&file, CArchive::load);
        load(ar);
    }

    // Must stay above m_path: members are initialised in declaration order, and m_path's
    // initialiser calls m_scratch.
    ScratchFolder m_scratch;
    std::string m_path = m_scratch.File("archive.bin");
};

// Builds expected bytes: the listed values, each cut to its low byte, then `filler` copies of
// `fill`. Prefix({254}, 254) gives 255 bytes, a length byte and 254 times 'x'.
Bytes Prefix(std::initializer_list<int> bytes, std::size_t filler = 0, char fill = 'x')
{
    Bytes b;
    for (int v : bytes)
    {
        b.push_back(static_cast<unsigned char>(v));
    }
    b.insert(b.end(), filler, static_cast<unsigned char>(fill));
    return b;
}
} // namespace

TEST_F(CArchiveTest, ValuesAreWrittenLittleEndianAtWindowsWidths)
{
    const Bytes bytes = Store(
        [](CArchive& ar)
        {
            // The casts select the operator and with it the width: 1, 2, 4, 4, 1, 8, 8 and 4
            // bytes, 32 in all with no padding or type tags. LONG must take four bytes even where
            // the compiler's long has eight, so -2 becomes FE FF FF FF.
            ar << static_cast<BYTE>(0xAB) << static_cast<WORD>(0x1234) << static_cast<LONG>(-2)
               << static_cast<DWORD>(0x89ABCDEF) << true << static_cast<LONGLONG>(-1) << 1.0 << 0.5f;
        });
    EXPECT_EQ(bytes,
              Prefix({0xAB, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF, 0xEF, 0xCD, 0xAB, 0x89, 0x01, 0xFF, 0xFF, 0xFF, 0xFF,
                      0xFF, 0xFF, 0xFF, 0xFF, 0,    0,    0,    0,    0,    0,    0xF0, 0x3F, 0,    0,    0,    0x3F}));
}

// Counts up to 0xFFFE take two bytes. From 0xFFFF on, the two-byte value 0xFFFF serves as an
// escape and four bytes follow, so 0x12345 is stored as FF FF 45 23 01 00.
TEST_F(CArchiveTest, CountsAndStringLengthsUseTheEscapedPrefixes)
{
    struct Case
    {
        const char* name;
        std::function<void(CArchive&)> store;
        Bytes expected;
    };
    // String lengths count UTF-8 bytes, not characters: "kůň" has three letters and length 5. One
    // byte holds up to 254; 0xFF announces a two-byte length, and 0xFFFF in that place a four-byte
    // one. A length of 0xFFFE already needs the four-byte form, because 0xFFFE in the two-byte
    // place marks UTF-16 text.
    const Case cases[] = {
        {"small count", [](CArchive& ar) { ar.WriteCount(5); }, Prefix({5, 0})},
        {"count 0xFFFE", [](CArchive& ar) { ar.WriteCount(0xFFFE); }, Prefix({0xFE, 0xFF})},
        {"count 0xFFFF", [](CArchive& ar) { ar.WriteCount(0xFFFF); }, Prefix({0xFF, 0xFF, 0xFF, 0xFF, 0, 0})},
        {"count 0x12345", [](CArchive& ar) { ar.WriteCount(0x12345); }, Prefix({0xFF, 0xFF, 0x45, 0x23, 1, 0})},
        {"empty string", [](CArchive& ar) { ar << CString(); }, Prefix({0})},
        {"Czech string is UTF-8", [](CArchive& ar) { ar << CString("kůň"); }, Prefix({5, 'k', 0xC5, 0xAF, 0xC5, 0x88})},
        {"254 bytes", [](CArchive& ar) { ar << CString('x', 254); }, Prefix({254}, 254)},
        {"255 bytes", [](CArchive& ar) { ar << CString('x', 255); }, Prefix({0xFF, 0xFF, 0}, 255)},
        {"0xFFFE bytes", [](CArchive& ar) { ar << CString('x', 0xFFFE); },
         Prefix({0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0, 0}, 0xFFFE)},
        {"literal text", [](CArchive& ar) { ar << "ab"; }, Prefix({2, 'a', 'b'})},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Store(c.store), c.expected);
    }
}

TEST_F(CArchiveTest, RoundTripOfStringsCountsAndDates)
{
    // 70000 bytes do not fit a two-byte length, so this string travels with the four-byte form.
    const CString longText('y', 70000);
    COleDateTime date(2024, 3, 15, 10, 20, 30);
    COleDateTime nullDate;
    nullDate.SetStatus(COleDateTime::null);
    const Bytes bytes = Store(
        [&](CArchive& ar)
        {
            ar << CString("Příliš žluťoučký kůň") << longText << CString();
            ar.WriteCount(0x10000);
            ar << date << nullDate;
        });
    // The stream holds no type tags, so values must be read in exactly the order in which they
    // were written.
    Load(bytes,
         [&](CArchive& ar)
         {
             CString a;
             CString b;
             // Starts with text so that the check below proves that reading an empty string clears
             // the target.
             CString c("not empty");
             ar >> a >> b >> c;
             EXPECT_EQ(a, "Příliš žluťoučký kůň");
             EXPECT_EQ(b, longText);
             EXPECT_EQ(c, "");
             EXPECT_EQ(ar.ReadCount(), 0x10000u);
             COleDateTime d1;
             COleDateTime d2;
             ar >> d1 >> d2;
             EXPECT_EQ(d1, date);
             EXPECT_EQ(d2.GetStatus(), COleDateTime::null);
         });
}

// Each date takes 12 bytes: a four-byte status, 0 for valid and 1 for invalid, then the eight-byte
// double. 1.5 ends in F8 3F, the high bytes of its IEEE form, and the invalid date carries 0.0.
TEST_F(CArchiveTest, DateIsStatusThenDouble)
{
    COleDateTime invalid;
    invalid.SetStatus(COleDateTime::invalid);
    EXPECT_EQ(Store([&](CArchive& ar) { ar << COleDateTime(1.5) << invalid; }),
              Prefix({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(CArchiveTest, LoadsTheUtf16StringForm)
{
    // 0xFF 0xFFFE marks UTF-16 text; the length that follows counts units.
    Load(Prefix({0xFF, 0xFE, 0xFF, 3, 'a', 0, 0x0D, 0x01, 'b', 0}),
         [](CArchive& ar)
         {
             CString s;
             ar >> s;
             // The length 3 covers six bytes. The pair 0D 01 is the unit U+010D, which becomes the
             // two-byte UTF-8 form of "č".
             EXPECT_EQ(s, "ačb");
         });
}

TEST_F(CArchiveTest, CollectionsSerializeCountThenElements)
{
    CArray<LONG, LONG> numbers;
    numbers.Add(1);
    numbers.Add(-1);
    CStringArray texts;
    texts.Add("ab");
    texts.Add("");
    CMapStringToString map;
    // A single entry keeps the expected bytes independent of the order in which the map walks its
    // entries.
    map.SetAt("k", "v");
    const Bytes bytes = Store(
        [&](CArchive& ar)
        {
            numbers.Serialize(ar);
            texts.Serialize(ar);
            map.Serialize(ar);
        });
    // Three blocks, each led by a two-byte count: 2 with two four-byte numbers, 2 with "ab" and an
    // empty string as a lone 0, then 1 with the key and value as length-prefixed strings.
    EXPECT_EQ(bytes, Prefix({2, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 2, 'a', 'b', 0, 1, 0, 1, 'k', 1, 'v'}));
    Load(bytes,
         [](CArchive& ar)
         {
             CArray<LONG, LONG> n;
             CStringArray t;
             CMapStringToString m;
             n.Serialize(ar);
             t.Serialize(ar);
             m.Serialize(ar);
             // ASSERT rather than EXPECT, so a wrong size ends the callback before the index below
             // goes out of range.
             ASSERT_EQ(n.GetSize(), 2);
             EXPECT_EQ(n[1], -1);
             ASSERT_EQ(t.GetSize(), 2);
             EXPECT_EQ(t[0], "ab");
             CString v;
             EXPECT_TRUE(m.Lookup("k", v));
             EXPECT_EQ(v, "v");
         });
}

TEST_F(CArchiveTest, MisuseAndShortDataRaiseArchiveExceptions)
{
    // Runs an action that must throw a CArchiveException with the given cause. The flag catches
    // the case where nothing is thrown, and the handler deletes the exception because it arrives
    // by pointer.
    const auto expectCause = [](const std::function<void()>& action, int cause)
    {
        bool caught = false;
        try
        {
            action();
        }
        catch (CArchiveException* e)
        {
            caught = true;
            EXPECT_EQ(e->m_cause, cause);
            e->Delete();
        }
        EXPECT_TRUE(caught);
    };
    // Writing to a loading archive fails but leaves it usable: the read that follows meets three
    // bytes where a LONG needs four.
    Load(Prefix({1, 2, 3}),
         [&](CArchive& ar)
         {
             expectCause([&] { ar << static_cast<BYTE>(1); }, CArchiveException::readOnly);
             expectCause(
                 [&]
                 {
                     LONG l = 0;
                     ar >> l;
                 },
                 CArchiveException::endOfFile);
         });
    // The prefix promises ten bytes and only two follow.
    Load(Prefix({10, 'a', 'b'}),
         [&](CArchive& ar)
         {
             CString s;
             expectCause([&] { ar >> s; }, CArchiveException::endOfFile);
         });
    // After the escapes FF and FF FF, the four-byte length reads 0x7FFFFFFF, with no text behind
    // it.
    Load(Prefix({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}),
         [&](CArchive& ar)
         {
             // A huge declared length must fail on the missing data, not on memory.
             CString s;
             expectCause([&] { ar >> s; }, CArchiveException::endOfFile);
         });
    // FF FF escapes to the four-byte count 0x7FFFFFFF, while the data holds just one LONG.
    Load(Prefix({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0}),
         [&](CArchive& ar)
         {
             // A corrupt element count must fail on the missing data, not on memory.
             CArray<LONG, LONG> numbers;
             expectCause([&] { numbers.Serialize(ar); }, CArchiveException::endOfFile);
         });
    // The reverse misuse, reading from a storing archive. The bytes Store returns do not matter
    // here.
    Store(
        [&](CArchive& ar)
        {
            expectCause(
                [&]
                {
                    BYTE b = 0;
                    ar >> b;
                },
                CArchiveException::writeOnly);
        });
}

TEST_F(CArchiveTest, OpeningAMissingFileReportsTheCause)
{
    CFile file;
    CFileException error;
    // Open reports failure through its result and the error object, without throwing. A missing
    // folder gives the same cause as a missing file.
    EXPECT_FALSE(file.Open(m_scratch.File("missing/file.bin").c_str(), CFile::modeRead, &error));
    EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
    bool caught = false;
    try
    {
        // The constructor has no result to return, so the same failure arrives as a thrown
        // exception.
        CFile missing(m_scratch.File("missing.bin").c_str(), CFile::modeRead);
    }
    catch (CFileException* e)
    {
        caught = true;
        EXPECT_EQ(e->m_cause, CFileException::fileNotFound);
        EXPECT_NE(e->m_strFileName.Find("missing.bin"), -1);
        e->Delete();
    }
    EXPECT_TRUE(caught);
}

TEST_F(CArchiveTest, FileReadWriteSeekAndLength)
{
    CFile file(m_path.c_str(), CFile::modeCreate | CFile::modeReadWrite);
    file.Write("hello world", 11);
    EXPECT_EQ(file.GetLength(), 11u);
    // Seek returns the new position from the start: 11 - 5 = 6.
    EXPECT_EQ(file.Seek(-5, CFile::end), 6u);
    // Zero-filled because Read adds no terminator, and EXPECT_STREQ below needs one.
    char buffer[16] = {};
    // Asking for 16 bytes with 5 left gives a short count, not an exception.
    EXPECT_EQ(file.Read(buffer, sizeof(buffer)), 5u);
    EXPECT_STREQ(buffer, "world");
    // Cuts the file to "hello"; the reopening below relies on this length.
    file.SetLength(5);
    EXPECT_EQ(file.GetLength(), 5u);
    EXPECT_EQ(file.GetFileName(), "archive.bin");
    EXPECT_EQ(file.GetFileTitle(), "archive");
    EXPECT_THROWS_FRAMEWORK(file.Seek(-100, CFile::begin), CFileException);
    file.Close();
    // modeNoTruncate keeps the content.
    CFile again(m_path.c_str(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeRead);
    EXPECT_EQ(again.GetLength(), 5u);
}
