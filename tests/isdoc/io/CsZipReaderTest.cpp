// SPDX-License-Identifier: MIT
// Whatever package the library accepts, every common reader reads alike: Info-ZIP unzip, bsdtar from the file and
// from a pipe, 7-Zip and Python's zipfile each write one file per entry with the bytes the library lists, under the
// name a model of that reader predicts (the same as the library's, or another spelling of the same bytes, never
// another entry's name), and no link or other special file. A case any of them reads otherwise is refused, with its
// reason in the user's language; where the refusal is for what a reader makes of the names, the readers show the harm.
// The packages real producers make are accepted. The readers come from tools/install-deps.sh; a missing one fails the
// test.
#include "IoTestSupport.h"
#include "ZipBuilder.h"
#include "ZipFileSystemNames.h"
#include "ZipReaderRuns.h"
#include "common/CsCryptoHash.h"
#include "common/HashAlgorithm.h"
#include "isdoc/io/CsISDOCResMgr.h"
#include "isdoc/io/CsIsDocDocumentRecognitier.h"
#include "isdoc/io/CsIsDocInvoiceFactory.h"
#include "isdoc/io/CsPackageExtractor.h"
#include "isdoc/io/CsPackageFile.h"
#include "isdoc/io/CsPackageLimits.h"
#include "isdoc/io/CsZipHelper.h"
#include "isdoc/io/ISDOCRecognizedPackage.h"
#include "isdoc/model/CsIDSupplement.h"
#include "isdoc/model/CsIsDocInvoice.h"
#include "isdoc/model/CsSupplements.h"

#include <fcntl.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <iconv.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using ZipBuild::Descriptor;
using ZipBuild::Item;
using ZipRuns::Describe;
using ZipRuns::Node;
using ZipRuns::Run;
using ZipRuns::Spawned;
using ZipRuns::Start;
using ZipRuns::Tree;
using ZipRuns::TreeOf;
using ZipRuns::Wait;

const std::string Main = "<Invoice><PayableAmount>6655.00</PayableAmount></Invoice>";
const std::string Other = "<Invoice><PayableAmount>999999.00</PayableAmount></Invoice>";
const std::string MainName = "FV-1_2021.isdoc";
// The name of the attachment in the packages of real producers.
const std::string Delivery = "Dodac\xC3\xAD list \xC4\x8D. 12.pdf";
// An attachment's name of 169 characters, 232 bytes in UTF-8: as code page 437 (Python's reading of it without the
// UTF-8 flag) it would take 395 bytes, more than Linux takes for a file's name.
std::string LongName()
{
    const std::string sentence = "P\xC5\x99\xC3\xADli\xC5\xA1 \xC5\xBElu\xC5\xA5ou\xC4\x8Dk\xC3\xBD k\xC5\xAF\xC5\x88 "
                                 "\xC3\xBAp\xC4\x9Bl \xC4\x8F\xC3\xA1"
                                 "belsk\xC3\xA9 \xC3\xB3"
                                 "dy";
    return sentence + ", " + sentence + ", " + sentence + ", " + sentence + " v z\xC3\xA1\xC5\x99\xC3\xAD.pdf";
}

// `cat package | bsdtar -xf - -C folder`, so that bsdtar reads the package as a stream it cannot seek in.
int RunFromPipe(const std::string& package, const std::string& folder, const std::string& password,
                const std::string& log)
{
    int pipe[2] = {-1, -1};
    if (::pipe2(pipe, O_CLOEXEC) != 0)
    {
        ADD_FAILURE() << "no pipe: " << std::strerror(errno);
        return -1;
    }
    const Spawned cat = Start({"cat", package}, log, "", -1, pipe[1]);
    std::vector<std::string> args = {"bsdtar", "-xf", "-", "-C", folder};
    if (!password.empty())
    {
        args.insert(args.end(), {"--passphrase", password});
    }
    const Spawned bsdtar = Start(args, log, "", pipe[0]);
    ::close(pipe[0]);
    ::close(pipe[1]);
    EXPECT_EQ(0, cat.error);
    EXPECT_EQ(0, bsdtar.error) << "bsdtar cannot be started (" << std::strerror(bsdtar.error)
                               << "): tools/install-deps.sh installs it";
    if (cat.error == 0)
    {
        Wait(cat.pid);
    }
    return bsdtar.error == 0 ? Wait(bsdtar.pid) : -1;
}

// What a central directory record says of an entry's name, read back from the package's bytes (ZIP application note
// 4.3.12, 4.3.14 to 4.3.16): the readers' spellings are predicted from it.
struct NameRecord
{
    std::string strRaw;
    unsigned nFlags = 0;
    unsigned nVersionMadeBy = 0;
    std::uint32_t nExternal = 0;
    bool bUnicodePath = false;
    bool bExtraFields = false;
};

unsigned Le16At(const std::string& bytes, std::size_t at)
{
    return static_cast<unsigned char>(bytes[at]) |
           (static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8);
}

std::uint32_t Le32At(const std::string& bytes, std::size_t at)
{
    return Le16At(bytes, at) | (static_cast<std::uint32_t>(Le16At(bytes, at + 2)) << 16);
}

std::vector<NameRecord> NameRecords(const std::string& bytes)
{
    std::vector<NameRecord> records;
    const std::size_t end = bytes.rfind(std::string("PK\x05\x06", 4));
    if (end == std::string::npos)
    {
        return records;
    }
    std::size_t count = Le16At(bytes, end + 10);
    std::size_t at = Le32At(bytes, end + 16);
    if (at == 0xFFFFFFFFu && end >= 20)
    {
        const std::size_t end64 = Le32At(bytes, end - 20 + 8);
        count = Le32At(bytes, end64 + 32);
        at = Le32At(bytes, end64 + 48);
    }
    for (std::size_t i = 0; i < count && at + 46 <= bytes.size(); ++i)
    {
        NameRecord record;
        record.nVersionMadeBy = Le16At(bytes, at + 4);
        record.nFlags = Le16At(bytes, at + 8);
        record.nExternal = Le32At(bytes, at + 38);
        const std::size_t nameLength = Le16At(bytes, at + 28);
        const std::size_t extraLength = Le16At(bytes, at + 30);
        record.strRaw = bytes.substr(at + 46, nameLength);
        record.bExtraFields = extraLength > 0;
        for (std::size_t field = at + 46 + nameLength; field + 4 <= at + 46 + nameLength + extraLength;
             field += 4 + Le16At(bytes, field + 2))
        {
            record.bUnicodePath = record.bUnicodePath || Le16At(bytes, field) == 0x7075;
        }
        records.push_back(record);
        at += 46 + nameLength + extraLength + Le16At(bytes, at + 32);
    }
    return records;
}

// The bytes of a name in a single-byte code page as UTF-8, by iconv.
std::string FromCodePage(const std::string& raw, const char* codePage)
{
    iconv_t converter = iconv_open("UTF-8", codePage);
    if (converter == reinterpret_cast<iconv_t>(-1))
    {
        ADD_FAILURE() << "iconv lacks " << codePage;
        return raw;
    }
    std::string out(raw.size() * 4, '\0');
    char* in = const_cast<char*>(raw.data());
    std::size_t inLeft = raw.size();
    char* written = out.data();
    std::size_t outLeft = out.size();
    if (iconv(converter, &in, &inLeft, &written, &outLeft) == static_cast<std::size_t>(-1))
    {
        ADD_FAILURE() << "iconv cannot read a name in " << codePage;
    }
    iconv_close(converter);
    out.resize(out.size() - outLeft);
    return out;
}

constexpr unsigned FlagUtf8 = 1u << 11;

// UTF-8 text in a normal form of Unicode, by GLib.
std::string Normalized(const std::string& text, GNormalizeMode mode)
{
    gchar* normalized = g_utf8_normalize(text.data(), static_cast<gssize>(text.size()), mode);
    const std::string result = normalized != nullptr ? std::string(normalized) : text;
    g_free(normalized);
    return result;
}

// Info-ZIP unzip 6.0 (Debian's) as measured: it converts from the DOS code page by its own table to ISO 8859-1 the
// names made on MS-DOS (but at versions 2.5, 2.6 and 4.0 with Unix attributes), OS/2, and NTFS at version 5.0, with
// the UTF-8 flag or without it, unless the record holds a Unicode Path field, or any extra field under the flag; the
// record decides, whatever the local header holds. Then it drops every byte 0xFF, and from the last part of a file's
// name a ";" followed by nothing but digits (a VMS version), writing a last part "." or ".." as "_" or "__".
// Sixteen bytes to a row, as in a chart of the code page.
// clang-format off
const unsigned char UnzipTable[128] = {
    0xC7, 0xFC, 0xE9, 0xE2, 0xE4, 0xE0, 0xE5, 0xE7, 0xEA, 0xEB, 0xE8, 0xEF, 0xEE, 0xEC, 0xC4, 0xC5,
    0xC9, 0xE6, 0xC6, 0xF4, 0xF6, 0xF2, 0xFB, 0xF9, 0xFF, 0xD6, 0xDC, 0xF8, 0xA3, 0xD8, 0xD7, 0x83,
    0xE1, 0xED, 0xF3, 0xFA, 0xF1, 0xD1, 0xAA, 0xBA, 0xBF, 0xAE, 0xAC, 0xBD, 0xBC, 0xA1, 0xAB, 0xBB,
    0xA6, 0xA6, 0xA6, 0xA6, 0xA6, 0xC1, 0xC2, 0xC0, 0xA9, 0xA6, 0xA6, 0x2B, 0x2B, 0xA2, 0xA5, 0x2B,
    0x2B, 0x2D, 0x2D, 0x2B, 0x2D, 0x2B, 0xE3, 0xC3, 0x2B, 0x2B, 0x2D, 0x2D, 0xA6, 0x2D, 0x2B, 0xA4,
    0xF0, 0xD0, 0xCA, 0xCB, 0xC8, 0x69, 0xCD, 0xCE, 0xCF, 0x2B, 0x2B, 0xA6, 0x5F, 0xA6, 0xCC, 0xAF,
    0xD3, 0xDF, 0xD4, 0xD2, 0xF5, 0xD5, 0xB5, 0xFE, 0xDE, 0xDA, 0xDB, 0xD9, 0xFD, 0xDD, 0xAF, 0xB4,
    0xAD, 0xB1, 0x3D, 0xBE, 0xB6, 0xA7, 0xF7, 0xB8, 0xB0, 0xA8, 0xB7, 0xB9, 0xB3, 0xB2, 0xA6, 0xA0,
};
// clang-format on

bool UnzipConverts(const NameRecord& record)
{
    const unsigned host = record.nVersionMadeBy >> 8;
    const unsigned version = record.nVersionMadeBy & 0xFF;
    const bool unixAttributes = (record.nExternal >> 16) != 0;
    return !record.bUnicodePath && !((record.nFlags & FlagUtf8) != 0 && record.bExtraFields) &&
           ((host == 0 && !(unixAttributes && (version == 25 || version == 26 || version == 40))) || host == 6 ||
            (host == 11 && version == 50));
}

std::string UnzipSpelling(const NameRecord& record)
{
    std::string name = record.strRaw;
    if (UnzipConverts(record))
    {
        for (char& c : name)
        {
            const unsigned char byte = static_cast<unsigned char>(c);
            c = byte >= 0x80 ? static_cast<char>(UnzipTable[byte - 0x80]) : c;
        }
    }
    name.erase(std::remove(name.begin(), name.end(), '\xFF'), name.end());
    if (name.empty() || name.back() == '/')
    {
        return name;
    }
    const std::size_t part = name.rfind('/') + 1;
    const std::size_t semicolon = name.rfind(';');
    if (semicolon != std::string::npos && semicolon >= part &&
        name.find_first_not_of("0123456789", semicolon + 1) == std::string::npos)
    {
        name.erase(semicolon);
    }
    if (name.substr(part) == "." || name.substr(part) == "..")
    {
        name.replace(part, std::string::npos, name.size() - part, '_');
    }
    return name;
}

// libarchive composes a flagged name, each character with the marks right after it as far as they compose, without
// reordering them or decomposing anything (short of NFC, but canonically equivalent); it writes any other name as it
// is.
std::string LibarchiveSpelling(const NameRecord& record)
{
    if ((record.nFlags & FlagUtf8) == 0)
    {
        return record.strRaw;
    }
    glong count = 0;
    gunichar* characters = g_utf8_to_ucs4_fast(record.strRaw.data(), static_cast<glong>(record.strRaw.size()), &count);
    std::vector<gunichar> composed;
    for (glong i = 0; i < count; ++i)
    {
        gunichar both = 0;
        if (!composed.empty() && g_unichar_compose(composed.back(), characters[i], &both))
        {
            composed.back() = both;
        }
        else
        {
            composed.push_back(characters[i]);
        }
    }
    g_free(characters);
    gchar* text = g_ucs4_to_utf8(composed.data(), static_cast<glong>(composed.size()), nullptr, nullptr, nullptr);
    const std::string result = text != nullptr ? std::string(text) : record.strRaw;
    g_free(text);
    return result;
}

struct Reader
{
    const char* name;
    std::function<int(const std::string& package, const std::string& folder, const std::string& password,
                      const std::string& log)>
        extract;
    // How the reader spells a name on disk.
    std::function<std::string(const NameRecord&)> spell;
    // The exit status besides 0 that says it extracted everything, with a warning (-1: none). unzip warns when the
    // local header spells a name otherwise than the directory, and writes it as the directory spells it.
    int warning = -1;
};

