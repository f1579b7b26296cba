// SPDX-License-Identifier: MIT
#include "isdoc/io/detail/CsZipCodePages.h"

#include "isdoc/io/detail/CsWorkThreads.h"
#include "isdoc/io/detail/CsZipReader.h"

#include <glib.h>
#include <iconv.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <bitset>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace
{
// The code pages iconv knows that read ASCII as ASCII, one name for each distinct table of glibc's (iconv -l names
// some 1,180 aliases of about 250 tables: windows-31J is CP932, CP936 GBK and CP949 UHC there), single-byte and
// multibyte; a name the system's iconv does not know is skipped.
// clang-format off
constexpr const char* PageNames[] = {
    "ARMSCII-8", "CP-AR", "CP-GR", "CP-HU", "CP10007", "CP1004", "CP1008", "CP1046", "CP1089", "CP1124", "CP1125",
    "CP1129", "CP1133", "CP1161", "CP1162", "CP1163", "CP1167", "CP1250", "CP1251", "CP1252", "CP1253", "CP1254",
    "CP1255", "CP1256", "CP1257", "CP1258", "CP1282", "CP437", "CP4909", "CP5347", "CP737", "CP770", "CP771", "CP772",
    "CP773", "CP774", "CP775", "CP813", "CP819", "CP850", "CP851", "CP852", "CP855", "CP856", "CP857", "CP858",
    "CP860", "CP861", "CP862", "CP863", "CP864", "CP865", "CP866", "CP866NAV", "CP869", "CP874", "CP901", "CP902",
    "CP904", "CP9066", "CP912", "CP915", "CP916", "CP920", "CP921", "CP922", "DEC-MCS", "GEORGIAN-ACADEMY",
    "GEORGIAN-PS", "GOST_19768-74", "HP-GREEK8", "HP-ROMAN8", "HP-ROMAN9", "HP-THAI8", "HP-TURKISH8", "IEC_P27-1",
    "ISIRI-3342", "ISO-8859-2", "ISO-8859-3", "ISO-8859-4", "ISO-8859-5", "ISO-8859-6", "ISO-8859-7", "ISO-8859-8",
    "ISO-8859-9", "ISO-8859-9E", "ISO-8859-10", "ISO-8859-11", "ISO-8859-13", "ISO-8859-14", "ISO-8859-15",
    "ISO-8859-16", "ISO-IR-111", "ISO-IR-155", "ISO-IR-197", "ISO-IR-209", "KOI-8", "KOI8-R", "KOI8-RU", "KOI8-T",
    "KOI8-U", "MAC-CENTRALEUROPE", "MAC-CYRILLIC", "MAC-IS", "MAC-SAMI", "MAC-UK", "MACINTOSH", "MIK", "PT154",
    "RK1048", "TCVN5712-1", "TIS-620", "TSCII", "VISCII", "WS2",
    "BIG5", "BIG5-HKSCS", "CP932", "EUC-CN", "EUC-JISX0213", "EUC-JP", "EUC-KR", "EUC-TW", "GB18030", "GBK", "ISO6937",
    "JOHAB", "T.61-8BIT", "UHC"};
// clang-format on

// The ways a name's reader may read it, each one a member of a set: see Ways.
constexpr std::size_t MaxWays = 256;
using WaySet = std::bitset<MaxWays>;

// The marks of a character other than ASCII in a shape: a combining mark (of a class other than 0), and any other.
constexpr char Mark = '\x81';
constexpr char Other = '\x80';
constexpr gunichar Undefined = ~gunichar(0);

std::string Utf8(gunichar c)
{
    gchar bytes[8];
    return std::string(bytes, static_cast<std::size_t>(g_unichar_to_utf8(c, bytes)));
}

// Text that is a key's (folded) characters, decomposed, each ASCII character as it is, a combining mark as Mark and any
// other character as Other.
std::string DecomposedShape(const std::string& key)
{
    gchar* decomposed = g_utf8_normalize(key.data(), static_cast<gssize>(key.size()), G_NORMALIZE_NFD);
    std::string shape;
    for (const gchar* at = decomposed != nullptr ? decomposed : ""; *at != '\0'; at = g_utf8_next_char(at))
    {
        const gunichar c = g_utf8_get_char(at);
        shape.push_back(c < 0x80 ? static_cast<char>(c) : g_unichar_combining_class(c) != 0 ? Mark : Other);
    }
    g_free(decomposed);
    return shape;
}

// How a character moves a name's shape: by its piece, the decomposed shape of its key (the key of a name is its
// characters' keys but for composition and the order of marks, which only join or reorder characters past ASCII). Most
// pieces are ASCII letters with marks (a letter with its accent) or other characters, and all of them move a shape
// alike (SimpleToken), as all pieces that begin with a mark do (MarkToken); any other piece (ß's "ss", ≠'s "=" and a
// mark, the empty piece of a character HFS+ ignores) is a token of its own and is fed to the shape character by
// character.
using Token = std::uint32_t;
constexpr Token SimpleToken = 0;
constexpr Token MarkToken = 1;
constexpr Token UnknownToken = ~Token(0);

class Tokens
{
public:
    Tokens() : m_pCharacters(new std::atomic<Token>[0x10000]), m_pKeyCharacters(new std::atomic<Token>[0x10000])
    {
        for (std::size_t c = 0; c < 0x10000; ++c)
        {
            m_pCharacters[c].store(UnknownToken, std::memory_order_relaxed);
            m_pKeyCharacters[c].store(UnknownToken, std::memory_order_relaxed);
        }
        m_lstPieces.push_back(std::make_unique<const std::string>(1, Other));
        m_lstPieces.push_back(std::make_unique<const std::string>(1, Mark));
    }

    // The token of a character as a reading of a name holds it: its key's piece.
    Token OfCharacter(gunichar c) { return Of(c, m_pCharacters.get(), m_mapCharacters, false); }
    // The token of a character of a key, already folded: its own piece.
    Token OfKeyCharacter(gunichar c) { return Of(c, m_pKeyCharacters.get(), m_mapKeyCharacters, true); }
    // The piece of a token; the reference stays valid while the process runs.
    const std::string& Piece(Token token)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return *m_lstPieces[token];
    }

private:
    Token Of(gunichar c, std::atomic<Token>* bmp, std::unordered_map<gunichar, Token>& others, bool key)
    {
        if (c < 0x10000)
        {
            const Token known = bmp[c].load(std::memory_order_relaxed);
            if (known != UnknownToken)
            {
                return known;
            }
        }
        else
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            const auto found = others.find(c);
            if (found != others.end())
            {
                return found->second;
            }
        }
        // Made outside the lock: the same character always makes the same piece, whichever thread makes it.
        const std::string piece = DecomposedShape(key ? Utf8(c) : CsZipReader::KeyOf(CString(Utf8(c))));
        const Token simple = Class(piece);
        const Token token = simple != UnknownToken ? simple : Register(piece);
        if (c < 0x10000)
        {
            bmp[c].store(token, std::memory_order_relaxed);
        }
        else
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            others.emplace(c, token);
        }
        return token;
    }

    // What a piece does to a shape (Shape): a letter before a mark goes, and a run of other characters and marks is
    // one Other. A piece that is such a run once its letters before marks go is a SimpleToken, one that begins with a
    // mark (and takes the letter before it, as "e" and a combining acute are "é") a MarkToken.
    static Token Class(const std::string& piece)
    {
        if (piece.empty())
        {
            return UnknownToken;
        }
        for (std::size_t at = 0; at < piece.size(); ++at)
        {
            const char c = piece[at];
            const bool letter = c >= 'a' && c <= 'z';
            if (c != Other && c != Mark && !(letter && at + 1 < piece.size() && piece[at + 1] == Mark))
            {
                return UnknownToken;
            }
        }
        return piece[0] == Mark ? MarkToken : SimpleToken;
    }

    Token Register(const std::string& piece)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        const auto [at, added] = m_mapTokens.emplace(piece, static_cast<Token>(m_lstPieces.size()));
        if (added)
        {
            m_lstPieces.push_back(std::make_unique<const std::string>(piece));
        }
        return at->second;
    }

    std::mutex m_mutex;
    std::unique_ptr<std::atomic<Token>[]> m_pCharacters;
    std::unique_ptr<std::atomic<Token>[]> m_pKeyCharacters;
    std::unordered_map<gunichar, Token> m_mapCharacters;
    std::unordered_map<gunichar, Token> m_mapKeyCharacters;
    std::unordered_map<std::string, Token> m_mapTokens;
    std::vector<std::unique_ptr<const std::string>> m_lstPieces;
};

