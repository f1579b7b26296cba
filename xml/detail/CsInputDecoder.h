// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <utility>

struct _xmlBuffer;
struct _xmlCharEncodingHandler;

namespace detail
{
// Where the value of the encoding pseudo-attribute of an XML declaration lies in text[from, end) (the declaration
// without its "?>"): its position and length, or npos when the declaration names none.
std::pair<std::size_t, std::size_t> EncodingValueIn(const std::string& text, std::size_t from, std::size_t end);

// Turns a document's bytes into the UTF-8 that libxml2 and the start-tag scan read. libxml2 tells the encoding by
// the first four bytes and the XML declaration, and decodes the rest out of sight of anything that watches the
// bytes on their way in; so the encoding is told here first, the same way, the bytes are decoded with libxml2's
// own converter for it, and the parse is told to ignore the declared encoding (XML_PARSE_IGNORE_ENC). UTF-8
// passes through untouched.
//
// Refused: UCS-4 and EBCDIC (told by their first bytes), a name libxml2 has no converter for, a declaration the
// first bytes contradict (another encoding in UTF-16, UTF-16 over single bytes), a declaration longer than the
// bound, and bytes that are not characters of the encoding.
class CsInputDecoder
{
public:
    enum Refusal
    {
        rNone = 0,
        rUnknownEncoding,
        rEncodingMismatch,
        rDeclarationTooLong,
        rBadBytes
    };

    enum Decision
    {
        dNeedMore,
        dPassThrough,
        dDecode,
        dRefused
    };

    // maxDeclaration: the characters an XML declaration may have, "<?xml" and "?>" included.
    explicit CsInputDecoder(std::size_t maxDeclaration);
    ~CsInputDecoder();
    CsInputDecoder(const CsInputDecoder&) = delete;
    CsInputDecoder& operator=(const CsInputDecoder&) = delete;

    // Reads the document's first bytes (head; whole: they are all of it) for its encoding: dNeedMore until they
    // show it, then the same answer for the same head. After dDecode, the first GetPlainPrefix() bytes reach the
    // parser as they are (the declaration up to its encoding's value, as libxml2 reads it before it switches) and
    // everything after them goes through Decode.
    Decision Decide(const std::string& head, bool whole);
    std::size_t GetPlainPrefix() const { return m_nPlainPrefix; }

    // Appends the UTF-8 of the next bytes to out; last says they end the document. False once refused.
    bool Decode(const char* data, std::size_t size, bool last, std::string& out);

    Refusal GetRefusal() const { return m_eRefusal; }
    // The refusal in a sentence of the program's, in English (the record's message).
    std::string GetMessage() const;
    // The encoding the declaration names, as written; empty for none. libxml2 keeps it as the document's.
    const std::string& GetDeclaredEncoding() const { return m_strDeclared; }

private:
    Decision Refuse(Refusal refusal);

    const std::size_t m_nMaxDeclaration;
    Refusal m_eRefusal = rNone;
    std::string m_strDeclared;
    std::size_t m_nPlainPrefix = 0;
    _xmlCharEncodingHandler* m_pHandler = nullptr;
    _xmlBuffer* m_pIn = nullptr;
    _xmlBuffer* m_pOut = nullptr;
};
} // namespace detail