// Python is Debian's own, which the install script puts there.
const Reader Readers[] = {
    {"unzip",
     [](const std::string& package, const std::string& folder, const std::string& password, const std::string& log)
     {
         std::vector<std::string> args = {"unzip", "-o", "-q"};
         if (!password.empty())
         {
             args.insert(args.end(), {"-P", password});
         }
         args.insert(args.end(), {package, "-d", folder});
         return Run(args, log);
     },
     UnzipSpelling, 1},
    {"bsdtar from the file",
     [](const std::string& package, const std::string& folder, const std::string& password, const std::string& log)
     {
         std::vector<std::string> args = {"bsdtar", "-xf", package, "-C", folder};
         if (!password.empty())
         {
             args.insert(args.end(), {"--passphrase", password});
         }
         return Run(args, log);
     },
     LibarchiveSpelling, -1},
    {"bsdtar from a pipe", RunFromPipe, LibarchiveSpelling, -1},
    {"7-Zip",
     [](const std::string& package, const std::string& folder, const std::string& password, const std::string& log)
     {
         std::vector<std::string> args = {"7z", "x", "-y", "-bd", "-o" + folder};
         if (!password.empty())
         {
             args.push_back("-p" + password);
         }
         args.push_back(package);
         return Run(args, log);
     },
     // The bytes as they are.
     [](const NameRecord& record) { return record.strRaw; }, -1},
    {"Python's zipfile",
     [](const std::string& package, const std::string& folder, const std::string& password, const std::string& log)
     {
         // extractall() member by member, so that a name too long for the system fails alone.
         return Run({"/usr/bin/python3", "-c",
                     "import errno, sys, zipfile\n"
                     "z, status = zipfile.ZipFile(sys.argv[1]), 0\n"
                     "for member in z.infolist():\n"
                     "    try:\n"
                     "        z.extract(member, sys.argv[2], pwd=sys.argv[3].encode() or None)\n"
                     "    except OSError as e:\n"
                     "        if e.errno != errno.ENAMETOOLONG:\n"
                     "            raise\n"
                     "        print('name too long:', ascii(member.filename), file=sys.stderr)\n"
                     "        status = 3\n"
                     "sys.exit(status)\n",
                     package, folder, password},
                    log);
     },
     // Code page 437 without the flag, even for valid UTF-8.
     [](const NameRecord& record)
     { return (record.nFlags & FlagUtf8) != 0 ? record.strRaw : FromCodePage(record.strRaw, "CP437"); },
     -1},
};

// One entry as the library lists it, with its bytes as it hands them out.
struct Listed
{
    std::string strName;
    Node node;
};

// What the library lists, in the directory's order; an encrypted package is what the library extracts with its
// password (flat packages only).
std::vector<Listed> LibraryListing(const IoTest::ScratchFolder& scratch, const std::string& package,
                                   const std::string& password)
{
    std::vector<Listed> listed;
    const CsList<CString> names = CsZipHelper::ListZipEntries(CString(package));
    Tree extracted;
    if (!password.empty())
    {
        const std::string folder = scratch.PathOf("library");
        std::filesystem::create_directories(folder);
        EXPECT_EQ(0, CsZipHelper::UnzipAllWithPassword(CString(package), CString(folder), CString(password)));
        extracted = TreeOf(folder);
    }
    for (int index = 0; index < names.GetCount(); ++index)
    {
        const std::string name = names[index].Str();
        if (!name.empty() && name.back() == '/')
        {
            listed.push_back({name, Node{'d', ""}});
            continue;
        }
        if (!password.empty())
        {
            const auto found = extracted.find(name);
            listed.push_back({name, found != extracted.end() ? found->second : Node{'?', "(not extracted)"}});
            continue;
        }
        const std::string target = scratch.PathOf("entry");
        const bool read = CsZipHelper::UnzipEntryByIndexToFile(CString(package), index, CString(target), TRUE) == TRUE;
        listed.push_back(
            {name, read ? Node{'f', IoTest::ReadFile(target)} : Node{'?', "(the library does not read it)"}});
        std::filesystem::remove(target);
    }
    return listed;
}

// The tree of files and folders the names make, each entry's node under its name (a name ending in "/" is a folder).
Tree TreeOfNames(const std::vector<std::string>& names, const std::vector<Listed>& listed)
{
    Tree tree;
    for (std::size_t i = 0; i < names.size() && i < listed.size(); ++i)
    {
        const std::string& name = names[i];
        for (std::size_t at = name.find('/'); at != std::string::npos && at + 1 < name.size();
             at = name.find('/', at + 1))
        {
            tree[name.substr(0, at)] = Node{'d', ""};
        }
        tree[!name.empty() && name.back() == '/' ? name.substr(0, name.size() - 1) : name] = listed[i].node;
    }
    return tree;
}

// True when a name has a part that Linux's file systems cannot hold (NAME_MAX, 255 bytes).
bool HasPartOver255Bytes(const std::string& name)
{
    std::size_t start = 0;
    while (start < name.size())
    {
        const std::size_t slash = std::min(name.find('/', start), name.size());
        if (slash - start > 255)
        {
            return true;
        }
        start = slash + 1;
    }
    return false;
}

