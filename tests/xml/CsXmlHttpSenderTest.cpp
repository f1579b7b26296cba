// SPDX-License-Identifier: MIT
// Local HTTP and HTTPS test servers on 127.0.0.1 with certificates made at test time; nothing here reaches
// beyond the machine.
#include "xml/CsXmlHttpSender.h"

#include "IsdocSamples.h"
#include "xml/CsGZIP.h"
#include "xml/CsLibXml2Layer.h"
#include "xml/CsUnGZIP.h"
#include "xml/CsXmlDoc.h"
#include "xml/CsXmlDocPtr.h"

#include <Poco/Net/Context.h>
#include <Poco/Net/HTTPRequestHandler.h>
#include <Poco/Net/HTTPRequestHandlerFactory.h>
#include <Poco/Net/HTTPServer.h>
#include <Poco/Net/HTTPServerParams.h>
#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>
#include <Poco/Net/SSLManager.h>
#include <Poco/Net/SecureServerSocket.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/StreamSocket.h>
#include <Poco/StreamCopier.h>
#include <Poco/ThreadPool.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

using IsdocSamples::ScratchFolder;
using IsdocSamples::Utf16Le;

namespace
{
// What the server saw of the last request.
struct Seen
{
    // Handlers run on server pool threads while the test thread reads these fields, so each access
    // to them goes through this mutex. It must not be held across a send: the handler needs it
    // before it can answer.
    std::mutex mutex;
    std::string strAuthorization;
    std::string strContentEncoding;
    std::string strBody;
    // Grows by one for every request handled, whatever its path, over all the servers that share
    // this object. Tests compare it before and after a send rather than with a fixed number.
    int iRequests = 0;
};

// Answers by request path alone: each path is one kind of reply the sender must cope with, and an
// unlisted path gives 404. Most replies echo the request body, so a test can tell from the answer
// what really arrived.
class Handler : public Poco::Net::HTTPRequestHandler
{
public:
    Handler(Seen& seen, std::string otherBase) : m_seen(seen), m_strOtherBase(std::move(otherBase)) {}

