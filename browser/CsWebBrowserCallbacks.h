// SPDX-License-Identifier: MIT
#pragma once

#include "browser/GlassbayExport.h"

#include <functional>
#include <map>

// The owner's callbacks of one browser window, by callback type. Looking a type up inserts an empty callable when
// there is none, and a callable is always handed out as a copy, so that replacing an entry never touches a copy
// that is already queued.
class GLASSBAY_API CsWebBrowserCallbacks
{
public:
    using Callback = std::function<void()>;

    // Replaces the callable of the type, also with an empty one.
    void Set(int type, Callback callback);
    // A copy of the type's callable; an empty entry is inserted when the type has none.
    Callback Get(int type);
    bool Contains(int type) const { return m_mapCallbacks.contains(type); }
    std::size_t GetCount() const { return m_mapCallbacks.size(); }

private:
    std::map<int, Callback> m_mapCallbacks;
};
