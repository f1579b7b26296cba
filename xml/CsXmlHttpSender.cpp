// SPDX-License-Identifier: MIT
#include "xml/CsXmlHttpSender.h"

#include "common/CsText.h"
#include "xml/CsGZIP.h"
#include "xml/CsLibXml2Layer.h"
#include "xml/CsUnGZIP.h"
#include "xml/CsXmlDoc.h"

#include <Poco/Exception.h>
#include <libxml/tree.h>
#include <Poco/Net/Context.h>
#include <Poco/Net/HTTPBasicCredentials.h>
#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/HTTPSClientSession.h>
#include <Poco/Net/NetException.h>
#include <Poco/Net/SSLException.h>
#include <Poco/Net/SSLManager.h>
#include <Poco/Timespan.h>
#include <Poco/URI.h>

#include <atomic>
#include <istream>
#include <memory>
#include <mutex>
#include <string>

namespace
{
std::atomic<int> s_timeoutMs{30000};
std::atomic<std::size_t> s_maxResponseSize{CsLibXml2Layer::DEFAULT_MAX_DOCUMENT_SIZE};
std::mutex s_caMutex;
std::string s_extraCaFile;

// Internet error numbers of the results (the WinInet numbering that callers of this library compare with).
constexpr int kErrorTimeout = 12002;
constexpr int kErrorInternal = 12004;
constexpr int kErrorNameNotResolved = 12007;
constexpr int kErrorCannotConnect = 12029;
constexpr int kErrorConnectionAborted = 12030;
constexpr int kErrorCertificateNameInvalid = 12038;
constexpr int kErrorHttpsToHttpRedirect = 12040;
constexpr int kErrorInvalidCa = 12045;
constexpr int kErrorTooManyRedirects = 12156;
constexpr int kErrorSecureChannel = 12157;
constexpr int kErrorDecodingFailed = 12175;
constexpr int kMaxRedirects = 5;
constexpr int kMaxAttempts = 5;

// The maker's address at the end of the agent line is the project's.
constexpr const char* kUserAgent = "QUORVANE Markora library. https://velmora.invalid";

struct Outcome
{
    int iResult = 0;
    std::string strBody;
    std::string strMessage;
};

Outcome Failure(int error, const std::string& message)
{
    Outcome outcome;
    outcome.iResult = -error;
    outcome.strMessage = message;
    return outcome;
}

void InitialiseTls()
{
    static std::once_flag once;
    std::call_once(once, [] { Poco::Net::initializeSSL(); });
}

// A client context that verifies the peer strictly: the chain against the system's roots (and the extra
// authorities a caller named), the dates, and the host name, also for local hosts.
Poco::Net::Context::Ptr ClientContext()
{
    InitialiseTls();
    std::string caFile;
    {
        std::lock_guard<std::mutex> lock(s_caMutex);
        caFile = s_extraCaFile;
    }
    Poco::Net::Context::Params params;
    params.verificationMode = Poco::Net::Context::VERIFY_STRICT;
    params.loadDefaultCAs = true;
    params.caLocation = caFile;
    params.cipherList = "HIGH:!aNULL:!eNULL:!MD5:!RC4";
    Poco::Net::Context::Ptr context(new Poco::Net::Context(Poco::Net::Context::TLS_CLIENT_USE, params));
    context->enableExtendedCertificateVerification(true);
    return context;
}

std::string ReadBounded(std::istream& in, std::size_t limit, bool& tooLarge)
{
    std::string body;
    char buffer[10240];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
    {
        if (body.size() + static_cast<std::size_t>(in.gcount()) > limit)
        {
            tooLarge = true;
            return std::string();
        }
        body.append(buffer, static_cast<std::size_t>(in.gcount()));
    }
    return body;
}

struct Request
{
    std::string strUrl;
    std::string strVerb;
    std::string strBody;
    int iEncoding = 0;
    bool bCredentials = false;
    // The body holds a WS-Security password (a SOAP username token), which travels in plain text.
    bool bPasswordInBody = false;
    std::string strUser;
    std::string strPassword;
    std::string strExtraHeaders;
};

void AddHeaders(Poco::Net::HTTPRequest& request, const Request& r)
{
    request.set("User-Agent", kUserAgent);
    request.setContentType("text/xml");
    if (r.iEncoding == CsXmlHttpSender::ceAcceptGzip || r.iEncoding == CsXmlHttpSender::ceGzip)
    {
        request.set("Accept-Encoding", "gzip, deflate");
    }
    if (r.iEncoding == CsXmlHttpSender::ceGzip)
    {
        request.set("Content-Encoding", "gzip");
    }
    // Extra lines are added only where the name is not set yet, as the header set comes first.
    const CsList<CString> lines = CsText::Split(CString(r.strExtraHeaders.c_str()), "\r\n", CsText::splitRemoveEmpty);
    for (const CString& line : lines)
    {
        const int colon = line.Find(':');
        if (colon <= 0)
        {
            continue;
        }
        const std::string name = CsText::Trim(line.Left(colon), " \t").Str();
        const std::string value = CsText::Trim(line.Mid(colon + 1), " \t").Str();
        if (!request.has(name))
        {
            request.set(name, value);
        }
    }
}

Outcome ExchangeOnce(const Poco::URI& uri, const Request& r, const std::string& body)
{
    const bool secure = uri.getScheme() == "https";
    std::unique_ptr<Poco::Net::HTTPClientSession> session;
    if (secure)
    {
        session = std::make_unique<Poco::Net::HTTPSClientSession>(uri.getHost(), uri.getPort(), ClientContext());
    }
    else
    {
        session = std::make_unique<Poco::Net::HTTPClientSession>(uri.getHost(), uri.getPort());
    }
    const Poco::Timespan timeout(static_cast<Poco::Timespan::TimeDiff>(s_timeoutMs.load()) * 1000);
    session->setTimeout(timeout, timeout, timeout);

    std::string path = uri.getPathAndQuery();
    Poco::Net::HTTPRequest request(r.strVerb, path.empty() ? "/" : path, Poco::Net::HTTPMessage::HTTP_1_1);
    AddHeaders(request, r);
    if (r.bCredentials)
    {
        Poco::Net::HTTPBasicCredentials(r.strUser, r.strPassword).authenticate(request);
    }
    if (!body.empty() || r.strVerb == "POST")
    {
        request.setContentLength(static_cast<std::streamsize>(body.size()));
    }
    std::ostream& out = session->sendRequest(request);
    out.write(body.data(), static_cast<std::streamsize>(body.size()));
    Poco::Net::HTTPResponse response;
    std::istream& in = session->receiveResponse(response);
    bool tooLarge = false;
    Outcome outcome;
    outcome.strBody = ReadBounded(in, s_maxResponseSize.load(), tooLarge);
    if (tooLarge)
    {
        return Failure(kErrorDecodingFailed, "The answer is larger than the limit.");
    }
    if (response.has("Content-Encoding") && response.get("Content-Encoding").find("gzip") != std::string::npos)
    {
        CsUnGZIP gunzip(s_maxResponseSize.load());
        if (!gunzip.Decompress(outcome.strBody.data(), static_cast<int>(outcome.strBody.size())))
        {
            return Failure(kErrorDecodingFailed, "The compressed answer is damaged or too large.");
        }
        outcome.strBody.assign(reinterpret_cast<const char*>(gunzip.GetData()), static_cast<std::size_t>(gunzip.GetLength()));
    }
    const int status = static_cast<int>(response.getStatus());
    if (status >= 300 && status < 400 && response.has("Location"))
    {
        // Reported to the caller as a redirect: the location goes in the message.
        outcome.iResult = status;
        outcome.strMessage = response.get("Location");
        return outcome;
    }
    if (status != Poco::Net::HTTPResponse::HTTP_OK)
    {
        outcome.iResult = status;
        return outcome;
    }
    outcome.iResult = CsText::CountOccurrences(CString(response.getContentType().c_str()), "text/xml") > 0
                          ? CsXmlHttpSender::iResponseOK
                          : CsXmlHttpSender::iBadResponseContentType;
    return outcome;
}

Outcome MapException(const Poco::Exception& e)
{
    if (dynamic_cast<const Poco::TimeoutException*>(&e) != nullptr)
    {
        return Failure(kErrorTimeout, "The server did not answer in time.");
    }
    if (dynamic_cast<const Poco::Net::HostNotFoundException*>(&e) != nullptr ||
        dynamic_cast<const Poco::Net::NoAddressFoundException*>(&e) != nullptr ||
        dynamic_cast<const Poco::Net::DNSException*>(&e) != nullptr)
    {
        return Failure(kErrorNameNotResolved, "The server's name cannot be resolved.");
    }
    if (dynamic_cast<const Poco::Net::ConnectionRefusedException*>(&e) != nullptr)
    {
        return Failure(kErrorCannotConnect, "The server cannot be reached.");
    }
    if (dynamic_cast<const Poco::Net::CertificateValidationException*>(&e) != nullptr)
    {
        return Failure(kErrorCertificateNameInvalid, "The server's certificate does not belong to it.");
    }
    if (dynamic_cast<const Poco::Net::SSLException*>(&e) != nullptr)
    {
        const bool untrusted = e.displayText().find("certificate verify failed") != std::string::npos;
        return untrusted ? Failure(kErrorInvalidCa, "The server's certificate is not trusted.")
                         : Failure(kErrorSecureChannel, "The secure connection failed.");
    }
    if (dynamic_cast<const Poco::Net::ConnectionResetException*>(&e) != nullptr ||
        dynamic_cast<const Poco::Net::ConnectionAbortedException*>(&e) != nullptr ||
        dynamic_cast<const Poco::Net::NoMessageException*>(&e) != nullptr ||
        dynamic_cast<const Poco::Net::MessageException*>(&e) != nullptr)
    {
        return Failure(kErrorConnectionAborted, "The connection was closed before the answer came.");
    }
    if (dynamic_cast<const Poco::Net::NetException*>(&e) != nullptr ||
        dynamic_cast<const Poco::IOException*>(&e) != nullptr)
    {
        return Failure(kErrorCannotConnect, "The server cannot be reached.");
    }
    return Failure(kErrorInternal, "The request failed.");
}

bool IsRetryable(int result)
{
    return result == -kErrorConnectionAborted;
}

constexpr const char* kWsseNamespace =
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd";

bool HoldsWssePassword(xmlNode* node)
{
    for (; node != nullptr; node = node->next)
    {
        if (node->type != XML_ELEMENT_NODE)
        {
            continue;
        }
        if (node->ns != nullptr && xmlStrEqual(node->name, BAD_CAST "Password") &&
            xmlStrEqual(node->ns->href, BAD_CAST kWsseNamespace))
        {
            return true;
        }
        if (HoldsWssePassword(node->children))
        {
            return true;
        }
    }
    return false;
}

// True when the request is XML holding a wsse:Password element.
bool CarriesPassword(const std::string& body)
{
    if (body.find("Password") == std::string::npos)
    {
        return false;
    }
    xmlDocPtr doc = CsLibXml2Layer::ParseMemory(body.data(), body.size(), CString());
    if (doc == nullptr)
    {
        return false;
    }
    const bool found = HoldsWssePassword(xmlDocGetRootElement(doc));
    xmlFreeDoc(doc);
    return found;
}

Outcome Exchange(Request r)
{
    r.bPasswordInBody = CarriesPassword(r.strBody);
    Poco::URI uri;
    try
    {
        uri = Poco::URI(r.strUrl);
    }
    catch (const Poco::Exception&)
    {
        return Failure(-CsXmlHttpSender::iURLParseError, "The URL cannot be read.");
    }
    for (int redirects = 0;; ++redirects)
    {
        if ((uri.getScheme() != "http" && uri.getScheme() != "https") || uri.getHost().empty())
        {
            return Failure(-CsXmlHttpSender::iURLParseError, "The URL cannot be read.");
        }
        if ((r.bCredentials || r.bPasswordInBody) && uri.getScheme() != "https")
        {
            return Failure(-CsXmlHttpSender::iCredentialsNeedHttps, "Credentials are sent only over https.");
        }
        Outcome outcome;
        // A body is compressed anew for each attempt, as it is sent anew.
        for (int attempt = 0; attempt < kMaxAttempts; ++attempt)
        {
            std::string body = r.strBody;
            if (r.iEncoding == CsXmlHttpSender::ceGzip)
            {
                CsGZIP gzip;
                if (!gzip.Compress(body.data(), static_cast<int>(body.size())))
                {
                    return Failure(kErrorInternal, "The request cannot be compressed.");
                }
                body.assign(reinterpret_cast<const char*>(gzip.GetData()), static_cast<std::size_t>(gzip.GetLength()));
            }
            try
            {
                outcome = ExchangeOnce(uri, r, body);
            }
            catch (const Poco::Exception& e)
            {
                outcome = MapException(e);
            }
            catch (const std::exception&)
            {
                outcome = Failure(kErrorInternal, "The request failed.");
            }
            // When every attempt fails, the last failure is the result.
            if (!IsRetryable(outcome.iResult))
            {
                break;
            }
        }
        if (outcome.iResult < 300 || outcome.iResult >= 400 || outcome.strMessage.empty())
        {
            return outcome;
        }
        if (redirects == kMaxRedirects)
        {
            return Failure(kErrorTooManyRedirects, "Too many redirects.");
        }
        Poco::URI next(uri);
        try
        {
            next.resolve(outcome.strMessage);
        }
        catch (const Poco::Exception&)
        {
            return Failure(-CsXmlHttpSender::iURLParseError, "The redirect's URL cannot be read.");
        }
        if (uri.getScheme() == "https" && next.getScheme() != "https")
        {
            return Failure(kErrorHttpsToHttpRedirect, "A redirect from https to http was refused.");
        }
        // Credentials go only to the host they were given for.
        if (next.getHost() != uri.getHost() || next.getPort() != uri.getPort())
        {
            r.bCredentials = false;
        }
        if (outcome.iResult != 307 && outcome.iResult != 308)
        {
            r.strVerb = "GET";
            r.strBody.clear();
        }
        uri = next;
    }
}
} // namespace

