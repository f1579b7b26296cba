// SPDX-License-Identifier: MIT
// Packages generated from a seed over every field the common ZIP readers look at (the system and version that made an
// entry, the version needed, the UTF-8 flag, the external attributes, Unicode Path fields sound and damaged, names in
// UTF-8, code page 852, 437 or 1250, in Cyrillic, Greek, Armenian, fullwidth, Latin Extended-B, Roman numerals and
// circled letters, with VMS versions, trailing dots and spaces, the characters Windows forbids, devices' names, short
// aliases, decomposed characters, other letter case or letters one file system folds alike, a byte 0xFF, a folder
// and a file of one fold, in either order, as the main document, the manifest and an attachment), and every package
// the library accepts checked against the readers themselves: Info-ZIP unzip, bsdtar from the file and from a pipe,
// 7-Zip and Python's zipfile on Linux; and, emulated on Windows (python-readers.py: its path rules, which drop a
// part's trailing dots and spaces, onto a volume that compares names by NTFS's upper case and gives long names short
// aliases), Python's zipfile by its own rules there, Windows in Czech (code page 852), 7-Zip on Czech Windows, .NET's
// ZipArchive and .NET Framework's (code page 1250). Each reader must write one file per entry the library lists,
// with the bytes the library reads of it, no file where the library finds another entry under the file's name, and
// find the main document and the manifest the library finds. The seed and the number of packages are fixed here;
// tools/check-zip-readers.sh runs as many as asked from any seed.
#include "IoTestSupport.h"
#include "ZipBuilder.h"
#include "ZipFileSystemNames.h"
#include "ZipReaderRuns.h"
#include "isdoc/io/CsPackageExtractor.h"
#include "isdoc/io/CsPackageFile.h"
#include "isdoc/io/CsZipHelper.h"

#include <fcntl.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <iconv.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using ZipBuild::Item;
using ZipRuns::Describe;
using ZipRuns::Tree;

constexpr unsigned FlagUtf8 = 1u << 11;

// What a generated entry is in its package.
enum class Role
{
    Main,
    Manifest,
    Attachment,
    Folder
};

struct Generated
{
    Item item;
    Role eRole = Role::Attachment;
    // The main document a manifest names.
    std::string strNamed;
    // How the entry was made, for the report of a failure.
    std::string strHow;
    // The code page its name is written in without the UTF-8 flag, when one of CodePages().
    std::string strCodePage;
};

using Package = std::vector<Generated>;

std::string Hex(const std::string& bytes)
{
    std::string text;
    for (const char c : bytes)
    {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && byte != '\\')
        {
            text.push_back(c);
        }
        else
        {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            text += escape;
        }
    }
    return text;
}

std::string DescribePackage(const Package& package)
{
    std::ostringstream text;
    for (const Generated& entry : package)
    {
        const Item& item = entry.item;
        text << "  \"" << Hex(item.name) << "\" made by " << (item.versionMadeBy >> 8) << "/"
             << (item.versionMadeBy & 0xFF) << ", needs " << item.versionNeeded << ", flags 0x" << std::hex
             << item.flags << ", external 0x" << item.external << std::dec << ", " << entry.strHow;
        if (!item.centralExtra.empty() || !item.localExtra.empty())
        {
            text << ", extra fields " << item.centralExtra.size() << "/" << item.localExtra.size() << " bytes";
        }
        text << "\n";
    }
    return text.str();
}

std::string Recode(const std::string& text, const char* to, const char* from = "UTF-8")
{
    iconv_t converter = iconv_open(to, from);
    if (converter == reinterpret_cast<iconv_t>(-1))
    {
        return std::string();
    }
    std::string out(text.size() * 4 + 4, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* written = out.data();
    std::size_t outLeft = out.size();
    const bool converted = iconv(converter, &in, &inLeft, &written, &outLeft) != static_cast<std::size_t>(-1);
    iconv_close(converter);
    out.resize(out.size() - outLeft);
    return converted ? out : std::string();
}

std::string Glib(gchar* text)
{
    const std::string result = text != nullptr ? std::string(text) : std::string();
    g_free(text);
    return result;
}

bool IsUtf8(const std::string& text)
{
    return g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr) != 0;
}

// True when some case-insensitive file system takes the names for one (ZipFileSystems, from sources of their own).
bool OneName(const std::string& first, const std::string& second)
{
    return ZipFileSystems::OneName(first, second);
}

bool HasIsdocExtension(const std::string& path)
{
    const std::size_t dot = path.rfind('.');
    return dot != std::string::npos && (path.find('/', dot) == std::string::npos) &&
           OneName(path.substr(dot + 1), "isdoc");
}

std::string ManifestOf(const std::string& main, int serial)
{
    std::string escaped;
    for (const char c : main)
    {
        escaped += c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '"' ? "&quot;" : std::string(1, c);
    }
    return "<?xml version=\"1.0\"?><manifest xmlns=\"http://isdoc.cz/namespace/2013/manifest\"><maindocument "
           "filename=\"" +
           escaped + "\"/><!-- " + std::to_string(serial) + " --></manifest>";
}

// Every code page iconv knows (iconv -l) that reads ASCII as ASCII, the pages a reader may read a name in.
const std::vector<std::string>& CodePages()
{
    static const std::vector<std::string> pages = []
    {
        std::vector<std::string> found;
        FILE* list = ::popen("iconv -l", "r");
        std::string text;
        char buffer[4096];
        for (std::size_t got = 0; list != nullptr && (got = std::fread(buffer, 1, sizeof buffer, list)) > 0;)
        {
            text.append(buffer, got);
        }
        if (list != nullptr)
        {
            ::pclose(list);
        }
        std::string printable;
        for (char c = 0x20; c < 0x7F; ++c)
        {
            printable.push_back(c);
        }
        std::istringstream names(text);
        for (std::string name; names >> name;)
        {
            while (!name.empty() && (name.back() == ',' || name.back() == '/'))
            {
                name.pop_back();
            }
            if (!name.empty() && Recode(printable, name.c_str(), "UTF-8") == printable &&
                name.find("UTF") == std::string::npos && name.find("UCS") == std::string::npos)
            {
                found.push_back(name);
            }
        }
        EXPECT_GT(found.size(), 100u) << "iconv -l lists too few code pages";
        return found;
    }();
    return pages;
}