Tokens& AllTokens()
{
    static Tokens tokens;
    return tokens;
}

// An ASCII character among tokens (a read name's characters as tokens): this bit and the character.
constexpr Token AsciiToken = Token(1) << 31;

// A character of a reading as a token, ASCII as AsciiToken.
Token TokenOf(gunichar c)
{
    return c < 0x80 ? AsciiToken | c : AllTokens().OfCharacter(c);
}

// What a run of characters does to the hash of a shape: it multiplies the hash before it by nPower and adds nHash.
struct Affine
{
    std::uint64_t nPower = 1;
    std::uint64_t nHash = 0;
};

constexpr std::uint64_t ShapeSeed = 0x2545F4914F6CDD1Dull;

std::uint64_t Applied(std::uint64_t hash, const Affine& affine)
{
    return hash * affine.nPower + affine.nHash;
}

// A name's shape, fed the characters of its key (decomposed) one after another: each ASCII character as it is, after
// Windows' path rules (the characters it forbids and the colon as "_", each part without its trailing dots and
// spaces), but an ASCII letter just before a combining mark, which is its base; and each run of other characters and
// marks as one Other. Names of one key in some reading have one shape there. Pages that read a byte as a letter with a
// mark, as another, or as a letter of another script, give a name one shape, so that most names take one shape in most
// pages; their ASCII letters stay apart. A name's shape is made part by part: after a "/" nothing is held back, and
// each part's hash is a step of the whole (Affine).
class Shape
{
public:
    // A character of the key (ASCII).
    void Ascii(char c)
    {
        c = c == '<' || c == '>' || c == '|' || c == '"' || c == '?' || c == '*' || c == ':' ? '_'
            : c == '\\'                                                                      ? '/'
                                                                                             : c;
        CommitLetter();
        if (c == '/')
        {
            m_dots = Run();
            Commit(c);
        }
        else if (c == '.' || c == ' ')
        {
            m_dots.Add(c);
        }
        else if (c >= 'a' && c <= 'z')
        {
            CommitDots();
            m_cLetter = c;
        }
        else
        {
            CommitDots();
            Commit(c);
        }
    }
    // A character past ASCII, a mark (which takes the letter before it) or another.
    void Other(bool mark)
    {
        if (mark)
        {
            m_cLetter = 0;
        }
        CommitLetter();
        CommitDots();
        if (!m_bOther)
        {
            Commit(::Other);
            m_bOther = true;
        }
    }
    void Piece(std::string_view piece)
    {
        for (const char c : piece)
        {
            if (c == ::Other || c == Mark)
            {
                Other(c == Mark);
            }
            else
            {
                Ascii(c);
            }
        }
    }
    void Feed(Token token)
    {
        if (token == SimpleToken || token == MarkToken)
        {
            Other(token == MarkToken);
        }
        else
        {
            Piece(AllTokens().Piece(token));
        }
    }
    // The step of what was fed since the last, right after a "/" (when nothing is held back).
    Affine Take()
    {
        const Affine step = m_step;
        m_step = Affine();
        return step;
    }
    // The step of the rest, once every character was fed.
    Affine End()
    {
        m_dots = Run();
        CommitLetter();
        return Take();
    }

private:
    static constexpr std::uint64_t Base = 0x9E3779B97F4A7C15ull;