int CsXmlHttpSender::Send(CString url, int mode, CString request, CString& response, CString* error, int encoding)
{
    response.Empty();
    Request r;
    r.strUrl = url.Str();
    r.strVerb = GetHttpModeString(mode).Str();
    r.strBody = request.Str();
    r.iEncoding = encoding;
    Outcome outcome = Exchange(r);
    CString text(outcome.strBody.c_str());
    response = TrimBOM(text);
    if (outcome.iResult < 0 && error != nullptr && !outcome.strMessage.empty())
    {
        *error = CString(outcome.strMessage.c_str());
    }
    return outcome.iResult;
}

int CsXmlHttpSender::SendBasicHttpAuth(CString url, int mode, CString request, CString& response, CString user,
                                       CString password, CString extraHeaders, int /*unused*/, int encoding)
{
    response.Empty();
    Request r;
    r.strUrl = url.Str();
    r.strVerb = GetHttpModeString(mode).Str();
    r.strBody = request.Str();
    r.iEncoding = encoding;
    r.bCredentials = true;
    r.strUser = user.Str();
    r.strPassword = password.Str();
    r.strExtraHeaders = extraHeaders.Str();
    Outcome outcome = Exchange(r);
    if (outcome.iResult == iResponseOK)
    {
        CString text(outcome.strBody.c_str());
        response = TrimBOM(text);
    }
    return outcome.iResult;
}

