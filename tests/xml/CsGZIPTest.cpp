// SPDX-License-Identifier: MIT
#include "xml/CsGZIP.h"
#include "xml/CsUnGZIP.h"

#include "IsdocSamples.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using IsdocSamples::ReadFile;
using IsdocSamples::ScratchFolder;

namespace
{
// Checks gzip compression and decompression against each other, against the gzip command and
// against damaged input. Text built from this line is packed in memory or to a file, unpacked
// again and compared byte for byte; the failure cases alter or cut one good member and expect a
// status and no output. The letters outside ASCII make byte count and character count differ, so a
// mix-up of the two would show.
const std::string kText = "Příliš žluťoučký kůň úpěl ďábelské ódy. <Faktura číslo=\"1\"/>\n";

std::string Repeated(int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
    {
        text += kText;
    }
    return text;
}

// Packs text in memory and copies the result out before the local gzip object goes away. The
// length is passed along because packed data may hold zero bytes. It uses EXPECT since ASSERT
// cannot be used in a function that returns a value.
std::string Gzip(const std::string& text)
{
    CsGZIP gzip;
    EXPECT_EQ(1, gzip.Compress(text.data(), static_cast<int>(text.size())));
    return std::string(reinterpret_cast<const char*>(gzip.GetData()), static_cast<std::size_t>(gzip.GetLength()));
}

// Returns the status from std::system; 0 means that the command ran and succeeded.
int Shell(const std::string& command)
{
    return std::system(command.c_str());
}
} // namespace

TEST(CsGZIPTest, WritesTheMemberLayoutAndRoundTrips)
{
    const std::string text = Repeated(1000);
    const std::string member = Gzip(text);
    // A 10-byte header and an 8-byte trailer make 18, the least a member can hold; it also keeps
    // the indexes below in range.
    ASSERT_GE(member.size(), 18u);
    // The explicit length of 10 is needed because the literal contains zero bytes and would
    // otherwise end at the first.
    EXPECT_EQ(std::string("\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\x0B", 10), member.substr(0, 10));
    const std::size_t size = text.size();
    // The trailer ends with the unpacked length in four bytes, lowest first, so its two low bytes
    // stand at size - 4 and size - 3.
    EXPECT_EQ(static_cast<char>(size & 0xFF), member[member.size() - 4]);
    EXPECT_EQ(static_cast<char>((size >> 8) & 0xFF), member[member.size() - 3]);
    EXPECT_LT(member.size(), text.size() / 10);

    // The empty string is included: its member is still a full one and unpacks to length 0.
    for (const std::string& original : {text, std::string()})
    {
        const std::string packed = Gzip(original);
        CsUnGZIP gunzip;
        ASSERT_EQ(1, gunzip.Decompress(packed.data(), static_cast<int>(packed.size())));
        EXPECT_EQ(original, std::string(reinterpret_cast<const char*>(gunzip.GetData()),
                                        static_cast<std::size_t>(gunzip.GetLength())));
        // One zero byte follows the data, outside the reported length, so the result can be read
        // as a C string, as is done at the end of this test.
        EXPECT_EQ(0, gunzip.GetData()[gunzip.GetLength()]);
    }
    // Two members one after the other are one stream.
    const std::string both = Gzip("první ") + Gzip("druhý");
    CsUnGZIP gunzip;
    ASSERT_EQ(1, gunzip.Decompress(both.data(), static_cast<int>(both.size())));
    EXPECT_EQ("první druhý", std::string(reinterpret_cast<const char*>(gunzip.GetData())));
}