// A case: how its package is made in the scratch folder (bytes written there, or a tool's output), and what the
// library must do with it: accept it (0), or refuse it with the text of this identifier as its reason. A refusal for
// what a reader makes of the names says shown when the readers here show the harm: one of them loses an entry's bytes
// or writes them where the library lists another entry (the entries' contents, items, must then differ).
struct Case
{
    std::string name;
    std::function<std::string(const IoTest::ScratchFolder&)> make;
    unsigned reason = 0;
    std::string password;
    std::vector<Item> items;
    bool shown = false;
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

Case Bytes(std::string name, std::vector<Item> items, unsigned reason, std::string comment = "",
           std::function<void(ZipBuild::Package&)> change = {})
{
    return {std::move(name),
            [items, comment = std::move(comment), change = std::move(change)](const IoTest::ScratchFolder& scratch)
            {
                ZipBuild::Package package = ZipBuild::Build(items, comment);
                if (change)
                {
                    change(package);
                }
                return scratch.Write("p.isdocx", package.bytes);
            },
            reason, "", std::move(items)};
}

// A refusal whose harm the readers here show.
Case Shown(Case c)
{
    c.shown = true;
    return c;
}

// Files put in a folder of the scratch, then packed there by a tool's argument vector; its output is the package.
Case Tool(std::string name, std::vector<std::pair<std::string, std::string>> files, std::vector<std::string> args,
          std::string output, unsigned reason)
{
    return {std::move(name),
            [files = std::move(files), args = std::move(args),
             output = std::move(output)](const IoTest::ScratchFolder& scratch)
            {
                for (const auto& [path, content] : files)
                {
                    scratch.Write("src/" + path, content);
                }
                EXPECT_EQ(0, Run(args, scratch.PathOf("make.log"), scratch.PathOf("src")))
                    << IoTest::ReadFile(scratch.PathOf("make.log"));
                return scratch.PathOf("src/" + output);
            },
            reason,
            "",
            {}};
}

Case WithPassword(Case c, std::string password)
{
    c.password = std::move(password);
    return c;
}

Item Entry(std::string name, std::string content, std::function<void(Item&)> change = {})
{
    Item item(std::move(name), std::move(content));
    if (change)
    {
        change(item);
    }
    return item;
}

Item Deflated(std::string name, std::string content)
{
    return Entry(std::move(name), std::move(content), [](Item& item) { item.deflate = true; });
}

using Files = std::vector<std::pair<std::string, std::string>>;

// The text converted between two encodings by iconv.
std::string Recode(const std::string& text, const char* from, const char* to)
{
    iconv_t converter = iconv_open(to, from);
    if (converter == reinterpret_cast<iconv_t>(-1))
    {
        ADD_FAILURE() << "iconv lacks " << from << " or " << to;
        return text;
    }
    std::string out(text.size() * 4, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* written = out.data();
    std::size_t outLeft = out.size();
    if (iconv(converter, &in, &inLeft, &written, &outLeft) == static_cast<std::size_t>(-1))
    {
        ADD_FAILURE() << "iconv cannot convert a name from " << from << " to " << to;
    }
    iconv_close(converter);
    out.resize(out.size() - outLeft);
    return out;
}

bool IsAscii(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

const std::string Python = "/usr/bin/python3";
const std::string PythonZip = "import sys, zipfile\n"
                              "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                              "    for name in sys.argv[2:]:\n"
                              "        z.write(name)\n";
// Python's zipfile as it runs on Windows: the same writer, with the system Windows gives it and the mode its stat()
// reports for a file.
const std::string PythonZipOnWindows = "import sys, zipfile\n"
                                       "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                                       "    for name in sys.argv[2:]:\n"
                                       "        info = zipfile.ZipInfo.from_file(name)\n"
                                       "        info.create_system = 0\n"
                                       "        info.external_attr = 0o100666 << 16\n"
                                       "        info.compress_type = zipfile.ZIP_DEFLATED\n"
                                       "        with open(name, 'rb') as f:\n"
                                       "            z.writestr(info, f.read())\n";

// 7-Zip's NTFS field (0x000A) of a Windows file's three times.
const std::string NtfsTimes = ZipBuild::ExtraField(
    0x000A, ZipBuild::Le32(0) + ZipBuild::Le16(1) + ZipBuild::Le16(24) + ZipBuild::Le64(0x01DA5F3C7A2B4C00ull) +
                ZipBuild::Le64(0x01DA5F3C7A2B4C00ull) + ZipBuild::Le64(0x01DA5F3C7A2B4C00ull));

// How one producer writes an entry of a file: its name (UTF-8, "/" between folders) and bytes.
using Writer = std::function<Item(const std::string& name, const std::string& content)>;

Item Written(const std::string& name, const std::string& content, unsigned flags, unsigned madeBy,
             std::uint32_t external, Descriptor descriptor = Descriptor::None)
{
    Item item(name, content);
    item.deflate = true;
    item.flags = flags;
    item.versionMadeBy = madeBy;
    item.versionNeeded = 20;
    item.external = external;
    item.descriptor = descriptor;
    return item;
}

// The name in the OEM code page of Czech and Slovak Windows, as their tools write it without the UTF-8 flag.
std::string Oem852(const std::string& name)
{
    return IsAscii(name) ? name : Recode(name, "UTF-8", "CP852");
}

// The producers whose headers are written here as they write them (ZIP application note 4.3.7, 4.3.12): Java's as
// measured with Java 17, the others' from what they are known to write. Each made on MS-DOS (host 0) but macOS's.
struct Producer
{
    const char* name;
    Writer write;
    // It writes a Czech name in the OEM code page, where the library does not find it under its Czech spelling.
    bool oem = false;
};
const Producer Writers[] = {
    // The UTF-8 flag on every name, deflated behind a signed data descriptor, no attributes, no extra field.
    {"Java 17's ZipOutputStream", [](const std::string& name, const std::string& content)
     { return Written(name, content, FlagUtf8, 20, 0, Descriptor::Signed); }},
    // The flag only on a name past ASCII, sizes in the local header (a file it can seek in).
    {".NET's ZipArchive on Windows", [](const std::string& name, const std::string& content)
     { return Written(name, content, IsAscii(name) ? 0 : FlagUtf8, 20, 0); }},
    // Version 6.3, the archive attribute, its NTFS times in the directory alone.
    {"7-Zip on Windows with UTF-8 names",
     [](const std::string& name, const std::string& content)
     {
         Item item = Written(name, content, IsAscii(name) ? 0 : FlagUtf8, 63, 0x20);
         item.centralExtra = NtfsTimes;
         return item;
     }},
    // By default a name the OEM code page holds is written in it, without the flag.
    {"7-Zip on Czech Windows",
     [](const std::string& name, const std::string& content)
     {
         Item item = Written(Oem852(name), content, 0, 63, 0x20);
         item.centralExtra = NtfsTimes;
         return item;
     },
     true},
    {"Windows Explorer's compressed folder in Czech",
     [](const std::string& name, const std::string& content) { return Written(Oem852(name), content, 0, 20, 0x20); },
     true},
};

// macOS Archive Utility: names decomposed (NFD) and not flagged, made by 2.1 on Unix, deflated behind signed data
// descriptors, the Unix mode, its extended time and Unix owner fields; every folder gets an entry, and each file an
// AppleDouble companion "._name" under "__MACOSX/" after the files.
std::vector<Item> MacOsEntries(const Files& files)
{
    const std::string ut =
        ZipBuild::ExtraField(0x5455, std::string(1, '\x03') + ZipBuild::Le32(0x65F0A000) + ZipBuild::Le32(0x65F0A000));
    const std::string utCentral = ZipBuild::ExtraField(0x5455, std::string(1, '\x03') + ZipBuild::Le32(0x65F0A000));
    const std::string ux = ZipBuild::ExtraField(0x7875, std::string("\x01\x04", 2) + ZipBuild::Le32(501) +
                                                            std::string(1, '\x04') + ZipBuild::Le32(20));
    const std::string appleDouble = std::string("\x00\x05\x16\x07\x00\x02\x00\x00", 8) + "Mac OS X        " +
                                    std::string("\x00\x01\x00\x00\x00\x09\x00\x00\x00\x32\x00\x00\x00\x20", 14) +
                                    std::string(32, '\0');
    std::vector<Item> items;
    std::vector<std::string> folders;
    const auto add = [&](const std::string& name, const std::string& content, bool folder)
    {
        const std::string nfd = Normalized(name, G_NORMALIZE_NFD);
        Item item = folder ? Item(nfd, "")
                           : Written(nfd, content, 0, (3u << 8) | 21, (S_IFREG | 0644u) << 16, Descriptor::Signed);
        if (folder)
        {
            item.versionMadeBy = (3u << 8) | 21;
            item.flags = 0;
            item.external = ((S_IFDIR | 0755u) << 16) | 0x10;
        }
        item.localExtra = ut + ux;
        item.centralExtra = utCentral + ux;
        items.push_back(item);
    };
    const auto addFolders = [&](const std::string& path)
    {
        for (std::size_t at = path.find('/'); at != std::string::npos; at = path.find('/', at + 1))
        {
            const std::string folder = path.substr(0, at + 1);
            if (std::find(folders.begin(), folders.end(), folder) == folders.end())
            {
                folders.push_back(folder);
                add(folder, "", true);
            }
        }
    };
    for (const auto& [name, content] : files)
    {
        addFolders(name);
        add(name, content, false);
    }
    for (const auto& [name, content] : files)
    {
        const std::size_t slash = name.rfind('/');
        const std::string companion = "__MACOSX/" +
                                      (slash == std::string::npos ? std::string() : name.substr(0, slash + 1)) + "._" +
                                      name.substr(slash == std::string::npos ? 0 : slash + 1);
        addFolders(companion);
        add(companion, appleDouble, false);
    }
    return items;
}

// The packages real producers make of the files: the tools Debian has, run here (Info-ZIP zip 3.0 as Linux's default
// with and without -UN=UTF8, 7-Zip, bsdtar, Python's zipfile on Linux and as on Windows), and the others' headers.
// Each case expects reason, those that write Czech names in the OEM code page oemReason.
std::vector<Case> ProducerCases(const std::string& what, const Files& files, unsigned reason = 0,
                                unsigned oemReason = 0)
{
    std::vector<std::string> names;
    std::vector<std::string> tops;
    for (const auto& [name, content] : files)
    {
        names.push_back(name);
        const std::string top = name.substr(0, name.find('/'));
        if (std::find(tops.begin(), tops.end(), top) == tops.end())
        {
            tops.push_back(top);
        }
    }
    const auto with = [](std::vector<std::string> args, const std::vector<std::string>& more)
    {
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    std::vector<Case> cases = {
        Tool(what + " by zip", files, {"zip", "-q", "-r", "p.isdocx", "."}, "p.isdocx", reason),
        Tool(what + " by zip -UN=UTF8", files, {"zip", "-q", "-r", "-UN=UTF8", "p.isdocx", "."}, "p.isdocx", reason),
        Tool(what + " by 7-Zip on Linux", files, with({"7z", "a", "-tzip", "-bd", "p.isdocx"}, tops), "p.isdocx",
             reason),
        Tool(what + " by bsdtar", files, with({"bsdtar", "--format", "zip", "-cf", "p.isdocx"}, tops), "p.isdocx",
             reason),
        Tool(what + " by Python's zipfile", files, with({Python, "-c", PythonZip, "p.isdocx"}, names), "p.isdocx",
             reason),
        Tool(what + " by Python's zipfile on Windows", files,
             with({Python, "-c", PythonZipOnWindows, "p.isdocx"}, names), "p.isdocx", reason),
        Bytes(what + " by macOS Archive Utility", MacOsEntries(files), reason),
    };
    for (const Producer& producer : Writers)
    {
        std::vector<Item> items;
        for (const auto& [name, content] : files)
        {
            items.push_back(producer.write(name, content));
        }
        cases.push_back(Bytes(what + " by " + producer.name, items, producer.oem ? oemReason : reason));
    }
    return cases;
}

// The reasons' texts (resources/fakturon), by what they say.
enum Reason : unsigned
{
    Accepted = 0,
    EndNotLast = 1721,
    DirectoryEnd = 1726,
    DuplicateName = 1735,
    BytesBetween = 1738,
    ControlCharacter = 1740,
    NotPlainPath = 1741,
    NameNotUtf8 = 1743,
    NameTooLong = 1759,
    UnicodePath = 1745,
    NamesMeet = 1762,
    NameOfAnother = 1763,
    NameElsewhere = 1764,
    MainElsewhere = 1765,
    ExtraAttributes = 1746,
    SpecialFile = 1747,
    FolderAttributes = 1748,
    FolderWithData = 1749,
    FolderAndFile = 1750,
    VolumeLabel = 1767,
    StrongEncryption = 1751,
    UnknownFlags = 1752,
    UnknownMethod = 1753,
    NewerVersion = 1754,
    StoredWithDescriptor = 1755,
    UnzipStops = 1769,
    StreamEndsEarly = 1756,
    StreamDamaged = 1757,
    SizeOrCrc = 1758
};

std::vector<Case> Cases()
{
    const Item main(MainName, Main);
    const Item attachment("prilohy/a.txt", std::string(3000, 'a'));
    const auto withExternal = [](std::uint32_t external, unsigned madeBy = ZipBuild::HostUnix | 45)
    {
        return [external, madeBy](Item& item)
        {
            item.external = external;
            item.versionMadeBy = madeBy;
        };
    };
    const auto withFlags = [](unsigned flags) { return [flags](Item& item) { item.flags = flags; }; };
    const auto mode = [](unsigned value) { return static_cast<std::uint32_t>(value) << 16; };
    // Info-ZIP's experimental "xl" field (0x6c78): a bitmap, then the version made by and external attributes.
    const auto xl = [](std::uint32_t external)
    {
        return ZipBuild::ExtraField(0x6c78, std::string(1, '\x05') + ZipBuild::Le16(ZipBuild::HostUnix | 20) +
                                                ZipBuild::Le32(external));
    };
    // A deflated stream that ends three bytes in, the rest of its compressed size holding another main document.
    const std::string early = ZipBuild::RawDeflate("xyz") + ZipBuild::LocalEntry(MainName, Other);
    // Stored bytes that hold a data descriptor of their first four bytes, then another main document.
    const std::string fake = "junk" + ZipBuild::Le32(0x08074b50) + ZipBuild::Le32(ZipBuild::Crc("junk")) +
                             ZipBuild::Le32(4) + ZipBuild::Le32(4) + ZipBuild::LocalEntry(MainName, Other);
    std::string longPath;
    for (char part = 'a'; part < 'f'; ++part)
    {
        longPath += std::string(200, part) + "/";
    }
    // A part of that many letters "ř", two bytes each.
    const auto czechPart = [](int letters)
    {
        std::string part;
        for (int i = 0; i < letters; ++i)
        {
            part += "\xC5\x99";
        }
        return part;
    };
    std::string deepPath;
    for (int depth = 0; depth < 400; ++depth)
    {
        deepPath += "a/";
    }
    const std::string czech = "P\xC5\x99\xC3\xADloha \xC4\x8D. 1.pdf";
    const std::string nfd = "Pr\xCC\x8Ci\xCC\x81loha.pdf";
    const std::string nfc = "P\xC5\x99\xC3\xADloha.pdf";
    const Files files = {{MainName, Main}, {czech, "%PDF-1.4 attachment"}, {"prilohy/a.txt", std::string(3000, 'a')}};
    const Files asciiFiles = {{MainName, Main}, {"prilohy/a.txt", std::string(3000, 'a')}};

    std::vector<Case> cases = {
        // Forms every reader reads alike.
        Bytes("stored and deflated", {main, Deflated("a.txt", std::string(5000, 'x'))}, Accepted),
        Bytes("data descriptors with and without their signature",
              {Entry(MainName, Main, [](Item& i) { i.deflate = true, i.descriptor = Descriptor::Signed; }),
               Entry("b.txt", "bbbb", [](Item& i) { i.deflate = true, i.descriptor = Descriptor::Unsigned; })},
              Accepted),
        Bytes("zip64 sizes and data descriptor",
              {Entry(MainName, Main, [](Item& i) { i.deflate = true, i.zip64 = true; }),
               Entry("b.txt", "bbbb",
                     [](Item& i) { i.deflate = true, i.zip64 = true, i.descriptor = Descriptor::Signed; })},
              Accepted),
        Bytes("folder entries and nested names",
              {Entry("prilohy/", "", withExternal(ZipBuild::Folder)), attachment, main}, Accepted),
        Bytes("deflated folder entries with data descriptors, MS-DOS attributes",
              {Entry("prilohy/", "",
                     [](Item& i)
                     {
                         i.deflate = true, i.descriptor = Descriptor::Signed;
                         i.versionMadeBy = 20, i.external = 0x10;
                     }),
               Entry("prilohy/a.txt", "aaa",
                     [](Item& i)
                     {
                         i.deflate = true, i.descriptor = Descriptor::Signed;
                         i.versionMadeBy = 20, i.external = 0x20;
                     }),
               main},
              Accepted),
        Bytes("names marked as UTF-8", {main, Item(czech, "pdf")}, Accepted),
        Bytes("names marked as UTF-8 from Windows NT", {main, Entry(czech, "pdf", withExternal(0x20, (10 << 8) | 20))},
              Accepted),
        Bytes("names marked as UTF-8 from MS-DOS", {main, Entry(czech, "pdf", withExternal(0x20, 20))}, Accepted),
        Bytes("names marked as UTF-8 from OS/2", {main, Entry(czech, "pdf", withExternal(0x20, (6 << 8) | 20))},
              Accepted),
        Bytes("a zip64 field in the local header that nothing escapes to",
              {Entry(MainName, Main,
                     [](Item& i) {
                         i.localExtra = ZipBuild::ExtraField(1, ZipBuild::Le64(i.content.size()) +
                                                                    ZipBuild::Le64(i.content.size()));
                     })},
              Accepted),
        Bytes("the directory in another order than the entries", {main, attachment}, Accepted, "",
              [](ZipBuild::Package& p)
              {
                  const std::string first = p.bytes.substr(p.central[0], p.central[1] - p.central[0]);
                  const std::string second = p.bytes.substr(p.central[1], p.end - p.central[1]);
                  p.bytes.replace(p.central[0], first.size() + second.size(), second + first);
              }),
        Bytes("Unix mode without a file type", {Entry(MainName, Main, withExternal(mode(0644)))}, Accepted),
        Bytes("signs Windows forbids but the colon", {main, Item("x a*c?<d>|\"e.txt", "x")}, Accepted),
        Bytes("Unicode Path field repeating the name",
              {Entry(czech, "pdf",
                     [&](Item& i)
                     {
                         i.centralExtra = ZipBuild::UnicodePath(czech, czech);
                         i.localExtra = i.centralExtra;
                     }),
               main},
              Accepted),
        Bytes("Unicode Comment field",
              {Entry(MainName, Main,
                     [](Item& i) {
                         i.centralExtra =
                             ZipBuild::ExtraField(0x6375, std::string(1, '\x01') + ZipBuild::Le32(0) + "comment");
                     })},
              Accepted),
        Bytes("archive comment holding a local header signature", {main}, Accepted, "PK\x03\x04 comment"),
        {"traditional encryption with its password",
         [](const IoTest::ScratchFolder& scratch)
         {
             std::unique_ptr<BYTE[]> archive;
             LONG length = 0;
             EXPECT_EQ(TRUE, CsZipHelper::ZipMemoryToMemory(reinterpret_cast<const BYTE*>(Main.data()),
                                                            static_cast<LONG>(Main.size()), "heslo", archive, length,
                                                            CString(MainName)));
             return scratch.Write("p.isdocx", std::string(reinterpret_cast<const char*>(archive.get()),
                                                          static_cast<std::size_t>(length)));
         },
         Accepted,
         "heslo",
         {}},
        {"made by the library",
         [files](const IoTest::ScratchFolder& scratch)
         {
             CArray<ts_ZipFileDef> list;
             for (const auto& [path, content] : files)
             {
                 list.Add(ts_ZipFileDef{CString(scratch.Write("in/" + path, content)), CString(path)});
             }
             EXPECT_EQ(TRUE, CsZipHelper::CreateZipFromFileList(list, CString(scratch.PathOf("p.isdocx")), TRUE));
             return scratch.PathOf("p.isdocx");
         },
         Accepted,
         "",
         {}},
        {"the sample package",
         [](const IoTest::ScratchFolder&) { return IoTest::SamplePath("node-isdoc-pdf_test000.isdocx"); },
         Accepted,
         "",
         {}},
        WithPassword(Tool("made by zip with a password", asciiFiles, {"zip", "-q", "-P", "heslo", "p.isdocx", MainName},
                          "p.isdocx", Accepted),
                     "heslo"),

        // Another name than the header's.
        Bytes("Unicode Path field naming another entry",
              {Entry(MainName, Main,
                     [](Item& i)
                     {
                         i.centralExtra = ZipBuild::UnicodePath("GV-1_2021.isdoc", MainName);
                         i.localExtra = i.centralExtra;
                     }),
               Item("GV-1_2021.isdoc", Other)},
              UnicodePath),
        Bytes("Unicode Path field without the UTF-8 flag",
              {Entry(MainName, Main,
                     [](Item& i)
                     {
                         i.flags = 0;
                         i.centralExtra = ZipBuild::UnicodePath("GV-1_2021.isdoc", MainName);
                         i.localExtra = i.centralExtra;
                     })},
              UnicodePath),
        Bytes("Unicode Path field in the local header only",
              {Entry(MainName, Main, [](Item& i) { i.localExtra = ZipBuild::UnicodePath("GV.isdoc", MainName); })},
              UnicodePath),
        Bytes("Unicode Path field in the directory only",
              {Entry(MainName, Main, [](Item& i) { i.centralExtra = ZipBuild::UnicodePath("GV.isdoc", MainName); })},
              UnicodePath),
        Bytes("Unicode Path field of version 2",
              {Entry(MainName, Main, [](Item& i) { i.localExtra = ZipBuild::UnicodePath("GV.isdoc", MainName, 2); })},
              UnicodePath),
        Bytes("Unicode Path field with the CRC-32 of another name",
              {Entry(MainName, Main, [](Item& i) { i.localExtra = ZipBuild::UnicodePath("GV.isdoc", "x"); })},
              UnicodePath),

        // Names other readers write elsewhere, or to one file.
        Bytes("a leading dot part beside the plain name", {main, Item("./" + MainName, Other)}, NotPlainPath),
        Bytes("a leading slash beside the plain name", {Item("/" + MainName, Other), main}, NotPlainPath),
        Bytes("a dot-dot part beside the plain name", {main, Item("x/../" + MainName, Other)}, NotPlainPath),
        Bytes("a leading dot-dot part", {Item("../" + MainName, Main)}, NotPlainPath),
        Bytes("an empty part", {Item("prilohy//" + MainName, Main)}, NotPlainPath),
        Bytes("a dot part", {Item("prilohy/./" + MainName, Main)}, NotPlainPath),
        Bytes("a backslash", {main, Item("prilohy\\a.txt", "x")}, NotPlainPath),
        Bytes("a backslash from MS-DOS", {main, Entry("prilohy\\a.txt", "x", withExternal(0x20, 20))}, NotPlainPath),
        Bytes("a drive letter", {main, Item("c:a.txt", "x")}, NotPlainPath),
        Bytes("an empty name", {main, Item("", "x")}, NotPlainPath),
        Tool("made by bsdtar from .", asciiFiles, {"bsdtar", "--format", "zip", "-cf", "../p.isdocx", "."},
             "../p.isdocx", NotPlainPath),
        Bytes("a folder entry and a file of one name",
              {Entry("prilohy/", "", withExternal(ZipBuild::Folder)), Item("prilohy", Other), main}, FolderAndFile),
        Bytes("a file and a file inside it", {main, Item("prilohy", "x"), attachment}, FolderAndFile),
        Bytes("a file and a file 400 folders inside it",
              {main, Item("prilohy", "x"), Item("prilohy/" + deepPath + "a.pdf", "y")}, FolderAndFile),
        Bytes("a file beside names that begin as it does",
              {main, Item("prilohy", "x"), Item("prilohy-2/a.txt", "y"), Item("prilohy0/a.txt", "z")}, Accepted),
        Bytes("a decomposed name alone", {main, Item(nfd, "pdf")}, Accepted),
        Bytes("a compatibility character", {main, Item("\xE2\x84\xAB.pdf", "pdf")}, Accepted),
        Bytes("composed and decomposed spellings of one name", {main, Item(nfc, "one"), Item(nfd, "two")},
              DuplicateName),
        Bytes("two spellings of one name by case", {main, Item("A.txt", "one"), Item("a.txt", "two")}, DuplicateName),
        // Every script a case-insensitive file system folds: NTFS by its upper case, APFS and HFS+ by the full
        // folding, either of which joins the two names.
        Bytes("Cyrillic twins of the main document",
              {Item("faktura-\xD0\x96.isdoc", Main), Item("faktura-\xD0\xB6.isdoc", Other)}, DuplicateName),
        Bytes("Cyrillic twins of an attachment",
              {main, Item("\xD0\xA1\xD1\x87\xD1\x91\xD1\x82.pdf", "one"),
               Item("\xD0\xA1\xD0\xA7\xD0\x81\xD0\xA2.pdf", "two")},
              DuplicateName),
        Bytes("Cyrillic twins of a folder",
              {main, Item("\xD0\xA1\xD1\x87\xD0\xB5\xD1\x82\xD0\xB0/a.pdf", "one"),
               Item("\xD0\xA1\xD0\xA7\xD0\x95\xD0\xA2\xD0\x90/b.pdf", "two"),
               Item("\xD0\xA1\xD0\xA7\xD0\x95\xD0\xA2\xD0\x90/a.pdf", "three")},
              DuplicateName),
        Bytes("a file and a folder of one fold",
              {main, Item("\xD0\xA1\xD1\x87\xD0\xB5\xD1\x82\xD0\xB0", "one"),
               Item("\xD0\xA1\xD0\xA7\xD0\x95\xD0\xA2\xD0\x90/a.pdf", "two")},
              FolderAndFile),
        Bytes("Greek final sigma and sigma",
              {main, Item("\xCE\xBB\xCE\xBF\xCE\xB3\xCE\xBF\xCF\x82.pdf", "one"),
               Item("\xCE\xBB\xCE\xBF\xCE\xB3\xCE\xBF\xCF\x83.pdf", "two")},
              DuplicateName),
        Bytes("Greek final sigma and capital sigma",
              {main, Item("\xCE\xBB\xCE\xBF\xCE\xB3\xCE\xBF\xCF\x82.pdf", "one"),
               Item("\xCE\x9B\xCE\x9F\xCE\x93\xCE\x9F\xCE\xA3.pdf", "two")},
              DuplicateName),
        Bytes("Armenian twins",
              {main, Item("\xD5\x80\xD5\xA1\xD5\xB7\xD5\xAB\xD5\xBE.pdf", "one"),
               Item("\xD5\x80\xD4\xB1\xD5\x87\xD4\xBB\xD5\x8E.pdf", "two")},
              DuplicateName),
        Bytes("fullwidth twins",
              {main, Item("\xEF\xBD\x86\xEF\xBD\x81.pdf", "one"), Item("\xEF\xBC\xA6\xEF\xBC\xA1.pdf", "two")},
              DuplicateName),
        Bytes("Latin Extended-B twins", {main, Item("\xC7\x86ungla.pdf", "one"), Item("\xC7\x84ungla.pdf", "two")},
              DuplicateName),
        Bytes("a titlecase digraph beside its capital",
              {main, Item("\xC7\x85ungla.pdf", "one"), Item("\xC7\x84ungla.pdf", "two")}, DuplicateName),
        Bytes("Roman numeral twins",
              {main, Item("p\xC5\x99\xC3\xADloha \xE2\x85\xB0.pdf", "one"),
               Item("p\xC5\x99\xC3\xADloha \xE2\x85\xA0.pdf", "two")},
              DuplicateName),
        Bytes("circled letter twins", {main, Item("\xE2\x93\x90.pdf", "one"), Item("\xE2\x92\xB6.pdf", "two")},
              DuplicateName),
        Bytes("a Czech name in capitals", {main, Item(nfc, "one"), Item("P\xC5\x98\xC3\x8DLOHA.PDF", "two")},
              DuplicateName),
        Bytes("a sharp s beside ss, one name on macOS",
              {main,
               Item("Stra\xC3\x9F"
                    "e.pdf",
                    "one"),
               Item("STRASSE.pdf", "two")},
              DuplicateName),
        Bytes("letters of these scripts that no file system takes for one",
              {main, Item("\xD0\xA1\xD1\x87\xD1\x91\xD1\x82.pdf", "one"),
               Item("\xD0\xA1\xD1\x87\xD0\xB5\xD1\x82.pdf", "two"), Item("\xEF\xBC\xA6.pdf", "three"),
               Item("F.pdf", "four"), Item("\xE2\x85\xB0.pdf", "five"), Item("i.pdf", "six"),
               Item("\xCF\x82/a.pdf", "seven")},
              Accepted),
        Bytes("a name part of 256 bytes", {main, Item(std::string(252, 'a') + ".pdf", "x")}, NameTooLong),
        Bytes("a name of 1025 bytes in short parts", {main, Item(longPath + std::string(16, 'f') + ".pdf", "x")},
              NameTooLong),
        Bytes("a control character",
              {main, Item("a\x01"
                          "b.txt",
                          "x")},
              ControlCharacter),
        Bytes("a tab", {main, Item("a\tb.txt", "x")}, ControlCharacter),
        Bytes("a delete character",
              {main, Item("a\x7F"
                          "b.txt",
                          "x")},
              ControlCharacter),

        // Names read as UTF-8 without the flag, or in code page 437; bytes that are no UTF-8 under the flag.
        Bytes("UTF-8 bytes without the UTF-8 flag", {main, Entry(czech, "pdf", withFlags(0))}, Accepted),
        Bytes("code page 437 without the UTF-8 flag", {main, Entry("P\x9Aloha.pdf", "pdf", withFlags(0))}, Accepted),
        Bytes("one name with the flag and without it", {main, Item(czech, "one"), Entry(czech, "two", withFlags(0))},
              DuplicateName),
        Bytes("a name in code page 437 and the same letters in UTF-8",
              {main, Entry("P\x9Aloha.pdf", "one", withFlags(0)), Item("P\xC3\x9Cloha.pdf", "two")}, DuplicateName),
        // Parts are as long as NTFS counts them, in UTF-16 units: Linux, which takes 255 bytes, fails to write a
        // longer one and is led nowhere.
        Bytes("a name in code page 437 of 104 characters, 304 bytes as UTF-8",
              {main, Entry(std::string(100, '\xC5') + ".pdf", "pdf", withFlags(0))}, Accepted),
        Bytes("a Czech name part of 204 characters, 404 bytes", {main, Item(czechPart(200) + ".pdf", "pdf")}, Accepted),
        Bytes("a name part of 256 characters, one past the units NTFS takes",
              {main, Item(czechPart(252) + ".pdf", "pdf")}, NameTooLong),
        Bytes("a Unicode Path field repeating a name in code page 437",
              {main, Entry("P\x9Aloha.pdf", "pdf",
                           [](Item& i)
                           {
                               i.flags = 0;
                               i.centralExtra = ZipBuild::UnicodePath(i.name, i.name);
                           })},
              UnicodePath),
        Bytes("no UTF-8 under the UTF-8 flag", {main, Item("P\xFFloha.pdf", "pdf")}, NameNotUtf8),
        Bytes("a surrogate under the UTF-8 flag", {main, Item("P\xED\xA0\x80loha.pdf", "pdf")}, NameNotUtf8),
        Bytes("an overlong form under the UTF-8 flag", {main, Item("P\xC0\xAFloha.pdf", "pdf")}, NameNotUtf8),

        // Other kinds of file.
        Bytes("a symbolic link", {main, Entry("a.pdf", "/etc/passwd", withExternal(mode(S_IFLNK | 0777)))},
              SpecialFile),
        Bytes("a symbolic link from MS-DOS",
              {main, Entry("a.pdf", "/etc/passwd", withExternal(mode(S_IFLNK | 0777) | 0x8020, 20))}, SpecialFile),
        Bytes("a FIFO", {main, Entry("a.pdf", "", withExternal(mode(S_IFIFO | 0644)))}, SpecialFile),
        Bytes("a device", {main, Entry("a.pdf", "", withExternal(mode(S_IFCHR | 0644)))}, SpecialFile),
        Bytes("a socket", {main, Entry("a.pdf", "x", withExternal(mode(S_IFSOCK | 0644)))}, SpecialFile),
        Bytes("a set-user-ID program", {main, Entry("a.pdf", "x", withExternal(mode(S_IFREG | S_ISUID | 0755)))},
              SpecialFile),
        Bytes("a Windows reparse point", {main, Entry("a.pdf", "/etc/passwd", withExternal(0x400, 20))}, SpecialFile),
        Bytes("a folder's mode on a file's name", {main, Entry("a.pdf", "x", withExternal(mode(S_IFDIR | 0755)))},
              FolderAttributes),
        Bytes("an MS-DOS folder attribute on a file's name", {main, Entry("a.pdf", "x", withExternal(0x10, 20))},
              FolderAttributes),
        Bytes("an xl field making a link in the local header",
              {main, Entry("a.pdf", "/etc/passwd", [&](Item& i) { i.localExtra = xl(mode(S_IFLNK | 0777)); })},
              ExtraAttributes),
        Bytes("an xl field making a link in the directory",
              {main, Entry("a.pdf", "/etc/passwd", [&](Item& i) { i.centralExtra = xl(mode(S_IFLNK | 0777)); })},
              ExtraAttributes),
        Bytes("a folder entry holding data", {main, Entry("prilohy/", "x", withExternal(ZipBuild::Folder))},
              FolderWithData),

        // Flags, methods and versions that readers take differently.
        Bytes("strong encryption", {main, Entry("a.pdf", "x", withFlags(ZipBuild::FlagUtf8 | 0x41))}, StrongEncryption),
        Bytes("strong encryption without encryption", {main, Entry("a.pdf", "x", withFlags(ZipBuild::FlagUtf8 | 0x40))},
              StrongEncryption),
        Bytes("strong encryption in the local header only",
              {main, Entry("a.pdf", "x", [](Item& i) { i.localFlags = ZipBuild::FlagUtf8 | 0x40; })}, StrongEncryption),
        Bytes("an encrypted directory", {main, Entry("a.pdf", "x", withFlags(ZipBuild::FlagUtf8 | 0x2000))},
              UnknownFlags),
        Bytes("patched data", {main, Entry("a.pdf", "x", withFlags(ZipBuild::FlagUtf8 | 0x20))}, UnknownFlags),
        Bytes("reserved flags", {main, Entry("a.pdf", "x", withFlags(ZipBuild::FlagUtf8 | 0xD010))}, UnknownFlags),
        Bytes("Deflate64",
              {main, Entry("a.pdf", "xyz", [](Item& i) { i.data = ZipBuild::RawDeflate("xyz"), i.method = 9; })},
              UnknownMethod),
        Bytes("bzip2", {main, Entry("a.pdf", "xyz", [](Item& i) { i.method = 12; })}, UnknownMethod),
        Bytes("version 6.3 needed", {main, Entry("a.pdf", "x", [](Item& i) { i.versionNeeded = 63; })}, NewerVersion),

        // Streams that end elsewhere for a reader that follows them.
        Bytes("a stored entry with a data descriptor holding another main document",
              {Entry("a.bin", fake, [](Item& i) { i.descriptor = Descriptor::Signed; }), main}, StoredWithDescriptor),
        Bytes("a stored entry with a signed data descriptor",
              {Entry("a.bin", "hello", [](Item& i) { i.descriptor = Descriptor::Signed; }), main}, Accepted),
        Bytes("a stored entry with an unsigned data descriptor",
              {Entry("a.bin", "hello", [](Item& i) { i.descriptor = Descriptor::Unsigned; }), main},
              StoredWithDescriptor),
        Bytes("a deflated stream ending before its size, another main document after it",
              {main, Entry("x.bin", "xyz", [&](Item& i) { i.deflate = true, i.data = early; })}, StreamEndsEarly),
        Bytes("the same with a data descriptor",
              {main, Entry("x.bin", "xyz",
                           [&](Item& i) { i.deflate = true, i.data = early, i.descriptor = Descriptor::Signed; })},
              StreamEndsEarly),
        Bytes("a deflated stream cut short",
              {main, Entry("x.bin", std::string(4000, 'x') + "y",
                           [](Item& i)
                           {
                               const std::string whole = ZipBuild::RawDeflate(i.content);
                               i.deflate = true, i.data = whole.substr(0, whole.size() - 2);
                           })},
              StreamDamaged),
        Bytes("a stored entry of another CRC-32", {main, Entry("x.bin", "xyz", [](Item& i) { i.data = "xyw"; })},
              SizeOrCrc),
        Bytes("a deflated entry of another size",
              {main, Entry("x.bin", "xyz", [](Item& i) { i.deflate = true, i.data = ZipBuild::RawDeflate("xyzz"); })},
              SizeOrCrc),

        // Bytes no entry holds.
        Bytes("another main document before the first entry",
              {Entry(MainName, Main, [](Item& i) { i.before = ZipBuild::LocalEntry(MainName, Other); })}, BytesBetween),
        Bytes("bytes between entries", {main, Entry("a.txt", "x", [](Item& i) { i.before = "gap"; })}, BytesBetween),
        Bytes("an end record in the comment", {main}, DirectoryEnd, "",
              [](ZipBuild::Package& p)
              {
                  const std::string end = p.bytes.substr(p.end, 22);
                  ZipBuild::Put16(p.bytes, p.end + 20, 22);
                  p.bytes += end;
              }),
        Bytes("an end record's signature in the comment", {main}, EndNotLast, std::string("PK\x05\x06", 4)),
    };
    // A name that one reader cannot write, which leads it nowhere.
    cases.push_back(Tool("a name of 169 Czech characters by zip", {{MainName, Main}, {LongName(), "%PDF-1.4 long"}},
                         {"zip", "-q", "-r", "p.isdocx", "."}, "p.isdocx", Accepted));
    // The packages real producers make, with a Czech name, a folder and the invoice.
    for (Case& c : ProducerCases("an invoice, a delivery note and a folder",
                                 {{MainName, Main}, {Delivery, "%PDF-1.4 delivery note"}, {"prilohy/a.txt", "aaa"}}))
    {
        cases.push_back(std::move(c));
    }

    // Names some reader spells into one place or another entry's, and their neighbours that spell apart. unzip's
    // table from the DOS code page makes "+¦" of the UTF-8 bytes of both "ó" and "ų"; which systems and versions it
    // converts is its model's (UnzipConverts), proved by unzip itself either way: an accepted package is extracted
    // as predicted, a refused one loses an entry.
    const std::string o = "\xC3\xB3";
    const std::string u = "\xC5\xB3";
    const auto madeBy = [](unsigned host, unsigned version, std::uint32_t external, unsigned flags)
    {
        return [=](Item& i)
        {
            i.versionMadeBy = (host << 8) | version;
            i.external = external;
            i.flags = flags;
        };
    };
    const auto pair = [&](const std::string& what, unsigned host, unsigned version, std::uint32_t external,
                          unsigned flags, std::function<void(Item&)> more = {})
    {
        std::vector<Item> items = {main,
                                   Entry(o + ".pdf", "the listed attachment", madeBy(host, version, external, flags)),
                                   Entry(u + ".pdf", "another attachment", madeBy(host, version, external, flags))};
        NameRecord record;
        record.nVersionMadeBy = (host << 8) | version;
        record.nExternal = external;
        record.nFlags = flags;
        if (more)
        {
            more(items[1]);
            more(items[2]);
            record.bUnicodePath = true;
        }
        Case c = Bytes("\xC3\xB3.pdf beside \xC5\xB3.pdf " + what, items, UnzipConverts(record) ? NamesMeet : Accepted);
        c.shown = c.reason != Accepted;
        return c;
    };
    const std::string manifest = "<?xml version=\"1.0\"?><manifest xmlns=\"http://isdoc.cz/namespace/2013/manifest\">"
                                 "<maindocument filename=\"" +
                                 o + ".isdoc\"/></manifest>";
    cases.push_back(
        Shown(Bytes("the manifest's \xC3\xB3.isdoc beside an unlisted \xC5\xB3.isdoc from NTFS at 5.0",
                    {Item("manifest.xml", manifest), Entry(o + ".isdoc", Main, madeBy(11, 50, 0x20, FlagUtf8)),
                     Entry(u + ".isdoc", Other, madeBy(11, 50, 0x20, FlagUtf8))},
                    NamesMeet)));
    for (const unsigned host : {0u, 3u, 6u, 7u, 10u, 11u, 14u, 19u})
    {
        for (const unsigned version : {20u, 25u, 40u, 50u, 63u})
        {
            cases.push_back(pair("from system " + std::to_string(host) + " at version " + std::to_string(version), host,
                                 version, 0x20, FlagUtf8));
        }
    }
    for (const unsigned version : {20u, 25u, 26u, 40u})
    {
        cases.push_back(pair("from MS-DOS at version " + std::to_string(version) + " with Unix attributes", 0, version,
                             ZipBuild::RegularFile, FlagUtf8));
    }
    cases.push_back(pair("from MS-DOS without the flag", 0, 20, 0x20, 0));
    cases.push_back(pair("from NTFS at 5.0 without the flag", 11, 50, 0x20, 0));
    cases.push_back(pair("from Unix without the flag", 3, 30, ZipBuild::RegularFile, 0));
    cases.push_back(pair("from MS-DOS with Unicode Path fields", 0, 20, 0x20, FlagUtf8,
                         [](Item& i) { i.centralExtra = ZipBuild::UnicodePath(i.name, i.name); }));
    const auto unflagged = madeBy(3, 30, ZipBuild::RegularFile, 0);
    // Every byte past ASCII in a name without the flag, from MS-DOS (unzip converts it) and from Unix (it does not):
    // the readers' tables, byte by byte.
    for (const unsigned host : {0u, 3u})
    {
        std::vector<Item> items = {main};
        for (unsigned byte = 0x80; byte <= 0xFF; ++byte)
        {
            char prefix[8];
            std::snprintf(prefix, sizeof prefix, "n%02x_", byte);
            items.push_back(Entry(prefix + std::string(1, static_cast<char>(byte)), prefix,
                                  madeBy(host, 20, host == 0 ? 0x20 : ZipBuild::RegularFile, 0)));
        }
        cases.push_back(
            Bytes("every byte past ASCII without the flag from system " + std::to_string(host), items, Accepted));
    }
    cases.insert(
        cases.end(),
        {
            // Python reads a name without the flag in code page 437, whatever its bytes.
            Shown(Bytes("UTF-8 without the flag that Python spells as another entry's name",
                        {main, Entry(o + ".pdf", "one", unflagged), Item("\xE2\x94\x9C\xE2\x94\x82.pdf", "two")},
                        NameOfAnother)),
            Shown(Bytes("a name from MS-DOS that unzip spells as another entry's name",
                        {main, Entry("\xC5\xBB.pdf", "one", madeBy(0, 20, 0x20, FlagUtf8)), Item("++.pdf", "two")},
                        NameOfAnother)),
            Shown(Bytes("a byte 0xFF that unzip drops, beside the name without it",
                        {main, Entry("a\xFF.pdf", "one", unflagged), Item("a.pdf", "two")}, NameOfAnother)),
            Shown(Bytes("a part that unzip reads as a dot-dot part",
                        {main, Entry(".\xFF./a.pdf", "one", unflagged), Item("a.pdf", "two")}, NameElsewhere)),
            Shown(Bytes("a name unzip reads as no name", {main, Entry("\xFF", "one", unflagged)}, NameElsewhere)),
            Shown(Bytes("a file from MS-DOS that unzip spells as a folder another entry needs",
                        {main, Entry("\xC5\xBB", "one", madeBy(0, 20, 0x20, FlagUtf8)), Item("++/a.pdf", "two")},
                        NamesMeet)),
            // Czech and Slovak Windows read a name without the flag in code page 852: not shown by the readers here.
            Bytes("a name in the Czech OEM code page beside the same name in UTF-8",
                  {main, Entry(Oem852(Delivery), "one", unflagged), Item(Delivery, "two")}, NameOfAnother),
            // .NET Framework's ZipArchive (Windows PowerShell's Expand-Archive) reads it in the ANSI code page, 1250
            // there; other programs in the other code pages of Czech and Slovak systems.
            Bytes("a name in code page 1250 from MS-DOS beside the same name in UTF-8",
                  {main, Item(nfc, "one"), Entry("P\xF8\xEDloha.pdf", "two", madeBy(0, 20, 0x20, 0))}, NameOfAnother),
            Bytes("a name in code page 1250 beside the same name in capitals",
                  {main, Item("P\xC5\x98\xC3\x8DLOHA.PDF", "one"), Entry("P\xF8\xEDloha.pdf", "two", unflagged)},
                  NameOfAnother),
            Bytes("a name in ISO 8859-2 beside the same name in UTF-8",
                  {main,
                   Item("\xC5\xBD\xC3\xA1"
                        "dost.pdf",
                        "one"),
                   Entry("\xAE\xE1"
                         "dost.pdf",
                         "two", unflagged)},
                  NameOfAnother),
            Bytes("a name in code page 1252 beside the same name in UTF-8",
                  {main,
                   Item("\xC5\xBD\xC3\xA1"
                        "dost.pdf",
                        "one"),
                   Entry("\x8E\xE1"
                         "dost.pdf",
                         "two", unflagged)},
                  NameOfAnother),
            Bytes("a name in code page 850 beside the same name in UTF-8",
                  {main, Item("\xC3\x98re.pdf", "one"), Entry("\x9Dre.pdf", "two", unflagged)}, NameOfAnother),
            Bytes("names without the flag that code page 1250 reads as one",
                  {main, Entry("\x8A.pdf", "one", unflagged), Entry("\x9A.pdf", "two", unflagged)}, NamesMeet),
            Bytes("a name in code page 1250 that names the main document",
                  {Entry("faktura-\xE8.isdoc", Main, unflagged), Item("faktura-\xC4\x8D.isdoc", Other)}, NameOfAnother),
        });

    // unzip's rules for every name, ASCII ones too: it drops a VMS version from the last part of a file's name, skips
    // an entry with the volume-label attribute from MS-DOS, Atari, OS/2 and NTFS, and ignores a Unicode Path field
    // that fails its own check (converting the name from the DOS code page instead).
    const auto from = [&](unsigned host, std::uint32_t external)
    { return madeBy(host, 20, external, ZipBuild::FlagUtf8); };
    const std::string y = "priloha-\xC3\xBF.pdf";
    const auto unicodePath = [](const std::string& crcOf, unsigned version)
    {
        return [crcOf, version](Item& i)
        {
            i.versionMadeBy = 20, i.external = 0x20, i.flags = 0;
            i.centralExtra = ZipBuild::UnicodePath(i.name, crcOf.empty() ? i.name : crcOf, version);
            i.localExtra = i.centralExtra;
        };
    };
    cases.insert(
        cases.end(),
        {
            Shown(Bytes("a VMS version beside the plain name", {main, Item(MainName + ";1", Other)}, NameOfAnother)),
            Shown(Bytes("a bare semicolon beside the plain name",
                        {main, Item("doklad.pdf", "one"), Item("doklad.pdf;", "two")}, NameOfAnother)),
            Shown(Bytes("a VMS version in the other order, in a folder",
                        {main, Item("prilohy/doklad.pdf;12", "two"), Item("prilohy/doklad.pdf", "one")},
                        NameOfAnother)),
            Shown(Bytes("two VMS versions of one name",
                        {main, Item("doklad.pdf;1", "one"), Item("doklad.pdf;2", "two")}, NamesMeet)),
            Shown(Bytes("a name that is only a VMS version", {main, Item("prilohy/;1", "one")}, NameElsewhere)),
            Bytes("a VMS version alone", {main, Item("doklad.pdf;1", "one")}, Accepted),
            Bytes("a version unzip writes as a dot-dot part", {main, Item("prilohy/..;1", "one")}, Accepted),
            Bytes("semicolons unzip keeps, and the last of two that it drops",
                  {main, Item("a;b.pdf", "one"), Item("a.pdf;1x", "two"), Item("a;1/b.pdf", "three"),
                   Item("a.pdf;;", "four")},
                  Accepted),
            Shown(Bytes("a volume label from MS-DOS", {main, Entry("doklad.pdf", "one", from(0, 0x28))}, VolumeLabel)),
            Shown(Bytes("a volume label from NTFS", {main, Entry("doklad.pdf", "one", from(11, 0x08))}, VolumeLabel)),
            Shown(Bytes("a volume label from OS/2 on the main document", {Entry(MainName, Main, from(6, 0x08))},
                        VolumeLabel)),
            Shown(Bytes("a volume label from Atari", {main, Entry("doklad.pdf", "one", from(5, 0x08))}, VolumeLabel)),
            Bytes("the volume-label bit from Unix and Windows NT",
                  {main, Entry("a.pdf", "one", from(3, ZipBuild::RegularFile | 0x08)),
                   Entry("b.pdf", "two", from(10, 0x08))},
                  Accepted),
            Shown(Bytes("a Unicode Path field of another CRC-32 beside unzip's name of the entry",
                        {main, Entry(y, "one", unicodePath("x", 1)), Item("priloha-++.pdf", "two")}, UnicodePath)),
            Bytes("a Unicode Path field of version 2 repeating the name", {main, Entry(y, "one", unicodePath("", 2))},
                  UnicodePath),
            Bytes("a Unicode Path field of version 0 repeating the name", {main, Entry(y, "one", unicodePath("", 0))},
                  UnicodePath),
            Bytes("a Unicode Path field that passes its check", {main, Entry(y, "one", unicodePath("", 1))}, Accepted),
            Shown(Bytes("a Unicode Path field and a data descriptor without the flag",
                        {Entry(y, "one",
                               [&](Item& i)
                               {
                                   unicodePath("", 1)(i);
                                   i.descriptor = Descriptor::Signed;
                               }),
                         main},
                        UnzipStops)),
            Shown(Bytes("a Unicode Path field without the flag and another entry's data descriptor",
                        {Entry(y, "one", unicodePath("", 1)),
                         Entry("doklad.pdf", "two", [](Item& i) { i.descriptor = Descriptor::Signed; }), main},
                        UnzipStops)),
            Bytes("a Unicode Path field and a data descriptor under the flag",
                  {Entry(y, "one",
                         [&](Item& i)
                         {
                             unicodePath("", 1)(i);
                             i.flags = ZipBuild::FlagUtf8;
                             i.descriptor = Descriptor::Signed;
                         }),
                   main},
                  Accepted),

            // Windows' path rules, which every program extracting on Windows writes through (not shown by
            // the readers here): a trailing dot or space of a part goes, Python (and 7-Zip) write the
            // characters Windows forbids as "_", a colon names a stream of another file, the names of
            // devices open devices, and a short alias opens the file of its long name.
            Bytes("a trailing dot beside the plain name", {main, Item(MainName + ".", Other)}, NameOfAnother),
            Bytes("trailing spaces and dots beside the plain name",
                  {main, Item("doklad.pdf", "one"), Item("doklad.pdf . ", "two")}, NameOfAnother),
            Bytes("a folder's trailing dot", {main, Item("prilohy./a.txt", "one"), Item("prilohy/a.txt", "two")},
                  NameOfAnother),
            Bytes("two names Windows reads as one", {main, Item("doklad.pdf.", "one"), Item("doklad.pdf ", "two")},
                  NamesMeet),
            Bytes("a trailing dot and space alone", {main, Item("doklad.pdf.", "one"), Item("b /c. ", "two")},
                  Accepted),
            Bytes("a part of dots", {main, Item("prilohy/.../a.txt", "one")}, NameElsewhere),
            Bytes("characters Windows forbids beside Python's name of them",
                  {main, Item("a?.pdf", "one"), Item("a_.pdf", "two")}, NameOfAnother),
            Bytes("two names Python on Windows reads as one", {main, Item("a<.pdf", "one"), Item("a|.pdf", "two")},
                  NamesMeet),
            Bytes("a trailing dot beside 7-Zip's name of it on Windows",
                  {main, Item("doklad.pdf.", "one"), Item("doklad.pdf_", "two")}, NameOfAnother),
            Bytes("a name from macOS without the flag that 7-Zip on Windows reads in code page 1250",
                  {main, Entry("P\xF8\xEDloha.pdf", "one", madeBy(19, 20, ZipBuild::RegularFile, 0)),
                   Item("P\xC5\x99\xC3\xADloha.pdf", "two")},
                  NameOfAnother),
            Bytes("names in code page 852 that .NET reads alike",
                  {main, Entry("smlouva \x9F.pdf", "one", unflagged), Entry("smlouva \xFD.pdf", "two", unflagged)},
                  NamesMeet),
            Bytes("a name in code page 852 that .NET reads as another entry's",
                  {main, Entry("a\x9F.pdf", "one", unflagged), Item("a\xEF\xBF\xBD.pdf", "two")}, NameOfAnother),
            Bytes("a colon", {main, Item("doklad.pdf:x", "one")}, NameElsewhere),
            Bytes("a colon naming the main stream of another entry",
                  {main, Item("doklad.pdf", "one"), Item("doklad.pdf::$DATA", "two")}, NameElsewhere),
            Bytes("the name of a Windows device", {main, Item("con.pdf", "one")}, NameElsewhere),
            Bytes("a device without extension", {main, Item("NUL", "one")}, NameElsewhere),
            Bytes("a device with spaces and two extensions", {main, Item("Aux .tar.gz", "one")}, NameElsewhere),
            Bytes("a serial port", {main, Item("com1.txt", "one")}, NameElsewhere),
            Bytes("a printer port as a folder", {main, Item("prilohy/lpt9/a.pdf", "one")}, NameElsewhere),
            Bytes("a device with a superscript", {main, Item("COM\xC2\xB2.txt", "one")}, NameElsewhere),
            Bytes("a device with a trailing dot", {main, Item("prn.", "one")}, NameElsewhere),
            Bytes("the console's input", {main, Item("conin$", "one")}, NameElsewhere),
            Bytes("a device's superscript in code page 437, which Python on Windows reads",
                  {main, Entry("lpt\xFD.txt", "one", withFlags(0))}, NameElsewhere),
            Bytes("names that begin as devices do",
                  {main, Item("con1.pdf", "one"), Item("console.pdf", "two"), Item("com10.txt", "three"),
                   Item("nula.pdf", "four"), Item("lpt.pdf", "five"), Item("acon.pdf", "six"),
                   Item("prilohy/auxiliary/a.pdf", "seven")},
                  Accepted),
            Bytes("a short alias beside its long name",
                  {Item("faktura-dlouha.isdoc", Main), Item("FAKTUR~1.ISD", Other)}, NameOfAnother),
            Bytes("a short alias of a folder beside it",
                  {main, Item("prilohy-dlouhe/a.txt", "one"), Item("PRILOH~1/b.txt", "two")}, NameOfAnother),
            Bytes("a hashed short alias in lower case beside a long name",
                  {main, Item("dl4f2a~1.pdf", "one"), Item("dlouhy nazev.pdf", "two")}, NameOfAnother),
            Bytes("a short alias's form beside the main document", {main, Item("a~1.txt", "one")}, NameOfAnother),
            Bytes("a short alias beside its long name deep in folders",
                  {main, Item("a/b/Prilohy/faktura-dlouha.pdf", "one"), Item("A/B/prilohy/FAKTUR~1.PDF", "two")},
                  NameOfAnother),
            Bytes("a short alias and a long name in other folders",
                  {main, Item("a/b/faktura-dlouha.pdf", "one"), Item("a/c/FAKTUR~1.PDF", "two"),
                   Item("a/b/c/FAKTUR~1.PDF", "three")},
                  Accepted),
            Bytes("a short alias's form where no name of its folder gets one",
                  {main, Item("prilohy/DOKLAD~1.PDF", "one"), Item("prilohy/Doklad.pdf", "two"),
                   Item("prilohy/A.TXT", "three"), Item("prilohy-dlouhe/a.txt", "four")},
                  Accepted),
            Bytes("tildes in names of no alias's form",
                  {main, Item("a~b.pdf", "one"), Item("faktura~12345.pdf", "two"), Item("a~1.pdfx", "three")},
                  Accepted),
        });
    return cases;
}

// The reader run on the package into a folder of its own in the scratch: its exit status and what it wrote.
std::pair<int, Tree> Extract(const Reader& reader, const IoTest::ScratchFolder& scratch, const std::string& package,
                             const std::string& password, std::string& log)
{
    const std::string folder = scratch.PathOf(std::string("out/") + reader.name);
    log = scratch.PathOf(std::string("log/") + reader.name);
    std::filesystem::create_directories(folder);
    std::filesystem::create_directories(std::filesystem::path(log).parent_path());
    const int status = reader.extract(package, folder, password, log);
    return {status, TreeOf(folder)};
}

// The name as the library reads it, by this test's own reading: UTF-8 under the flag or when valid, else code page
// 437.
std::string LibrarySpelling(const NameRecord& record)
{
    const bool utf8 = (record.nFlags & FlagUtf8) != 0 ||
                      g_utf8_validate(record.strRaw.data(), static_cast<gssize>(record.strRaw.size()), nullptr);
    return utf8 ? record.strRaw : FromCodePage(record.strRaw, "CP437");
}

// True when what a reader wrote leads elsewhere: an entry's bytes lost (written over, or not written), or written
// where the library's name of another entry is. The entries' contents must differ.
bool LedElsewhere(const Tree& written, const std::vector<Item>& items, const std::vector<NameRecord>& records)
{
    std::vector<std::string> contents;
    for (const auto& [path, node] : written)
    {
        if (node.cKind == 'f')
        {
            contents.push_back(node.strBytes);
        }
    }
    for (std::size_t i = 0; i < items.size() && i < records.size(); ++i)
    {
        const bool folder = !items[i].name.empty() && items[i].name.back() == '/';
        if (!folder && std::find(contents.begin(), contents.end(), items[i].content) == contents.end())
        {
            return true;
        }
        const auto at = written.find(LibrarySpelling(records[i]));
        if (!folder && at != written.end() && at->second.cKind == 'f' && at->second.strBytes != items[i].content)
        {
            return true;
        }
    }
    return false;
}

class CsZipReaderTest : public testing::TestWithParam<Case>
{
};

TEST_P(CsZipReaderTest, EveryReaderReadsAnAcceptedPackageAlike)
{
    const Case& c = GetParam();
    IoTest::ScratchFolder scratch;
    const std::string package = c.make(scratch);
    ASSERT_FALSE(HasFailure());
    const std::shared_ptr<CsPackageFile> file = CsPackageFile::Open(CString(package));
    const CsPackageExtractor::Refusal refusal = file->GetOpenRefusal();
    const std::vector<NameRecord> records = NameRecords(IoTest::ReadFile(package));
    if (c.reason != Accepted)
    {
        EXPECT_EQ(c.reason == DuplicateName || c.reason == FolderAndFile ? CsPackageExtractor::prDuplicateName
                                                                         : CsPackageExtractor::prDamaged,
                  refusal);
        EXPECT_EQ(CsISDOCResMgr::LoadStringA(c.reason), file->GetOpenReason());
        EXPECT_FALSE(file->GetOpenReason().IsEmpty());
        if (c.shown)
        {
            // The refusal is for harm a reader here does.
            std::string shown;
            for (const Reader& reader : Readers)
            {
                std::string log;
                const auto [status, written] = Extract(reader, scratch, package, c.password, log);
                shown += LedElsewhere(written, c.items, records) ? std::string(reader.name) + " " : "";
            }
            EXPECT_FALSE(shown.empty()) << "no reader here loses an entry or writes one at another's name";
        }
        if (refusal != CsPackageExtractor::prNone)
        {
            return;
        }
    }
    ASSERT_EQ(CsPackageExtractor::prNone, refusal) << file->GetOpenReason().GetString();
    const std::vector<Listed> library = LibraryListing(scratch, package, c.password);
    ASSERT_EQ(records.size(), library.size());
    std::size_t files = 0;
    for (std::size_t i = 0; i < library.size(); ++i)
    {
        files += library[i].node.cKind != 'd' ? 1 : 0;
        EXPECT_EQ(LibrarySpelling(records[i]), library[i].strName) << "the library reads name " << i << " otherwise";
    }
    // The other readers are run on an accepted package even when the table expects a refusal: what they make of it
    // says why it must be refused.
    for (const Reader& reader : Readers)
    {
        SCOPED_TRACE(reader.name);
        std::vector<std::string> names;
        // A name with a part too long for Linux is not written: the reader fails there, and writes the others.
        std::vector<std::string> written;
        std::vector<Listed> writtenListed;
        for (std::size_t i = 0; i < records.size() && i < library.size(); ++i)
        {
            names.push_back(reader.spell(records[i]));
            if (!HasPartOver255Bytes(names.back()))
            {
                written.push_back(names.back());
                writtenListed.push_back(library[i]);
            }
        }
        const bool fails = written.size() < names.size();
        // As the model predicts it: one place per entry, none where the library lists another entry.
        const Tree predicted = TreeOfNames(written, writtenListed);
        EXPECT_EQ(files - (names.size() - written.size()),
                  static_cast<std::size_t>(std::count_if(predicted.begin(), predicted.end(),
                                                         [](const auto& node) { return node.second.cKind != 'd'; })));
        for (std::size_t i = 0; i < names.size(); ++i)
        {
            for (std::size_t j = 0; j < library.size(); ++j)
            {
                EXPECT_TRUE(i == j || !ZipFileSystems::OneName(names[i], library[j].strName))
                    << "entry " << i << " is written where the library lists entry " << j;
            }
        }
        std::string log;
        const auto [status, tree] = Extract(reader, scratch, package, c.password, log);
        EXPECT_TRUE((status == 0 || status == reader.warning || fails) && tree == predicted)
            << reader.name << " (exit status " << status << ") extracted:\n"
            << Describe(tree) << "its model predicts:\n"
            << Describe(predicted) << "its messages:\n"
            << IoTest::ReadFile(log).substr(0, 2000);
    }
}

std::string CaseName(const testing::TestParamInfo<Case>& info)
{
    std::string name;
    bool upper = true;
    for (const char c : info.param.name)
    {
        if (std::isalnum(static_cast<unsigned char>(c)) != 0)
        {
            name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
            upper = false;
        }
        else
        {
            upper = true;
        }
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Packages, CsZipReaderTest, testing::ValuesIn(Cases()), CaseName);

// The delivery note the invoices of the load tests list.
const std::string DeliveryNote = "%PDF-1.4 dodac\xC3\xAD list";

// A valid ISDOC 6.0.2 invoice of the number, listing the attachment (the delivery note by default) with the delivery
// note's SHA-256.
std::string InvoiceOf(const std::string& number, const std::string& listed = Delivery)
{
    std::string invoice = IoTest::MinimalInvoice("6.0.2");
    IoTest::ReplaceAll(invoice, "<ID>2026-0001</ID>", "<ID>" + number + "</ID>");
    const CString digest =
        CsCrypto::HashData(HashAlgorithm::haSHA256, DeliveryNote.data(), DeliveryNote.size(), CsHashData::tfBase64);
    invoice.insert(invoice.rfind("</Invoice>"), std::string("<SupplementsList><Supplement><Filename>") + listed +
                                                    "</Filename><DigestMethod Algorithm=\"" + HashAlgorithm::UriSHA256 +
                                                    "\"/><DigestValue>" + digest.GetString() +
                                                    "</DigestValue></Supplement></SupplementsList>\n");
    return invoice;
}

std::string ManifestOf(const std::string& main)
{
    return "<?xml version=\"1.0\"?><manifest xmlns=\"http://isdoc.cz/namespace/2013/manifest\"><maindocument "
           "filename=\"" +
           main + "\"/></manifest>";
}

// The library's public load of a package each producer made of a manifest, the invoice and its delivery note: the
// invoice is shown, its attachment verified and saved under its name. A producer that writes the Czech name in the OEM
// code page without the UTF-8 flag makes a package that holds the attachment under that name as Windows reads it,
// where no reader writes another entry: it is found so.
class CsZipProducerLoadTest : public testing::TestWithParam<Case>
{
};

TEST_P(CsZipProducerLoadTest, TheInvoiceIsShownWithItsAttachmentVerifiedAndSaved)
{
    const Case& c = GetParam();
    IoTest::ScratchFolder scratch;
    const std::string package = c.make(scratch);
    ASSERT_FALSE(HasFailure());
    const ISDOCRecognizedPackage loaded = CsIsDocDocumentRecognitier::LoadISDOCDocumentComplete(CString(package));
    ASSERT_EQ(1, loaded.m_bComplete) << (loaded.m_SchemaErrors.GetCount() > 0
                                             ? loaded.m_SchemaErrors[0].GetMessage().GetString()
                                             : "");
    const CsIsDocInvoicePtr invoice(loaded.m_pDocument);
    EXPECT_EQ(CString("GOOD-1"), invoice->GetId());
    const CsSupplementPtr supplement = invoice->GetSupplementList()->GetAt(0);
    const std::string folder = scratch.PathOf("saved");
    std::filesystem::create_directories(folder);
    const int saved = CsIsDocInvoiceFactory::FromFactory(loaded.m_pFactory)
                          ->ExtractSupplementsTo(CString(package), CString(folder), loaded.m_pDocument);
    EXPECT_EQ(CsIDSupplement::csDigestValid, supplement->GetCheckState());
    EXPECT_EQ(TRUE, saved);
    EXPECT_EQ(DeliveryNote, IoTest::ReadFile(folder + "/" + Delivery));
}

INSTANTIATE_TEST_SUITE_P(Producers, CsZipProducerLoadTest,
                         testing::ValuesIn(ProducerCases("the invoice", {{"manifest.xml", ManifestOf("faktura.isdoc")},
                                                                         {"faktura.isdoc", InvoiceOf("GOOD-1")},
                                                                         {Delivery, DeliveryNote}})),
                         CaseName);

// Info-ZIP zip writes a long Czech name without the UTF-8 flag beside a Unicode Path field; Python reads it in code
// page 437, too long a name for Linux, and fails to write that file, which leads no one to other bytes: the attachment
// is verified and saved under its name.
TEST(CsZipLongNameLoadTest, AnAttachmentNameTooLongForOneReaderIsVerifiedAndSaved)
{
    const std::string name = LongName();
    ASSERT_EQ(232u, name.size());
    IoTest::ScratchFolder scratch;
    const Case made = Tool("zip", {{"faktura.isdoc", InvoiceOf("GOOD-1", name)}, {name, DeliveryNote}},
                           {"zip", "-q", "-r", "p.isdocx", "."}, "p.isdocx", Accepted);
    const std::string package = made.make(scratch);
    ASSERT_FALSE(HasFailure());
    const ISDOCRecognizedPackage loaded = CsIsDocDocumentRecognitier::LoadISDOCDocumentComplete(CString(package));
    ASSERT_EQ(1, loaded.m_bComplete) << (loaded.m_SchemaErrors.GetCount() > 0
                                             ? loaded.m_SchemaErrors[0].GetMessage().GetString()
                                             : "");
    const CsSupplementPtr supplement = CsIsDocInvoicePtr(loaded.m_pDocument)->GetSupplementList()->GetAt(0);
    EXPECT_EQ(CsIDSupplement::csDigestValid, supplement->GetCheckState());
    const std::string folder = scratch.PathOf("saved");
    std::filesystem::create_directories(folder);
    EXPECT_EQ(TRUE, CsIsDocInvoiceFactory::FromFactory(loaded.m_pFactory)
                        ->ExtractSupplementsTo(CString(package), CString(folder), loaded.m_pDocument));
    EXPECT_EQ(DeliveryNote, IoTest::ReadFile(folder + "/" + name));
}

// An attachment listed under a name no entry's name is, as the library reads the names, is found where the common
// readers that write a file of that name all write the same entry there, and saved under that name; where they write
// different entries under it, it is not verified, and its check says so rather than that the package lacks it.
TEST(CsZipNamesLoadTest, AnAttachmentIsFoundAsTheReadersSpellItWhereTheyAgree)
{
    const std::string other = "%PDF-1.4 other";
    const auto unflagged = [](std::string name, std::string content)
    {
        Item item(std::move(name), std::move(content));
        item.flags = 0;
        item.versionMadeBy = 20;
        item.external = 0x20;
        return item;
    };
    const struct
    {
        const char* name;
        std::string listed;
        std::vector<Item> attachments;
        CsIDSupplement::CheckState state;
        // The check says that readers write different entries under the name.
        bool ambiguous;
        // The file it is saved as, under the entry's name as the readers that find it spell it.
        std::string saved;
    } cases[] = {
        {"a Czech name in Windows' code page 852",
         Delivery,
         {unflagged(Oem852(Delivery), DeliveryNote)},
         CsIDSupplement::csDigestValid,
         false,
         Delivery},
        {"the same in capitals",
         "DODAC\xC3\x8D LIST \xC4\x8C. 12.PDF",
         {unflagged(Oem852(Delivery), DeliveryNote)},
         CsIDSupplement::csDigestValid,
         false,
         Delivery},
        {"a name unzip writes without its VMS version",
         "doklad.pdf",
         {Item("doklad.pdf;1", DeliveryNote)},
         CsIDSupplement::csDigestValid,
         false,
         "doklad.pdf"},
        {"names unzip and Windows write as the name, each another entry",
         "doklad.pdf",
         {Item("doklad.pdf;1", DeliveryNote), Item("doklad.pdf.", other)},
         CsIDSupplement::csMissing,
         true,
         ""},
        {"a name the package does not hold",
         "doklad.pdf",
         {Item("dodaci-list.pdf", DeliveryNote)},
         CsIDSupplement::csMissing,
         false,
         ""},
    };
    IoTest::ScratchFolder scratch;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<Item> items = {Item("faktura.isdoc", InvoiceOf("GOOD-1", c.listed))};
        items.insert(items.end(), c.attachments.begin(), c.attachments.end());
        const std::string package = scratch.Write("p.isdocx", ZipBuild::Build(items).bytes);
        const ISDOCRecognizedPackage loaded = CsIsDocDocumentRecognitier::LoadISDOCDocumentComplete(CString(package));
        ASSERT_EQ(1, loaded.m_bComplete);
        const CsSupplementPtr supplement = CsIsDocInvoicePtr(loaded.m_pDocument)->GetSupplementList()->GetAt(0);
        EXPECT_EQ(c.state, supplement->GetCheckState());
        EXPECT_EQ(c.ambiguous, !supplement->GetCheckReason().IsEmpty()) << supplement->GetCheckReason().GetString();
        const std::string folder = scratch.PathOf(std::string("saved/") + c.name);
        std::filesystem::create_directories(folder);
        const int saved = CsIsDocInvoiceFactory::FromFactory(loaded.m_pFactory)
                              ->ExtractSupplementsTo(CString(package), CString(folder), loaded.m_pDocument);
        const Tree written = TreeOf(folder);
        if (c.state == CsIDSupplement::csDigestValid)
        {
            EXPECT_EQ(TRUE, saved);
            EXPECT_EQ((Tree{{c.saved, Node{'f', DeliveryNote}}}), written) << Describe(written);
        }
        else
        {
            EXPECT_EQ(FALSE, saved);
            EXPECT_TRUE(written.empty()) << Describe(written);
        }
    }
}

// A package in which a common reader, spelling the names its own way, writes the invoice the library shows under
// another entry's bytes, or finds another manifest or by it another invoice, is refused by the load with its reason;
// where every reader finds the same invoice, another spelling of its name is no harm. "ó" and "ų" are letters unzip
// writes alike from some systems; it reads byte 0xD5 of a name from MS-DOS as "i".
TEST(CsZipNamesLoadTest, NoReaderIsLedToAnotherInvoiceThanTheLibraryShows)
{
    const std::string o = "\xC3\xB3";
    const std::string u = "\xC5\xB3";
    const auto from =
        [](unsigned host, unsigned version, unsigned flags, const std::string& name, const std::string& content)
    {
        Item item(name, content);
        item.versionMadeBy = (host << 8) | version;
        item.flags = flags;
        item.external = 0x20;
        return item;
    };
    const auto volumeLabel = [](Item item)
    {
        item.external = 0x28;
        return item;
    };
    const std::string good = InvoiceOf("GOOD-1");
    const std::string evil = InvoiceOf("EVIL-9");
    const Item note(Delivery, DeliveryNote);
    const auto collision = [&](unsigned host, unsigned version)
    {
        return std::vector<Item>{Item("manifest.xml", ManifestOf(o + ".isdoc")),
                                 from(host, version, FlagUtf8, o + ".isdoc", good),
                                 from(host, version, FlagUtf8, u + ".isdoc", evil), note};
    };
    const struct
    {
        const char* name;
        std::vector<Item> items;
        unsigned reason;
    } cases[] = {
        {"the manifest's \xC3\xB3.isdoc beside an unlisted \xC5\xB3.isdoc from NTFS at 5.0", collision(11, 50),
         NamesMeet},
        {"the same from MS-DOS", collision(0, 20), NamesMeet},
        {"the same from OS/2", collision(6, 20), NamesMeet},
        {"the same from NTFS at 6.3", collision(11, 63), Accepted},
        {"a listed \xC3\xB3.pdf beside \xC5\xB3.pdf from NTFS at 5.0",
         {Item("manifest.xml", ManifestOf("faktura.isdoc")), Item("faktura.isdoc", InvoiceOf("GOOD-1", o + ".pdf")),
          from(11, 50, FlagUtf8, o + ".pdf", DeliveryNote), from(11, 50, FlagUtf8, u + ".pdf", "%PDF-1.4 other")},
         NamesMeet},
        {"a manifest only unzip finds, naming another invoice",
         {Item("good.isdoc", good), Item("evil.isdoc", evil),
          from(0, 20, 0,
               "man\xD5"
               "fest.xml",
               ManifestOf("evil.isdoc")),
          note},
         MainElsewhere},
        {"the manifest's invoice spelled otherwise by unzip, another invoice first",
         {Item("manifest.xml", ManifestOf(o + ".isdoc")), Item("evil.isdoc", evil),
          from(0, 20, FlagUtf8, o + ".isdoc", good), note},
         MainElsewhere},
        {"a first invoice that only unzip takes for one",
         {from(0, 20, 0, "x.\xD5sdoc", evil), Item("good.isdoc", good), note},
         MainElsewhere},
        {"the manifest's invoice spelled otherwise by unzip, the only invoice",
         {Item("manifest.xml", ManifestOf(o + ".isdoc")), from(0, 20, FlagUtf8, o + ".isdoc", good), note},
         Accepted},
        {"no manifest, the only invoice spelled otherwise by unzip",
         {from(0, 20, FlagUtf8, o + ".isdoc", good), note},
         Accepted},
        // Rules of readers for ASCII names too.
        {"the invoice's name with a VMS version, holding another invoice",
         {Item("faktura.isdoc", good), Item("faktura.isdoc;1", evil), note},
         NameOfAnother},
        {"the listed attachment's name with a bare semicolon, holding other bytes",
         {Item("faktura.isdoc", InvoiceOf("GOOD-1", "doklad.pdf")), Item("doklad.pdf", DeliveryNote),
          Item("doklad.pdf;", "%PDF-1.4 other")},
         NameOfAnother},
        {"a manifest with a VMS version naming another invoice",
         {Item("good.isdoc", good), Item("evil.isdoc", evil), Item("manifest.xml;2", ManifestOf("evil.isdoc")), note},
         MainElsewhere},
        {"a manifest with the volume-label attribute",
         {volumeLabel(from(0, 20, 0, "manifest.xml", ManifestOf("good.isdoc"))), Item("evil.isdoc", evil),
          Item("good.isdoc", good), note},
         VolumeLabel},
        {"the invoice's name with a trailing dot, holding another invoice",
         {Item("manifest.xml", ManifestOf("faktura.isdoc")), Item("faktura.isdoc", good), Item("faktura.isdoc.", evil),
          note},
         NameOfAnother},
        {"the manifest's invoice only with a trailing dot",
         {Item("manifest.xml", ManifestOf("faktura.isdoc")), Item("faktura.isdoc.", good), note},
         MainElsewhere},
        {"an invoice named as a device",
         {Item("manifest.xml", ManifestOf("nul.isdoc")), Item("nul.isdoc", good), note},
         NameElsewhere},
    };
    IoTest::ScratchFolder scratch;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string package = scratch.Write("p.isdocx", ZipBuild::Build(c.items).bytes);
        const ISDOCRecognizedPackage loaded = CsIsDocDocumentRecognitier::LoadISDOCDocumentComplete(CString(package));
        if (c.reason == Accepted)
        {
            ASSERT_EQ(1, loaded.m_bComplete);
            EXPECT_EQ(CString("GOOD-1"), CsIsDocInvoicePtr(loaded.m_pDocument)->GetId());
            continue;
        }
        EXPECT_EQ(0, loaded.m_bComplete);
        EXPECT_EQ(nullptr, loaded.m_pDocument.Ptr());
        ASSERT_EQ(1, loaded.m_SchemaErrors.GetCount());
        EXPECT_EQ(CsPackageExtractor::prDamaged, loaded.m_SchemaErrors[0].m_iErrorCode);
        EXPECT_EQ(CsISDOCResMgr::LoadStringA(c.reason), loaded.m_SchemaErrors[0].GetMessage());
    }
}

// Every entry's data is read before a package is taken, each up to its declared size: what the entries declare
// together is bounded by what the package's checks may read (its attachments' limit and its main document's), so a
// small file declaring gigabytes is refused before anything is inflated. Entries no reader can inflate without their
// password count for nothing; the bound counts every other entry, listed or not, deflated or stored.
// Every character a case-insensitive file system takes for other characters, by that system's own table and not the
// library's (ZipFileSystems: NTFS's upcase table as mkntfs writes it, HFS+'s as libhfsp compares by, which ignores
// joiners and directional marks and folds the Georgian capitals to Mkhedruli, APFS's full folding as ICU makes it): an
// attachment named with it is found by the name with what that system compares in its place, so the library takes
// both names for one and never keeps both in one package.
TEST(CsZipFoldTest, EveryNameAFileSystemTakesForAnotherHasOneKeyWithIt)
{
    struct Pair
    {
        std::string strFrom;
        std::string strTo;
        const char* system;
    };
    std::vector<Pair> pairs;
    const auto utf8 = [](std::u16string units)
    {
        std::string text;
        icu::UnicodeString(units.data(), static_cast<int32_t>(units.size())).toUTF8String(text);
        return text;
    };
    for (char32_t c = 0x20; c < 0x10000; ++c)
    {
        if ((c >= 0xD800 && c < 0xE000) || c == '/' || c == '\\' || c == 0x7F)
        {
            continue;
        }
        const char16_t unit = static_cast<char16_t>(c);
        const char16_t upper = ZipFileSystems::NtfsUpcaseOf(unit);
        if (upper != unit)
        {
            pairs.push_back({utf8(std::u16string(1, unit)), utf8(std::u16string(1, upper)), "NTFS"});
        }
        const char16_t folded = ZipFileSystems::HfsFoldOf(unit);
        if (folded != unit)
        {
            pairs.push_back(
                {utf8(std::u16string(1, unit)), folded != 0 ? utf8(std::u16string(1, folded)) : "", "HFS+"});
        }
    }
    for (UChar32 c = 0x80; c <= 0x10FFFF; ++c)
    {
        if ((c >= 0xD800 && c < 0xE000) || u_charType(c) == U_UNASSIGNED)
        {
            continue;
        }
        std::string text;
        icu::UnicodeString(c).toUTF8String(text);
        const std::string folded = ZipFileSystems::AsApfs(text);
        std::string decomposed;
        ZipFileSystems::Decomposed(icu::UnicodeString(c)).toUTF8String(decomposed);
        if (folded != decomposed)
        {
            pairs.push_back({text, folded, "APFS"});
        }
    }
    ASSERT_GT(pairs.size(), 2000u);
    IoTest::ScratchFolder scratch;
    const std::size_t batch = CsPackageLimits::GetMaxEntryCount() - 1;
    for (std::size_t first = 0; first < pairs.size(); first += batch)
    {
        const std::size_t end = std::min(pairs.size(), first + batch);
        std::vector<Item> items{Item(MainName, Main)};
        const auto nameOf = [](std::size_t i, const std::string& character)
        { return "x" + std::to_string(i) + "-" + character + ".pdf"; };
        for (std::size_t i = first; i < end; ++i)
        {
            items.emplace_back(nameOf(i, pairs[i].strFrom), std::to_string(i));
        }
        const std::shared_ptr<CsPackageFile> file =
            CsPackageFile::Open(CString(scratch.Write("p.isdocx", ZipBuild::Build(items).bytes)));
        ASSERT_EQ(CsPackageExtractor::prNone, file->GetOpenRefusal()) << file->GetOpenReason().GetString();
        for (std::size_t i = first; i < end; ++i)
        {
            EXPECT_EQ(CString(nameOf(i, pairs[i].strFrom)), file->GetEntryName(CString(nameOf(i, pairs[i].strTo))))
                << pairs[i].system << " takes " << pairs[i].strFrom << " (" << i << ") for \"" << pairs[i].strTo
                << "\"";
        }
    }
}

// Names of many characters: letters with marks in any order and of several classes, Hangul syllables and their jamo,
// vowel signs that compose with the letter before them, the Greek iota subscript (whose folding is a letter), the
// characters HFS+ ignores between a letter and its mark, Georgian, sharp s, dotted capital I, CJK. A name and each
// form of it that a file system takes for it (composed, decomposed, in other case, without what HFS+ ignores) are one
// name: the form finds the entry. A name's key is made in pieces where nothing can join across them, and this holds
// the pieces to the whole.
TEST(CsZipFoldTest, NamesOfManyCharactersAreFoundUnderEveryFormAFileSystemTakesForThem)
{
    const std::vector<std::u32string> pieces = {
        U"a",      U"E",          U"\u00E9",     U"\u0301",     U"\u0316", U"\u0323", U"\u0345", U"\u0399", U"\u03B1",
        U"\u1F00", U"\u0130",     U"\u00DF",     U"\u1E9E",     U"\u01C5", U"\u1100", U"\u1161", U"\u11A8", U"\uAC00",
        U"\u0B47", U"\u0B3E",     U"\u0B57",     U"\u0CC6",     U"\u0CD5", U"\u200D", U"\u200C", U"\uFEFF", U"\u10A0",
        U"\u10D0", U"\u4E00",     U"\u3099",     U"\u304B",     U"\u0627", U"\u0653", U"\u05D0", U"\u05B8", U"\u212B",
        U"\u2126", U"\U0001D15E", U"\U00011099", U"\U000110BA", U"x",      U"1"};
    const auto utf8 = [](const std::u32string& text)
    {
        std::string out;
        icu::UnicodeString::fromUTF32(reinterpret_cast<const UChar32*>(text.data()), static_cast<int32_t>(text.size()))
            .toUTF8String(out);
        return out;
    };
    const auto unicode = [](const std::string& text) { return icu::UnicodeString::fromUTF8(text); };
    const auto back = [](const icu::UnicodeString& text)
    {
        std::string out;
        text.toUTF8String(out);
        return out;
    };
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    ASSERT_TRUE(U_SUCCESS(status));
    std::mt19937 random(20260101);
    std::vector<Item> items{Item(MainName, Main)};
    std::vector<std::pair<std::string, std::string>> forms;
    for (int n = 0; n < 600; ++n)
    {
        std::u32string text;
        const int length = std::uniform_int_distribution<int>(1, 12)(random);
        for (int i = 0; i < length; ++i)
        {
            text += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(random)];
        }
        const std::string name = "m" + std::to_string(n) + "-" + utf8(text) + ".pdf";
        if (!g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr))
        {
            continue;
        }
        items.emplace_back(name, std::to_string(n));
        icu::UnicodeString upper = unicode(name);
        upper.toUpper();
        icu::UnicodeString lower = unicode(name);
        lower.toLower();
        UErrorCode error = U_ZERO_ERROR;
        std::string withoutIgnored = name;
        for (const std::string ignored : {"\u200D", "\u200C", "\uFEFF"})
        {
            for (std::size_t at; (at = withoutIgnored.find(ignored)) != std::string::npos;)
            {
                withoutIgnored.erase(at, ignored.size());
            }
        }
        for (const std::string& form :
             {back(nfc->normalize(unicode(name), error)), back(ZipFileSystems::Decomposed(unicode(name))), back(upper),
              back(lower), withoutIgnored})
        {
            if (form != name && ZipFileSystems::OneName(name, form))
            {
                forms.emplace_back(name, form);
            }
        }
    }
    ASSERT_GT(forms.size(), 1000u);
    IoTest::ScratchFolder scratch;
    const std::shared_ptr<CsPackageFile> file =
        CsPackageFile::Open(CString(scratch.Write("p.isdocx", ZipBuild::Build(items).bytes)));
    ASSERT_EQ(CsPackageExtractor::prNone, file->GetOpenRefusal()) << file->GetOpenReason().GetString();
    for (const auto& [name, form] : forms)
    {
        EXPECT_EQ(CString(name), file->GetEntryName(CString(form)))
            << "\"" << form << "\" does not find \"" << name << "\"";
    }
}

// UTF-8 text in a code page, by iconv ("" when the page cannot hold it).
std::string ToCodePage(const std::string& text, const char* codePage)
{
    iconv_t converter = iconv_open(codePage, "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1))
    {
        ADD_FAILURE() << "iconv lacks " << codePage;
        return std::string();
    }
    std::string out(text.size() * 4 + 8, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* written = out.data();
    std::size_t outLeft = out.size();
    const bool converted = iconv(converter, &in, &inLeft, &written, &outLeft) != static_cast<std::size_t>(-1);
    iconv_close(converter);
    out.resize(out.size() - outLeft);
    return converted ? out : std::string();
}

// A name without the UTF-8 flag is read in whatever code page its reader chooses (The Unarchiver guesses one, Windows
// takes its system's, bsdtar and Python read the one they are told): two entries that a reader in some page reads as
// one name are refused, whatever the page; names no page reads as one open, the producers' Czech ones among them.
TEST(CsZipCodePagesTest, NamesSomeCodePageReadsAsOneAreRefused)
{
    const std::string invoice = "\xD0\xA0\xD0\xB0\xD1\x85\xD1\x83\xD0\xBD\xD0\xBE\xD0\xBA.pdf";
    const std::string upper = "\xD0\xA0\xD0\x90\xD0\xA5\xD0\xA3\xD0\x9D\xD0\x9E\xD0\x9A.pdf";
    const std::string greek =
        "\xCE\xBB\xCE\xBF\xCE\xB3\xCE\xB1\xCF\x81\xCE\xB9\xCE\xB1\xCF\x83\xCE\xBC\xCF\x8C\xCF\x82.pdf";
    const std::string japanese = "\xE8\xAB\x8B\xE6\xB1\x82\xE6\x9B\xB8.pdf";
    const auto unflagged = [](const std::string& name, const std::string& content)
    {
        Item item(name, content);
        item.flags = 0;
        item.versionMadeBy = 20;
        item.external = 0x20;
        return item;
    };
    const Item main(MainName, Main);
    // Names that differ only in the letters before an accented one: a letter is kept apart from the character after
    // it unless that is a mark of its own.
    std::vector<Item> beforeAccents{main};
    for (char first = 'a'; first <= 'e'; ++first)
    {
        for (char second = 'a'; second <= 'j'; ++second)
        {
            const std::string name = std::string("P\xC5\x99\xC3\xADloha ") + first + second + "\xC3\xA1.pdf";
            beforeAccents.push_back(unflagged(ToCodePage(name, "CP852"), name));
        }
    }
    const struct
    {
        const char* name;
        std::vector<Item> items;
        bool accepted;
    } cases[] = {
        {"a Ukrainian name flagged and in code page 866",
         {main, Item(invoice, "one"), unflagged(ToCodePage(invoice, "CP866"), "two")},
         false},
        {"the same in windows-1251",
         {main, Item(invoice, "one"), unflagged(ToCodePage(invoice, "CP1251"), "two")},
         false},
        {"the same in KOI8-U", {main, Item(invoice, "one"), unflagged(ToCodePage(invoice, "KOI8-U"), "two")}, false},
        {"the same in capitals in code page 866",
         {main, Item(upper, "one"), unflagged(ToCodePage(invoice, "CP866"), "two")},
         false},
        {"two unflagged names of one fold in code page 855",
         {main, unflagged(ToCodePage(invoice, "CP855"), "one"), unflagged(ToCodePage(upper, "CP855"), "two")},
         false},
        {"a Greek name flagged and in ISO 8859-7",
         {main, Item(greek, "one"), unflagged(ToCodePage(greek, "ISO-8859-7"), "two")},
         false},
        {"a Vietnamese name flagged and in windows-1258, whose marks compose",
         {main,
          Item("H\xC3\xB3"
               "a \xC4\x91\xC6\xA1n.pdf",
               "one"),
          unflagged(ToCodePage("H\xC3\xB3"
                               "a \xC4\x91\xC6\xA1n.pdf",
                               "CP1258"),
                    "two")},
         false},
        {"a Japanese name flagged and in Shift_JIS as Windows reads it",
         {main, Item(japanese, "one"), unflagged(ToCodePage(japanese, "CP932"), "two")},
         false},
        {"the main document beside one with a mark HFS+ ignores in windows-1256",
         {main, unflagged("FV-1_2021\x9D.isdoc", Other)},
         false},
        {"a Ukrainian name in code page 866 beside another flagged name",
         {main, Item("\xD0\xA1\xD1\x87\xD1\x91\xD1\x82.pdf", "one"), unflagged(ToCodePage(invoice, "CP866"), "two")},
         true},
        {"Czech names in code page 852 beside ASCII names, as Explorer writes them",
         {main, unflagged(ToCodePage("Dodac\xC3\xAD list \xC4\x8D. 12.pdf", "CP852"), "one"),
          unflagged(ToCodePage("P\xC5\x99\xC3\xADloha.pdf", "CP852"), "two"), Item("faktura.pdf", "three")},
         true},
        {"fifty Czech names in code page 852 that differ only in the letters before an accented one", beforeAccents,
         true},
    };
    IoTest::ScratchFolder scratch;
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        const CString reason =
            CsPackageFile::Open(CString(scratch.Write("p.isdocx", ZipBuild::Build(test.items).bytes)))->GetOpenReason();
        EXPECT_EQ(test.accepted ? CString() : CsISDOCResMgr::LoadStringA(1742), reason) << reason.GetString();
    }
}

// A package holds its invoice, the manifest and a few attachments: one of more entries than the bound is refused for
// that before its directory is read, however its end records count them (zip64 lifts the count past 65,535). At the
// bound, names of the short-alias form by the thousand in one folder, and unflagged Czech names of four parts, which
// every reader spells in its own way, open.
TEST(CsZipReaderBoundTest, APackageOfMoreEntriesThanTheBoundIsRefusedWithItsReason)
{
    const int bound = static_cast<int>(CsPackageLimits::GetMaxEntryCount());
    ASSERT_EQ(1000, bound);
    const auto package = [](int count, const std::function<std::string(int)>& nameOf, unsigned flags, bool zip64)
    {
        std::vector<Item> items{Item(MainName, Main)};
        for (int i = 1; i < count; ++i)
        {
            Item item(nameOf(i), "");
            item.flags = flags;
            items.push_back(std::move(item));
        }
        return ZipBuild::Build(items, "", zip64).bytes;
    };
    const auto alias = [](int i)
    {
        char name[32];
        std::snprintf(name, sizeof name, "prilohy/%06X~1", static_cast<unsigned>(i));
        return std::string(name);
    };
    const auto fourParts = [](int i)
    {
        const std::string part = "\xA7lu\x9Cou\x9Fk\xEC\xA7lu\x9Cou\x9Fk\xEC";
        return std::to_string(i) + part + "/" + part + "/" + part + "/" + part + ".pdf";
    };
    const struct
    {
        const char* name;
        std::string bytes;
        bool accepted;
    } cases[] = {
        {"short-alias names at the bound", package(bound, alias, 0, false), true},
        {"short-alias names one past the bound", package(bound + 1, alias, 0, false), false},
        {"flagged names past the bound in a zip64 archive", package(bound + 1, alias, ZipBuild::FlagUtf8, true), false},
        {"unflagged names of four parts at the bound", package(bound, fourParts, 0, false), true},
        {"unflagged names of four parts past the bound", package(bound + 1, fourParts, 0, true), false},
    };
    IoTest::ScratchFolder scratch;
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        const CString reason = CsPackageFile::Open(CString(scratch.Write("p.isdocx", test.bytes)))->GetOpenReason();
        EXPECT_EQ(test.accepted ? CString() : CsISDOCResMgr::LoadStringA(1760), reason) << reason.GetString();
    }
}

TEST(CsZipReaderBoundTest, DataDeclaredPastWhatThePackagesChecksMayReadIsRefusedUnread)
{
    const std::uint64_t packageLimit = CsPackageLimits::GetMaxPackageSize();
    const std::uint64_t documentLimit = CsPackageLimits::GetMaxDocumentSize();
    struct Reset
    {
        std::uint64_t package;
        std::uint64_t document;
        ~Reset()
        {
            CsPackageLimits::SetMaxPackageSize(package);
            CsPackageLimits::SetMaxDocumentSize(document);
        }
    } reset{packageLimit, documentLimit};
    const std::uint64_t readable = 48 * 1024 + 16 * 1024;
    CsPackageLimits::SetMaxPackageSize(48 * 1024);
    CsPackageLimits::SetMaxDocumentSize(16 * 1024);
    const std::size_t left = static_cast<std::size_t>(readable - Main.size());
    const Item main(MainName, Main);
    const auto encrypted = [](Item& item) { item.flags |= 1; };
    const struct
    {
        const char* name;
        std::vector<Item> items;
        bool accepted;
    } cases[] = {
        {"up to the bound, deflated", {main, Deflated("a.bin", std::string(left, '\0'))}, true},
        {"one byte past it, deflated", {main, Deflated("a.bin", std::string(left + 1, '\0'))}, false},
        {"one byte past it, stored", {main, Item("a.bin", std::string(left + 1, 'a'))}, false},
        {"past it in two entries, each under",
         {main, Deflated("a.bin", std::string(left / 2 + 1, '\0')),
          Deflated("b.bin", std::string(left - left / 2, '\0'))},
         false},
        {"past it in an entry no reader inflates without its password",
         {main, Item("a.bin", std::string(left, 'a')), Entry("b.bin", std::string(1024, 'b'), encrypted)},
         true},
    };
    IoTest::ScratchFolder scratch;
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        const std::string package = scratch.Write("p.isdocx", ZipBuild::Build(test.items).bytes);
        const CString reason = CsPackageFile::Open(CString(package))->GetOpenReason();
        if (test.accepted)
        {
            EXPECT_TRUE(reason.IsEmpty()) << reason.GetString();
        }
        else
        {
            EXPECT_EQ(CsISDOCResMgr::LoadStringA(1761), reason);
        }
    }
}