    void handleRequest(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response) override
    {
        // The whole body is read first, because both the record in m_seen and the echoed answer
        // need it.
        std::string body;
        Poco::StreamCopier::copyToString(request.stream(), body);
        std::string encoding = request.get("Content-Encoding", "");
        if (encoding == "gzip")
        {
            // The client compressed its request. The echo then shows the unpacked text; a body
            // that does not unpack is replaced by a marker word, so the test's search for its own
            // request text fails.
            CsUnGZIP gunzip;
            body = gunzip.Decompress(body.data(), static_cast<int>(body.size()))
                       ? std::string(reinterpret_cast<const char*>(gunzip.GetData()))
                       : std::string("DAMAGED");
        }
        {
            // The lock covers only the recording and ends before an answer is chosen, so the slow
            // path does not sleep with the mutex held.
            std::lock_guard<std::mutex> lock(m_seen.mutex);
            m_seen.strAuthorization = request.get("Authorization", "");
            m_seen.strContentEncoding = encoding;
            // This is the body after unpacking, while strContentEncoding keeps the header as it
            // came.
            m_seen.strBody = body;
            ++m_seen.iRequests;
        }
        const std::string uri = request.getURI();
        // A document request comes with its XML declaration, which cannot stand inside the answer.
        if (body.compare(0, 5, "<?xml") == 0 && body.find("?>") != std::string::npos)
        {
            // XML allows a declaration only at the very start of a document. Everything through
            // the closing mark goes, the 2 being the length of "?>": a declaration followed by
            // <a/> leaves just <a/>.
            body.erase(0, body.find("?>") + 2);
        }
        // For the body <a/> the root element reads "Přijato: <a/>". The accented letter is there
        // so that a wrongly decoded answer does not match.
        const std::string answer = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><odpoved>Přijato: " + body + "</odpoved>";
        if (uri == "/ok")
        {
            Reply(response, 200, "text/xml; charset=utf-8", answer);
        }
        else if (uri == "/bom")
        {
            // The three bytes are the UTF-8 byte-order mark, sent before the declaration.
            Reply(response, 200, "text/xml", "\xEF\xBB\xBF" + answer);
        }
        else if (uri == "/error")
        {
            // The error status comes with a body, so the test can check that the sender delivers
            // the text of a failed request along with its status.
            Reply(response, 500, "text/xml", "<chyba>Interní chyba</chyba>");
        }
        else if (uri == "/application-xml")
        {
            Reply(response, 200, "application/xml", answer);
        }
        else if (uri == "/not-xml")
        {
            Reply(response, 200, "text/xml", "toto není XML");
        }
        else if (uri == "/gzip")
        {
            CsGZIP gzip;
            gzip.Compress(CString(answer.c_str()));
            response.set("Content-Encoding", "gzip");
            // The length is passed explicitly because compressed data can contain zero bytes, at
            // which a plain C string would end.
            Reply(
                response, 200, "text/xml",
                std::string(reinterpret_cast<const char*>(gzip.GetData()), static_cast<std::size_t>(gzip.GetLength())));
        }
        else if (uri == "/deflate" || uri == "/raw-deflate")
        {
            response.set("Content-Encoding", "deflate");
            Reply(response, 200, "text/xml", Deflate(answer, uri == "/raw-deflate"));
        }
        else if (uri == "/deflate-damaged")
        {
            response.set("Content-Encoding", "deflate");
            // Only the first 20 bytes of the stream are kept, so its end and its checksum are
            // missing. Reply sets the content length from the shortened body, so the transfer
            // itself is complete and only the decoding can fail.
            Reply(response, 200, "text/xml", Deflate(answer, false).substr(0, 20));
        }
        else if (uri == "/deflate-bomb")
        {
            response.set("Content-Encoding", "deflate");
            // 4 << 20 is 4194304 spaces, which deflate packs into a few kilobytes. A limit that
            // looked only at the bytes received would let this answer through; it has to count the
            // unpacked size.
            Reply(response, 200, "text/xml", Deflate("<a>" + std::string(4 << 20, ' ') + "</a>", false));
        }
        else if (uri == "/unknown-coding")
        {
            // The body is not compressed at all. The coding name in the header alone must make the
            // sender refuse the answer.
            response.set("Content-Encoding", "br");
            Reply(response, 200, "text/xml", answer);
        }
        else if (uri == "/utf-16" || uri == "/utf-16-no-mark")
        {
            // UTF-16 little-endian, with or without its byte-order mark; the declaration names the encoding.
            const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-16\"?><odpoved>Přijato: ano</odpoved>";
            // Without the mark, the charset in the content type is what tells the byte order,
            // since the declaration says only UTF-16.
            Reply(response, 200, uri == "/utf-16" ? "text/xml" : "text/xml; charset=utf-16le",
                  (uri == "/utf-16" ? std::string("\xFF\xFE") : std::string()) + Utf16Le(text));
        }
        else if (uri == "/windows-1250")
        {
            // "Přijato" in code page 1250, named only by the declaration.
            Reply(response, 200, "text/xml",
                  "<?xml version=\"1.0\" encoding=\"windows-1250\"?><odpoved>P\xF8ijato: ano</odpoved>");
        }
        else if (uri == "/utf-8-mislabelled")
        {
            // The content type's charset overrides the declaration.
            Reply(response, 200, "text/xml; charset=utf-8",
                  "<?xml version=\"1.0\" encoding=\"windows-1250\"?><odpoved>Přijato: ano</odpoved>");
        }
        else if (uri == "/unknown-charset")
        {
            // The answer itself is valid UTF-8 and says so in its declaration, yet the sender is
            // expected to fail on the charset it does not know rather than fall back to the
            // declaration.
            Reply(response, 200, "text/xml; charset=x-unknown", answer);
        }
        else if (uri == "/slow")
        {
            // Five times the 300 ms the time-out test allows. The handler goes on running after
            // its client has given up, which the destructor of TestServer has to wait for.
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            Reply(response, 200, "text/xml", answer);
        }
        else if (uri == "/redirect")
        {
            // The target is the /ok path of the server whose base was given at construction. Which
            // server that is decides the case: https to http, or https to another https port.
            response.set("Location", m_strOtherBase + "/ok");
            Reply(response, 302, "text/plain", "");
        }
        else
        {
            Reply(response, 404, "text/plain", "");
        }
    }

private:
    // The zlib form of RFC 1950, or the bare deflate data of RFC 1951.
    static std::string Deflate(const std::string& text, bool raw)
    {
        // Zeroed fields matter here: deflateInit2 reads the allocator pointers, and null ones
        // select zlib's own allocation.
        z_stream stream{};
        // The sign of the window bits picks the format: positive writes the zlib header and
        // checksum, negative writes bare deflate data without either.
        deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, raw ? -MAX_WBITS : MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
        // deflateBound gives the worst-case size for the settings just made, so it has to follow
        // deflateInit2. With that much room the single deflate call below can finish the stream
        // without a loop.
        std::string out(deflateBound(&stream, static_cast<uLong>(text.size())), '\0');
        // The cast is needed because next_in is a non-const pointer by default; zlib does not
        // write to its input.
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
        stream.avail_in = static_cast<uInt>(text.size());
        stream.next_out = reinterpret_cast<Bytef*>(out.data());
        stream.avail_out = static_cast<uInt>(out.size());
        deflate(&stream, Z_FINISH);
        // The buffer was sized for the worst case; without this cut the unused zero bytes would be
        // sent after the stream.
        out.resize(stream.total_out);
        deflateEnd(&stream);
        return out;
    }

