// SPDX-License-Identifier: MIT
#include "viewer/xml/CsBuffer.h"

#include "XmlTestSupport.h"

#include <cstring>
#include <sstream>
#include <string>

using namespace CsXml;

namespace
{
CsByteStream StreamOf(const std::string& bytes)
{
    CsByteStream stream;
    stream.Write(bytes.data(), bytes.size());
    return stream;
}
} // namespace

TEST(CsBufferTest, CopiesWholeStreamsAtPieceBoundaries)
{
    // The sizes cover nothing, a single byte, one byte below 1024, exact multiples of it, and a
    // remainder: 5000 is 4 * 1024 + 904.
    for (std::size_t size :
         {std::size_t{0}, std::size_t{1}, std::size_t{1023}, std::size_t{1024}, std::size_t{2048}, std::size_t{5000}})
    {
        SCOPED_TRACE(size);
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < size; ++i)
        {
            // As 7 is odd, the low byte takes all 256 values before it repeats, and it is zero at
            // 0, 256, 512 and so on, which puts zero bytes inside the longer inputs.
            bytes[i] = static_cast<char>(i * 7);
        }
        CsByteStream stream = StreamOf(bytes);
        CByteArray array;
        CsCByteArrayBuffer arrayBuffer(array);
        arrayBuffer.ReadFromStream(stream);
        ASSERT_EQ(static_cast<std::size_t>(array.GetSize()), size);
        // An empty array may have no data pointer to give, so memcmp is skipped for size 0.
        EXPECT_TRUE(size == 0 || std::memcmp(bytes.data(), array.GetData(), size) == 0);

        CString text;
        CsCStringBuffer textBuffer(text);
        // This reads the same stream a second time, so the array's reading above must not have
        // used it up.
        textBuffer.ReadFromStream(stream);
        // Zero bytes do not cut the text.
        EXPECT_EQ(text.Str(), bytes);

        CsByteStream back;
        textBuffer.WriteToStream(back);
        EXPECT_EQ(std::string(back.GetBytes().begin(), back.GetBytes().end()), bytes);
    }
}

TEST(CsBufferTest, StreamBuffersReadTheRestAndWriteAtCommit)
{
    std::istringstream input("skip:rest");
    // Position 5 is just behind "skip:", so only the four bytes from there on may arrive in the
    // stream.
    input.seekg(5);
    CsInputStreamBuffer in(input);
    CsByteStream stream;
    in.WriteToStream(stream);
    EXPECT_EQ(std::string(stream.GetBytes().begin(), stream.GetBytes().end()), "rest");
    EXPECT_EQ(in.GetData(4), nullptr);

    std::ostringstream output;
    CsOutputStreamBuffer out(output);
    EXPECT_EQ(out.GetData(0), nullptr);
    BYTE* area = out.GetData(3);
    ASSERT_NE(area, nullptr);
    area[0] = 'a';
    area[1] = 'b';
    area[2] = 'c';
    // The bytes placed in the area stay in the buffer until Commit(). A caller that forgets it
    // writes nothing.
    EXPECT_EQ(output.str(), "");
    out.Commit();
    EXPECT_EQ(output.str(), "abc");

    // An empty byte array gives an empty stream, and a document cannot load from it.
    CByteArray empty;
    CsCByteArrayBuffer emptyBuffer(empty);
    CsByteStream nothing;
    emptyBuffer.WriteToStream(nothing);
    EXPECT_EQ(nothing.GetSize(), 0u);
}
