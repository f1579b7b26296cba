// SPDX-License-Identifier: MIT
#pragma once

#include "platform/CString.h"
#include "xml/MarkoraExport.h"

#include <vector>

// Compresses a memory block, a text or a file into one gzip member (RFC 1952: a 10-byte header without
// name or time, raw deflate data, CRC-32 and length), over zlib. Each operation replaces the output.
class MARKORA_API CsGZIP
{
public:
    CsGZIP() = default;
    virtual ~CsGZIP() = default;

    // 1 when the whole member was built in the output, 0 on a zlib failure or a negative length.
    int Compress(const void* data, int length);
    // The text's bytes, without a terminating zero.
    int Compress(const CString& text);
    // Compresses and writes the member through a temporary file renamed over the path; 1 when written.
    int CompressToFile(const void* data, int length, const CString& path);
    int CompressToFile(const CString& text, const CString& path);
    // Streams a file into a gzip file (written through a temporary file renamed over the target); 1 when
    // the whole source was written.
    static int CompressFile(const CString& sourcePath, const CString& targetPath);

    // The member; null before the first successful compression.
    const unsigned char* GetData() const { return m_lstData.empty() ? nullptr : m_lstData.data(); }
    int GetLength() const { return static_cast<int>(m_lstData.size()); }

private:
    std::vector<unsigned char> m_lstData;
    int m_iZlibResult = 0;
};