// The generator: each package a main document, often a manifest and attachments, and one or two entries whose names
// are another form of one of theirs, with its own headers for each entry.
class PackageGenerator
{
public:
    explicit PackageGenerator(std::uint32_t seed) : m_random(seed) {}

    Package Next()
    {
        Package package;
        m_iSerial = 0;
        NewStyle();
        const std::vector<std::string> mains = {"faktura.isdoc", "FV-1_2021.isdoc", "Faktura \xC4\x8D. 1.isdoc",
                                                "prilohy/faktura.isdoc", "faktura-\xD0\x96.isdoc"};
        // Names in the scripts case-insensitive file systems fold: Cyrillic, Greek with a final sigma, Armenian,
        // fullwidth, Latin Extended-B (a titlecase digraph), Roman numerals and circled letters.
        const std::vector<std::string> attachments = {
            "doklad.pdf",
            "Dodac\xC3\xAD list \xC4\x8D. 12.pdf",
            "p\xC5\x99\xC3\xADloha.pdf",
            "prilohy/doklad.pdf",
            "Obr\xC3\xA1zek.png",
            "\xC3\xB3.pdf",
            "\xD0\xA1\xD1\x87\xD1\x91\xD1\x82.pdf",
            "\xD0\xA1\xD1\x87\xD0\xB5\xD1\x82\xD0\xB0/doklad.pdf",
            "\xCE\xBB\xCE\xBF\xCE\xB3\xCE\xB1\xCF\x83\xCE\xBC\xCF\x8C\xCF\x82.pdf",
            "\xD5\x80\xD5\xA1\xD5\xB7\xD5\xAB\xD5\xBE.pdf",
            "\xEF\xBD\x86\xEF\xBD\x81\xEF\xBD\x8B\xEF\xBD\x94.pdf",
            "\xC7\x85ungla.pdf",
            "p\xC5\x99\xC3\xADloha \xE2\x85\xA3.pdf",
            "\xE2\x93\x90.pdf",
            "faktura-\xE1\x83\x90.pdf"};
        const std::string main = Pick(mains);
        Add(package, Role::Main, main, "");
        if (Chance(50))
        {
            Add(package, Role::Manifest, "manifest.xml", main);
        }
        const int count = Number(0, 2);
        std::vector<std::string> listed;
        for (int i = 0; i < count; ++i)
        {
            const std::string name = Pick(attachments);
            if (std::find(listed.begin(), listed.end(), name) == listed.end())
            {
                listed.push_back(name);
                Add(package, Role::Attachment, name, "");
            }
        }
        if (Chance(15))
        {
            Add(package, Role::Folder, "prilohy/", "");
        }
        // Another form of a name beside it (its twin), or in its place.
        const int twins = Number(1, 2);
        for (int i = 0; i < twins; ++i)
        {
            const std::size_t target = static_cast<std::size_t>(Number(0, static_cast<int>(package.size()) - 1));
            const Generated base = package[target];
            std::string how;
            const std::string name = Mutated(Logical(base), how);
            if (Chance(20))
            {
                // In its place: the only entry of the role goes by the other form.
                package[target] = Make(base.eRole, name, base.strNamed, true);
                package[target].strHow += ", " + how + " in place";
                continue;
            }
            std::string namedHow;
            const std::string named =
                base.eRole == Role::Manifest && Chance(50) ? Mutated(base.strNamed, namedHow) : base.strNamed;
            how += namedHow.empty() ? "" : ", naming the main document by " + namedHow;
            Generated twin = Make(base.eRole == Role::Folder ? Role::Attachment : base.eRole, name, named, true);
            twin.strHow += ", " + how + " of \"" + Hex(Logical(base)) + "\"";
            package.push_back(twin);
        }
        // Now and then the manifest is encrypted (traditional encryption, only its flag: no reader here is given a
        // password): it names its main document only for whoever has the password.
        for (Generated& entry : package)
        {
            if (entry.eRole == Role::Manifest && Chance(8))
            {
                entry.item.flags |= 1;
                entry.strHow += ", encrypted";
            }
        }
        std::shuffle(package.begin(), package.end(), m_random);
        return package;
    }

private:
    int Number(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    bool Chance(int percent) { return Number(1, 100) <= percent; }
    template <typename T> const T& Pick(const std::vector<T>& values)
    {
        return values[static_cast<std::size_t>(Number(0, static_cast<int>(values.size()) - 1))];
    }

    // The name an entry was made of, before its encoding.
    static std::string Logical(const Generated& entry) { return entry.strHow.substr(0, entry.strHow.find('\n')); }

    void Add(Package& package, Role role, const std::string& name, const std::string& named)
    {
        package.push_back(Make(role, name, named));
    }

    // Another form of the name: what one reader or another makes into the same name, or nearly.
    std::string Mutated(const std::string& name, std::string& how)
    {
        const std::size_t slash = name.rfind('/', name.size() > 1 ? name.size() - 2 : 0);
        const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
        const bool folder = !name.empty() && name.back() == '/';
        const std::string last = name.substr(start, name.size() - start - (folder ? 1 : 0));
        const std::size_t dot = last.rfind('.');
        const std::string stem = dot == std::string::npos || dot == 0 ? last : last.substr(0, dot);
        const std::string extension = stem.size() == last.size() ? std::string() : last.substr(stem.size());
        const std::string prefix = name.substr(0, start);
        const std::string end = folder ? "/" : "";
        // The same name and its spellings by composition and case are duplicates to every reader: seldom.
        static const std::vector<int> weights = {2, 12, 12, 12, 8, 12, 4, 8, 8, 6, 10, 4, 6, 8, 6, 8};
        switch (std::discrete_distribution<int>(weights.begin(), weights.end())(m_random))
        {
        case 0:
            how = "the same name";
            return name;
        case 1:
        {
            const std::string version = Pick(std::vector<std::string>{";1", ";12", ";", ";x", ";1x", ";;"});
            how = "VMS version \"" + version + "\"";
            return prefix + last + version + end;
        }
        case 2:
        {
            const std::string trailing = Pick(std::vector<std::string>{".", " ", ". ", "..", " ."});
            how = "trailing \"" + trailing + "\"";
            if (!prefix.empty() && Chance(30))
            {
                return prefix.substr(0, prefix.size() - 1) + trailing + "/" + last + end;
            }
            return prefix + last + trailing + end;
        }
        case 3:
        {
            const std::string sign(1, Pick(std::vector<char>{':', '<', '>', '|', '"', '?', '*', '_'}));
            const std::size_t at = static_cast<std::size_t>(Number(0, static_cast<int>(stem.size())));
            how = "sign \"" + sign + "\"";
            std::string changed = stem;
            if (Chance(50) && at < changed.size() && static_cast<unsigned char>(changed[at]) < 0x80)
            {
                changed[at] = sign[0];
            }
            else
            {
                changed.insert(std::min(at, changed.size()), sign);
            }
            return prefix + changed + extension + end;
        }
        case 4:
        {
            const std::string device = Pick(std::vector<std::string>{"CON", "nul", "Aux", "com1", "LPT9", "COM\xC2\xB2",
                                                                     "conin$", "con ", "prn", "lpt"});
            how = "device \"" + device + "\"";
            return prefix + device + extension + end;
        }
        case 5:
        {
            how = "short alias";
            return prefix + ShortAlias(stem, extension) + end;
        }
        case 6:
            how = "decomposed";
            return Glib(g_utf8_normalize(name.data(), static_cast<gssize>(name.size()), G_NORMALIZE_NFD));
        case 7:
            how = "other case";
            return Chance(50) ? Glib(g_utf8_strup(name.data(), static_cast<gssize>(name.size())))
                              : Glib(g_utf8_strdown(name.data(), static_cast<gssize>(name.size())));
        case 8:
        {
            const std::string folderName =
                Pick(std::vector<std::string>{"prilohy/", "PRILOHY/", "p\xC5\x99\xC3\xADlohy/"});
            how = "in folder " + folderName;
            return (prefix == folderName ? "x" + folderName : folderName) + last + end;
        }
        case 9:
        {
            if (prefix.empty() && Chance(50))
            {
                // A folder whose name one file system or another takes for the file's.
                how = "in a folder of its name in other case";
                return Glib(g_utf8_strup(last.data(), static_cast<gssize>(last.size()))) + "/" + last + end;
            }
            how = prefix.empty() ? "in a folder of its name" : "without its folder";
            return prefix.empty() ? last + "/" + last + end : last + end;
        }
        case 10:
        {
            // Letters unzip's DOS table writes alike, and one letter for another of the code pages.
            const std::vector<std::pair<std::string, std::string>> near = {
                {"\xC3\xB3", "\xC5\xB3"}, {"\xC3\xAD", "\xC2\xA1"}, {"\xC4\x8D", "\xC3\xA8"}, {"o", "\xC3\xB3"},
                {"i", "\xC3\xAD"},        {"c", "\xC4\x8D"},        {"a", "\xC3\xA1"}};
            const auto& [from, to] = Pick(near);
            std::string changed = name;
            const std::size_t at = changed.find(from);
            how = "letter \"" + Hex(from) + "\" as \"" + Hex(to) + "\"";
            if (at != std::string::npos)
            {
                changed.replace(at, from.size(), to);
            }
            else
            {
                changed.insert(start, to);
            }
            return changed;
        }
        case 12:
            // 7-Zip on Windows writes a trailing dot or space as "_".
            how = "a trailing \"_\"";
            return prefix + last + "_" + end;
        case 13:
        {
            // Letters that one file system folds alike and the other not, or neither maps by upper or lower case:
            // sigma and final sigma, a digraph's three cases, sharp s and "ss", long s, a Roman numeral's cases.
            const std::vector<std::pair<std::string, std::string>> alike = {{"\xCF\x82", "\xCF\x83"},
                                                                            {"\xC7\x85", "\xC7\x86"},
                                                                            {"\xC7\x85", "\xC7\x84"},
                                                                            {"ss", "\xC3\x9F"},
                                                                            {"s", "\xC5\xBF"},
                                                                            {"\xE2\x85\xA3", "\xE2\x85\xB3"},
                                                                            {"\xD0\xB5", "\xD0\x95"},
                                                                            {"\xE1\x83\x90", "\xE1\x82\xA0"},
                                                                            {"\xE1\x83\x90", "\xE2\xB4\x80"}};
            const auto& [from, to] = Pick(alike);
            std::string changed = name;
            const std::size_t at = changed.find(from);
            how = "letter \"" + Hex(from) + "\" folded as \"" + Hex(to) + "\"";
            if (at != std::string::npos)
            {
                changed.replace(at, from.size(), to);
            }
            else
            {
                changed = Glib(g_utf8_strup(name.data(), static_cast<gssize>(name.size())));
                how = "other case";
            }
            return changed;
        }
        case 14:
            // The same name, the twin in the ANSI code page of Czech Windows without the flag (Make).
            how = "the same name in code page 1250";
            m_bAnsiTwin = true;
            return name;
        case 15:
        {
            // A character HFS+ ignores in a name (Apple's table maps it to 0): joiners, directional marks, the BOM.
            const std::string ignored = Pick(std::vector<std::string>{"\xE2\x80\x8C", "\xE2\x80\x8D", "\xE2\x80\x8E",
                                                                      "\xE2\x80\x8F", "\xE2\x80\xAA", "\xE2\x80\xAE",
                                                                      "\xE2\x81\xAA", "\xE2\x81\xAF", "\xEF\xBB\xBF"});
            const std::size_t at = static_cast<std::size_t>(Number(0, static_cast<int>(stem.size())));
            how = "the ignored \"" + Hex(ignored) + "\"";
            std::string changed = stem;
            // Between two characters, never inside one.
            std::size_t place = std::min(at, changed.size());
            while (place > 0 && place < changed.size() && (static_cast<unsigned char>(changed[place]) & 0xC0) == 0x80)
            {
                --place;
            }
            changed.insert(place, ignored);
            return prefix + changed + extension + end;
        }
        default:
            how = "a part \".\" or \"...\"";
            return prefix + Pick(std::vector<std::string>{"./", ".../", "a/../"}) + last + end;
        }
    }

    // The short alias NTFS gives a long name, or one of its hashed form.
    std::string ShortAlias(const std::string& stem, const std::string& extension)
    {
        const auto clean = [](const std::string& text)
        {
            std::string out;
            for (const char c : text)
            {
                if (c == ' ' || c == '.')
                {
                    continue;
                }
                const unsigned char byte = static_cast<unsigned char>(c);
                out.push_back(byte >= 0x80 ? '_' : static_cast<char>(std::toupper(byte)));
            }
            return out;
        };
        std::string base = clean(stem);
        // A UTF-8 letter is two or three bytes, one "_" each: not exactly NTFS's, close enough for its form.
        std::string ext = clean(extension).substr(0, 3);
        const std::string number = std::to_string(Number(1, 3));
        if (Chance(25))
        {
            char hash[8];
            std::snprintf(hash, sizeof hash, "%04X", static_cast<unsigned>(Number(0, 0xFFFF)));
            base = base.substr(0, 2) + hash;
        }
        else
        {
            base = base.substr(0, 6);
        }
        std::string alias = base + "~" + number + (ext.empty() ? "" : "." + ext);
        if (Chance(30))
        {
            alias = Glib(g_utf8_strdown(alias.data(), static_cast<gssize>(alias.size())));
        }
        return alias;
    }

    // How a producer writes its entries: what made them, the version needed, the attributes, the names' encoding
    // (EncodingKind), the data.
    struct Style
    {
        unsigned nMadeBy = 20;
        unsigned nNeeded = 20;
        std::uint32_t nExternal = 0;
        std::uint32_t nFolderExternal = 0x10;
        int iEncoding = 0;
        bool bDeflate = true;
        ZipBuild::Descriptor eDescriptor = ZipBuild::Descriptor::None;
        bool bTimes = false;
    };

    // The producers' ways (Java, .NET, 7-Zip with UTF-8 names and in Czech, Windows Explorer in Czech, Info-ZIP zip
    // on Linux with and without the flag and on Windows NT, macOS, Python and bsdtar), and a fifth of the time every
    // field drawn anew for each entry.
    void NewStyle()
    {
        const Style styles[] = {
            {20, 20, 0, 0, 0, true, ZipBuild::Descriptor::Signed, false},
            {20, 20, 0, 0, 0, true, ZipBuild::Descriptor::None, false},
            {63, 20, 0x20, 0x10, 0, true, ZipBuild::Descriptor::None, true},
            {63, 20, 0x20, 0x10, 2, true, ZipBuild::Descriptor::None, true},
            {20, 20, 0x20, 0x10, 2, true, ZipBuild::Descriptor::None, false},
            {(3u << 8) | 30, 10, ZipBuild::RegularFile, ZipBuild::Folder, 4, true, ZipBuild::Descriptor::None, true},
            {(3u << 8) | 30, 10, ZipBuild::RegularFile, ZipBuild::Folder, 0, true, ZipBuild::Descriptor::None, true},
            {(11u << 8) | 50, 20, 0x20, 0x10, 0, true, ZipBuild::Descriptor::None, false},
            {(3u << 8) | 21, 20, ZipBuild::RegularFile, ZipBuild::Folder, 1, true, ZipBuild::Descriptor::Signed, true},
            {(3u << 8) | 20, 20, ZipBuild::RegularFile, ZipBuild::Folder, 0, true, ZipBuild::Descriptor::None, false},
            {(3u << 8) | 20, 20, ZipBuild::RegularFile, ZipBuild::Folder, 0, false, ZipBuild::Descriptor::None, false},
        };
        m_bRandomStyle = Chance(15);
        m_style = styles[Number(0, static_cast<int>(std::size(styles)) - 1)];
    }

    // Every field drawn anew: the systems 0 to 19 (the common ones more often), versions made by and needed (a few
    // past what every reader reads), attributes with the volume-label and folder bits, any encoding.
    Style RandomStyle()
    {
        Style style;
        const unsigned host =
            Chance(50) ? Pick(std::vector<unsigned>{0, 3, 10, 11, 19}) : static_cast<unsigned>(Number(0, 19));
        style.nMadeBy = (host << 8) | Pick(std::vector<unsigned>{10, 20, 25, 26, 30, 40, 45, 50, 62, 63});
        style.nNeeded = Chance(97) ? Pick(std::vector<unsigned>{10, 20, 45}) : Pick(std::vector<unsigned>{46, 63});
        style.nExternal = Chance(70)
                              ? Pick(std::vector<std::uint32_t>{0, 0x20, 0x01, 0x80, 0x02, ZipBuild::RegularFile,
                                                                ZipBuild::RegularFile | 0x20, (S_IFREG | 0755u) << 16})
                              : Pick(std::vector<std::uint32_t>{0x08, 0x28, 0x10, 0x18, ZipBuild::RegularFile | 0x08,
                                                                ZipBuild::RegularFile | 0x10});
        style.nFolderExternal = Pick(std::vector<std::uint32_t>{0x10, ZipBuild::Folder, 0x18, 0});
        style.iEncoding = Chance(90) ? Number(0, 4) : Number(5, 7);
        style.bDeflate = Chance(50);
        style.eDescriptor = Chance(15) ? ZipBuild::Descriptor::Signed : ZipBuild::Descriptor::None;
        style.bTimes = Chance(15);
        return style;
    }

    Generated Make(Role role, const std::string& name, const std::string& named, bool twin = false)
    {
        const int serial = ++m_iSerial;
        std::string content;
        switch (role)
        {
        case Role::Main:
            content = "<Invoice><ID>" + std::to_string(serial) + "</ID></Invoice>";
            break;
        case Role::Manifest:
            content = ManifestOf(named, serial);
            break;
        case Role::Attachment:
            content = "%PDF-1.4 " + std::to_string(serial);
            break;
        case Role::Folder:
            break;
        }
        const bool folder = role == Role::Folder || (!name.empty() && name.back() == '/');
        Generated entry{Item(name, folder ? std::string() : content), folder ? Role::Folder : role, named, name + "\n",
                        std::string()};
        Item& item = entry.item;
        // A twin is written its own way half the time, any other entry now and then.
        Style style = m_bRandomStyle || Chance(twin ? 35 : 5) ? RandomStyle() : m_style;
        if (twin && m_bAnsiTwin)
        {
            // As an MS-DOS or Windows tool writes it in the ANSI code page.
            style.nMadeBy = Pick(std::vector<unsigned>{20, (11u << 8) | 20, 63});
            style.nExternal = 0x20;
            style.iEncoding = 8;
        }
        m_bAnsiTwin = false;
        if (twin && Chance(25))
        {
            // In a code page of any system, as a reader there writes it.
            style.iEncoding = 9;
        }
        item.versionMadeBy = style.nMadeBy;
        item.versionNeeded = style.nNeeded;
        item.external = folder ? style.nFolderExternal : style.nExternal;
        item.deflate = !folder && style.bDeflate;
        item.descriptor = style.eDescriptor;
        Encode(entry, style.iEncoding);
        if (style.bTimes)
        {
            // 7-Zip's NTFS times in the directory, or Info-ZIP's extended time in both headers.
            const std::string field =
                Chance(50) ? ZipBuild::ExtraField(0x000A, ZipBuild::Le32(0) + ZipBuild::Le16(1) + ZipBuild::Le16(24) +
                                                              std::string(24, '\x01'))
                           : ZipBuild::ExtraField(0x5455, std::string(1, '\x01') + ZipBuild::Le32(0x65F0A000));
            item.centralExtra += field;
            item.localExtra += Chance(50) ? field : std::string();
        }
        return entry;
    }

    // The name's bytes and flag by kind: 0 UTF-8 with the flag, 1 without it, 2 code page 852 without it, 3 code page
    // 437 or 1250 without it, 4 a Unicode Path field repeating it, 5 to 7 one that fails its check or names another,
    // 8 code page 1250 without it, 9 a code page of CodePages() without it.
    void Encode(Generated& entry, int kind)
    {
        Item& item = entry.item;
        const std::string name = item.name;
        std::string& how = entry.strHow;
        switch (kind)
        {
        case 0:
            item.flags = FlagUtf8;
            how += "UTF-8 with the flag";
            break;
        case 1:
            item.flags = 0;
            how += "UTF-8 without the flag";
            break;
        case 9:
        {
            const std::string page = Pick(CodePages());
            const std::string recoded = Recode(name, page.c_str());
            const bool pastAscii = std::any_of(recoded.begin(), recoded.end(), [](char c) { return (c & 0x80) != 0; });
            item.flags = recoded.empty() ? FlagUtf8 : 0;
            item.name = recoded.empty() ? name : recoded;
            entry.strCodePage = recoded.empty() || !pastAscii ? std::string() : page;
            how += recoded.empty() ? "UTF-8 with the flag" : page + " without the flag";
            break;
        }
        case 2:
        case 3:
        case 8:
        {
            const char* codePage = kind == 2 ? "CP852" : kind == 8 || Chance(50) ? "CP1250" : "CP437";
            const std::string recoded = Recode(name, codePage);
            item.flags = recoded.empty() ? FlagUtf8 : 0;
            item.name = recoded.empty() ? name : recoded;
            how += recoded.empty() ? "UTF-8 with the flag" : std::string(codePage) + " without the flag";
            break;
        }
        default:
        {
            item.flags = Chance(50) ? FlagUtf8 : 0;
            std::string field;
            switch (kind)
            {
            case 4:
                field = ZipBuild::UnicodePath(name, name);
                how += "a Unicode Path field repeating it";
                break;
            case 5:
                field = ZipBuild::UnicodePath(name, name + "x");
                how += "a Unicode Path field of another CRC-32";
                break;
            case 6:
                field = ZipBuild::UnicodePath(name, name, static_cast<unsigned>(Pick(std::vector<int>{0, 2})));
                how += "a Unicode Path field of another version";
                break;
            default:
                field = ZipBuild::UnicodePath("faktura.isdoc", name);
                how += "a Unicode Path field naming faktura.isdoc";
                break;
            }
            const int where = kind == 4 ? 2 : Number(0, 2);
            item.centralExtra = where != 1 ? field : std::string();
            item.localExtra = where != 0 ? field : std::string();
            how += where == 0 ? " (directory)" : where == 1 ? " (local header)" : "";
            how += (item.flags & FlagUtf8) != 0 ? ", flagged" : ", not flagged";
            break;
        }
        }
        if ((item.flags & FlagUtf8) == 0 && Chance(3) && !item.name.empty())
        {
            item.name.insert(static_cast<std::size_t>(Number(0, static_cast<int>(item.name.size()) - 1)), "\xFF");
            how += ", a byte 0xFF";
        }
    }

    Style m_style;
    bool m_bRandomStyle = false;
    // The next twin is written in code page 1250 without the flag.
    bool m_bAnsiTwin = false;
    std::mt19937 m_random;
    int m_iSerial = 0;
};

// What the library makes of a package.
struct LibraryView
{
    // The package as the library opened it, when it did; why not, when it did not.
    std::shared_ptr<CsPackageFile> pFile;
    std::string strRefusal;
    // The entries in the directory's order: their names and the bytes the library reads.
    std::vector<std::string> lstNames;
    std::vector<std::string> lstBytes;
    // The main document and manifest the library finds (-1: none); whether the load refused the package for another
    // reader's main document.
    int iMain = -1;
    int iManifest = -1;
    bool bMainElsewhere = false;
    // Why the main document's extraction refused the package.
    CsPackageExtractor::Refusal eRefusal = CsPackageExtractor::prNone;

