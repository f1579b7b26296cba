// SPDX-License-Identifier: MIT
#include "xml/detail/CsNameSet.h"

#include <sys/random.h>

#include <chrono>
#include <cstring>

namespace detail
{
namespace
{
// Tells a name inserted for the first time from a repeated one, in an open-addressed hash table
// whose key is drawn anew for each set. InsertLong looks into a cache of recent names, then hashes
// the name and probes the table; Add stores a new entry and doubles the table once it is over half
// full. Names of up to 64 bytes have their bytes kept and compared, while longer ones are known by
// size and 128-bit hash alone.
constexpr std::size_t LongestKept = 64;
// Must be a power of two: slot indexes are cut with a mask of size minus one, and doubling keeps
// that true.
constexpr std::size_t FirstCapacity = 1024;

std::uint64_t Rotate(std::uint64_t value, int bits)
{
    return value << bits | value >> (64 - bits);
}

// The reference code's little-endian word.
std::uint64_t Word(const unsigned char* data)
{
    std::uint64_t word = 0;
    for (int i = 7; i >= 0; --i)
    {
        word = word << 8 | data[i];
    }
    return word;
}

// SipHash-2-4 with its 128-bit output (Aumasson and Bernstein, "SipHash: a fast short-input PRF", and the reference
// code's 16-byte variant).
class SipHash
{
public:
    SipHash(std::uint64_t key0, std::uint64_t key1)
        : v0(0x736f6d6570736575ULL ^ key0), v1(0x646f72616e646f6dULL ^ key1 ^ 0xee), v2(0x6c7967656e657261ULL ^ key0),
          v3(0x7465646279746573ULL ^ key1)
    {
    }

    // Uses up the state it starts from, so an object hashes one name.
    void Hash(const unsigned char* data, std::size_t size, std::uint64_t& first, std::uint64_t& second)
    {
        const std::size_t whole = size - size % 8;
        for (std::size_t at = 0; at < whole; at += 8)
        {
            Absorb(Word(data + at));
        }
        // The closing word holds the leftover bytes under the size's low byte: 65 bytes give eight
        // whole words, then 65 << 56 | data[64].
        std::uint64_t last = static_cast<std::uint64_t>(size) << 56;
        for (std::size_t i = whole; i < size; ++i)
        {
            last |= static_cast<std::uint64_t>(data[i]) << (8 * (i - whole));
        }
        Absorb(last);
        v2 ^= 0xee;
        Rounds(4);
        first = v0 ^ v1 ^ v2 ^ v3;
        v1 ^= 0xdd;
        Rounds(4);
        second = v0 ^ v1 ^ v2 ^ v3;
    }

private:
    void Absorb(std::uint64_t word)
    {
        v3 ^= word;
        Rounds(2);
        v0 ^= word;
    }

    void Rounds(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            v0 += v1;
            v1 = Rotate(v1, 13) ^ v0;
            v0 = Rotate(v0, 32);
            v2 += v3;
            v3 = Rotate(v3, 16) ^ v2;
            v0 += v3;
            v3 = Rotate(v3, 21) ^ v0;
            v2 += v1;
            v1 = Rotate(v1, 17) ^ v2;
            v2 = Rotate(v2, 32);
        }
    }

    std::uint64_t v0;
    std::uint64_t v1;
    std::uint64_t v2;
    std::uint64_t v3;
};

// Whether the size bytes (17 to 64) at a and at b are the same, compared a word at a time: names are most of them.
bool Same(const unsigned char* a, const unsigned char* b, std::size_t size)
{
    // The strict bound leaves the last 1 to 8 bytes to the overlapping compare below: 17 bytes are
    // compared at 0, 8 and 9.
    for (std::size_t at = 0; at + 8 < size; at += 8)
    {
        if (std::memcmp(a + at, b + at, 8) != 0)
        {
            return false;
        }
    }
    return std::memcmp(a + size - 8, b + size - 8, 8) == 0;
}
} // namespace

CsNameSet::CsNameSet() : m_lstSlots(FirstCapacity)
{
    for (Recent& recent : m_aRecent)
    {
        recent = Recent{0, 0, NoSize, 0};
    }
    std::uint64_t key[2] = {};
    // Does not wait for the kernel's randomness; a short or failed read takes the branch below.
    if (getrandom(key, sizeof key, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof key))
    {
        // No randomness yet (early at boot): a key no file can know in advance all the same.
        key[0] = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        key[1] = reinterpret_cast<std::uintptr_t>(this) ^ (key[0] << 29);
    }
    m_nKey0 = key[0];
    m_nKey1 = key[1];
}

