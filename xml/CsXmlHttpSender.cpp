// SPDX-License-Identifier: MIT
#include "xml/CsXmlHttpSender.h"

#include "common/CsText.h"
#include "xml/CsGZIP.h"
#include "xml/CsLibXml2Layer.h"
#include "xml/CsUnGZIP.h"
#include "xml/CsXmlDoc.h"
#include "xml/detail/CsInputDecoder.h"

#include <Poco/Exception.h>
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
#include <iconv.h>
#include <libxml/tree.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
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
constexpr int kErrorRedirectNeedsConfirmation = 12168;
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

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c); });
    return text;
}

std::string TrimBlanks(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
    {
        return std::string();
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A "deflate" answer (RFC 9110: the zlib format, RFC 1950; some servers send the bare deflate data of RFC 1951,
// which the zlib header's check tells apart), decoded within the same limit as gzip.
bool Inflate(const std::string& in, std::size_t limit, std::string& out)
{
    out.clear();
    if (in.empty())
    {
        return true;
    }
    const auto cmf = static_cast<unsigned char>(in[0]);
    const auto flg = in.size() > 1 ? static_cast<unsigned char>(in[1]) : 0;
    const bool zlibHeader = in.size() > 1 && (cmf & 0x0F) == 8 && (cmf >> 4) <= 7 && ((cmf << 8) | flg) % 31 == 0;
    z_stream stream{};
    if (inflateInit2(&stream, zlibHeader ? MAX_WBITS : -MAX_WBITS) != Z_OK)
    {
        return false;
    }
    std::array<unsigned char, 16384> work{};
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    stream.avail_in = static_cast<uInt>(std::min<std::size_t>(in.size(), UINT_MAX));
    int result = Z_OK;
    bool ok = true;
    while (result != Z_STREAM_END)
    {
        stream.next_out = work.data();
        stream.avail_out = static_cast<uInt>(work.size());
        result = inflate(&stream, Z_NO_FLUSH);
        const std::size_t produced = work.size() - stream.avail_out;
        if ((result != Z_OK && result != Z_STREAM_END) || out.size() + produced > limit ||
            (result == Z_OK && produced == 0 && stream.avail_in == 0))
        {
            // Damaged data, more than the limit, or the data ended inside the stream.
            ok = false;
            break;
        }
        out.append(reinterpret_cast<const char*>(work.data()), produced);
    }
    // Nothing may follow the stream.
    ok = ok && stream.avail_in == 0 && in.size() <= UINT_MAX;
    inflateEnd(&stream);
    if (!ok)
    {
        out.clear();
    }
    return ok;
}

// Undoes the content codings the answer names, the last applied first. False for damaged or oversized data
// and for a coding that is not understood, which is never delivered as if it were the text.
bool DecodeContent(const std::string& codings, std::string& body, std::size_t limit)
{
    const CsList<CString> names = CsText::Split(CString(codings.c_str()), ",", CsText::splitRemoveEmpty);
    for (int i = names.GetCount() - 1; i >= 0; --i)
    {
        const std::string name = Lower(TrimBlanks(names[i].Str()));
        if (name.empty() || name == "identity")
        {
            continue;
        }
        if (name == "gzip" || name == "x-gzip")
        {
            CsUnGZIP gunzip(limit);
            if (!gunzip.Decompress(body.data(), static_cast<int>(body.size())) ||
                (gunzip.IsTransparent() && !body.empty()))
            {
                return false;
            }
            body.assign(reinterpret_cast<const char*>(gunzip.GetData()), static_cast<std::size_t>(gunzip.GetLength()));
        }
        else if (name == "deflate")
        {
            std::string inflated;
            if (!Inflate(body, limit, inflated))
            {
                return false;
            }
            body.swap(inflated);
        }
        else
        {
            return false;
        }
    }
    return true;
}

// The value of the charset parameter of a content type, lower case; empty when there is none.
std::string CharsetOf(const std::string& contentType)
{
    const std::string lowered = Lower(contentType);
    std::size_t at = lowered.find("charset");
    while (at != std::string::npos)
    {
        std::size_t p = at + 7;
        while (p < lowered.size() && (lowered[p] == ' ' || lowered[p] == '\t'))
        {
            ++p;
        }
        if (p < lowered.size() && lowered[p] == '=')
        {
            std::string value = TrimBlanks(lowered.substr(p + 1, lowered.find(';', p) - (p + 1)));
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            {
                value = value.substr(1, value.size() - 2);
            }
            return value;
        }
        at = lowered.find("charset", at + 7);
    }
    return std::string();
}

// The encoding pseudo-attribute of an XML declaration at the start of ASCII-compatible text: the value's
// position and length, or npos.
std::pair<std::size_t, std::size_t> DeclaredEncoding(const std::string& text)
{
    const std::size_t none = std::string::npos;
    const std::size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    if (text.compare(start, 5, "<?xml") != 0)
    {
        return {none, 0};
    }
    const std::size_t end = text.find("?>", start);
    if (end == none || end > start + 1024)
    {
        return {none, 0};
    }
    return detail::EncodingValueIn(text, start, end);
}

bool IsUtf8Name(const std::string& name)
{
    return name.empty() || name == "utf-8" || name == "utf8" || name == "us-ascii" || name == "ascii";
}

// The answer as UTF-8 text, decoded from the encoding it declares: a byte-order mark first, then the content
// type's charset, then the XML declaration (RFC 7303); UTF-16 without a mark is recognised from its first "<"
// as appendix F of XML 1.0 describes. A declaration naming another encoding is changed to UTF-8,
// so that the text parses as what it now is. False for an encoding that is unknown or bytes that are not in it.
bool DecodeText(std::string& body, const std::string& contentType, std::size_t limit)
{
    std::string encoding;
    std::size_t skip = 0;
    const auto byte = [&](std::size_t i) { return i < body.size() ? static_cast<unsigned char>(body[i]) : 0x100u; };
    if (byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF)
    {
        encoding = "utf-8";
        skip = 3;
    }
    else if (byte(0) == 0xFF && byte(1) == 0xFE)
    {
        encoding = "utf-16le";
        skip = 2;
    }
    else if (byte(0) == 0xFE && byte(1) == 0xFF)
    {
        encoding = "utf-16be";
        skip = 2;
    }
    else
    {
        encoding = CharsetOf(contentType);
        const bool littleEndian = byte(0) == '<' && byte(1) == 0 && byte(2) == '?' && byte(3) == 0;
        const bool bigEndian = byte(0) == 0 && byte(1) == '<' && byte(2) == 0 && byte(3) == '?';
        if (encoding.empty() && (littleEndian || bigEndian))
        {
            encoding = littleEndian ? "utf-16le" : "utf-16be";
        }
        else if (encoding == "utf-16" || encoding == "unicode")
        {
            encoding = littleEndian ? "utf-16le" : "utf-16be";
        }
        else if (encoding.empty())
        {
            const auto [at, length] = DeclaredEncoding(body);
            if (at != std::string::npos)
            {
                encoding = Lower(body.substr(at, length));
            }
        }
    }
    if (IsUtf8Name(encoding))
    {
        body.erase(0, skip);
        // A mark or the content type said UTF-8: a declaration naming another encoding is corrected.
        const auto [at, length] = DeclaredEncoding(body);
        if (at != std::string::npos && !IsUtf8Name(Lower(body.substr(at, length))))
        {
            body.replace(at, length, "UTF-8");
        }
        return true;
    }
    iconv_t converter = iconv_open("UTF-8", encoding.c_str());
    if (converter == reinterpret_cast<iconv_t>(-1))
    {
        return false;
    }
    std::string out;
    std::array<char, 16384> work{};
    char* in = body.data() + skip;
    std::size_t left = body.size() - skip;
    bool ok = true;
    while (ok && left > 0)
    {
        char* next = work.data();
        std::size_t room = work.size();
        const std::size_t done = iconv(converter, &in, &left, &next, &room);
        out.append(work.data(), static_cast<std::size_t>(next - work.data()));
        ok = (done != static_cast<std::size_t>(-1) || errno == E2BIG) && out.size() <= limit;
    }
    iconv_close(converter);
    if (!ok)
    {
        return false;
    }
    const auto [at, length] = DeclaredEncoding(out);
    if (at != std::string::npos)
    {
        out.replace(at, length, "UTF-8");
    }
    body.swap(out);
    return true;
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

// requestOut is set once the connection stands and the request starts going out: from then on the server may
// receive it, and it is never sent again.
Outcome ExchangeOnce(const Poco::URI& uri, const Request& r, const std::string& body, bool& requestOut)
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
    requestOut = true;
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
    const int status = static_cast<int>(response.getStatus());
    if (status >= 300 && status < 400 && response.has("Location"))
    {
        // Reported to the caller as a redirect: the location goes in the message. Its body is never delivered,
        // so it is not decoded.
        outcome.iResult = status;
        outcome.strMessage = response.get("Location");
        return outcome;
    }
    if (!DecodeContent(response.get("Content-Encoding", ""), outcome.strBody, s_maxResponseSize.load()))
    {
        return Failure(kErrorDecodingFailed, "The compressed answer is damaged, too large or of an unknown kind.");
    }
    if (!DecodeText(outcome.strBody, response.getContentType(), s_maxResponseSize.load()))
    {
        return Failure(kErrorDecodingFailed, "The answer's text is not in the encoding it declares.");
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

// Only a connection that broke before the request went out is tried again: a request that may have reached
// the server (an invoice submitted) is never sent twice.
bool IsRetryable(int result, bool requestOut)
{
    return result == -kErrorConnectionAborted && !requestOut;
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
            bool requestOut = false;
            try
            {
                outcome = ExchangeOnce(uri, r, body, requestOut);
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
            if (!IsRetryable(outcome.iResult, requestOut))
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
        // Credentials go only to the server they were given for: a request that carries them (basic
        // authentication, or a WS-Security password in its body) does not follow a redirect to another one.
        if ((r.bCredentials || r.bPasswordInBody) &&
            (next.getHost() != uri.getHost() || next.getPort() != uri.getPort()))
        {
            return Failure(kErrorRedirectNeedsConfirmation,
                           "A redirect to another server was not followed: the request carries credentials.");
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
    CString text(outcome.strBody);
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
        CString text(outcome.strBody);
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
    // The text is UTF-8 already, decoded once from the encoding the answer declared, and its declaration says
    // so: it is parsed as it is.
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
