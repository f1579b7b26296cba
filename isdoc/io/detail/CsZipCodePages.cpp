// SPDX-License-Identifier: MIT
#include "isdoc/io/detail/CsZipCodePages.h"

#include "isdoc/io/detail/CsWorkThreads.h"
#include "isdoc/io/detail/CsZipReader.h"

#include <glib.h>
#include <iconv.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bitset>
#include <cerrno>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

namespace
{
// The code pages iconv knows that read ASCII as ASCII, one name for each distinct table of glibc's (iconv -l names
// some 1,180 aliases of about 250 tables), and the multibyte ones; a name the system's iconv does not know is skipped.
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
    "RK1048", "TCVN5712-1", "TIS-620", "TSCII", "VISCII", "WINDOWS-31J", "WS2",
    "BIG5", "BIG5-HKSCS", "CP932", "CP936", "CP949", "EUC-CN", "EUC-JISX0213", "EUC-JP", "EUC-KR", "EUC-TW", "GB18030",
    "GBK", "ISO6937", "JOHAB", "T.61-8BIT", "UHC"};
// clang-format on
constexpr std::size_t MaxPages = 192;
using PageSet = std::bitset<MaxPages>;

// The mark of a run of characters other than ASCII in a shape.
constexpr char Other = '\x80';
constexpr gunichar Replacement = 0xFFFD;

std::string Utf8(gunichar c)
{
    gchar bytes[8];
    return std::string(bytes, static_cast<std::size_t>(g_unichar_to_utf8(c, bytes)));
}

// The shape of text that is a key's (folded) characters: decomposed, ASCII as it is, each other character as Other.
std::string ShapeOfKey(const std::string& key)
{
    if (std::all_of(key.begin(), key.end(), [](char c) { return (c & 0x80) == 0; }))
    {
        return key;
    }
    gchar* decomposed = g_utf8_normalize(key.data(), static_cast<gssize>(key.size()), G_NORMALIZE_NFD);
    std::string shape;
    for (const gchar* at = decomposed != nullptr ? decomposed : ""; *at != '\0'; at = g_utf8_next_char(at))
    {
        const gunichar c = g_utf8_get_char(at);
        shape.push_back(c < 0x80 ? static_cast<char>(c) : Other);
    }
    g_free(decomposed);
    return shape;
}

// The shape a character takes in a name: that of its own key. A name's shape is the shapes of its characters one
// after another (the key of a name is its characters' keys but for composition and the order of marks, which only
// join or reorder characters past ASCII, and a letter a mark composes with stays in the decomposed key).
const std::string& PieceOf(gunichar c)
{
    static std::mutex mutex;
    static std::unordered_map<gunichar, std::string> pieces;
    const std::lock_guard<std::mutex> lock(mutex);
    auto found = pieces.find(c);
    if (found == pieces.end())
    {
        found = pieces.emplace(c, ShapeOfKey(CsZipReader::KeyOf(CString(Utf8(c))))).first;
    }
    return found->second;
}

struct CodePage
{
    std::string strName;
    bool bSingleByte = true;
    // A single-byte page's characters by byte (U+FFFD for one it does not define), and the shapes of those past ASCII.
    std::array<gunichar, 256> lstCharacters{};
    std::array<std::string, 256> lstPieces;
    // The same shapes by a number each: pages that give a byte one shape give it one number.
    std::array<std::uint32_t, 256> lstPieceIds{};
    // The bytes past ASCII whose shape is not a single Other, and those the page does not define.
    std::bitset<256> setPlain;
    std::bitset<256> setUndefined;
};

// Decodes bytes in the page through iconv, a byte that starts no character as U+FFFD (Replacement); with
// stopAtFailure, only up to that byte.
std::vector<gunichar> Decode(iconv_t converter, std::string_view bytes, bool stopAtFailure = false)
{
    std::vector<gunichar> characters;
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    std::size_t at = 0;
    while (at < bytes.size())
    {
        char out[64];
        char* in = const_cast<char*>(bytes.data() + at);
        std::size_t inLeft = bytes.size() - at;
        char* written = out;
        std::size_t outLeft = sizeof out;
        const std::size_t result = iconv(converter, &in, &inLeft, &written, &outLeft);
        const int error = result == static_cast<std::size_t>(-1) ? errno : 0;
        for (const gchar* c = out; c < written; c = g_utf8_next_char(c))
        {
            characters.push_back(g_utf8_get_char(c));
        }
        at = bytes.size() - inLeft;
        if (error == E2BIG)
        {
            continue;
        }
        if (error != 0)
        {
            characters.push_back(Replacement);
            if (stopAtFailure)
            {
                break;
            }
            ++at;
            iconv(converter, nullptr, nullptr, nullptr, nullptr);
        }
    }
    // A page that composes a letter with the marks after it (windows-1258, TCVN) holds the last one back until told
    // that the input ended.
    char out[64];
    char* written = out;
    std::size_t outLeft = sizeof out;
    iconv(converter, nullptr, nullptr, &written, &outLeft);
    for (const gchar* c = out; c < written; c = g_utf8_next_char(c))
    {
        characters.push_back(g_utf8_get_char(c));
    }
    return characters;
}