    // Dots and spaces held back: they go if the part ends.
    struct Run
    {
        std::size_t nLength = 0;
        Affine step;
        void Add(char c)
        {
            ++nLength;
            step.nHash = step.nHash * Base + static_cast<unsigned char>(c) + 1;
            step.nPower *= Base;
        }
    };

    void Commit(char c)
    {
        m_step.nHash = m_step.nHash * Base + static_cast<unsigned char>(c) + 1;
        m_step.nPower *= Base;
        m_bOther = false;
    }
    // The letter held back stays: no mark follows it.
    void CommitLetter()
    {
        if (m_cLetter != 0)
        {
            const char letter = m_cLetter;
            m_cLetter = 0;
            Commit(letter);
        }
    }
    void CommitDots()
    {
        if (m_dots.nLength > 0)
        {
            m_step.nHash = Applied(m_step.nHash, m_dots.step);
            m_step.nPower *= m_dots.step.nPower;
            m_bOther = false;
            m_dots = Run();
        }
    }

    Affine m_step;
    Run m_dots;
    char m_cLetter = 0;
    bool m_bOther = false;
};

// A set of bytes past ASCII.
class HighBytes
{
public:
    HighBytes() = default;
    void Set(unsigned char byte) { m_lstWords[(byte >> 6) & 1] |= std::uint64_t(1) << (byte & 63); }
    bool Has(unsigned char byte) const { return (m_lstWords[(byte >> 6) & 1] >> (byte & 63) & 1) != 0; }
    bool Any() const { return (m_lstWords[0] | m_lstWords[1]) != 0; }
    HighBytes operator&(const HighBytes& other) const
    {
        return HighBytes(m_lstWords[0] & other.m_lstWords[0], m_lstWords[1] & other.m_lstWords[1]);
    }
    HighBytes& operator|=(const HighBytes& other)
    {
        m_lstWords[0] |= other.m_lstWords[0];
        m_lstWords[1] |= other.m_lstWords[1];
        return *this;
    }
    // Calls visit with each byte of the set, in order.
    template <typename Visit> void ForEach(const Visit& visit) const
    {
        for (unsigned word = 0; word < 2; ++word)
        {
            for (std::uint64_t bits = m_lstWords[word]; bits != 0; bits &= bits - 1)
            {
                visit(static_cast<unsigned char>(0x80 | word << 6 | static_cast<unsigned>(std::countr_zero(bits))));
            }
        }
    }

private:
    HighBytes(std::uint64_t low, std::uint64_t high) : m_lstWords{low, high} {}

    std::uint64_t m_lstWords[2] = {0, 0};
};

// A name's parts between its "/", with the bytes past ASCII each holds.
struct Part
{
    std::size_t nStart;
    std::size_t nEnd;
    HighBytes setBytes;
};

std::vector<Part> PartsOf(std::string_view raw)
{
    std::vector<Part> parts;
    Part part{0, 0, HighBytes()};
    for (std::size_t at = 0; at <= raw.size(); ++at)
    {
        const unsigned char byte = at < raw.size() ? static_cast<unsigned char>(raw[at]) : '/';
        if (byte == '/')
        {
            part.nEnd = at;
            parts.push_back(part);
            part = Part{at + 1, at + 1, HighBytes()};
        }
        else if (byte >= 0x80)
        {
            part.setBytes.Set(byte);
        }
    }
    return parts;
}

// A part's bytes as The Unarchiver writes a part its page has no characters for: ASCII as it is, each other byte as
// "%" and two hexadecimal digits, in small letters.
template <typename Sink> void Escaped(std::string_view bytes, const Sink& sink)
{
    static constexpr char Digits[] = "0123456789abcdef";
    for (const char c : bytes)
    {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x80)
        {
            sink(c);
            continue;
        }
        sink('%');
        sink(Digits[byte >> 4]);
        sink(Digits[byte & 0xF]);
    }
}

class Sequences;

