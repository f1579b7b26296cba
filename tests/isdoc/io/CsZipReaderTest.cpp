// SPDX-License-Identifier: MIT
// Whatever package the library accepts, every common reader reads alike: Info-ZIP unzip, bsdtar from the file and
// from a pipe, 7-Zip and Python's zipfile extract the same names with the same bytes as the library lists, and no
// link or other special file. A case any of them reads otherwise is refused, with its reason in the user's language.
// The readers come from tools/install-deps.sh; a missing one fails the test.
#include "IoTestSupport.h"
#include "ZipBuilder.h"
#include "isdoc/io/CsISDOCResMgr.h"
#include "isdoc/io/CsPackageExtractor.h"
#include "isdoc/io/CsPackageFile.h"
#include "isdoc/io/CsPackageLimits.h"
#include "isdoc/io/CsZipHelper.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace
{
using ZipBuild::Descriptor;
using ZipBuild::Item;

const std::string Main = "<Invoice><PayableAmount>6655.00</PayableAmount></Invoice>";
const std::string Other = "<Invoice><PayableAmount>999999.00</PayableAmount></Invoice>";
const std::string MainName = "FV-1_2021.isdoc";

// What a folder holds, by path below it ("/"-separated): a file with its bytes, a folder, or any other kind of node
// (a link, a device), which no accepted package may make.
struct Node
{
    char cKind = 'f';
    std::string strBytes;
    bool operator==(const Node& other) const { return cKind == other.cKind && strBytes == other.strBytes; }
};
using Tree = std::map<std::string, Node>;

std::string Describe(const Tree& tree)
{
    std::ostringstream text;
    for (const auto& [path, node] : tree)
    {
        text << "  " << path << (node.cKind == 'd' ? "/" : node.cKind == 'f' ? "" : " (special)");
        if (node.cKind != 'd')
        {
            text << ": " << node.strBytes.substr(0, 60);
        }
        text << "\n";
    }
    return text.str();
}

Tree TreeOf(const std::filesystem::path& folder)
{
    Tree tree;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         it != std::filesystem::recursive_directory_iterator(); it.increment(error))
    {
        const std::filesystem::file_status status = it->symlink_status();
        const std::string path = std::filesystem::relative(it->path(), folder).generic_string();
        if (std::filesystem::is_directory(status))
        {
            tree[path] = Node{'d', ""};
        }
        else if (std::filesystem::is_regular_file(status))
        {
            tree[path] = Node{'f', IoTest::ReadFile(it->path().string())};
        }
        else
        {
            std::error_code ignored;
            tree[path] = Node{'?', std::filesystem::read_symlink(it->path(), ignored).string()};
        }
    }
    return tree;
}