namespace
{
// A request document gives text only when it holds a root element.
bool HasRoot(CsXmlDocPtr& document)
{
    return document.Ptr() != nullptr && document->GetDocumentRootElement().Ptr() != nullptr;
}

int LoadAnswer(const CString& text, CsXmlDocPtr& response)
{
    if (response.Ptr() == nullptr)
    {
        response = CsXmlDocPtr();
    }
    // Parsed as received: libxml2 decodes the answer once, from the encoding its declaration names.
    return response->Load(text, 1) ? CsXmlHttpSender::iResponseOK : CsXmlHttpSender::iBadResponseDocument;
}
} // namespace

int CsXmlHttpSender::Send(CString url, int mode, CsXmlDocPtr request, CsXmlDocPtr& response, int encoding)
{
    CString text;
    if (!HasRoot(request) || !request->SaveToString(text) || text.IsEmpty())
    {
        return iEmptyRequestError;
    }
    CString answer;
    const int result = Send(url, mode, text, answer, nullptr, encoding);
    return result != iResponseOK ? result : LoadAnswer(answer, response);
}

int CsXmlHttpSender::SendBasicHttpAuth(CString url, int mode, CsXmlDocPtr request, CsXmlDocPtr& response, CString user,
                                       CString password, CString extraHeaders, int unused, int encoding)
{
    const CString text = HasRoot(request) ? request->GetText().m_Value : CString();
    if (text.IsEmpty())
    {
        return iEmptyRequestError;
    }
    CString answer;
    const int result = SendBasicHttpAuth(url, mode, text, answer, user, password, extraHeaders, unused, encoding);
    return result != iResponseOK ? result : LoadAnswer(answer, response);
}

void CsXmlHttpSender::SetTimeoutMs(int timeoutMs)
{
    s_timeoutMs.store(timeoutMs);
}

int CsXmlHttpSender::GetTimeoutMs()
{
    return s_timeoutMs.load();
}

void CsXmlHttpSender::SetExtraTrustedCaFile(const CString& path)
{
    std::lock_guard<std::mutex> lock(s_caMutex);
    s_extraCaFile = path.Str();
}

void CsXmlHttpSender::SetMaxResponseSize(std::size_t bytes)
{
    s_maxResponseSize.store(bytes);
}

CString CsXmlHttpSender::TrimBOM(CString& text)
{
    const int first = text.Find('<');
    return first <= 0 ? text : text.Mid(first);
}

int CsXmlHttpSender::IsHttpStatusOK(int status)
{
    return status == 200 ? 1 : 0;
}

CString CsXmlHttpSender::GetHttpModeString(int mode)
{
    switch (mode)
    {
    case hrmGet:
        return CString("GET");
    case hrmPost:
        return CString("POST");
    default:
        return CString();
    }
}

int CsXmlHttpSender::IsAllowedContentType(const CString& contentType)
{
    return CsText::CountOccurrences(contentType, "text/xml") > 0 ? 1 : 0;
}