// One way a reader reads names without the flag:
// - in a single-byte page (a table of its bytes' characters): a part all of whose bytes the page reads, as those
//   characters, and any other part escaped, as The Unarchiver writes it (bsdtar and Python write no file of such a
//   name, which leads nowhere); or, for a page without characters for some bytes, those bytes as the characters of
//   their own numbers, as Windows' tables of its code pages and The Unarchiver's of them read windows-1252's 0x81 as
//   U+0081 (bBestFit);
// - in a multibyte page, through iconv, each part that does not read whole escaped;
// - by The Unarchiver told a page it does not know: the whole name escaped, "/" as "_".
struct Way
{
    enum Kind
    {
        wSingleByte,
        wMultibyte,
        wNoPage
    };
    Kind eKind = wSingleByte;
    std::string strPage;
    bool bBestFit = false;
    // A single-byte page's characters of the bytes past ASCII (Undefined where it has none) and their tokens.
    std::array<gunichar, 128> lstCharacters{};
    std::array<Token, 128> lstTokens{};
    // The bytes whose reading is no Simple token, and those the page has no character for.
    HighBytes setSignificant;
    HighBytes setUndefined;
    // A multibyte page's characters by their bytes.
    std::shared_ptr<Sequences> pSequences;
};

// Decodes bytes in the page through iconv into code points; false when some byte begins no character there (or the
// bytes end within one). A page that composes a letter with the marks after it (windows-1258, TCVN) holds the last
// one back until told that the input ended.
bool Decode(iconv_t converter, std::string_view bytes, std::vector<gunichar>& characters)
{
    characters.clear();
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    unsigned char out[1024];
    const auto take = [&](const unsigned char* end)
    {
        for (const unsigned char* at = out; at + 4 <= end; at += 4)
        {
            characters.push_back(static_cast<gunichar>(at[0]) | static_cast<gunichar>(at[1]) << 8 |
                                 static_cast<gunichar>(at[2]) << 16 | static_cast<gunichar>(at[3]) << 24);
        }
    };
    while (inLeft > 0)
    {
        char* written = reinterpret_cast<char*>(out);
        std::size_t outLeft = sizeof out;
        const bool failed = iconv(converter, &in, &inLeft, &written, &outLeft) == static_cast<std::size_t>(-1);
        take(reinterpret_cast<unsigned char*>(written));
        if (failed && errno != E2BIG)
        {
            return false;
        }
    }
    char* written = reinterpret_cast<char*>(out);
    std::size_t outLeft = sizeof out;
    if (iconv(converter, nullptr, nullptr, &written, &outLeft) == static_cast<std::size_t>(-1))
    {
        return false;
    }
    take(reinterpret_cast<unsigned char*>(written));
    return true;
}

// A multibyte page's characters by their bytes, read through iconv as they are first met, so that a name is read by
// lookups: a byte past ASCII alone (a character, the start of a longer one, or neither), and a start with a byte after
// it (one or two characters, the start of a longer one still, or neither). These pages' characters are of one or two
// bytes but for a few of three or four (EUC-JP's, EUC-TW's, GB18030's), which are read through iconv. Shared by the
// threads; each sequence is read once a process, under the lock, as it is first met.
class Sequences
{
public:
    explicit Sequences(const std::string& page) : m_converter(iconv_open("UCS-4LE", page.c_str())) {}
    ~Sequences()
    {
        for (std::atomic<Lead*>& lead : m_lstLeads)
        {
            delete lead.load();
        }
        if (m_converter != reinterpret_cast<iconv_t>(-1))
        {
            iconv_close(m_converter);
        }
    }
    Sequences(const Sequences&) = delete;
    Sequences& operator=(const Sequences&) = delete;

    enum Result
    {
        sRead,
        sFailed,
        // A character of more than two bytes: the caller reads the bytes through iconv.
        sLonger
    };
    // Appends the characters of bytes to characters, each as its token or (ASCII) as AsciiToken.
    Result Read(std::string_view bytes, std::vector<Token>& characters)
    {
        for (std::size_t at = 0; at < bytes.size();)
        {
            const unsigned char byte = static_cast<unsigned char>(bytes[at]);
            if (byte < 0x80)
            {
                characters.push_back(AsciiToken | byte);
                ++at;
                continue;
            }
            Lead& lead = LeadOf(byte);
            const Entry* entry = &lead.alone;
            if (entry->bLonger)
            {
                if (at + 1 == bytes.size())
                {
                    return sFailed;
                }
                entry = &PairOf(lead, byte, static_cast<unsigned char>(bytes[at + 1]));
                ++at;
            }
            if (entry->bLonger)
            {
                return sLonger;
            }
            if (entry->nCount == 0)
            {
                return sFailed;
            }
            characters.insert(characters.end(), entry->lstTokens, entry->lstTokens + entry->nCount);
            ++at;
        }
        return sRead;
    }

private:
    // What some bytes read as: nCount characters, the start of a longer one (bLonger), or neither.
    struct Entry
    {
        Token lstTokens[2] = {};
        unsigned char nCount = 0;
        bool bLonger = false;
    };
    struct Pair
    {
        std::atomic<bool> bMade{false};
        Entry entry;
    };
    struct Lead
    {
        Entry alone;
        // By the byte after the start, each read as it is first met.
        std::array<Pair, 256> lstPairs;
    };

