// SPDX-License-Identifier: MIT
#pragma once

#include "platform/CString.h"
#include "xml/CsXmlDocPtr.h"
#include "xml/MarkoraExport.h"

#include <cstddef>

// Sends an XML request to an http or https URL and returns the XML answer, as texts or as documents.
// HTTPS is always verified: the chain against the trusted roots, the host name and the dates. Basic
// authentication is sent only over HTTPS; a redirect from HTTPS to HTTP is refused, and so is a redirect to
// another server for a request that carries credentials (-12168). Answers compressed with gzip or deflate are
// decoded within the size limit; answer texts are UTF-8, decoded from the encoding the answer declares. A
// request is sent again only when its connection broke before the request went out, never once the server
// may have received it. Results: 0 for
// status 200 with an XML content type, a positive HTTP status for any other answer, the negative
// constants below, or the negated number of the matching internet error (for example -12002 for a
// time-out, -12045 for an untrusted certificate).
class MARKORA_API CsXmlHttpSender
{
public:
    enum HttpRequestMode
    {
        hrmGet = 0,
        hrmPost = 1,
    };

    enum ContentEncoding
    {
        // A plain body with the plain header set.
        ceNone = 0,
        // A plain body; compressed answers are accepted.
        ceAcceptGzip = 1,
        // A gzip-compressed body; compressed answers are accepted.
        ceGzip = 2,
    };

    static constexpr int iResponseOK = 0;
    static constexpr int iURLParseError = -1;
    static constexpr int iEmptyRequestError = -3;
    static constexpr int iBadResponseContentType = -4;
    // The answer of a document request is not well-formed XML (or is refused by the XML layer).
    static constexpr int iBadResponseDocument = -5;
    // Credentials were given for a URL that is not https, or the request holds a WS-Security password
    // (wsse:Password, as a SOAP username token writes it): nothing is sent.
    static constexpr int iCredentialsNeedHttps = -6;

    // The answer as text; error, when given, receives a short description of a failure of ours or of
    // the connection. Any answer's text is delivered, 200 or not.
    static int Send(CString url, int mode, CString request, CString& response, CString* error, int encoding);
    // The request document's text is sent; a 200 answer is parsed into response with the XML layer's
    // safe options, decoded once from the encoding it declares.
    static int Send(CString url, int mode, CsXmlDocPtr request, CsXmlDocPtr& response, int encoding);
    // The same with HTTP basic authentication, sent only over https, and extra header lines
    // ("Name: value", separated by CR LF). Only a 200 answer's text is delivered. The int is not used.
    static int SendBasicHttpAuth(CString url, int mode, CString request, CString& response, CString user,
                                 CString password, CString extraHeaders, int unused, int encoding);
    static int SendBasicHttpAuth(CString url, int mode, CsXmlDocPtr request, CsXmlDocPtr& response, CString user,
                                 CString password, CString extraHeaders, int unused, int encoding);

    // Time-out of connecting, sending and receiving, for every later request (30000 at start).
    static void SetTimeoutMs(int timeoutMs);
    static int GetTimeoutMs();
    // A PEM file of certificate authorities trusted besides the system's roots; empty for none.
    static void SetExtraTrustedCaFile(const CString& path);
    // The largest answer accepted, after decompression (the XML layer's document limit at start).
    static void SetMaxResponseSize(std::size_t bytes);

    // The text from its first "<" on; the whole text when it begins with "<" or holds none.
    static CString TrimBOM(CString& text);
    static int IsHttpStatusOK(int status);

private:
    static CString GetHttpModeString(int mode);
    // 1 when "text/xml" occurs in the content type (case-sensitive).
    static int IsAllowedContentType(const CString& contentType);
};