    // Sends one complete answer. Callers set extra headers such as Content-Encoding or Location
    // beforehand, since send() writes the header out and later changes would not reach the client.
    static void Reply(Poco::Net::HTTPServerResponse& response, int status, const std::string& type,
                      const std::string& body)
    {
        response.setStatus(static_cast<Poco::Net::HTTPResponse::HTTPStatus>(status));
        response.setContentType(type);
        // The length counts bytes as sent, so for a compressed answer it is the compressed size.
        response.setContentLength(static_cast<std::streamsize>(body.size()));
        response.send() << body;
    }

    // Held by reference, so the Seen object must outlive the server. The tests declare it before
    // their servers, and destruction runs in reverse order.
    Seen& m_seen;
    std::string m_strOtherBase;
};

// Gives every request its own Handler. The HTTP server takes ownership of the returned pointer and
// deletes it after the request, so nothing but the shared Seen carries over from one request to
// the next.
class Factory : public Poco::Net::HTTPRequestHandlerFactory
{
public:
    Factory(Seen& seen, std::string otherBase) : m_seen(seen), m_strOtherBase(std::move(otherBase)) {}
    Poco::Net::HTTPRequestHandler* createRequestHandler(const Poco::Net::HTTPServerRequest&) override
    {
        return new Handler(m_seen, m_strOtherBase);
    }

private:
    Seen& m_seen;
    std::string m_strOtherBase;
};

class TestServer
{
public:
    // An HTTP server, or an HTTPS one with the given key and certificate; both on 127.0.0.1.
    TestServer(Seen& seen, const std::string& keyFile = "", const std::string& certFile = "",
               const std::string& otherBase = "")
    {
        // Port 0 lets the system choose a free port, so several servers can run side by side in
        // one test.
        const Poco::Net::SocketAddress address("127.0.0.1", 0);
        if (keyFile.empty())
        {
            m_socket = std::make_unique<Poco::Net::ServerSocket>(address);
        }
        else
        {
            // The SSL library must be initialised before a context is created. VERIFY_NONE means
            // that this server asks its clients for no certificate; what the client checks about
            // the server is not affected.
            Poco::Net::initializeSSL();
            Poco::Net::Context::Ptr context(new Poco::Net::Context(Poco::Net::Context::TLS_SERVER_USE, keyFile,
                                                                   certFile, "", Poco::Net::Context::VERIFY_NONE));
            // The base class pointer is enough, since a Poco socket object is a handle to a shared
            // implementation, and the secure one stays in place when the handle is copied.
            m_socket = std::make_unique<Poco::Net::SecureServerSocket>(address, 64, context);
        }
        m_strBase = std::string(keyFile.empty() ? "http" : "https") +
                    "://127.0.0.1:" + std::to_string(m_socket->address().port());
        // The server takes ownership of the factory and the parameters, but holds the pool only by
        // reference.
        m_server = std::make_unique<Poco::Net::HTTPServer>(new Factory(seen, otherBase), m_pool, *m_socket,
                                                           new Poco::Net::HTTPServerParams);
        m_server->start();
    }
    // A handler still running (the slow answer outlives its client's time-out) is waited for, so no server
    // thread is left running while the process ends.
    ~TestServer()
    {
        // Passing true also ends the connections in progress instead of only refusing new ones;
        // joinAll then blocks until the handler threads have returned.
        m_server->stopAll(true);
        m_pool.joinAll();
    }

