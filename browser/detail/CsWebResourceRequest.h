// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <utility>
#include <vector>

// A request for NavigateWithWebResourceRequest: address, method, header lines and body bytes.
class CsWebResourceRequest
{
public:
    CsWebResourceRequest(std::string uri, std::string method, std::string headers, std::string body)
        : m_strUri(std::move(uri)), m_strMethod(std::move(method)), m_strHeaders(std::move(headers)),
          m_strBody(std::move(body))
    {
    }

    const std::string& GetUri() const { return m_strUri; }
    const std::string& GetMethod() const { return m_strMethod; }
    // Header lines separated by CR LF, as the caller wrote them.
    const std::string& GetHeaders() const { return m_strHeaders; }
    const std::string& GetBody() const { return m_strBody; }

    // The header lines as name and value, lines without a name left out.
    std::vector<std::pair<std::string, std::string>> GetHeaderFields() const;
    // WebKitGTK's 4.0 interface cannot load a request with a method and a body of its own, so a POST is made by
    // this page, which submits itself: the body's application/x-www-form-urlencoded name=value pairs become the
    // fields of a form posted to the address.
    std::string GetPostFormPage() const;

private:
    std::string m_strUri;
    std::string m_strMethod;
    std::string m_strHeaders;
    std::string m_strBody;
};