// Every reason the ZIP layer gives is a text of the library's tables in both languages, and a package refused while
// one language is loaded says why in that language.
TEST(CsZipReasonTest, ReasonsAreTheLibrarysOwnTextsInTheUsersLanguage)
{
    struct Reset
    {
        ~Reset() { CsISDOCResMgr::UninitializeManager(); }
    } reset;
    IoTest::ScratchFolder scratch;
    // Two records at one local header: their data overlap.
    ZipBuild::Package overlap = ZipBuild::Build({Item(MainName, Main), Item("a.txt", "aaa")});
    ZipBuild::Put32(overlap.bytes, overlap.central[1] + 42, 0);
    const std::string package = scratch.Write("p.isdocx", overlap.bytes);
    const struct
    {
        CsISDOCResMgr::Localization language;
        const char* overlap;
    } languages[] = {{CsISDOCResMgr::Czech, "Data dvou položek se překrývají."},
                     {CsISDOCResMgr::Slovak, "Údaje dvoch položiek sa prekrývajú."}};
    for (const auto& language : languages)
    {
        SCOPED_TRACE(language.overlap);
        ASSERT_EQ(TRUE, CsISDOCResMgr::InitManager(language.language));
        EXPECT_EQ(CString(language.overlap), CsPackageFile::Open(CString(package))->GetOpenReason());
        // The ZIP layer's reasons, and why a package gave no main document.
        for (unsigned id = 1720; id <= 1776; ++id)
        {
            if (id > 1767 && id < 1773 && id != 1769)
            {
                continue;
            }
            EXPECT_FALSE(CsISDOCResMgr::LoadStringA(id).IsEmpty()) << id;
            EXPECT_EQ(-1, CsISDOCResMgr::LoadStringA(id).Find('%')) << id;
        }
    }
}
} // namespace