struct Pages
{
    std::vector<CodePage> lstPages;
    // The multibyte pages' converters, by page (null for a single-byte one); iconv keeps state, so each is used under
    // the lock.
    std::vector<iconv_t> lstConverters;
    std::mutex mutex;
    std::unordered_map<std::string, std::uint32_t> mapPieceIds;

    Pages()
    {
        for (const char* name : PageNames)
        {
            iconv_t converter = iconv_open("UTF-8", name);
            if (converter == reinterpret_cast<iconv_t>(-1) || lstPages.size() == MaxPages)
            {
                continue;
            }
            CodePage page;
            page.strName = name;
            bool ascii = true;
            for (unsigned byte = 0x20; byte < 0x7F && ascii; ++byte)
            {
                const std::vector<gunichar> read = Decode(converter, std::string(1, static_cast<char>(byte)));
                ascii = read.size() == 1 && read[0] == byte;
            }
            for (unsigned byte = 0x80; byte < 0x100 && ascii; ++byte)
            {
                // A byte that begins a longer sequence makes the page multibyte.
                const std::string alone(1, static_cast<char>(byte));
                char out[16];
                char* in = const_cast<char*>(alone.data());
                std::size_t inLeft = 1;
                char* written = out;
                std::size_t outLeft = sizeof out;
                iconv(converter, nullptr, nullptr, nullptr, nullptr);
                if (iconv(converter, &in, &inLeft, &written, &outLeft) == static_cast<std::size_t>(-1) &&
                    errno == EINVAL)
                {
                    page.bSingleByte = false;
                    break;
                }
                const std::vector<gunichar> read = Decode(converter, alone);
                page.lstCharacters[byte] = read.size() == 1 ? read[0] : Replacement;
                page.setUndefined[byte] = read.size() != 1 || read[0] == Replacement;
                page.lstPieces[byte] = PieceOf(page.lstCharacters[byte]);
                page.lstPieceIds[byte] =
                    mapPieceIds.emplace(page.lstPieces[byte], static_cast<std::uint32_t>(mapPieceIds.size()))
                        .first->second;
                page.setPlain[byte] = page.lstPieces[byte] != std::string(1, Other);
            }
            if (!ascii)
            {
                iconv_close(converter);
                continue;
            }
            lstPages.push_back(std::move(page));
            if (lstPages.back().bSingleByte)
            {
                iconv_close(converter);
                lstConverters.push_back(nullptr);
            }
            else
            {
                lstConverters.push_back(converter);
            }
        }
    }

    ~Pages()
    {
        for (const iconv_t converter : lstConverters)
        {
            if (converter != nullptr)
            {
                iconv_close(converter);
            }
        }
    }
    Pages(const Pages&) = delete;
    Pages& operator=(const Pages&) = delete;

    // The name's characters as the page reads them; with stopAtFailure, up to the first byte the page defines no
    // character for (its U+FFFD last).
    std::vector<gunichar> Read(std::size_t page, std::string_view raw, bool stopAtFailure = false)
    {
        const CodePage& codePage = lstPages[page];
        if (codePage.bSingleByte)
        {
            std::vector<gunichar> characters;
            characters.reserve(raw.size());
            for (const char c : raw)
            {
                const unsigned char byte = static_cast<unsigned char>(c);
                characters.push_back(byte < 0x80 ? byte : codePage.lstCharacters[byte]);
            }
            return characters;
        }
        const std::lock_guard<std::mutex> lock(mutex);
        return Decode(lstConverters[page], raw, stopAtFailure);
    }
};

Pages& AllPages()
{
    static Pages pages;
    return pages;
}