    Entry Probe(const char* bytes, std::size_t length)
    {
        Entry entry;
        iconv(m_converter, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(bytes);
        std::size_t inLeft = length;
        unsigned char out[64];
        char* written = reinterpret_cast<char*>(out);
        std::size_t outLeft = sizeof out;
        if (iconv(m_converter, &in, &inLeft, &written, &outLeft) == static_cast<std::size_t>(-1))
        {
            entry.bLonger = errno == EINVAL;
            return entry;
        }
        if (iconv(m_converter, nullptr, nullptr, &written, &outLeft) == static_cast<std::size_t>(-1))
        {
            return entry;
        }
        const std::size_t count = (sizeof out - outLeft) / 4;
        // More characters than two are read through iconv, as a longer sequence is.
        entry.bLonger = count > 2;
        for (std::size_t c = 0; c < count && c < 2 && !entry.bLonger; ++c)
        {
            const unsigned char* at = out + 4 * c;
            const gunichar character = static_cast<gunichar>(at[0]) | static_cast<gunichar>(at[1]) << 8 |
                                       static_cast<gunichar>(at[2]) << 16 | static_cast<gunichar>(at[3]) << 24;
            entry.lstTokens[c] = TokenOf(character);
        }
        entry.nCount = entry.bLonger ? 0 : static_cast<unsigned char>(count);
        return entry;
    }

    Lead& LeadOf(unsigned char byte)
    {
        std::atomic<Lead*>& slot = m_lstLeads[byte - 0x80];
        Lead* lead = slot.load(std::memory_order_acquire);
        if (lead != nullptr)
        {
            return *lead;
        }
        const std::lock_guard<std::mutex> lock(m_mutex);
        lead = slot.load(std::memory_order_acquire);
        if (lead != nullptr)
        {
            return *lead;
        }
        auto made = std::make_unique<Lead>();
        const char alone = static_cast<char>(byte);
        made->alone = m_converter != reinterpret_cast<iconv_t>(-1) ? Probe(&alone, 1) : Entry();
        lead = made.release();
        slot.store(lead, std::memory_order_release);
        return *lead;
    }

    const Entry& PairOf(Lead& lead, unsigned char byte, unsigned char trail)
    {
        Pair& pair = lead.lstPairs[trail];
        if (!pair.bMade.load(std::memory_order_acquire))
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            if (!pair.bMade.load(std::memory_order_relaxed))
            {
                const char bytes[2] = {static_cast<char>(byte), static_cast<char>(trail)};
                pair.entry = Probe(bytes, 2);
                pair.bMade.store(true, std::memory_order_release);
            }
        }
        return pair.entry;
    }

    std::mutex m_mutex;
    iconv_t m_converter;
    std::array<std::atomic<Lead*>, 128> m_lstLeads{};
};

// Scratch of a thread that shapes names: a multibyte page's reading of a name's parts (DecodeParts).
struct Decoded
{
    std::vector<Token> lstCharacters;
    std::vector<std::size_t> lstStarts;
    std::vector<bool> lstFailed;
    std::vector<gunichar> lstRead;
};

// Decodes each part of a name past ASCII in a multibyte page: its characters in lstCharacters from lstStarts[p] to
// lstStarts[p + 1], or lstFailed[p] when the page does not read it whole.
void DecodeParts(Sequences& sequences, iconv_t converter, std::string_view raw, const std::vector<Part>& parts,
                 Decoded& decoded)
{
    decoded.lstCharacters.clear();
    decoded.lstStarts.assign(parts.size() + 1, 0);
    decoded.lstFailed.assign(parts.size(), false);
    std::vector<gunichar>& read = decoded.lstRead;
    for (std::size_t p = 0; p < parts.size(); ++p)
    {
        decoded.lstStarts[p] = decoded.lstCharacters.size();
        if (!parts[p].setBytes.Any())
        {
            continue;
        }
        const std::string_view bytes = raw.substr(parts[p].nStart, parts[p].nEnd - parts[p].nStart);
        const Sequences::Result result = sequences.Read(bytes, decoded.lstCharacters);
        if (result == Sequences::sLonger)
        {
            decoded.lstCharacters.resize(decoded.lstStarts[p]);
            decoded.lstFailed[p] = converter == nullptr || !Decode(converter, bytes, read);
            for (std::size_t c = 0; c < read.size() && !decoded.lstFailed[p]; ++c)
            {
                decoded.lstCharacters.push_back(TokenOf(read[c]));
            }
        }
        else if (result == Sequences::sFailed)
        {
            decoded.lstCharacters.resize(decoded.lstStarts[p]);
            decoded.lstFailed[p] = true;
        }
    }
    decoded.lstStarts[parts.size()] = decoded.lstCharacters.size();
}

struct Ways
{
    std::vector<Way> lstWays;
    std::size_t nPages = 0;

    Ways()
    {
        for (const char* name : PageNames)
        {
            iconv_t converter = iconv_open("UCS-4LE", name);
            if (converter == reinterpret_cast<iconv_t>(-1))
            {
                continue;
            }
            Way way;
            way.strPage = name;
            std::vector<gunichar> read;
            bool ascii = true;
            for (unsigned byte = 0x20; byte < 0x7F && ascii; ++byte)
            {
                const char c = static_cast<char>(byte);
                ascii = Decode(converter, std::string_view(&c, 1), read) && read.size() == 1 && read[0] == byte;
            }
            for (unsigned byte = 0x80; byte < 0x100 && ascii && way.eKind == Way::wSingleByte; ++byte)
            {
                // A byte that begins a longer sequence makes the page multibyte.
                const char alone = static_cast<char>(byte);
                char* in = const_cast<char*>(&alone);
                std::size_t inLeft = 1;
                char out[16];
                char* written = out;
                std::size_t outLeft = sizeof out;
                iconv(converter, nullptr, nullptr, nullptr, nullptr);
                if (iconv(converter, &in, &inLeft, &written, &outLeft) == static_cast<std::size_t>(-1) &&
                    errno == EINVAL)
                {
                    way.eKind = Way::wMultibyte;
                    break;
                }
                const bool defined = Decode(converter, std::string_view(&alone, 1), read) && read.size() == 1;
                way.lstCharacters[byte - 0x80] = defined ? read[0] : Undefined;
            }
            iconv_close(converter);
            if (ascii && lstWays.size() + 2 < MaxWays)
            {
                ++nPages;
                Add(std::move(way));
            }
        }
        Way none;
        none.eKind = Way::wNoPage;
        lstWays.push_back(std::move(none));
    }