    std::string Url(const std::string& path) const { return m_strBase + path; }

private:
    // The order of the members counts: they are destroyed from the last to the first, so the
    // server goes before the socket and the pool it uses.
    Poco::ThreadPool m_pool;
    std::unique_ptr<Poco::Net::ServerSocket> m_socket;
    std::unique_ptr<Poco::Net::HTTPServer> m_server;
    std::string m_strBase;
};

// A certificate authority, a server certificate for 127.0.0.1 it signed, one it signed for another
// address, and a self-signed one for 127.0.0.1 that nobody trusts.
class Certificates
{
public:
    // Runs the openssl command line in the scratch folder. A constructor cannot return a result,
    // so success is kept in m_bMade and the test asserts IsMade() before it uses any of the files.
    Certificates()
    {
        const std::string dir = m_scratch.Path().string();
        const std::string script =
            "cd '" + dir +
            "' && "
            "openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 -subj '/CN=Velmora Test CA' "
            "-addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign && "
            "for name in good:127.0.0.1 wrong:192.0.2.1; do n=${name%%:*}; h=${name#*:}; "
            "openssl req -newkey rsa:2048 -nodes -keyout $n.key -out $n.csr -subj \"/CN=$h\" && "
            "printf 'subjectAltName=IP:%s,DNS:%s\\nbasicConstraints=CA:FALSE\\nextendedKeyUsage=serverAuth\\n' $h $h > "
            "$n.ext && "
            "openssl x509 -req -in $n.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out $n.pem -days 2 -extfile $n.ext "
            "|| exit 1; done && "
            "openssl req -x509 -newkey rsa:2048 -nodes -keyout self.key -out self.pem -days 2 -subj '/CN=127.0.0.1' "
            "-addext subjectAltName=IP:127.0.0.1,DNS:127.0.0.1";
        // The parentheses make a subshell, so the redirection silences every command in it and an
        // early exit becomes its status. Zero means that all steps succeeded.
        m_bMade = std::system(("(" + script + ") > /dev/null 2>&1").c_str()) == 0;
    }
    bool IsMade() const { return m_bMade; }
    std::string Path(const std::string& name) const { return m_scratch.PathOf(name); }

private:
    ScratchFolder m_scratch;
    bool m_bMade = false;
};

// Returns a copy made while the lock is held, so the caller can compare it without locking.
std::string LastAuthorization(Seen& seen)
{
    std::lock_guard<std::mutex> lock(seen.mutex);
    return seen.strAuthorization;
}
} // namespace