// Builds a shape's hash piece by piece: a run of Other marks is one mark, and Windows' path rules are applied (the
// characters it forbids and the colon as "_", each part without its trailing dots and spaces), which only ever join
// shapes.
class ShapeHash
{
public:
    void Add(std::string_view piece)
    {
        for (const char c : piece)
        {
            Add(c);
        }
    }
    void Add(char c)
    {
        if (c == Other && m_bOther)
        {
            return;
        }
        m_bOther = c == Other;
        if (c == '.' || c == ' ')
        {
            m_strPending.push_back(c);
            return;
        }
        if (c != '/')
        {
            Flush();
        }
        m_strPending.clear();
        c = c == '<' || c == '>' || c == '|' || c == '"' || c == '?' || c == '*' || c == ':' ? '_' : c;
        Feed(c);
    }
    std::uint64_t Get() const { return m_nHash; }

private:
    void Feed(char c) { m_nHash = (m_nHash ^ static_cast<unsigned char>(c)) * 1099511628211ull; }
    void Flush()
    {
        for (const char c : m_strPending)
        {
            Feed(c);
        }
        m_strPending.clear();
    }

    std::uint64_t m_nHash = 14695981039346656037ull;
    bool m_bOther = false;
    std::string m_strPending;
};

// The key as Windows' path rules leave it (see ShapeHash).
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

std::string Utf8(const std::vector<gunichar>& characters)
{
    std::string text;
    for (const gunichar c : characters)
    {
        text += Utf8(c);
    }
    return text;
}

struct Reading
{
    std::size_t nName;
    PageSet pages;
};
} // namespace

std::vector<std::string> CsZipCodePages::PageNames()
{
    std::vector<std::string> names;
    for (const CodePage& page : AllPages().lstPages)
    {
        names.push_back(page.strName);
    }
    return names;
}