    void Add(Way way)
    {
        if (way.eKind == Way::wMultibyte)
        {
            way.pSequences = std::make_shared<Sequences>(way.strPage);
            lstWays.push_back(std::move(way));
            return;
        }
        way.setUndefined = HighBytes();
        way.setSignificant = HighBytes();
        for (unsigned byte = 0x80; byte < 0x100; ++byte)
        {
            const gunichar c = way.lstCharacters[byte - 0x80];
            way.lstTokens[byte - 0x80] = c == Undefined ? SimpleToken : AllTokens().OfCharacter(c);
            if (c == Undefined)
            {
                way.setUndefined.Set(static_cast<unsigned char>(byte));
            }
            if (c == Undefined || way.lstTokens[byte - 0x80] != SimpleToken)
            {
                way.setSignificant.Set(static_cast<unsigned char>(byte));
            }
        }
        const bool lacking = way.setUndefined.Any();
        lstWays.push_back(way);
        if (lacking)
        {
            way.bBestFit = true;
            way.setUndefined.ForEach([&way](unsigned char byte) { way.lstCharacters[byte - 0x80] = byte; });
            Add(std::move(way));
        }
    }
};

const Ways& AllWays()
{
    static const Ways ways;
    return ways;
}

// Converters of the multibyte pages for one thread, opened as needed and closed with it.
class Converters
{
public:
    Converters(const char* to) : m_strTo(to) {}
    ~Converters()
    {
        for (const auto& [way, converter] : m_mapConverters)
        {
            iconv_close(converter);
        }
    }
    Converters(const Converters&) = delete;
    Converters& operator=(const Converters&) = delete;

    // Null when iconv no longer opens the page.
    iconv_t Of(std::size_t way, const std::string& page)
    {
        const auto found = m_mapConverters.find(way);
        if (found != m_mapConverters.end())
        {
            return found->second;
        }
        iconv_t converter = iconv_open(m_strTo, page.c_str());
        if (converter == reinterpret_cast<iconv_t>(-1))
        {
            return nullptr;
        }
        m_mapConverters.emplace(way, converter);
        return converter;
    }

private:
    const char* m_strTo;
    std::unordered_map<std::size_t, iconv_t> m_mapConverters;
};

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// A name's parts, each as every byte past ASCII is a Simple token (as most pages read most names), and escaped.
struct PartShapes
{
    std::vector<Affine> lstPlain;
    std::vector<Affine> lstEscaped;
};

// Feeds the part's bytes to shape (each through feed) and its end: a "/", or the end of the name.
template <typename Feed> Affine PartShape(std::string_view bytes, bool last, const Feed& feed)
{
    Shape shape;
    for (const char c : bytes)
    {
        feed(shape, c);
    }
    if (last)
    {
        return shape.End();
    }
    shape.Ascii('/');
    return shape.Take();
}

void AsciiOf(Shape& shape, char c)
{
    shape.Ascii(Lower(c));
}

PartShapes ShapesOfParts(std::string_view raw, const std::vector<Part>& parts)
{
    PartShapes shapes;
    for (std::size_t p = 0; p < parts.size(); ++p)
    {
        const std::string_view bytes = raw.substr(parts[p].nStart, parts[p].nEnd - parts[p].nStart);
        const bool last = p + 1 == parts.size();
        shapes.lstPlain.push_back(PartShape(bytes, last,
                                            [](Shape& shape, char c)
                                            {
                                                if ((c & 0x80) != 0)
                                                {
                                                    shape.Other(false);
                                                }
                                                else
                                                {
                                                    AsciiOf(shape, c);
                                                }
                                            }));
        shapes.lstEscaped.push_back(PartShape(
            bytes, last,
            [](Shape& shape, char c) { Escaped(std::string_view(&c, 1), [&shape](char e) { AsciiOf(shape, e); }); }));
    }
    return shapes;
}