// Runs each row through the text form of Send with a non-ASCII request. Result 0 stands for
// success, an HTTP error comes back as its status, and the sender's own refusals have named codes.
TEST(CsXmlHttpSenderTest, PlainHttpStatusesContentTypesAndGzip)
{
    Seen seen;
    TestServer server(seen);
    const CString request = "<pozadavek>Žádost</pozadavek>";
    struct Case
    {
        const char* name;
        const char* path;
        int encoding;
        int result;
        const char* responsePart; // in the text Send delivers; null for none
    };
    // The gzip request has to stay the last row, because the check after the loop looks at the
    // coding of the last request recorded. The row with the other content type shows that an
    // answer can be refused and its text still delivered.
    const Case cases[] = {
        {"ok", "/ok", CsXmlHttpSender::ceNone, 0, "<odpoved>Přijato: <pozadavek>Žádost</pozadavek></odpoved>"},
        {"byte order mark trimmed", "/bom", CsXmlHttpSender::ceNone, 0, "<?xml"},
        {"server error delivers its text", "/error", CsXmlHttpSender::ceNone, 500, "<chyba>Interní chyba</chyba>"},
        {"other content type", "/application-xml", CsXmlHttpSender::ceNone, CsXmlHttpSender::iBadResponseContentType,
         "<odpoved>"},
        {"missing page", "/missing", CsXmlHttpSender::ceNone, 404, nullptr},
        {"gzip answer decoded", "/gzip", CsXmlHttpSender::ceAcceptGzip, 0, "<odpoved>Přijato"},
        {"gzip request", "/ok", CsXmlHttpSender::ceGzip, 0, "Přijato: <pozadavek>Žádost</pozadavek>"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CString response;
        CString error;
        EXPECT_EQ(c.result, CsXmlHttpSender::Send(CString(server.Url(c.path).c_str()), CsXmlHttpSender::hrmPost,
                                                  request, response, &error, c.encoding));
        if (c.responsePart != nullptr)
        {
            EXPECT_NE(-1, response.Find(c.responsePart)) << response.GetString();
            // The text must begin with the first tag. For the /bom row this is what proves that
            // the mark was removed, since searching for a part would succeed with the mark in
            // front.
            EXPECT_EQ(0, response.Find("<"));
        }
    }
    {
        std::lock_guard<std::mutex> lock(seen.mutex);
        EXPECT_EQ("gzip", seen.strContentEncoding) << "the last request was sent compressed";
    }

    CString response;
    // Neither a scheme other than http and https nor a text without a scheme gets as far as a
    // connection. The null pointer shows that the error text is optional.
    EXPECT_EQ(CsXmlHttpSender::iURLParseError,
              CsXmlHttpSender::Send("ftp://127.0.0.1/x", CsXmlHttpSender::hrmPost, request, response, nullptr, 0));
    EXPECT_EQ(CsXmlHttpSender::iURLParseError,
              CsXmlHttpSender::Send("nothing", CsXmlHttpSender::hrmPost, request, response, nullptr, 0));
}

// Every content coding the requests offer is decoded (deflate in its zlib and its bare form, within the size
// limit), and answer texts are decoded from the encoding they declare, UTF-16 included.
TEST(CsXmlHttpSenderTest, AnswersAreDecodedFromWhatTheyDeclare)
{
    Seen seen;
    TestServer server(seen);
    struct Case
    {
        const char* name;
        const char* path;
        int result;
        const char* responsePart; // null: the response text is empty
    };
    const Case cases[] = {
        {"deflate, zlib form", "/deflate", 0, "<odpoved>Přijato: <a/></odpoved>"},
        {"deflate, bare form", "/raw-deflate", 0, "<odpoved>Přijato: <a/></odpoved>"},
        {"deflate, damaged", "/deflate-damaged", -12175, nullptr},
        {"deflate, larger than the limit", "/deflate-bomb", -12175, nullptr},
        {"unknown content coding", "/unknown-coding", -12175, nullptr},
        {"UTF-16 with a byte-order mark", "/utf-16", 0, "<odpoved>Přijato: ano</odpoved>"},
        {"UTF-16 named by the content type", "/utf-16-no-mark", 0, "<odpoved>Přijato: ano</odpoved>"},
        {"code page 1250 named by the declaration", "/windows-1250", 0, "<odpoved>Přijato: ano</odpoved>"},
        {"UTF-8 named by the content type", "/utf-8-mislabelled", 0, "<odpoved>Přijato: ano</odpoved>"},
        {"unknown character set", "/unknown-charset", -12175, nullptr},
    };
    // 1 << 20 is 1048576 bytes, a quarter of what /deflate-bomb unpacks to, while the other
    // answers stay far below it. The setting is static, so it is put back after the loop.
    CsXmlHttpSender::SetMaxResponseSize(1 << 20);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CString response;
        CString error;
        EXPECT_EQ(c.result, CsXmlHttpSender::Send(CString(server.Url(c.path).c_str()), CsXmlHttpSender::hrmPost, "<a/>",
                                                  response, &error, CsXmlHttpSender::ceAcceptGzip));
        if (c.responsePart == nullptr)
        {
            // A failed decoding leaves no partial text behind and gives an explanation instead.
            // The document form below is not tried for these rows.
            EXPECT_TRUE(response.IsEmpty());
            EXPECT_FALSE(error.IsEmpty());
            continue;
        }
        EXPECT_NE(-1, response.Find(c.responsePart)) << response.GetString();
        // A declaration of another encoding now says what the text is.
        EXPECT_EQ(-1, response.Find("UTF-16"));
        EXPECT_EQ(-1, response.Find("windows-1250"));
        CsXmlDocPtr request;
        // The two calls report success differently: Load with 1, Send with 0.
        ASSERT_EQ(1, request->Load(CString("<a/>"), 1));
        CsXmlDocPtr document;
        // The same path is requested again through the overload that parses the answer, so the
        // text form and the document form are both checked against every encoding.
        ASSERT_EQ(0, CsXmlHttpSender::Send(CString(server.Url(c.path).c_str()), CsXmlHttpSender::hrmPost, request,
                                           document, CsXmlHttpSender::ceAcceptGzip));
        document->SetConvertCodePage(0);
        EXPECT_EQ(0, document->GetText("/odpoved").m_Value.Find("Přijato: "))
            << document->GetText("/odpoved").m_Value.GetString();
    }
    CsXmlHttpSender::SetMaxResponseSize(CsLibXml2Layer::DEFAULT_MAX_DOCUMENT_SIZE);
}

