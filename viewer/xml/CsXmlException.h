// SPDX-License-Identifier: MIT
#pragma once

#include "platform/CException.h"
#include "platform/CString.h"
#include "platform/WinError.h"

namespace CsXml
{
// The one exception of the viewer's XML classes. m_nCode names the failing operation (the operation
// numbers are stable: callers and logs compare them); the HRESULT, source and description say what
// went wrong underneath. Thrown by pointer; the catcher calls Delete().
class CsXmlException : public CException
{
    DECLARE_DYNAMIC(CsXmlException)
public:
    // The code-only form: HRESULT S_FALSE and empty texts.
    explicit CsXmlException(int code);
    CsXmlException(int code, HRESULT hr, const CString& source, const CString& description);

    int GetCode() const { return m_nCode; }
    HRESULT GetHResult() const { return m_hResult; }
    const CString& GetSource() const { return m_strSource; }
    const CString& GetDescription() const { return m_strDescription; }

    BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) const override;

    int m_nCode;
    HRESULT m_hResult;
    CString m_strSource;
    CString m_strDescription;
};

// The source text every exception of these classes carries when it has one.
inline constexpr const char* XmlSource = "libxml2";
} // namespace CsXml