// The shape of a name read by the way (see Way).
std::uint64_t ShapeOf(const Way& way, std::string_view raw, const std::vector<Part>& parts, const PartShapes& shapes,
                      Converters& converters, std::size_t index, Decoded& decoded,
                      std::unordered_map<std::uint64_t, Affine>& madeParts)
{
    if (way.eKind == Way::wNoPage)
    {
        Shape shape;
        Escaped(raw, [&shape](char c) { shape.Ascii(c == '/' ? '_' : Lower(c)); });
        return Applied(ShapeSeed, shape.End());
    }
    iconv_t converter = way.eKind == Way::wMultibyte ? converters.Of(index, way.strPage) : nullptr;
    if (converter != nullptr)
    {
        DecodeParts(*way.pSequences, converter, raw, parts, decoded);
    }
    std::uint64_t hash = ShapeSeed;
    for (std::size_t p = 0; p < parts.size(); ++p)
    {
        const Part& part = parts[p];
        const std::string_view bytes = raw.substr(part.nStart, part.nEnd - part.nStart);
        const bool last = p + 1 == parts.size();
        if (!part.setBytes.Any())
        {
            hash = Applied(hash, shapes.lstPlain[p]);
        }
        else if (way.eKind == Way::wSingleByte && (part.setBytes & way.setUndefined).Any())
        {
            hash = Applied(hash, shapes.lstEscaped[p]);
        }
        else if (way.eKind == Way::wSingleByte && !(part.setBytes & way.setSignificant).Any())
        {
            hash = Applied(hash, shapes.lstPlain[p]);
        }
        else if (way.eKind == Way::wSingleByte)
        {
            // Pages that read the part's bytes alike for its shape give the part one shape, made once a name.
            std::uint64_t assignment = (0x84222325CBF29CE4ull ^ p) * 0x100000001B3ull;
            (part.setBytes & way.setSignificant)
                .ForEach(
                    [&](unsigned char byte) {
                        assignment =
                            (assignment ^ (std::uint64_t(byte) << 32 | way.lstTokens[byte - 0x80])) * 0x100000001B3ull;
                    });
            auto made = madeParts.find(assignment);
            if (made == madeParts.end())
            {
                made = madeParts
                           .emplace(assignment,
                                    PartShape(bytes, last,
                                              [&way](Shape& shape, char c)
                                              {
                                                  if ((c & 0x80) != 0)
                                                  {
                                                      shape.Feed(way.lstTokens[static_cast<unsigned char>(c) - 0x80]);
                                                  }
                                                  else
                                                  {
                                                      AsciiOf(shape, c);
                                                  }
                                              }))
                           .first;
            }
            hash = Applied(hash, made->second);
        }
        else if (converter != nullptr && !decoded.lstFailed[p])
        {
            Shape shape;
            for (std::size_t at = decoded.lstStarts[p]; at < decoded.lstStarts[p + 1]; ++at)
            {
                const Token token = decoded.lstCharacters[at];
                if ((token & AsciiToken) != 0)
                {
                    AsciiOf(shape, static_cast<char>(token & 0x7F));
                }
                else
                {
                    shape.Feed(token);
                }
            }
            if (!last)
            {
                shape.Ascii('/');
            }
            hash = Applied(hash, last ? shape.End() : shape.Take());
        }
        else
        {
            hash = Applied(hash, shapes.lstEscaped[p]);
        }
    }
    return hash;
}

// The name read by the way, in UTF-8.
std::string Read(const Way& way, std::string_view raw, Converters& converters, std::size_t index)
{
    std::string text;
    const auto add = [&text](char c) { text.push_back(c); };
    if (way.eKind == Way::wNoPage)
    {
        Escaped(raw, [&text](char c) { text.push_back(c == '/' ? '_' : c); });
        return text;
    }
    iconv_t converter = way.eKind == Way::wMultibyte ? converters.Of(index, way.strPage) : nullptr;
    std::vector<gunichar> characters;
    for (const Part& part : PartsOf(raw))
    {
        const std::string_view bytes = raw.substr(part.nStart, part.nEnd - part.nStart);
        if (part.nStart > 0)
        {
            text.push_back('/');
        }
        if (way.eKind == Way::wSingleByte && !(part.setBytes & way.setUndefined).Any())
        {
            for (const char c : bytes)
            {
                const unsigned char byte = static_cast<unsigned char>(c);
                text += byte < 0x80 ? std::string(1, c) : Utf8(way.lstCharacters[byte - 0x80]);
            }
        }
        else if (converter != nullptr && Decode(converter, bytes, characters))
        {
            for (const gunichar c : characters)
            {
                text += Utf8(c);
            }
        }
        else
        {
            Escaped(bytes, add);
        }
    }
    return text;
}

// The shape of a key, which stands for its name's reading in every way.
std::uint64_t ShapeOfKey(std::string_view key)
{
    Shape shape;
    for (const gchar* at = key.data(); at < key.data() + key.size(); at = g_utf8_next_char(at))
    {
        const unsigned char byte = static_cast<unsigned char>(*at);
        if (byte < 0x80)
        {
            shape.Ascii(static_cast<char>(byte));
        }
        else
        {
            shape.Feed(AllTokens().OfKeyCharacter(g_utf8_get_char(at)));
        }
    }
    return Applied(ShapeSeed, shape.End());
}

// The key as Windows' path rules leave it (see Shape).
std::string WindowsForm(const std::string& key)
{
    std::string form;
    std::string pending;
    for (char c : key)
    {
        if (c == '.' || c == ' ')
        {
            pending.push_back(c);
            continue;
        }
        if (c != '/')
        {
            form += pending;
        }
        pending.clear();
        form.push_back(c == '<' || c == '>' || c == '|' || c == '"' || c == '?' || c == '*' || c == ':' ? '_' : c);
    }
    return form;
}

struct Reading
{
    std::size_t nName;
    WaySet ways;
};
} // namespace

std::vector<std::string> CsZipCodePages::PageNames()
{
    std::vector<std::string> names;
    for (const Way& way : AllWays().lstWays)
    {
        if (way.eKind != Way::wNoPage && !way.bBestFit)
        {
            names.push_back(way.strPage);
        }
    }
    return names;
}

