// SPDX-License-Identifier: MIT
#pragma once

#include "platform/CString.h"
#include "xml/MarkoraExport.h"

#include <cstddef>
#include <vector>

// Decompresses gzip data held in memory (RFC 1952), member after member, over zlib. Input that does not
// begin with the gzip magic bytes is taken as it is. The output is bounded: decompression stops with a
// failure once it would grow past the limit, so a small hostile stream cannot exhaust memory.
class MARKORA_API CsUnGZIP
{
public:
    enum Status
    {
        stOk = 0,
        stDamaged = 1,   // bad header, bad deflate data, CRC or length mismatch, trailing garbage
        stTruncated = 2, // the input ended inside a member
        stTooLarge = 3,  // the output would exceed the limit
        stNoInput = 4,
    };

    static constexpr std::size_t DEFAULT_MAX_OUTPUT = std::size_t{256} * 1024 * 1024;

    CsUnGZIP() = default;
    explicit CsUnGZIP(std::size_t maxOutput) : m_nMaxOutput(maxOutput) {}
    virtual ~CsUnGZIP() = default;

    // 1 when every member decoded completely with its CRC-32 and length confirmed (or the input was not
    // gzip and was taken as it is); 0 otherwise, with GetStatus telling why and an empty output.
    int Decompress(const void* data, int length);
    // Decompresses, then writes the output through a temporary file renamed over the path; 1 when
    // written. Nothing is written when decompression fails.
    int DecompressToFile(const void* data, int length, const CString& path);

    // The output, always followed by one zero byte (not counted in GetLength).
    const unsigned char* GetData() const { return m_lstData.data(); }
    int GetLength() const { return m_lstData.empty() ? 0 : static_cast<int>(m_lstData.size() - 1); }
    Status GetStatus() const { return m_eStatus; }
    bool IsTransparent() const { return m_bTransparent; }

private:
    std::vector<unsigned char> m_lstData{0};
    std::size_t m_nMaxOutput = DEFAULT_MAX_OUTPUT;
    Status m_eStatus = stOk;
    bool m_bTransparent = false;
};