TEST(CsXmlHttpSenderTest, DocumentsAreParsedSafelyAndUnparsableAnswersFail)
{
    Seen seen;
    TestServer server(seen);
    CsXmlDocPtr request;
    ASSERT_EQ(1, request->Load(CString("<pozadavek>čísla</pozadavek>"), 1));
    CsXmlDocPtr response;
    ASSERT_EQ(0, CsXmlHttpSender::Send(CString(server.Url("/ok").c_str()), CsXmlHttpSender::hrmPost, request, response,
                                       CsXmlHttpSender::ceNone));
    response->SetConvertCodePage(0);
    EXPECT_NE(-1, response->GetText("/odpoved").m_Value.Find("Přijato"));
    // The answer has status 200 and the right content type, so only the parsing can fail. This
    // separates a bad document from a bad transfer.
    EXPECT_EQ(CsXmlHttpSender::iBadResponseDocument,
              CsXmlHttpSender::Send(CString(server.Url("/not-xml").c_str()), CsXmlHttpSender::hrmPost, request,
                                    response, CsXmlHttpSender::ceNone));
    // This document is constructed but never loaded, so there is no content to send and the call
    // is expected to fail with its own code.
    CsXmlDocPtr empty(new CsXmlDoc(CString("unused")));
    EXPECT_EQ(CsXmlHttpSender::iEmptyRequestError,
              CsXmlHttpSender::Send(CString(server.Url("/ok").c_str()), CsXmlHttpSender::hrmPost, empty, response,
                                    CsXmlHttpSender::ceNone));
}