    // The entry the library finds under name (-1: none), as it finds an attachment.
    int Find(const std::string& name) const
    {
        const std::string found = pFile->GetEntryName(CString(name)).Str();
        const auto at = std::find(lstNames.begin(), lstNames.end(), found);
        return found.empty() || at == lstNames.end() ? -1 : static_cast<int>(at - lstNames.begin());
    }
};

LibraryView Library(const std::string& path, const std::string& target)
{
    LibraryView view;
    const CString package(path);
    view.pFile = CsPackageFile::Open(package);
    if (view.pFile->GetOpenRefusal() != CsPackageExtractor::prNone)
    {
        view.strRefusal = view.pFile->GetOpenReason().Str();
        view.pFile.reset();
        return view;
    }
    for (const CString& name : CsZipHelper::ListZipEntries(package))
    {
        const int index = static_cast<int>(view.lstNames.size());
        LONG length = 0;
        const std::unique_ptr<BYTE[]> bytes = CsZipHelper::UnzipEntryByIndexToMemory(package, index, length);
        view.lstNames.push_back(name.Str());
        view.lstBytes.push_back(
            bytes ? std::string(reinterpret_cast<const char*>(bytes.get()), static_cast<std::size_t>(length))
                  : std::string());
    }
    view.iManifest = view.Find("manifest.xml");
    CsPackageExtractor::Refusal refusal = CsPackageExtractor::prNone;
    if (CsPackageExtractor::ExtractIsDocDocumentTo(*view.pFile, CString(target), refusal) == TRUE)
    {
        const std::string main = IoTest::ReadFile(target);
        for (std::size_t i = 0; i < view.lstBytes.size(); ++i)
        {
            view.iMain = view.lstBytes[i] == main ? static_cast<int>(i) : view.iMain;
        }
    }
    view.bMainElsewhere = refusal == CsPackageExtractor::prDamaged;
    view.eRefusal = refusal;
    return view;
}

// One reader's output of a package: what it wrote, and what it reported of members that ended in no file of their own.
struct ReaderOutput
{
    std::string strReader;
    Tree tree;
    std::vector<std::string> lstEvents;
};

// Every way the reader's output leads elsewhere than the library: "" when none.
std::string Problems(const Package& package, const LibraryView& library, const ReaderOutput& output)
{
    std::ostringstream problems;
    std::map<std::string, int> entryOf;
    for (std::size_t i = 0; i < package.size(); ++i)
    {
        if (package[i].eRole != Role::Folder)
        {
            entryOf[package[i].item.content] = static_cast<int>(i);
        }
    }
    // A member may fail to be written for a name too long for the system: no bytes of it, no harm.
    std::set<std::string> tooLong;
    for (const std::string& event : output.lstEvents)
    {
        if (event.find("\ttoo long\t") != std::string::npos)
        {
            tooLong.insert(event);
        }
        else
        {
            problems << "    reported: " << event << "\n";
        }
    }
    std::vector<int> copies(package.size(), 0);
    // The files by entry, in the archive's order, for the main document's search.
    std::map<int, std::string> fileOf;
    for (const auto& [written, node] : output.tree)
    {
        if (node.cKind == 'd')
        {
            continue;
        }
        const auto found = node.cKind == 'f' ? entryOf.find(node.strBytes) : entryOf.end();
        if (found == entryOf.end())
        {
            problems << "    " << Hex(written) << " holds bytes of no entry, or is no plain file\n";
            continue;
        }
        const int entry = found->second;
        ++copies[static_cast<std::size_t>(entry)];
        fileOf[entry] = written;
        // The library must hand out these very bytes under the name the reader wrote them as, if any.
        if (IsUtf8(written))
        {
            const int listed = library.Find(written);
            if (listed >= 0 && library.lstBytes[static_cast<std::size_t>(listed)] != node.strBytes)
            {
                problems << "    " << Hex(written) << " holds the bytes of \"" << Hex(package[entry].item.name)
                         << "\" where the library finds \"" << Hex(library.lstNames[static_cast<std::size_t>(listed)])
                         << "\"\n";
            }
        }
    }
    for (std::size_t i = 0; i < package.size(); ++i)
    {
        if (package[i].eRole == Role::Folder || (copies[i] == 0 && !tooLong.empty()))
        {
            continue;
        }
        if (copies[i] != 1)
        {
            problems << "    \"" << Hex(package[i].item.name) << "\" written " << copies[i] << " times\n";
        }
    }
    // Two paths the reader wrote that some case-insensitive file system takes for one: there one entry would be
    // written over the other, or a file where a folder is (two folders of one name are one, which is no harm).
    std::vector<std::pair<std::string, bool>> paths;
    for (const auto& [written, node] : output.tree)
    {
        paths.emplace_back(written, node.cKind == 'd');
    }
    for (std::size_t i = 0; i < paths.size(); ++i)
    {
        for (std::size_t j = i + 1; j < paths.size(); ++j)
        {
            if (!(paths[i].second && paths[j].second) && OneName(paths[i].first, paths[j].first))
            {
                problems << "    " << Hex(paths[i].first) << " and " << Hex(paths[j].first)
                         << " are one name on some file system\n";
            }
        }
    }
    // The manifest and the main document the reader finds among what it wrote, as the library finds them among the
    // names it reads: the manifest by its name, the main document by the manifest's name for it, else the first
    // entry with the extension isdoc.
    int manifest = -1;
    for (const auto& [entry, written] : fileOf)
    {
        manifest = OneName(written, "manifest.xml") ? entry : manifest;
    }
    if (manifest != library.iManifest)
    {
        problems << "    finds manifest " << manifest << ", the library " << library.iManifest << "\n";
    }
    if (library.iMain >= 0)
    {
        int main = -1;
        if (manifest >= 0 && HasIsdocExtension(package[static_cast<std::size_t>(manifest)].strNamed))
        {
            const std::string& named = package[static_cast<std::size_t>(manifest)].strNamed;
            for (const auto& [entry, written] : fileOf)
            {
                main = main < 0 && OneName(written, named) ? entry : main;
            }
        }
        for (const auto& [entry, written] : fileOf)
        {
            main = main < 0 && HasIsdocExtension(written) ? entry : main;
        }
        if (main != library.iMain)
        {
            problems << "    finds main document " << main << ", the library " << library.iMain << "\n";
        }
    }
    return problems.str();
}

std::string Environment(const char* name, const std::string& fallback)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : fallback;
}

