// SPDX-License-Identifier: MIT
#pragma once

// A stylesheet function for tests that must know where a transformation stands: hold(n), in the namespace
// "urn:velmora:test", hands n to the hook of the running test on the transforming thread and gives back an empty
// text. While the hook runs, the transformation stands at that instruction; a hook that waits holds it there. The
// function is registered for every transformation of the process, our runner's included.
#include <libxml/xpathInternals.h>
#include <libxslt/extensions.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <utility>

namespace XsltHold
{
constexpr const char* Namespace = "urn:velmora:test";

inline std::mutex& HookLock()
{
    static std::mutex lock;
    return lock;
}

inline std::function<void(int)>& Hook()
{
    static std::function<void(int)> hook;
    return hook;
}

inline void HoldFunction(xmlXPathParserContextPtr ctxt, int nargs)
{
    if (nargs != 1)
    {
        xmlXPathSetArityError(ctxt);
        return;
    }
    const double n = xmlXPathPopNumber(ctxt);
    std::function<void(int)> hook;
    {
        std::lock_guard<std::mutex> lock(HookLock());
        hook = Hook();
    }
    if (hook)
    {
        hook(static_cast<int>(n));
    }
    valuePush(ctxt, xmlXPathNewCString(""));
}

// The hook hold(n) calls while the scope lives.
class Scope
{
public:
    explicit Scope(std::function<void(int)> hook)
    {
        static std::once_flag registered;
        std::call_once(registered,
                       []
                       {
                           xsltRegisterExtModuleFunction(reinterpret_cast<const xmlChar*>("hold"),
                                                         reinterpret_cast<const xmlChar*>(Namespace), HoldFunction);
                       });
        std::lock_guard<std::mutex> lock(HookLock());
        Hook() = std::move(hook);
    }
    ~Scope()
    {
        std::lock_guard<std::mutex> lock(HookLock());
        Hook() = nullptr;
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
};

// Holds the transformations that pass it until it opens; it opens at the latest when it goes.
class Gate
{
public:
    ~Gate() { Open(); }

    void Pass()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        ++m_iHeld;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_bOpen; });
        --m_iHeld;
        m_changed.notify_all();
    }
    // Whether count transformations stand at the gate; false when they are not there within a minute, which no
    // machine, however busy, needs (the caller fails the test with that).
    bool WaitUntilHeld(int count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::minutes(1), [&] { return m_iHeld >= count; });
    }
    int Held()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_iHeld;
    }
    void Open()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bOpen = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_iHeld = 0;
    bool m_bOpen = false;
};
} // namespace XsltHold
