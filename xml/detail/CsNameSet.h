// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace detail
{
// The distinct byte strings of one document that the start-tag scan counts (the names, namespace URIs and short
// texts libxml2 keeps in its name dictionary). A string of up to 64 bytes is kept as it is; a longer one by its
// 128-bit SipHash under a key drawn for each set, so that the set costs at most 64 bytes a string however long the
// names, and no file can be written whose long names the set takes for one: the key is unknown when it is written.
// The table's hash is keyed too, so that no file can crowd one part of it.
class CsNameSet
{
public:
    CsNameSet();

    // Adds the bytes; true when they were not in the set yet.
    bool Insert(const unsigned char* data, std::size_t size)
    {
        // Most strings are names and texts of up to 16 bytes: they are their own key, read in two words.
        if (size > ShortSize)
        {
            return InsertLong(data, size);
        }
        std::uint64_t first = 0;
        std::uint64_t second = 0;
        if (size >= 8)
        {
            first = Load<std::uint64_t>(data);
            second = Load<std::uint64_t>(data + size - 8);
        }
        else if (size >= 4)
        {
            first = Load<std::uint32_t>(data);
            second = Load<std::uint32_t>(data + size - 4);
        }
        else if (size > 0)
        {
            first = std::uint64_t{data[0]} << 16 | std::uint64_t{data[size / 2]} << 8 | data[size - 1];
        }
        // A document repeats a few strings most of the time (its indentation, its names): the last ones looked up
        // are seen without the table.
        Recent& recent = RecentOf(first, second, size);
        if (recent.nFirst == first && recent.nSecond == second && recent.nSize == size)
        {
            return false;
        }
        recent = Recent{first, second, size, 0};
        const std::uint64_t place = Place(first, second, size);
        const std::size_t mask = m_lstSlots.size() - 1;
        for (std::size_t at = place >> 1 & mask;; at = (at + 1) & mask)
        {
            const Slot& slot = m_lstSlots[at];
            if (slot.nPlace == place && slot.nFirst == first && slot.nSecond == second && slot.nSize == size)
            {
                return false;
            }
            if (slot.nPlace == 0)
            {
                Add(at, Slot{place, first, second, static_cast<std::uint32_t>(size), 0});
                return true;
            }
        }
    }

    std::size_t GetCount() const { return m_nCount; }

private:
    static constexpr std::size_t ShortSize = 16;
    static constexpr int RecentBits = 6;

    // A string that is in the set, by its first and last eight bytes (up to 16, as Insert reads them) and its size;
    // a longer one is compared in m_strBytes at nOffset. nSize is NoSize in an entry that holds none.
    struct Recent
    {
        std::uint64_t nFirst;
        std::uint64_t nSecond;
        std::uint64_t nSize;
        std::uint64_t nOffset;
    };
    static constexpr std::uint64_t NoSize = ~std::uint64_t{0};

    Recent& RecentOf(std::uint64_t first, std::uint64_t second, std::size_t size)
    {
        return m_aRecent[(first ^ second ^ size) * 0x9E3779B97F4A7C15ULL >> (64 - RecentBits)];
    }

    // nPlace is the string's hash with its lowest bit set (0 marks an empty slot). A string of up to 16 bytes is
    // nFirst and nSecond, as Insert reads it; a longer one stands at nOffset in m_strBytes, or past 64 bytes its
    // SipHash is nFirst and nSecond.
    struct Slot
    {
        std::uint64_t nPlace;
        std::uint64_t nFirst;
        std::uint64_t nSecond;
        std::uint32_t nSize;
        std::uint32_t nOffset;
    };

    template <class Word> static std::uint64_t Load(const unsigned char* data)
    {
        Word word = 0;
        std::memcpy(&word, data, sizeof word);
        return word;
    }

    // The two halves of the 128-bit product, folded.
    static std::uint64_t Mix(std::uint64_t a, std::uint64_t b)
    {
        __extension__ typedef unsigned __int128 Wide;
        const Wide product = static_cast<Wide>(a) * b;
        return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
    }

    std::uint64_t Place(std::uint64_t first, std::uint64_t second, std::size_t size) const
    {
        return Mix(first ^ m_nKey0, second ^ m_nKey1 ^ size) | 1;
    }

    bool InsertLong(const unsigned char* data, std::size_t size);
    void Remember(Recent* recent, const unsigned char* data, std::size_t size, std::uint32_t offset);
    void Add(std::size_t at, const Slot& slot);

    std::vector<Slot> m_lstSlots;
    Recent m_aRecent[std::size_t{1} << RecentBits];
    std::string m_strBytes;
    std::size_t m_nCount = 0;
    std::uint64_t m_nKey0 = 0;
    std::uint64_t m_nKey1 = 0;
};
} // namespace detail
