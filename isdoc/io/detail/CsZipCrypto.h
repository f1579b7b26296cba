// SPDX-License-Identifier: MIT
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>

// Traditional PKWARE encryption (ZIP application note 6.1): three keys updated by each plain byte. It keeps
// out only the casual reader; the archives' callers choose it where their peers expect it. Debian's minizip
// is built without it, so the reader and writer apply it to the raw entry streams themselves.
class CsZipCrypto
{
public:
    explicit CsZipCrypto(const std::string& password)
    {
        for (unsigned char c : password)
        {
            Update(c);
        }
    }
    unsigned char Decrypt(unsigned char c)
    {
        const unsigned char plain = c ^ KeyByte();
        Update(plain);
        return plain;
    }
    unsigned char Encrypt(unsigned char plain)
    {
        const unsigned char c = plain ^ KeyByte();
        Update(plain);
        return c;
    }

private:
    unsigned char KeyByte() const
    {
        const std::uint32_t temp = (m_nKeys[2] & 0xFFFF) | 2;
        return static_cast<unsigned char>(((temp * (temp ^ 1)) >> 8) & 0xFF);
    }
    static std::uint32_t Crc(std::uint32_t crc, unsigned char c)
    {
        return static_cast<std::uint32_t>(get_crc_table()[(crc ^ c) & 0xFF]) ^ (crc >> 8);
    }
    void Update(unsigned char c)
    {
        m_nKeys[0] = Crc(m_nKeys[0], c);
        m_nKeys[1] = (m_nKeys[1] + (m_nKeys[0] & 0xFF)) * 134775813u + 1;
        m_nKeys[2] = Crc(m_nKeys[2], static_cast<unsigned char>(m_nKeys[1] >> 24));
    }
    std::uint32_t m_nKeys[3] = {305419896u, 591751049u, 878082192u};
};
