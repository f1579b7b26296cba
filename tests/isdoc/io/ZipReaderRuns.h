// SPDX-License-Identifier: MIT
#pragma once

#include "IoTestSupport.h"

#include <fcntl.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

// The common ZIP readers run as programs on a package, and what they wrote read back as a tree of files.
namespace ZipRuns
{
// What a folder holds, by path below it ("/"-separated): a file with its bytes, a folder, or any other kind of node
// (a link, a device), which no accepted package may make.
struct Node
{
    char cKind = 'f';
    std::string strBytes;
    bool operator==(const Node& other) const { return cKind == other.cKind && strBytes == other.strBytes; }
};
using Tree = std::map<std::string, Node>;

inline std::string Describe(const Tree& tree)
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

inline Tree TreeOf(const std::filesystem::path& folder)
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
inline std::vector<char*> Environment(std::vector<std::string>& storage)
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
inline Spawned Start(const std::vector<std::string>& args, const std::string& log, const std::string& folder = "",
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
inline int Wait(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs a program to its end; a program that is not installed fails the test.
inline int Run(const std::vector<std::string>& args, const std::string& log, const std::string& folder = "")
{
    const Spawned spawned = Start(args, log, folder);
    EXPECT_EQ(0, spawned.error) << args[0] << " cannot be started (" << std::strerror(spawned.error)
                                << "): tools/install-deps.sh installs the readers this test compares";
    return spawned.error == 0 ? Wait(spawned.pid) : -1;
}
} // namespace ZipRuns
