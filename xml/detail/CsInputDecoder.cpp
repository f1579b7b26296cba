// SPDX-License-Identifier: MIT
#include "xml/detail/CsInputDecoder.h"

#include <libxml/encoding.h>
#include <libxml/globals.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <cctype>
#include <climits>

namespace detail
{
namespace
{
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string Upper(std::string text)
{
    for (char& c : text)
    {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

// A converter reports a failure through the thread's error handler, which prints on a thread that never set one;
// the library never prints. Held around every call into libxml2's converters.
class SilentErrors
{
public:
    SilentErrors() : m_pHandler(xmlStructuredError), m_pContext(xmlStructuredErrorContext)
    {
        xmlSetStructuredErrorFunc(nullptr, Ignore);
    }
    ~SilentErrors() { xmlSetStructuredErrorFunc(m_pContext, m_pHandler); }
    SilentErrors(const SilentErrors&) = delete;
    SilentErrors& operator=(const SilentErrors&) = delete;

private:
    static void Ignore(void*, xmlErrorPtr) {}

    xmlStructuredErrorFunc m_pHandler;
    void* m_pContext;
};

// Whether text (ASCII, one character per unit of the document) opens with an XML declaration, as libxml2 tells one:
// "<?xml" and a blank.
bool OpensDeclaration(const std::string& text)
{
    return text.size() >= 6 && text.compare(0, 5, "<?xml") == 0 && IsBlank(text[5]);
}

// What an XML declaration says of the encoding, read as libxml2 reads it (XML 1.0, 2.8 and 4.3.3): the version,
// a blank, then the encoding. Found: the name, and the position just after its closing quote, where libxml2 switches
// to it. None: the declaration names none, or strays from the grammar before its encoding, where libxml2 fails.
// CutOff: the text ends before either shows.
struct DeclaredEncoding
{
    enum State
    {
        Found,
        None,
        CutOff
    };
    State eState = None;
    std::string strName;
    std::size_t nEnd = 0;
};

DeclaredEncoding ReadDeclaredEncoding(const std::string& text)
{
    std::size_t at = 5;
    bool cutOff = false;
    // The character at `at`, or -1 past the text's end.
    const auto peek = [&]() -> int
    {
        if (at < text.size())
        {
            return static_cast<unsigned char>(text[at]);
        }
        cutOff = true;
        return -1;
    };
    const auto isDigit = [&] { return peek() >= '0' && peek() <= '9'; };
    const auto blanks = [&]
    {
        while (peek() >= 0 && IsBlank(text[at]))
        {
            ++at;
        }
    };
    const auto word = [&](const char* expected)
    {
        for (; *expected != '\0'; ++expected, ++at)
        {
            if (peek() != static_cast<unsigned char>(*expected))
            {
                return false;
            }
        }
        return true;
    };
    // A pseudo-attribute's name, "=" and opening quote: the quote, or -1.
    const auto opening = [&](const char* name)
    {
        blanks();
        if (!word(name))
        {
            return -1;
        }
        blanks();
        if (peek() != '=')
        {
            return -1;
        }
        ++at;
        blanks();
        const int quote = peek();
        ++at;
        return quote == '"' || quote == '\'' ? quote : -1;
    };
    const auto none = [&] {
        return DeclaredEncoding{cutOff ? DeclaredEncoding::CutOff : DeclaredEncoding::None, {}, 0};
    };

    const int versionQuote = opening("version");
    if (versionQuote < 0 || !isDigit())
    {
        return none();
    }
    ++at;
    if (peek() != '.')
    {
        return none();
    }
    ++at;
    while (isDigit())
    {
        ++at;
    }
    if (peek() != versionQuote)
    {
        return none();
    }
    ++at;
    if (peek() < 0 || !IsBlank(text[at]))
    {
        return none();
    }
    const int quote = opening("encoding");
    if (quote < 0 || peek() < 0 || !std::isalpha(peek()))
    {
        return none();
    }
    const std::size_t start = at;
    while (peek() >= 0 && (std::isalnum(peek()) || peek() == '.' || peek() == '_' || peek() == '-'))
    {
        ++at;
    }
    if (peek() != quote)
    {
        return none();
    }
    return {DeclaredEncoding::Found, text.substr(start, at - start), at + 1};
}

bool CanDecode(const xmlCharEncodingHandler* handler)
{
    if (handler->input != nullptr)
    {
        return true;
    }
#ifdef LIBXML_ICONV_ENABLED
    if (handler->iconv_in != nullptr)
    {
        return true;
    }
#endif
#ifdef LIBXML_ICU_ENABLED
    if (handler->uconv_in != nullptr)
    {
        return true;
    }
#endif
    return false;
}
} // namespace

std::pair<std::size_t, std::size_t> EncodingValueIn(const std::string& text, std::size_t from, std::size_t end)
{
    const std::size_t none = std::string::npos;
    std::size_t at = text.find("encoding", from);
    if (at == none || at >= end)
    {
        return {none, 0};
    }
    at += 8;
    while (at < end && (IsBlank(text[at]) || text[at] == '='))
    {
        ++at;
    }
    if (at >= end || (text[at] != '"' && text[at] != '\''))
    {
        return {none, 0};
    }
    const std::size_t close = text.find(text[at], at + 1);
    if (close == none || close > end)
    {
        return {none, 0};
    }
    return {at + 1, close - at - 1};
}

CsInputDecoder::CsInputDecoder(std::size_t maxDeclaration) : m_nMaxDeclaration(maxDeclaration) {}

CsInputDecoder::~CsInputDecoder()
{
    if (m_pHandler != nullptr)
    {
        // Frees a converter libxml2 made for this document; its own built-in ones stay.
        xmlCharEncCloseFunc(m_pHandler);
    }
    if (m_pIn != nullptr)
    {
        xmlBufferFree(m_pIn);
    }
    if (m_pOut != nullptr)
    {
        xmlBufferFree(m_pOut);
    }
}

std::string CsInputDecoder::GetMessage() const
{
    switch (m_eRefusal)
    {
    case rUnknownEncoding:
        return "The document's encoding is not one the program reads.";
    case rEncodingMismatch:
        return "The encoding the XML declaration names is not the one the document's first bytes are in.";
    case rDeclarationTooLong:
        return "The XML declaration is longer than " + std::to_string(m_nMaxDeclaration) + " characters.";
    case rBadBytes:
        return "The document holds bytes that are not characters of its encoding.";
    default:
        return "";
    }
}

CsInputDecoder::Decision CsInputDecoder::Refuse(Refusal refusal)
{
    m_eRefusal = refusal;
    return dRefused;
}

CsInputDecoder::Decision CsInputDecoder::Decide(const std::string& head, bool whole)
{
    if (m_eRefusal != rNone)
    {
        return dRefused;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(head.data());
    if (head.size() < 4)
    {
        // libxml2 tells nothing by fewer than four bytes: they are UTF-8 to it.
        return whole ? dPassThrough : dNeedMore;
    }
    const xmlCharEncoding detected = xmlDetectCharEncoding(bytes, 4);
    std::size_t width = 1;
    bool bigEndian = false;
    std::size_t mark = 0;
    switch (detected)
    {
    case XML_CHAR_ENCODING_NONE:
        break;
    case XML_CHAR_ENCODING_UTF8:
        mark = bytes[0] == 0xEF ? 3 : 0;
        break;
    case XML_CHAR_ENCODING_UTF16LE:
    case XML_CHAR_ENCODING_UTF16BE:
        width = 2;
        bigEndian = detected == XML_CHAR_ENCODING_UTF16BE;
        mark = bytes[0] >= 0xFE ? 2 : 0;
        break;
    default:
        // UCS-4 in any byte order, EBCDIC.
        return Refuse(rUnknownEncoding);
    }

    // The declaration, a character per unit (one beyond ASCII is never part of one), as far as the bound.
    std::string text;
    for (std::size_t at = mark; at + width <= head.size() && text.size() < m_nMaxDeclaration; at += width)
    {
        const unsigned unit = width == 1  ? bytes[at]
                              : bigEndian ? (bytes[at] << 8 | bytes[at + 1])
                                          : (bytes[at + 1] << 8 | bytes[at]);
        text.push_back(unit < 0x80 ? static_cast<char>(unit) : '\x7F');
        if (text.size() == 6 && !OpensDeclaration(text))
        {
            break;
        }
    }
    DeclaredEncoding declared;
    if (OpensDeclaration(text))
    {
        declared = ReadDeclaredEncoding(text);
        // Everything up to the encoding's value is read before the encoding is known; past the bound it is not.
        if (declared.eState == DeclaredEncoding::CutOff && text.size() >= m_nMaxDeclaration)
        {
            return Refuse(rDeclarationTooLong);
        }
        if (declared.eState == DeclaredEncoding::CutOff && !whole)
        {
            return dNeedMore;
        }
    }
    else if (text.size() < 6 && !whole)
    {
        return dNeedMore;
    }
    m_strDeclared = declared.strName;
    const std::string name = Upper(m_strDeclared);

    if (width == 2)
    {
        // libxml2 keeps reading UTF-16 in the order the first bytes showed; another name would switch it mid-way.
        const char* const ordered = bigEndian ? "UTF-16BE" : "UTF-16LE";
        const char* const orderedShort = bigEndian ? "UTF16BE" : "UTF16LE";
        if (!name.empty() && name != "UTF-16" && name != "UTF16" && name != ordered && name != orderedShort)
        {
            return Refuse(rEncodingMismatch);
        }
        m_pHandler = xmlGetCharEncodingHandler(detected);
    }
    else if (name.empty() || name == "UTF-8" || name == "UTF8")
    {
        return dPassThrough;
    }
    else if (name == "UTF-16" || name == "UTF16")
    {
        // Single bytes labelled UTF-16: a contradiction libxml2 itself refuses.
        return Refuse(rEncodingMismatch);
    }
    else
    {
        SilentErrors silent;
        m_pHandler = xmlFindCharEncodingHandler(m_strDeclared.c_str());
        // As libxml2 does, the bytes up to the end of the encoding's value are read before the switch.
        m_nPlainPrefix = mark + declared.nEnd;
    }
    if (m_pHandler == nullptr || !CanDecode(m_pHandler))
    {
        return Refuse(rUnknownEncoding);
    }
    m_pIn = xmlBufferCreate();
    m_pOut = xmlBufferCreate();
    return m_pIn != nullptr && m_pOut != nullptr ? dDecode : Refuse(rUnknownEncoding);
}

bool CsInputDecoder::Decode(const char* data, std::size_t size, bool last, std::string& out)
{
    if (m_eRefusal != rNone || m_pHandler == nullptr || size > static_cast<std::size_t>(INT_MAX))
    {
        return false;
    }
    SilentErrors silent;
    if (size > 0 && xmlBufferAdd(m_pIn, reinterpret_cast<const xmlChar*>(data), static_cast<int>(size)) != 0)
    {
        Refuse(rBadBytes);
        return false;
    }
    while (xmlBufferLength(m_pIn) > 0)
    {
        const int before = xmlBufferLength(m_pIn);
        // The bytes written, or -2 when the next bytes are not in the encoding; a character cut off at the end
        // stays for the next call.
        const int written = xmlCharEncInFunc(m_pHandler, m_pOut, m_pIn);
        out.append(reinterpret_cast<const char*>(xmlBufferContent(m_pOut)),
                   static_cast<std::size_t>(xmlBufferLength(m_pOut)));
        xmlBufferEmpty(m_pOut);
        if (written < 0)
        {
            Refuse(rBadBytes);
            return false;
        }
        if (xmlBufferLength(m_pIn) == before)
        {
            break;
        }
    }
    if (last && xmlBufferLength(m_pIn) > 0)
    {
        Refuse(rBadBytes);
        return false;
    }
    return true;
}
} // namespace detail
