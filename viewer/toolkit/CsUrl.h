// SPDX-License-Identifier: MIT
#pragma once

#include "platform/CString.h"
#include "platform/WinTypes.h"

// A URL split into service, server, object and port, and the percent-encoding of the program's hand-over
// links. Parsing never fails loudly: an unusable URL leaves IsValid() FALSE.
class CsUrl
{
public:
    CsUrl() = default;
    explicit CsUrl(const CString& url);

    // Valid when the text has a scheme of the known services ("ftp", "gopher", "http", "https", "file",
    // "mailto", "mid", "cid", "news", "nntp", "prospero", "telnet", "wais", "afs") followed by "://" and a
    // non-empty server. A missing port takes the service's default; a missing object is "/".
    BOOL Parse(const CString& url);
    BOOL IsValid() const { return m_bValid; }
    BOOL IsHttps() const { return m_bHttps; }
    WORD GetPort() const { return m_wPort; }
    const CString& GetServer() const { return m_strServer; }
    const CString& GetObject() const { return m_strObject; }
    const CString& GetScheme() const { return m_strScheme; }
    // Scheme and server, with ":" and the port unless it is the scheme's own (443 for https, 80 for http).
    CString GetServerUrl() const;

    // Every byte outside printable ASCII and every reserved character (blank < > " # % { } | \ ^ ~ [ ] `
    // ; / ? : @ = & +) becomes "%XX" with upper-case digits; the text's bytes are taken as they are (UTF-8).
    static CString Encode(const CString& text);
    // "%XX" with two hexadecimal digits (either case) becomes that byte; any other "%" stays.
    static CString Decode(const CString& text);
    // "file://" and the path's components, each percent-encoded; empty for an empty path.
    static CString PathToFileUrl(const CString& path);

private:
    BOOL m_bValid = FALSE;
    BOOL m_bHttps = FALSE;
    CString m_strServer;
    CString m_strObject;
    CString m_strScheme;
    WORD m_wPort = 0;
};