// The environment of the readers: a UTF-8 locale, in which they write names as they read them.
std::vector<char*> Environment(std::vector<std::string>& storage)
{
    for (char** variable = environ; *variable != nullptr; ++variable)
    {
        if (std::strncmp(*variable, "LC_ALL=", 7) != 0)
        {
            storage.emplace_back(*variable);
        }
    }
    storage.emplace_back("LC_ALL=C.UTF-8");
    std::vector<char*> pointers;
    for (std::string& variable : storage)
    {
        pointers.push_back(variable.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

struct Spawned
{
    pid_t pid = -1;
    int error = 0;
};

// Starts a program by its argument vector (found on PATH), in its own session so that nothing can ask at a terminal,
// with its output appended to log; input is its standard input (/dev/null when -1), output its standard output
// (the log when -1).
Spawned Start(const std::vector<std::string>& args, const std::string& log, const std::string& folder = "",
              int input = -1, int output = -1)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input >= 0)
    {
        posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    }
    else
    {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (output >= 0)
    {
        posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    }
    else
    {
        posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    }
    if (!folder.empty())
    {
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    std::vector<char*> argv;
    for (const std::string& arg : args)
    {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<std::string> storage;
    std::vector<char*> envp = Environment(storage);
    Spawned spawned;
    spawned.error = posix_spawnp(&spawned.pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return spawned;
}

// The exit status, or 128 and the signal's number for a program that a signal ended.
int Wait(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs a program to its end; a program that is not installed fails the test.
int Run(const std::vector<std::string>& args, const std::string& log, const std::string& folder = "")
{
    const Spawned spawned = Start(args, log, folder);
    EXPECT_EQ(0, spawned.error) << args[0] << " cannot be started (" << std::strerror(spawned.error)
                                << "): tools/install-deps.sh installs the readers this test compares";
    return spawned.error == 0 ? Wait(spawned.pid) : -1;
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

struct Reader
{
    const char* name;
    std::function<int(const std::string& package, const std::string& folder, const std::string& password,
                      const std::string& log)>
        extract;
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
     }},
    {"bsdtar from the file",
     [](const std::string& package, const std::string& folder, const std::string& password, const std::string& log)
     {
         std::vector<std::string> args = {"bsdtar", "-xf", package, "-C", folder};
         if (!password.empty())
         {
             args.insert(args.end(), {"--passphrase", password});
         }
         return Run(args, log);
     }},
    {"bsdtar from a pipe", RunFromPipe},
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
     }},
    {"Python's zipfile",
     [](const std::string& package, const std::string& folder, const std::string& password, const std::string& log)
     {
         return Run({"/usr/bin/python3", "-c",
                     "import sys, zipfile\n"
                     "zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2], pwd=sys.argv[3].encode() or None)",
                     package, folder, password},
                    log);
     }},
};

// What the library lists, with each entry's bytes as it hands them out; an encrypted package is what the library
// extracts with its password (flat packages only).
Tree LibraryTree(const IoTest::ScratchFolder& scratch, const std::string& package, const std::string& password)
{
    if (!password.empty())
    {
        const std::string folder = scratch.PathOf("library");
        std::filesystem::create_directories(folder);
        EXPECT_EQ(0, CsZipHelper::UnzipAllWithPassword(CString(package), CString(folder), CString(password)));
        return TreeOf(folder);
    }
    Tree tree;
    const CsList<CString> names = CsZipHelper::ListZipEntries(CString(package));
    for (int index = 0; index < names.GetCount(); ++index)
    {
        const std::string name = names[index].Str();
        for (std::size_t at = name.find('/'); at != std::string::npos && at + 1 < name.size();
             at = name.find('/', at + 1))
        {
            tree[name.substr(0, at)] = Node{'d', ""};
        }
        if (!name.empty() && name.back() == '/')
        {
            tree[name.substr(0, name.size() - 1)] = Node{'d', ""};
            continue;
        }
        const std::string target = scratch.PathOf("entry");
        const bool read = CsZipHelper::UnzipEntryByIndexToFile(CString(package), index, CString(target), TRUE) == TRUE;
        tree[name] = read ? Node{'f', IoTest::ReadFile(target)} : Node{'?', "(the library does not read it)"};
        std::filesystem::remove(target);
    }
    return tree;
}

// A case: how its package is made in the scratch folder (bytes written there, or a tool's output), and what the
// library must do with it: accept it (0), or refuse it with the text of this identifier as its reason.
struct Case
{
    std::string name;
    std::function<std::string(const IoTest::ScratchFolder&)> make;
    unsigned reason = 0;
    std::string password;
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

Case Bytes(std::string name, std::vector<Item> items, unsigned reason, std::string comment = "",
           std::function<void(ZipBuild::Package&)> change = {})
{
    return {std::move(name),
            [items = std::move(items), comment = std::move(comment),
             change = std::move(change)](const IoTest::ScratchFolder& scratch)
            {
                ZipBuild::Package package = ZipBuild::Build(items, comment);
                if (change)
                {
                    change(package);
                }
                return scratch.Write("p.isdocx", package.bytes);
            },
            reason, ""};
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
            reason, ""};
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
    NameNotMarkedUtf8 = 1742,
    NameNotUtf8 = 1743,
    NameNotComposed = 1744,
    NameTooLong = 1759,
    NameFromMsDos = 1760,
    UnicodePath = 1745,
    ExtraAttributes = 1746,
    SpecialFile = 1747,
    FolderAttributes = 1748,
    FolderWithData = 1749,
    FolderAndFile = 1750,
    StrongEncryption = 1751,
    UnknownFlags = 1752,
    UnknownMethod = 1753,
    NewerVersion = 1754,
    StoredWithDescriptor = 1755,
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
    std::string deepPath;
    for (int depth = 0; depth < 400; ++depth)
    {
        deepPath += "a/";
    }
    const std::string czech = "P\xC5\x99\xC3\xADloha \xC4\x8D. 1.pdf";
    const std::string nfd = "Pr\xCC\x8Ci\xCC\x81loha.pdf";
    const std::string nfc = "P\xC5\x99\xC3\xADloha.pdf";
    const std::string python = "/usr/bin/python3";
    const std::string pythonZip = "import sys, zipfile\n"
                                  "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                                  "    for name in sys.argv[2:]:\n"
                                  "        z.write(name)\n";
    const std::vector<std::pair<std::string, std::string>> files = {
        {MainName, Main}, {czech, "%PDF-1.4 attachment"}, {"prilohy/a.txt", std::string(3000, 'a')}};
    const std::vector<std::pair<std::string, std::string>> asciiFiles = {{MainName, Main},
                                                                         {"prilohy/a.txt", std::string(3000, 'a')}};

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
        Bytes("names marked as UTF-8 from MS-DOS", {main, Entry(czech, "pdf", withExternal(0x20, 20))}, NameFromMsDos),
        Bytes("names marked as UTF-8 from OS/2", {main, Entry(czech, "pdf", withExternal(0x20, (6 << 8) | 20))},
              NameFromMsDos),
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
        Bytes("signs Windows forbids", {main, Item("x a:b*c?<d>|\"e.txt", "x")}, Accepted),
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
         Accepted, "heslo"},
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
         Accepted, ""},
        {"the sample package",
         [](const IoTest::ScratchFolder&) { return IoTest::SamplePath("node-isdoc-pdf_test000.isdocx"); }, Accepted,
         ""},
        Tool("made by zip", asciiFiles, {"zip", "-q", "-r", "p.isdocx", "."}, "p.isdocx", Accepted),
        Tool("made by Python's zipfile", files, {python, "-c", pythonZip, "p.isdocx", MainName, czech, "prilohy/a.txt"},
             "p.isdocx", Accepted),
        Tool("made by 7-Zip", files, {"7z", "a", "-tzip", "-bd", "p.isdocx", MainName, czech, "prilohy"}, "p.isdocx",
             Accepted),
        WithPassword(Tool("made by zip with a password", asciiFiles, {"zip", "-q", "-P", "heslo", "p.isdocx", MainName},
                          "p.isdocx", Accepted),
                     "heslo"),
        Tool("made by bsdtar", files, {"bsdtar", "--format", "zip", "-cf", "p.isdocx", MainName, czech, "prilohy"},
             "p.isdocx", Accepted),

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
        Bytes("a decomposed name alone", {main, Item(nfd, "pdf")}, NameNotComposed),
        Bytes("a compatibility character", {main, Item("\xE2\x84\xAB.pdf", "pdf")}, NameNotComposed),
        Bytes("composed and decomposed spellings of one name", {main, Item(nfc, "one"), Item(nfd, "two")},
              NameNotComposed),
        Bytes("two spellings of one name by case", {main, Item("A.txt", "one"), Item("a.txt", "two")}, DuplicateName),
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

        // Names in another encoding than the readers take.
        Bytes("UTF-8 bytes without the UTF-8 flag", {main, Entry(czech, "pdf", withFlags(0))}, NameNotMarkedUtf8),
        Bytes("code page 437 without the UTF-8 flag", {main, Entry("P\x9Aloha.pdf", "pdf", withFlags(0))},
              NameNotMarkedUtf8),
        Tool("made by zip, with a Czech name", files, {"zip", "-q", "-r", "p.isdocx", "."}, "p.isdocx",
             NameNotMarkedUtf8),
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
    return cases;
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
    if (c.reason != Accepted)
    {
        EXPECT_EQ(c.reason == DuplicateName || c.reason == FolderAndFile ? CsPackageExtractor::prDuplicateName
                                                                         : CsPackageExtractor::prDamaged,
                  refusal);
        EXPECT_EQ(CsISDOCResMgr::LoadStringA(c.reason), file->GetOpenReason());
        EXPECT_FALSE(file->GetOpenReason().IsEmpty());
        if (refusal != CsPackageExtractor::prNone)
        {
            return;
        }
    }
    ASSERT_EQ(CsPackageExtractor::prNone, refusal) << file->GetOpenReason().GetString();
    const Tree library = LibraryTree(scratch, package, c.password);
    // The other readers are run on an accepted package even when the table expects a refusal: what they make of it
    // says why it must be refused.
    for (const Reader& reader : Readers)
    {
        const std::string folder = scratch.PathOf(std::string("out/") + reader.name);
        const std::string log = scratch.PathOf(std::string("log/") + reader.name);
        std::filesystem::create_directories(folder);
        std::filesystem::create_directories(std::filesystem::path(log).parent_path());
        const int status = reader.extract(package, folder, c.password, log);
        const Tree tree = TreeOf(folder);
        EXPECT_TRUE(status == 0 && tree == library) << reader.name << " (exit status " << status << ") extracted:\n"
                                                    << Describe(tree) << "the library lists:\n"
                                                    << Describe(library) << "its messages:\n"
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

// Every entry's data is read before a package is taken, each up to its declared size: what the entries declare
// together is bounded by what the package's checks may read (its attachments' limit and its main document's), so a
// small file declaring gigabytes is refused before anything is inflated. Entries no reader can inflate without their
// password count for nothing; the bound counts every other entry, listed or not, deflated or stored.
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
        for (unsigned id = 1720; id <= 1761; ++id)
        {
            EXPECT_FALSE(CsISDOCResMgr::LoadStringA(id).IsEmpty()) << id;
            EXPECT_EQ(-1, CsISDOCResMgr::LoadStringA(id).Find('%')) << id;
        }
    }
}
} // namespace