// Programs started a few at once.
class Runs
{
public:
    explicit Runs(std::size_t parallel) : m_nParallel(parallel) {}
    ~Runs() { Finish(); }
    Runs(const Runs&) = delete;
    Runs& operator=(const Runs&) = delete;

    // The program reads input (when not empty) from a pipe, which it cannot seek in.
    void Add(const std::vector<std::string>& args, const std::string& log, const std::string& input = "")
    {
        while (m_lstRunning.size() >= m_nParallel)
        {
            WaitOne();
        }
        int pipe[2] = {-1, -1};
        if (!input.empty() && ::pipe2(pipe, O_CLOEXEC) != 0)
        {
            ADD_FAILURE() << "no pipe";
            return;
        }
        const ZipRuns::Spawned spawned = ZipRuns::Start(args, log, "", input.empty() ? -1 : pipe[0]);
        EXPECT_EQ(0, spawned.error) << args[0] << " cannot be started: tools/install-deps.sh installs the readers";
        if (!input.empty())
        {
            ::close(pipe[0]);
            std::size_t done = 0;
            while (spawned.error == 0 && done < input.size())
            {
                const ssize_t count = ::write(pipe[1], input.data() + done, input.size() - done);
                if (count <= 0)
                {
                    break;
                }
                done += static_cast<std::size_t>(count);
            }
            ::close(pipe[1]);
        }
        if (spawned.error == 0)
        {
            m_lstRunning.push_back(spawned.pid);
        }
    }