TEST(CsXmlHttpSenderTest, TimeOutsAndDroppedConnectionsAreFailures)
{
    Seen seen;
    TestServer server(seen);
    const int old = CsXmlHttpSender::GetTimeoutMs();
    // 300 ms is well under the 1500 ms the slow path sleeps. The old value is put back before the
    // dropped connection is tried, so that part runs with the usual time-out.
    CsXmlHttpSender::SetTimeoutMs(300);
    CString response;
    CString error;
    EXPECT_EQ(-12002, CsXmlHttpSender::Send(CString(server.Url("/slow").c_str()), CsXmlHttpSender::hrmPost, "<a/>",
                                            response, &error, 0));
    EXPECT_FALSE(error.IsEmpty());
    CsXmlHttpSender::SetTimeoutMs(old);

    // A server that reads the request and closes the connection without an answer: the server may have acted
    // on it (an invoice submitted), so it is not sent again and the send fails.
    Poco::Net::ServerSocket dropping(Poco::Net::SocketAddress("127.0.0.1", 0));
    // The thread writes both variables without a lock. That holds because the test reads them only
    // after join().
    int accepted = 0;
    std::string received;
    std::thread dropper(
        [&]
        {
            // Connections are taken until none came for a while.
            while (dropping.poll(Poco::Timespan(2, 0), Poco::Net::Socket::SELECT_READ))
            {
                // The two-second wait starts anew after each connection, so a repeated request
                // would be accepted and counted too.
                Poco::Net::StreamSocket connection = dropping.acceptConnection();
                ++accepted;
                connection.setReceiveTimeout(Poco::Timespan(2, 0));
                std::string request;
                char buffer[4096];
                // Header and body may arrive in separate pieces, so reading goes on until the body
                // is seen; only then is the connection closed, with the request fully received.
                while (request.find("<faktura/>") == std::string::npos)
                {
                    const int n = connection.receiveBytes(buffer, sizeof buffer);
                    if (n <= 0)
                    {
                        break;
                    }
                    request.append(buffer, static_cast<std::size_t>(n));
                }
                received += request;
                connection.close();
            }
        });
    const std::string url = "http://127.0.0.1:" + std::to_string(dropping.address().port()) + "/";
    EXPECT_EQ(-12030,
              CsXmlHttpSender::Send(CString(url.c_str()), CsXmlHttpSender::hrmPost, "<faktura/>", response, &error, 0));
    dropper.join();
    EXPECT_EQ(1, accepted) << "the request was sent once";
    // Counting connections would miss a body sent twice over the same one, so the copies of the
    // body are counted as well.
    std::size_t bodies = 0;
    for (std::size_t at = received.find("<faktura/>"); at != std::string::npos;
         at = received.find("<faktura/>", at + 1))
    {
        ++bodies;
    }
    EXPECT_EQ(1u, bodies);
    EXPECT_TRUE(response.IsEmpty());
}

