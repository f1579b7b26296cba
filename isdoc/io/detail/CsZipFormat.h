// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

// The values of the ZIP format (application note 6.3.x) that the reader and its entry rules share, and its
// little-endian fields.
namespace CsZipFormat
{
// 4.4.4: the general purpose flags. Bits 1 and 2 only tune the compressor; the others that a reader may meet change
// how the entry is read.
constexpr unsigned FlagEncrypted = 1u << 0;
constexpr unsigned FlagCompressionOptions = 3u << 1;
constexpr unsigned FlagDescriptor = 1u << 3;
constexpr unsigned FlagStrongEncryption = 1u << 6;
constexpr unsigned FlagUtf8 = 1u << 11;
// 4.4.5: the compression methods.
constexpr unsigned MethodStored = 0;
constexpr unsigned MethodDeflated = 8;
// 4.4.2.2: the systems in "version made by" that readers tell apart.
constexpr unsigned HostMsDos = 0;
constexpr unsigned HostUnix = 3;
constexpr unsigned HostAtari = 5;
constexpr unsigned HostOs2 = 6;
constexpr unsigned HostNtfs = 11;
// 4.4.3: zip64 (4.5) needs version 4.5; later versions add methods and encryption this reader does not know.
constexpr unsigned NewestVersionNeeded = 45;

inline std::uint16_t U16(const unsigned char* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::uint32_t U32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline std::uint64_t U64(const unsigned char* p)
{
    return static_cast<std::uint64_t>(U32(p)) | (static_cast<std::uint64_t>(U32(p + 4)) << 32);
}
} // namespace CsZipFormat