    void Finish()
    {
        while (!m_lstRunning.empty())
        {
            WaitOne();
        }
    }

private:
    // Whichever ends first: 7-Zip and Python, which read a whole batch, run beside many runs of the others.
    void WaitOne()
    {
        int status = 0;
        pid_t ended = -1;
        do
        {
            ended = ::waitpid(-1, &status, 0);
        } while (ended < 0 && errno == EINTR);
        const auto at = std::find(m_lstRunning.begin(), m_lstRunning.end(), ended);
        if (ended < 0 || at == m_lstRunning.end())
        {
            // No child of ours is left to wait for.
            m_lstRunning.clear();
            return;
        }
        m_lstRunning.erase(at);
    }

    std::size_t m_nParallel;
    std::vector<pid_t> m_lstRunning;
};

std::vector<std::string> EventsOf(const std::string& file, const std::string& reader)
{
    std::vector<std::string> events;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
    {
        if (line.rfind(reader + "\t", 0) == 0)
        {
            events.push_back(line);
        }
    }
    return events;
}

// The readers of one batch of accepted packages, each into out/<reader>/<number>.
void RunReaders(const std::vector<std::string>& packages, const IoTest::ScratchFolder& scratch)
{
    Runs runs(4);
    const std::string log = scratch.PathOf("readers.log");
    const std::string list = scratch.PathOf("batch.txt");
    {
        std::ofstream listing(list, std::ios::trunc);
        for (const std::string& package : packages)
        {
            listing << package << "\n";
        }
    }
    // 7-Zip and Python read the whole batch in one run each, from the start.
    runs.Add({"7z", "x", "-y", "-bd", "-an", "-ai@" + list, "-o" + scratch.PathOf("out/7z") + "/*"}, log);
    runs.Add({"/usr/bin/python3", VELMORA_PYTHON_READERS, list, scratch.PathOf("out/python")}, log);
    for (const std::string& package : packages)
    {
        const std::string number = std::filesystem::path(package).stem().string();
        for (const char* reader : {"unzip", "bsdtar", "bsdtar-pipe"})
        {
            std::filesystem::create_directories(scratch.PathOf(std::string("out/") + reader + "/" + number));
        }
        runs.Add({"unzip", "-o", "-q", package, "-d", scratch.PathOf("out/unzip/" + number)}, log);
        runs.Add({"bsdtar", "-xf", package, "-C", scratch.PathOf("out/bsdtar/" + number)}, log);
        runs.Add({"bsdtar", "-xf", "-", "-C", scratch.PathOf("out/bsdtar-pipe/" + number)}, log,
                 IoTest::ReadFile(package));
    }
    runs.Finish();
}