CsZipDamage::Reason CsZipCodePages::Check(const std::vector<Name>& names)
{
    bool any = false;
    for (const Name& name : names)
    {
        any = any || name.bCodePages;
    }
    if (!any)
    {
        return CsZipDamage::zdNone;
    }
    Pages& pages = AllPages();
    const std::size_t count = pages.lstPages.size();
    PageSet every;
    for (std::size_t page = 0; page < count; ++page)
    {
        every.set(page);
    }
    // Every name's key (as every reader that reads it so has it, in every page), then the readings of the names in
    // the pages, by the hash of their shapes.
    std::vector<std::pair<std::uint64_t, Reading>> shapes;
    std::size_t budget = 64 * 1024;
    // The readings of the names in the pages, by the hashes of their shapes: a few names at a time on work threads,
    // each with converters and shapes of characters of its own.
    std::vector<std::unordered_map<std::uint64_t, PageSet>> perName(names.size());
    std::atomic<std::size_t> next{0};
    const auto work = [&]()
    {
        std::vector<iconv_t> converters(count, reinterpret_cast<iconv_t>(-1));
        for (std::size_t page = 0; page < count; ++page)
        {
            if (!pages.lstPages[page].bSingleByte)
            {
                converters[page] = iconv_open("UTF-8", pages.lstPages[page].strName.c_str());
            }
        }
        std::unordered_map<gunichar, std::string> pieces;
        const auto pieceOf = [&pieces](gunichar c) -> const std::string&
        {
            auto found = pieces.find(c);
            if (found == pieces.end())
            {
                found =
                    pieces
                        .emplace(c, c < 0x80 ? std::string(1, static_cast<char>(g_ascii_tolower(static_cast<gchar>(c))))
                                             : PieceOf(c))
                        .first;
            }
            return found->second;
        };
        for (std::size_t n = next++; n < names.size(); n = next++)
        {
            if (!names[n].bCodePages)
            {
                continue;
            }
            std::unordered_map<std::uint64_t, PageSet>& readings = perName[n];
            const std::string_view raw = names[n].strRaw;
            std::bitset<256> bytes;
            for (const char c : raw)
            {
                bytes.set(static_cast<unsigned char>(c));
            }
            std::uint64_t plainShape = 0;
            bool plainMade = false;
            // Single-byte pages that give the name's bytes past ASCII the same shapes give it one shape: made once.
            std::vector<unsigned char> high;
            for (unsigned byte = 0x80; byte < 0x100; ++byte)
            {
                if (bytes.test(byte))
                {
                    high.push_back(static_cast<unsigned char>(byte));
                }
            }
            std::unordered_map<std::uint64_t, std::uint64_t> byPieces;
            for (std::size_t page = 0; page < count; ++page)
            {
                const CodePage& codePage = pages.lstPages[page];
                ShapeHash shape;
                // A page that defines no character for a byte of the name reads no name of it: Python, unar and unzip
                // fail on it, bsdtar writes a mark of its own for the byte.
                if (codePage.bSingleByte && (codePage.setUndefined & bytes).any())
                {
                    continue;
                }
                if (codePage.bSingleByte && (codePage.setPlain & bytes).none())
                {
                    // Every byte past ASCII of the name is a character past ASCII in this page, alone in its shape.
                    if (!plainMade)
                    {
                        for (const char c : raw)
                        {
                            shape.Add((c & 0x80) == 0 ? static_cast<char>(g_ascii_tolower(c)) : Other);
                        }
                        plainShape = shape.Get();
                        plainMade = true;
                    }
                    readings[plainShape].set(page);
                    continue;
                }
                if (codePage.bSingleByte)
                {
                    std::uint64_t assignment = 14695981039346656037ull;
                    for (const unsigned char byte : high)
                    {
                        assignment = (assignment ^ codePage.lstPieceIds[byte]) * 1099511628211ull;
                    }
                    const auto made = byPieces.find(assignment);
                    if (made != byPieces.end())
                    {
                        readings[made->second].set(page);
                        continue;
                    }
                    for (const char c : raw)
                    {
                        const unsigned char byte = static_cast<unsigned char>(c);
                        if (byte < 0x80)
                        {
                            shape.Add(static_cast<char>(g_ascii_tolower(c)));
                        }
                        else
                        {
                            shape.Add(std::string_view(codePage.lstPieces[byte]));
                        }
                    }
                    byPieces.emplace(assignment, shape.Get());
                }
                else
                {
                    const std::vector<gunichar> characters = Decode(converters[page], raw, true);
                    if (std::find(characters.begin(), characters.end(), Replacement) != characters.end())
                    {
                        continue;
                    }
                    for (const gunichar c : characters)
                    {
                        shape.Add(pieceOf(c));
                    }
                }
                readings[shape.Get()].set(page);
            }
        }
        for (const iconv_t converter : converters)
        {
            if (converter != reinterpret_cast<iconv_t>(-1))
            {
                iconv_close(converter);
            }
        }
    };
    detail::RunOnWorkThreads(names.size(), work);
    for (std::size_t n = 0; n < names.size(); ++n)
    {
        ShapeHash key;
        key.Add(ShapeOfKey(std::string(names[n].strKey)));
        shapes.push_back({key.Get(), {n, every}});
        budget += names[n].bCodePages ? 16 * names[n].strRaw.size() : 0;
        for (const auto& [hash, inPages] : perName[n])
        {
            shapes.push_back({hash, {n, inPages}});
        }
    }
    std::stable_sort(shapes.begin(), shapes.end(),
                     [](const auto& first, const auto& second) { return first.first < second.first; });
    // Names of one shape in a page are compared by their keys in that page, the library's key of a name standing for
    // its reading in every page.
    for (std::size_t first = 0, last = 0; first < shapes.size(); first = last)
    {
        while (last < shapes.size() && shapes[last].first == shapes[first].first)
        {
            ++last;
        }
        std::vector<Reading> readings;
        if (last - first > 1)
        {
            for (std::size_t at = first; at < last; ++at)
            {
                readings.push_back(shapes[at].second);
            }
        }
        if (readings.empty())
        {
            continue;
        }
        // A name's readings meet only each other.
        if (std::all_of(readings.begin(), readings.end(),
                        [&](const Reading& reading) { return reading.nName == readings[0].nName; }))
        {
            continue;
        }
        PageSet candidates;
        for (const Reading& reading : readings)
        {
            if (reading.pages != every)
            {
                candidates |= reading.pages;
            }
        }
        for (std::size_t page = 0; page < count; ++page)
        {
            if (!candidates.test(page))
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
            for (const Reading& reading : readings)
            {
                if (!reading.pages.test(page))
                {
                    continue;
                }
                const Name& name = names[reading.nName];
                std::string key;
                if (reading.pages == every)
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
                    key = CsZipReader::KeyOf(CString(Utf8(pages.Read(page, name.strRaw))));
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
