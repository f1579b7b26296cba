// SPDX-License-Identifier: MIT
#include "viewer/toolkit/CsUrl.h"

#include "common/CsFileUtils.h"
#include "common/CsText.h"

#include <strings.h>

#include <cstring>

namespace
{
// Splits a URL into scheme, server, port and object, and percent-encodes or decodes text for
// links. Parse works from left to right: it looks the service up in the table, cuts the authority
// off at the first "/", "?" or "#", then strips user data and port from it until the server is
// left. The fields it fills are what GetServerUrl puts together again. Encode and Decode are
// independent of that state, and PathToFileUrl builds on Encode.
struct Service
{
    const char* name;
    // Ends in "://" already, so GetServerUrl can append the server directly.
    const char* scheme;
    // Taken when the URL names no port; 0 where the table has none.
    WORD defaultPort;
    bool https;
};

// The services the parser knows, with the scheme text each one reports.
constexpr Service kServices[] = {
    {"ftp", "ftp://", 21, false},          {"gopher", "gopher://", 70, false}, {"http", "http://", 80, false},
    {"file", "file://", 0, false},         {"mailto", "mailto://", 0, false},  {"mid", "mid://", 0, false},
    {"cid", "cid://", 0, false},           {"news", "news://", 119, false},    {"nntp", "nntp://", 119, false},
    {"prospero", "prospero://", 0, false}, {"telnet", "telnet://", 23, false}, {"wais", "wais://", 0, false},
    {"afs", "afs://", 0, false},           {"https", "https://", 443, true},
};

constexpr char kReserved[] = " <>\"#%{}|\\^~[]`;/?:@=&+";

// Expects a hexadecimal digit, which Decode checks beforehand; 'b' and 'B' both give 11.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
    {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f')
    {
        return c - 'a' + 10;
    }
    return c - 'A' + 10;
}
} // namespace

CsUrl::CsUrl(const CString& url)
{
    Parse(url);
}

BOOL CsUrl::Parse(const CString& url)
{
    // Only the two flags are reset here. After a failure the text fields and the port may still
    // hold values of an earlier URL, so callers have to ask IsValid() first.
    m_bValid = FALSE;
    m_bHttps = FALSE;
    const std::string text = CString(url).Trim().Str();
    const size_t separator = text.find("://");
    if (separator == std::string::npos)
    {
        return FALSE;
    }
    const std::string name = text.substr(0, separator);
    const Service* service = nullptr;
    for (const Service& candidate : kServices)
    {
        if (strcasecmp(candidate.name, name.c_str()) == 0)
        {
            service = &candidate;
        }
    }
    if (service == nullptr)
    {
        return FALSE;
    }
    m_strScheme = service->scheme;
    m_bHttps = service->https ? TRUE : FALSE;

    const size_t hostStart = separator + 3;
    const size_t objectStart = text.find_first_of("/?#", hostStart);
    std::string authority =
        text.substr(hostStart, objectStart == std::string::npos ? std::string::npos : objectStart - hostStart);
    m_strObject = objectStart == std::string::npos ? CString("/") : CString(text.substr(objectStart));
    // User data goes first, as it may hold a colon itself: "me:pw@host:8080" becomes "host:8080".
    const size_t at = authority.rfind('@');
    if (at != std::string::npos)
    {
        authority = authority.substr(at + 1);
    }
    m_wPort = service->defaultPort;
    const size_t colon = authority.rfind(':');
    // A "]" after the last colon means the colon belongs to an IPv6 address: "[::1]" has no port,
    // "[::1]:8080" has 8080.
    if (colon != std::string::npos && authority.find(']', colon) == std::string::npos)
    {
        const std::string port = authority.substr(colon + 1);
        authority = authority.substr(0, colon);
        if (!port.empty())
        {
            // The length test comes before std::stoul, which therefore converts at most five
            // digits and cannot overflow. "host:" skips this and keeps the default port.
            if (!CsText::IsDigits(CString(port)) || port.size() > 5 || std::stoul(port) > 65535)
            {
                return FALSE;
            }
            m_wPort = static_cast<WORD>(std::stoul(port));
        }
    }
    m_strServer = CString(authority);
    m_bValid = !m_strServer.IsEmpty() ? TRUE : FALSE;
    return m_bValid;
}

CString CsUrl::GetServerUrl() const
{
    if ((m_wPort == 443 && m_strScheme == "https://") || (m_wPort == 80 && m_strScheme == "http://"))
    {
        return m_strScheme + m_strServer;
    }
    CString text;
    text.Format("%s%s:%d", m_strScheme.GetString(), m_strServer.GetString(), static_cast<int>(m_wPort));
    return text;
}

CString CsUrl::Encode(const CString& text)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text.Str())
    {
        const unsigned char byte = static_cast<unsigned char>(c);
        // "%" is itself reserved, which lets Decode restore the exact text: "5% a" becomes
        // "5%25%20a".
        if (byte < 32 || byte > 126 || std::strchr(kReserved, c) != nullptr)
        {
            out += '%';
            out += digits[byte >> 4];
            out += digits[byte & 0xF];
        }
        else
        {
            out += c;
        }
    }
    return CString(out);
}

CString CsUrl::Decode(const CString& text)
{
    const std::string& in = text.Str();
    std::string out;
    size_t copied = 0;
    for (size_t p = in.find('%'); p != std::string::npos; p = in.find('%', p))
    {
        out.append(in, copied, p - copied);
        if (p + 2 < in.size() && CsText::IsHexDigits(CString(in.substr(p + 1, 2))))
        {
            out += static_cast<char>(HexValue(in[p + 1]) * 16 + HexValue(in[p + 2]));
            p += 3;
        }
        else
        {
            out += '%';
            // Searching resumes behind the "%", and decoded bytes are not scanned again: "%2541"
            // gives "%41", not "A".
            p += 1;
        }
        copied = p;
    }
    out.append(in, copied, std::string::npos);
    return CString(out);
}

CString CsUrl::PathToFileUrl(const CString& path)
{
    if (path.IsEmpty())
    {
        return CString();
    }
    CString url("file:/");
    for (const CString& component : CsFileUtils::SplitPath(path))
    {
        url += "/";
        url += Encode(component);
    }
    return url;
}
