// SPDX-License-Identifier: MIT
#include "viewer/xml/CsXmlException.h"

#include <cstdio>
#include <cstring>

namespace CsXml
{
IMPLEMENT_DYNAMIC(CsXmlException, CException)

CsXmlException::CsXmlException(int code) : m_nCode(code), m_hResult(S_FALSE) {}

CsXmlException::CsXmlException(int code, HRESULT hr, const CString& source, const CString& description)
    : m_nCode(code), m_hResult(hr), m_strSource(source), m_strDescription(description)
{
}

BOOL CsXmlException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext) const
{
    // Cleared before the buffer is checked, so the caller gets 0 even when the result is FALSE.
    if (pnHelpContext != nullptr)
    {
        *pnHelpContext = 0;
    }
    if (lpszError == nullptr || nMaxError == 0)
    {
        return FALSE;
    }
    // snprintf cuts the text to nMaxError characters including the terminator, and the result is
    // still TRUE. The colon appears only with a description: code 20 without one starts "XML
    // operation 20 failed (0x" and ends at the bracket.
    std::snprintf(lpszError, nMaxError, "XML operation %d failed (0x%08X)%s%s", m_nCode,
                  static_cast<unsigned>(m_hResult), m_strDescription.IsEmpty() ? "" : ": ",
                  m_strDescription.GetString());
    return TRUE;
}
} // namespace CsXml
