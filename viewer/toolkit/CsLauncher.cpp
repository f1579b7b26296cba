// SPDX-License-Identifier: MIT
#include "viewer/toolkit/CsLauncher.h"

#include <glib.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace
{
std::atomic<ICsLauncher*> g_pLauncher{nullptr};

std::mutex g_variablesLock;
// Variables the programs started get with another value than this program's own.
std::map<std::string, std::string> g_programsVariables;

// This program's environment with the programs' own values put in.
std::vector<std::string> ProgramsEnvironment()
{
    std::lock_guard<std::mutex> lock(g_variablesLock);
    std::vector<std::string> out;
    for (char** entry = environ; *entry != nullptr; ++entry)
    {
        const char* equals = std::strchr(*entry, '=');
        const std::string name =
            equals != nullptr ? std::string(*entry, static_cast<std::size_t>(equals - *entry)) : std::string(*entry);
        if (g_programsVariables.count(name) == 0)
        {
            out.emplace_back(*entry);
        }
    }
    for (const auto& [name, value] : g_programsVariables)
    {
        if (!value.empty())
        {
            out.push_back(name + "=" + value);
        }
    }
    return out;
}

// Starts the program (looked up on PATH when search is set) with one optional argument; errno tells why it could not.
BOOL SpawnOnly(const char* program, const char* argument, bool search, pid_t& pid)
{
    std::string name(program);
    std::string value(argument != nullptr ? argument : "");
    char* argv[] = {name.data(), argument != nullptr ? value.data() : nullptr, nullptr};
    std::vector<std::string> variables = ProgramsEnvironment();
    std::vector<char*> envp;
    for (std::string& variable : variables)
    {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);
    pid = 0;
    const int result = search ? posix_spawnp(&pid, name.c_str(), nullptr, nullptr, argv, envp.data())
                              : posix_spawn(&pid, name.c_str(), nullptr, nullptr, argv, envp.data());
    if (result != 0)
    {
        errno = result;
        return FALSE;
    }
    return TRUE;
}

// SpawnOnly, and the program reaped in the background, so that it leaves no zombie.
BOOL Spawn(const char* program, const char* argument, bool search)
{
    pid_t pid = 0;
    if (!SpawnOnly(program, argument, search, pid))
    {
        return FALSE;
    }
    std::thread([pid]() { waitpid(pid, nullptr, 0); }).detach();
    return TRUE;
}

void OpenerEnded(GPid pid, gint status, gpointer data)
{
    const std::unique_ptr<ICsLauncher::Failure> failed(static_cast<ICsLauncher::Failure*>(data));
    g_spawn_close_pid(pid);
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0 && *failed)
    {
        (*failed)(WEXITSTATUS(status));
    }
}
} // namespace

BOOL CsLauncher::Open(const CString& target)
{
    // xdg-open takes no "--": a target that starts with "-" would be read as an option.
    if (target.IsEmpty() || target[0] == '-')
    {
        errno = 0;
        return FALSE;
    }
    return Spawn("xdg-open", target.GetString(), true);
}

BOOL CsLauncher::OpenWatched(const CString& target, Failure failed)
{
    if (target.IsEmpty() || target[0] == '-')
    {
        errno = 0;
        return FALSE;
    }
    pid_t pid = 0;
    if (!SpawnOnly("xdg-open", target.GetString(), true, pid))
    {
        return FALSE;
    }
    // The watch reaps the opener; it is called from the main loop, so the failure is told on the window thread.
    g_child_watch_add(pid, OpenerEnded, new Failure(std::move(failed)));
    return TRUE;
}

BOOL CsLauncher::StartProgram(const CString& program)
{
    if (program.IsEmpty() || program[0] != '/')
    {
        return FALSE;
    }
    return Spawn(program.GetString(), nullptr, false);
}

void CsLauncher::SetProgramsVariable(const char* name, const char* value)
{
    std::lock_guard<std::mutex> lock(g_variablesLock);
    if (value == nullptr)
    {
        g_programsVariables.erase(name);
    }
    else
    {
        g_programsVariables[name] = value;
    }
}

ICsLauncher& CsLauncher::Get()
{
    static CsLauncher standard;
    ICsLauncher* installed = g_pLauncher.load();
    return installed != nullptr ? *installed : standard;
}

void CsLauncher::Set(ICsLauncher* launcher)
{
    g_pLauncher.store(launcher);
}

BOOL CsLauncher::IsWebUrl(const CString& target)
{
    const std::string& text = target.Str();
    for (unsigned char c : text)
    {
        if (c < 0x20 || c == 0x7F || c == ' ')
        {
            return FALSE;
        }
    }
    size_t schemeEnd = 0;
    if (strncasecmp(text.c_str(), "https://", 8) == 0)
    {
        schemeEnd = 8;
    }
    else if (strncasecmp(text.c_str(), "http://", 7) == 0)
    {
        schemeEnd = 7;
    }
    else
    {
        return FALSE;
    }
    const size_t hostEnd = text.find_first_of("/?#", schemeEnd);
    const std::string authority =
        text.substr(schemeEnd, hostEnd == std::string::npos ? std::string::npos : hostEnd - schemeEnd);
    const size_t at = authority.rfind('@');
    const std::string host = at == std::string::npos ? authority : authority.substr(at + 1);
    return !host.empty() && host[0] != ':' ? TRUE : FALSE;
}
