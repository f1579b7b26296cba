// SPDX-License-Identifier: MIT
#include "browser/detail/CsWebViewTypes.h"

#include "platform/CString.h"

// Hands out event data and converts texts. The getters refuse a null target with E_POINTER before
// they copy the stored value, and GetWebMessageAsJson leaves its target untouched when there is no
// JSON. The converters check for null themselves, so callers can pass on optional texts as they
// come.
HRESULT CsNavigationStartingArgs::GetUri(std::u16string* uri) const
{
    if (!uri)
    {
        return E_POINTER;
    }
    *uri = m_strUri;
    return S_OK;
}

HRESULT CsNavigationCompletedArgs::GetIsSuccess(BOOL* success) const
{
    if (!success)
    {
        return E_POINTER;
    }
    *success = m_bSuccess ? TRUE : FALSE;
    return S_OK;
}

HRESULT CsNavigationCompletedArgs::GetWebErrorStatus(CsWebErrorStatus* status) const
{
    if (!status)
    {
        return E_POINTER;
    }
    *status = m_eStatus;
    return S_OK;
}

HRESULT CsWebMessageReceivedArgs::GetWebMessageAsJson(std::u16string* json) const
{
    if (!json)
    {
        return E_POINTER;
    }
    if (!m_bHasJson)
    {
        return E_INVALIDARG;
    }
    *json = m_strJson;
    return S_OK;
}

std::string CsToUtf8(LPCWSTR text)
{
    return text ? PlatformUtf16ToUtf8(text) : std::string();
}

std::u16string CsToUtf16(const char* utf8)
{
    return utf8 ? PlatformUtf8ToUtf16(utf8) : std::u16string();
}