bool CsNameSet::InsertLong(const unsigned char* data, std::size_t size)
{
    std::uint64_t first = 0;
    std::uint64_t second = 0;
    const bool inArena = size <= LongestKept;
    Recent* recent = nullptr;
    if (inArena)
    {
        recent = &RecentOf(Load<std::uint64_t>(data), Load<std::uint64_t>(data + size - 8), size);
        if (recent->nSize == size && recent->nFirst == Load<std::uint64_t>(data) &&
            recent->nSecond == Load<std::uint64_t>(data + size - 8) &&
            Same(reinterpret_cast<const unsigned char*>(m_strBytes.data()) + recent->nOffset, data, size))
        {
            return false;
        }
        // Sixteen bytes a step, the last step overlapping the one before.
        std::uint64_t state = m_nKey1 ^ size;
        for (std::size_t at = 0; at + ShortSize < size; at += ShortSize)
        {
            state = Mix(Load<std::uint64_t>(data + at) ^ m_nKey0, Load<std::uint64_t>(data + at + 8) ^ state);
        }
        first = state;
        // Covers the tail the loop left: for 33 bytes the loop reads at 0 and 16, and this reads
        // bytes 17 to 32.
        second = Mix(Load<std::uint64_t>(data + size - 16) ^ m_nKey0, Load<std::uint64_t>(data + size - 8) ^ state);
    }
    else
    {
        SipHash(m_nKey0, m_nKey1).Hash(data, size, first, second);
    }
    const std::uint64_t place = Place(first, second, size);
    const std::size_t mask = m_lstSlots.size() - 1;
    // The place's lowest bit is left out of the index. The walk wraps around and ends, because Add
    // leaves at least half the slots free.
    for (std::size_t at = place >> 1 & mask;; at = (at + 1) & mask)
    {
        const Slot& slot = m_lstSlots[at];
        if (slot.nPlace == place && slot.nFirst == first && slot.nSecond == second && slot.nSize == size &&
            (!inArena || Same(reinterpret_cast<const unsigned char*>(m_strBytes.data()) + slot.nOffset, data, size)))
        {
            Remember(recent, data, size, slot.nOffset);
            return false;
        }
        // Zero marks a free slot, so no name's place may be zero. A free slot proves the name
        // absent only as long as entries are not removed singly.
        if (slot.nPlace == 0)
        {
            // An offset rather than a pointer, since appending may move the bytes. For a name over
            // 64 bytes it is never read.
            const auto offset = static_cast<std::uint32_t>(m_strBytes.size());
            if (inArena)
            {
                m_strBytes.append(reinterpret_cast<const char*>(data), size);
            }
            Add(at, Slot{place, first, second, static_cast<std::uint32_t>(size), offset});
            Remember(recent, data, size, offset);
            return true;
        }
    }
}

void CsNameSet::Remember(Recent* recent, const unsigned char* data, std::size_t size, std::uint32_t offset)
{
    if (recent != nullptr)
    {
        *recent = Recent{Load<std::uint64_t>(data), Load<std::uint64_t>(data + size - 8), size, offset};
    }
}

void CsNameSet::Add(std::size_t at, const Slot& slot)
{
    m_lstSlots[at] = slot;
    // At most half full: a probe stays short.
    if (++m_nCount * 2 <= m_lstSlots.size())
    {
        return;
    }
    // With 1024 slots the 513th entry leads here, and the table grows to 2048. Slot indexes and
    // references taken before are then stale.
    std::vector<Slot> old(m_lstSlots.size() * 2);
    old.swap(m_lstSlots);
    const std::size_t mask = m_lstSlots.size() - 1;
    for (const Slot& kept : old)
    {
        if (kept.nPlace != 0)
        {
            // The stored place is enough to seat an entry again without its name, and entries
            // already differ, so the probe only seeks a free slot.
            std::size_t place = kept.nPlace >> 1 & mask;
            while (m_lstSlots[place].nPlace != 0)
            {
                place = (place + 1) & mask;
            }
            m_lstSlots[place] = kept;
        }
    }
}
} // namespace detail