TEST(CsGZIPTest, InteroperatesWithGzipBothWays)
{
    ScratchFolder scratch;
    const std::string text = Repeated(200);
    const std::string source = scratch.Write("faktura.xml", text);

    // Ours, read by gzip(1).
    CsGZIP gzip;
    ASSERT_EQ(1, gzip.CompressToFile(CString(text), CString(scratch.PathOf("ours.gz").c_str())));
    // gzip -t checks the data and trailer of our file without writing anything.
    ASSERT_EQ(0, Shell("gzip -t '" + scratch.PathOf("ours.gz") + "'"));
    ASSERT_EQ(0, Shell("gzip -dc '" + scratch.PathOf("ours.gz") + "' > '" + scratch.PathOf("ours.out") + "'"));
    EXPECT_EQ(text, ReadFile(scratch.PathOf("ours.out")));
    ASSERT_EQ(1, CsGZIP::CompressFile(CString(source.c_str()), CString(scratch.PathOf("file.gz").c_str())));
    ASSERT_EQ(0, Shell("gzip -dc '" + scratch.PathOf("file.gz") + "' > '" + scratch.PathOf("file.out") + "'"));
    EXPECT_EQ(text, ReadFile(scratch.PathOf("file.out")));
    // A source that cannot be opened is reported by 0.
    EXPECT_EQ(0, CsGZIP::CompressFile(CString(scratch.PathOf("missing").c_str()), CString(scratch.PathOf("x.gz").c_str())));

    // gzip(1)'s, with a file name in its header, read by ours.
    ASSERT_EQ(0, Shell("gzip -kf '" + source + "'"));
    const std::string theirs = ReadFile(source + ".gz");
    CsUnGZIP gunzip;
    ASSERT_EQ(1, gunzip.DecompressToFile(theirs.data(), static_cast<int>(theirs.size()),
                                         CString(scratch.PathOf("theirs.out").c_str())));
    EXPECT_EQ(text, ReadFile(scratch.PathOf("theirs.out")));
}

TEST(CsGZIPTest, DamagedTruncatedAndOversizedStreamsFail)
{
    const std::string good = Gzip(Repeated(300));
    std::string badCrc = good;
    // The last eight bytes are four of CRC and four of length, so size - 6 falls in the CRC.
    badCrc[badCrc.size() - 6] ^= 0x55;
    std::string badData = good;
    // Offset 20 lies past the 10-byte header, inside the packed data.
    badData[20] ^= 0x7F;
    std::string badLength = good;
    // The last byte is the highest of the stored length.
    badLength[badLength.size() - 1] ^= 0x01;
    // 4 MiB of zeros packs very small but unpacks to four times the 1 MiB limit its case sets.
    const std::string bomb = Gzip(std::string(4 * 1024 * 1024, '\0'));
    struct Case
    {
        const char* name;
        std::string input;
        std::size_t limit;
        CsUnGZIP::Status status;
    };
    // The cuts are chosen by layout: dropping 3 bytes leaves a partial trailer, and keeping 10
    // leaves the header alone. Extra bytes after a complete member count as damage, although the
    // data before them is intact.
    const Case cases[] = {
        {"CRC mismatch", badCrc, CsUnGZIP::DEFAULT_MAX_OUTPUT, CsUnGZIP::stDamaged},
        {"length mismatch", badLength, CsUnGZIP::DEFAULT_MAX_OUTPUT, CsUnGZIP::stDamaged},
        {"damaged deflate data", badData, CsUnGZIP::DEFAULT_MAX_OUTPUT, CsUnGZIP::stDamaged},
        {"truncated inside the data", good.substr(0, good.size() / 2), CsUnGZIP::DEFAULT_MAX_OUTPUT,
         CsUnGZIP::stTruncated},
        {"truncated trailer", good.substr(0, good.size() - 3), CsUnGZIP::DEFAULT_MAX_OUTPUT, CsUnGZIP::stTruncated},
        {"header only", good.substr(0, 10), CsUnGZIP::DEFAULT_MAX_OUTPUT, CsUnGZIP::stTruncated},
        {"garbage after the member", good + "xyz", CsUnGZIP::DEFAULT_MAX_OUTPUT, CsUnGZIP::stDamaged},
        {"over the limit", bomb, 1024 * 1024, CsUnGZIP::stTooLarge},
    };
    ScratchFolder scratch;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CsUnGZIP gunzip(c.limit);
        EXPECT_EQ(0, gunzip.Decompress(c.input.data(), static_cast<int>(c.input.size())));
        EXPECT_EQ(c.status, gunzip.GetStatus());
        // A failure leaves no partial output, even where the error shows only in the trailer after
        // the data has been unpacked.
        EXPECT_EQ(0, gunzip.GetLength());
        const std::string path = scratch.PathOf("out");
        EXPECT_EQ(0, gunzip.DecompressToFile(c.input.data(), static_cast<int>(c.input.size()), CString(path.c_str())));
        // The cases share one path, so a file left by any of them would be noticed.
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    // Input that is not gzip is taken as it is.
    CsUnGZIP plain;
    ASSERT_EQ(1, plain.Decompress("<a/>", 4));
    EXPECT_TRUE(plain.IsTransparent());
    EXPECT_EQ(4, plain.GetLength());
    // A null pointer with a nonzero length is refused and not read.
    EXPECT_EQ(0, plain.Decompress(nullptr, 3));
}
