// SPDX-License-Identifier: MIT
#include "browser/CsWebBrowserCallbacks.h"

// Set and Get share one map through operator[], so Get can raise GetCount.
void CsWebBrowserCallbacks::Set(int type, Callback callback)
{
    m_mapCallbacks[type] = std::move(callback);
}

CsWebBrowserCallbacks::Callback CsWebBrowserCallbacks::Get(int type)
{
    return m_mapCallbacks[type];
}