CsZipDamage::Reason CsZipCodePages::Check(const std::vector<Name>& names)
{
    if (std::none_of(names.begin(), names.end(), [](const Name& name) { return name.bCodePages; }))
    {
        return CsZipDamage::zdNone;
    }
    const std::vector<Way>& ways = AllWays().lstWays;
    const std::size_t count = ways.size();
    WaySet every;
    for (std::size_t way = 0; way < count; ++way)
    {
        every.set(way);
    }
    // The readings of each name by the hashes of their shapes: a few names at a time on work threads, each with
    // converters of its own. Single-byte pages that read the name's bytes alike for its shape (the same bytes they
    // have no character for, the same tokens other than Simple) give it one shape, made once.
    std::vector<std::vector<std::pair<std::uint64_t, WaySet>>> perName(names.size());
    std::atomic<std::size_t> next{0};
    const auto work = [&]()
    {
        Converters converters("UCS-4LE");
        Decoded decoded;
        std::unordered_map<std::uint64_t, std::size_t> byAssignment;
        std::unordered_map<std::uint64_t, Affine> madeParts;
        for (std::size_t n = next++; n < names.size(); n = next++)
        {
            if (!names[n].bCodePages)
            {
                continue;
            }
            std::vector<std::pair<std::uint64_t, WaySet>>& readings = perName[n];
            const std::string_view raw = names[n].strRaw;
            const std::vector<Part> parts = PartsOf(raw);
            const PartShapes partShapes = ShapesOfParts(raw, parts);
            HighBytes bytes;
            for (const Part& part : parts)
            {
                bytes |= part.setBytes;
            }
            const auto add = [&readings](std::uint64_t hash, std::size_t way)
            {
                for (std::size_t at = 0; at < readings.size(); ++at)
                {
                    if (readings[at].first == hash)
                    {
                        readings[at].second.set(way);
                        return at;
                    }
                }
                readings.emplace_back(hash, WaySet().set(way));
                return readings.size() - 1;
            };
            byAssignment.clear();
            madeParts.clear();
            for (std::size_t w = 0; w < count; ++w)
            {
                const Way& way = ways[w];
                if (way.eKind != Way::wSingleByte)
                {
                    add(ShapeOf(way, raw, parts, partShapes, converters, w, decoded, madeParts), w);
                    continue;
                }
                std::uint64_t assignment = 0x84222325CBF29CE4ull;
                (way.setSignificant & bytes)
                    .ForEach(
                        [&](unsigned char byte)
                        {
                            const std::uint64_t token =
                                way.setUndefined.Has(byte) ? UnknownToken : way.lstTokens[byte - 0x80];
                            assignment = (assignment ^ (std::uint64_t(byte) << 32 | token)) * 0x100000001B3ull;
                        });
                const auto made = byAssignment.find(assignment);
                if (made != byAssignment.end())
                {
                    readings[made->second].second.set(w);
                    continue;
                }
                byAssignment.emplace(assignment,
                                     add(ShapeOf(way, raw, parts, partShapes, converters, w, decoded, madeParts), w));
            }
        }
    };
    detail::RunOnWorkThreads(names.size(), work);
    // Every name's key (as every reader that reads it so has it, in every way), then its readings in the ways.
    std::vector<std::pair<std::uint64_t, Reading>> shapes;
    std::size_t budget = 64 * 1024;
    for (std::size_t n = 0; n < names.size(); ++n)
    {
        shapes.push_back({ShapeOfKey(names[n].strKey), {n, every}});
        budget += names[n].bCodePages ? 16 * names[n].strRaw.size() : 0;
        for (const auto& [hash, inWays] : perName[n])
        {
            shapes.push_back({hash, {n, inWays}});
        }
        std::vector<std::pair<std::uint64_t, WaySet>>().swap(perName[n]);
    }
    std::sort(shapes.begin(), shapes.end(),
              [](const auto& first, const auto& second) {
                  return first.first < second.first ||
                         (first.first == second.first && first.second.nName < second.second.nName);
              });
    // Names of one shape in a way are compared by their keys in that way, the library's key of a name standing for its
    // reading in every way.
    Converters converters("UCS-4LE");
    for (std::size_t first = 0, last = 0; first < shapes.size(); first = last)
    {
        while (last < shapes.size() && shapes[last].first == shapes[first].first)
        {
            ++last;
        }
        // A name's readings meet only each other.
        if (shapes[first].second.nName == shapes[last - 1].second.nName)
        {
            continue;
        }
        WaySet candidates;
        for (std::size_t at = first; at < last; ++at)
        {
            if (shapes[at].second.ways != every)
            {
                candidates |= shapes[at].second.ways;
            }
        }
        for (std::size_t w = 0; w < count; ++w)
        {
            if (!candidates.test(w))
            {
                continue;
            }
            std::unordered_map<std::string, std::size_t> keys;
            const auto meets = [&](const std::string& key, std::size_t name)
            {
                for (const std::string& form : {key, WindowsForm(key)})
                {
                    const auto [at, added] = keys.emplace(form, name);
                    if (!added && at->second != name)
                    {
                        return true;
                    }
                }
                return false;
            };
            for (std::size_t at = first; at < last; ++at)
            {
                const Reading& reading = shapes[at].second;
                if (!reading.ways.test(w))
                {
                    continue;
                }
                const Name& name = names[reading.nName];
                std::string key;
                if (reading.ways == every)
                {
                    key = std::string(name.strKey);
                }
                else
                {
                    if (budget < name.strRaw.size())
                    {
                        return CsZipDamage::zdNamesTooAlike;
                    }
                    budget -= name.strRaw.size();
                    key = CsZipReader::KeyOf(CString(Read(ways[w], name.strRaw, converters, w)));
                }
                if (meets(key, reading.nName))
                {
                    return CsZipDamage::zdNamesMeetInCodePage;
                }
            }
        }
    }
    return CsZipDamage::zdNone;
}