TEST(CsXmlHttpSenderTest, HttpsIsVerifiedAndCredentialsNeverGoOverPlainHttp)
{
    Certificates certificates;
    ASSERT_TRUE(certificates.IsMade());
    // Adds the test authority to what the sender trusts. It covers good.pem and wrong.pem, both
    // signed by it, but not the self-signed one.
    CsXmlHttpSender::SetExtraTrustedCaFile(CString(certificates.Path("ca.pem").c_str()));
    Seen seen;
    TestServer plain(seen);
    // The last argument makes this server's /redirect lead to the plain HTTP server, the downgrade
    // tested further down. All servers here share one Seen, so the request count covers them
    // together.
    TestServer good(seen, certificates.Path("good.key"), certificates.Path("good.pem"), plain.Url(""));
    TestServer wrongName(seen, certificates.Path("wrong.key"), certificates.Path("wrong.pem"));
    TestServer untrusted(seen, certificates.Path("self.key"), certificates.Path("self.pem"));

    CString response;
    EXPECT_EQ(0, CsXmlHttpSender::SendBasicHttpAuth(CString(good.Url("/ok").c_str()), CsXmlHttpSender::hrmPost, "<a/>",
                                                    response, "uzivatel", "heslo", "X-Test: 1", 0, 0));
    // The part after "Basic" is the Base64 form of uzivatel:heslo.
    EXPECT_EQ("Basic dXppdmF0ZWw6aGVzbG8=", LastAuthorization(seen));
    EXPECT_NE(-1, response.Find("Přijato"));

    for (const TestServer* refused : {&wrongName, &untrusted})
    {
        CString error;
        const int result = CsXmlHttpSender::Send(CString(refused->Url("/ok").c_str()), CsXmlHttpSender::hrmPost, "<a/>",
                                                 response, &error, 0);
        EXPECT_EQ(refused == &wrongName ? -12038 : -12045, result);
        // The variable still held the text of the earlier successful send, so this also checks
        // that a refused send clears it.
        EXPECT_TRUE(response.IsEmpty());
    }
    // Without the test authority the good server is not trusted either.
    CsXmlHttpSender::SetExtraTrustedCaFile(CString());
    EXPECT_LT(
        CsXmlHttpSender::Send(CString(good.Url("/ok").c_str()), CsXmlHttpSender::hrmPost, "<a/>", response, nullptr, 0),
        0);
    CsXmlHttpSender::SetExtraTrustedCaFile(CString(certificates.Path("ca.pem").c_str()));

    // Credentials are never sent in the clear, neither asked for nor after a redirect to http.
    const int requestsBefore = [&]
    {
        // The lambda is called on the spot, which confines the lock to this one read. Held any
        // longer, it would block the handlers during the sends that follow.
        std::lock_guard<std::mutex> lock(seen.mutex);
        return seen.iRequests;
    }();
    EXPECT_EQ(CsXmlHttpSender::iCredentialsNeedHttps,
              CsXmlHttpSender::SendBasicHttpAuth(CString(plain.Url("/ok").c_str()), CsXmlHttpSender::hrmPost, "<a/>",
                                                 response, "uzivatel", "heslo", "", 0, 0));
    EXPECT_EQ(-12040,
              CsXmlHttpSender::SendBasicHttpAuth(CString(good.Url("/redirect").c_str()), CsXmlHttpSender::hrmPost,
                                                 "<a/>", response, "uzivatel", "heslo", "", 0, 0));
    // A SOAP username token carries its password in the body: it goes over https only.
    const CString soap = "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Header>"
                         "<wsse:Security xmlns:wsse=\"http://docs.oasis-open.org/wss/2004/01/"
                         "oasis-200401-wss-wssecurity-secext-1.0.xsd\"><wsse:UsernameToken><wsse:Username>u"
                         "</wsse:Username><wsse:Password>heslo</wsse:Password></wsse:UsernameToken></wsse:Security>"
                         "</s:Header><s:Body/></s:Envelope>";
    EXPECT_EQ(
        CsXmlHttpSender::iCredentialsNeedHttps,
        CsXmlHttpSender::Send(CString(plain.Url("/ok").c_str()), CsXmlHttpSender::hrmPost, soap, response, nullptr, 0));
    {
        std::lock_guard<std::mutex> lock(seen.mutex);
        // Three sends were made since the count was taken. The two to the plain address were
        // refused before connecting, and the redirect was requested once over https but not
        // followed to http.
        EXPECT_EQ(requestsBefore + 1, seen.iRequests) << "only the https request reached a server";
    }
    // The same envelope is accepted over https, so the refusal above came from the scheme and not
    // from the content.
    EXPECT_EQ(0, CsXmlHttpSender::Send(CString(good.Url("/ok").c_str()), CsXmlHttpSender::hrmPost, soap, response,
                                       nullptr, 0));

    // A redirect to another server (here another port of the same address) is followed by a request without
    // credentials, and refused for one that carries them in its header or in its body; the other server
    // hears nothing of those.
    TestServer elsewhere(seen, certificates.Path("good.key"), certificates.Path("good.pem"), good.Url(""));
    auto requests = [&]
    {
        std::lock_guard<std::mutex> lock(seen.mutex);
        return seen.iRequests;
    };
    // The redirect leads from this server to /ok on the good one, so the echoed text proves that
    // it was followed to the end.
    EXPECT_EQ(0, CsXmlHttpSender::Send(CString(elsewhere.Url("/redirect").c_str()), CsXmlHttpSender::hrmPost, "<a/>",
                                       response, nullptr, 0));
    EXPECT_NE(-1, response.Find("Přijato"));
    int before = requests();
    CString error;
    EXPECT_EQ(-12168,
              CsXmlHttpSender::SendBasicHttpAuth(CString(elsewhere.Url("/redirect").c_str()), CsXmlHttpSender::hrmPost,
                                                 "<a/>", response, "uzivatel", "heslo", "", 0, 0));
    // One more request means that only the redirecting server was reached. Had the redirect been
    // followed, the count would have grown by two.
    EXPECT_EQ(before + 1, requests());
    EXPECT_TRUE(response.IsEmpty());
    before = requests();
    EXPECT_EQ(-12168, CsXmlHttpSender::Send(CString(elsewhere.Url("/redirect").c_str()), CsXmlHttpSender::hrmPost, soap,
                                            response, &error, 0));
    EXPECT_EQ(before + 1, requests());
    EXPECT_FALSE(error.IsEmpty());
    std::lock_guard<std::mutex> lock(seen.mutex);
    // The setting is static and names a file in this test's scratch folder, so it is cleared for
    // the tests that run later.
    CsXmlHttpSender::SetExtraTrustedCaFile(CString());
}