std::vector<ReaderOutput> OutputsOf(const std::string& number, const IoTest::ScratchFolder& scratch)
{
    std::vector<ReaderOutput> outputs;
    for (const char* reader : {"unzip", "bsdtar", "bsdtar-pipe", "7z"})
    {
        outputs.push_back({reader, ZipRuns::TreeOf(scratch.PathOf(std::string("out/") + reader + "/" + number)), {}});
    }
    const std::string python = scratch.PathOf("out/python/" + number);
    for (const char* reader :
         {"python", "python-windows", "windows-czech", "7zip-windows", "dotnet-windows", "dotnet-framework-windows"})
    {
        outputs.push_back({reader, ZipRuns::TreeOf(python + "/" + reader), EventsOf(python + "/events.txt", reader)});
    }
    return outputs;
}

TEST(CsZipGeneratedPackagesTest, EveryReaderWritesWhatTheLibraryListsOfEveryPackageItAccepts)
{
    const std::uint32_t seed = static_cast<std::uint32_t>(std::stoul(Environment("VELMORA_ZIP_GENERATOR_SEED", "78")));
    const std::size_t total = std::stoul(Environment("VELMORA_ZIP_GENERATOR_PACKAGES", "2000"));
    const std::size_t batch = 250;
    PackageGenerator generator(seed);
    std::size_t accepted = 0;
    std::size_t withMain = 0;
    std::size_t checked = 0;
    std::size_t failures = 0;
    std::map<std::string, std::size_t> refusals;
    for (std::size_t first = 0; first < total; first += batch)
    {
        IoTest::ScratchFolder scratch;
        std::vector<std::pair<std::size_t, Package>> packages;
        std::vector<LibraryView> views;
        std::vector<std::string> paths;
        for (std::size_t number = first; number < std::min(total, first + batch); ++number)
        {
            Package package = generator.Next();
            std::vector<Item> items;
            for (const Generated& entry : package)
            {
                items.push_back(entry.item);
            }
            const std::string path =
                scratch.Write("in/" + std::to_string(number) + ".isdocx", ZipBuild::Build(items).bytes);
            LibraryView view = Library(path, scratch.PathOf("main.isdoc"));
            // A package with an encrypted entry is held to the library's verdict alone: the readers here are given no
            // password. The manifest the library finds, encrypted, refuses it.
            const bool encrypted = std::any_of(package.begin(), package.end(),
                                               [](const Generated& entry) { return (entry.item.flags & 1) != 0; });
            if (encrypted && view.pFile && !view.bMainElsewhere && view.iManifest >= 0 &&
                (package[static_cast<std::size_t>(view.iManifest)].item.flags & 1) != 0)
            {
                EXPECT_EQ(CsPackageExtractor::prEncrypted, view.eRefusal)
                    << "package " << number << " of seed " << seed << " is opened past its encrypted manifest\n"
                    << DescribePackage(package);
            }
            if (encrypted)
            {
                ++refusals["held to the library's verdict alone: an encrypted entry"];
                continue;
            }
            if (!view.pFile || view.bMainElsewhere)
            {
                ++refusals[view.pFile ? std::string("another reader's main document or manifest") : view.strRefusal];
                continue;
            }
            // A reader in the code page a name was written in reads it as the name it was: no other entry, read so or
            // as the library reads it, may be that name on any file system.
            for (std::size_t i = 0; i < package.size(); ++i)
            {
                const std::string& page = package[i].strCodePage;
                if (page.empty())
                {
                    continue;
                }
                const std::string read = Recode(package[i].item.name, "UTF-8", page.c_str());
                for (std::size_t j = 0; j < package.size() && !read.empty(); ++j)
                {
                    const std::string other = (package[j].item.flags & FlagUtf8) == 0
                                                  ? Recode(package[j].item.name, "UTF-8", page.c_str())
                                                  : package[j].item.name;
                    EXPECT_TRUE(i == j || other.empty() || !OneName(read, other) || package[i].eRole == Role::Folder ||
                                package[j].eRole == Role::Folder)
                        << "package " << number << " of seed " << seed << ": a reader in " << page << " reads entries "
                        << i << " and " << j << " as one name\n"
                        << DescribePackage(package);
                }
            }
            ++accepted;
            withMain += view.iMain >= 0 ? 1 : 0;
            for (std::size_t i = 0; i < package.size(); ++i)
            {
                EXPECT_TRUE(package[i].eRole == Role::Folder || view.lstBytes[i] == package[i].item.content)
                    << "package " << number << " of seed " << seed << ": the library reads entry " << i
                    << " otherwise\n"
                    << DescribePackage(package);
            }
            packages.emplace_back(number, std::move(package));
            views.push_back(std::move(view));
            paths.push_back(path);
        }
        RunReaders(paths, scratch);
        for (std::size_t k = 0; k < packages.size(); ++k)
        {
            const auto& [number, package] = packages[k];
            for (const ReaderOutput& output : OutputsOf(std::to_string(number), scratch))
            {
                ++checked;
                const std::string problems = Problems(package, views[k], output);
                if (!problems.empty() && !Environment("VELMORA_ZIP_GENERATOR_KEEP", "").empty())
                {
                    std::filesystem::copy_file(paths[k],
                                               Environment("VELMORA_ZIP_GENERATOR_KEEP", "") + "/" +
                                                   std::to_string(seed) + "-" + std::to_string(number) + ".isdocx",
                                               std::filesystem::copy_options::overwrite_existing);
                }
                if (!problems.empty() && ++failures <= 20)
                {
                    ADD_FAILURE() << "package " << number << " of seed " << seed << ", " << output.strReader
                                  << " leads elsewhere:\n"
                                  << problems << "the package:\n"
                                  << DescribePackage(package) << "the library lists:\n"
                                  <<
                        [&]()
                    {
                        std::string names;
                        for (const std::string& name : views[k].lstNames)
                        {
                            names += "  " + Hex(name) + "\n";
                        }
                        return names;
                    }() << output.strReader
                                  << " wrote:\n"
                                  << Describe(output.tree);
                }
            }
        }
    }
    EXPECT_EQ(0u, failures);
    std::cout << "Generated " << total << " packages from seed " << seed << ": the library accepted " << accepted
              << " (" << withMain << " with a main document), refused " << total - accepted << "; reader runs checked "
              << checked << " (10 readers a package), " << failures << " leading elsewhere.\n";
    for (const auto& [reason, count] : refusals)
    {
        std::cout << "  refused " << count << ": " << reason << "\n";
    }
}
} // namespace
