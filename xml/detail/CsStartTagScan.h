// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace detail
{
// Where the value of the encoding pseudo-attribute of an XML declaration lies in text[from, end) (the declaration
// without its "?>"): its position and length, or npos when the declaration names none.
std::pair<std::size_t, std::size_t> EncodingValueIn(const std::string& text, std::size_t from, std::size_t end);

// Watches a document's bytes on their way to libxml2 and stops them at the first start tag with more attributes
// than MaxAttributes, or where more namespace declarations than MaxNamespaces would be in scope. libxml2 2.9
// compares each attribute of a tag with every earlier one, and looks a prefix up through every declaration in
// scope, so a document of one huge tag holds the parser for minutes; with these bounds its time stays linear in
// the document's size. The scan itself is linear: one pass, its state kept from one chunk to the next, aware of
// comments, CDATA sections, processing instructions, the DOCTYPE and its internal subset, and quoted values. It
// reads the encodings libxml2 tells by the first bytes (UTF-8 and the single-byte ones, UTF-16 of either order)
// and refuses one it cannot follow (UCS-4, EBCDIC, a declaration that switches to another unit width).
class CsStartTagScan
{
public:
    // Far above what any ISDOC element carries (a handful of attributes, a dozen namespaces in scope).
    static constexpr std::size_t MaxAttributes = 256;
    static constexpr std::size_t MaxNamespaces = 256;

    enum Refusal
    {
        rNone = 0,
        rTooManyAttributes,
        rTooManyNamespaces,
        rEncoding
    };

    // Scans the next bytes; false (and the same from then on) once the document is refused.
    bool Feed(const char* data, std::size_t size);
    Refusal GetRefusal() const { return m_eRefusal; }
    // The refusal in a sentence of the program's.
    std::string GetMessage() const;

private:
    enum class State
    {
        Text,
        Lt,
        Bang,
        Comment,
        Cdata,
        Pi,
        Declaration,
        DeclarationQuote,
        EndTag,
        TagName,
        InTag,
        AttributeName,
        AfterName,
        AfterEquals,
        Value
    };

    bool Detect();
    bool Unit(std::uint32_t c);
    // A start tag's ">" where the element is not empty, and an end tag's.
    void OpenElement();
    void CloseElement();
    bool Refuse(Refusal refusal);
    bool StartAttribute();
    bool ReadDeclaration(std::uint32_t c);

    Refusal m_eRefusal = rNone;
    // Bytes of a unit not yet complete, and before that the first bytes, by which the encoding is told.
    std::string m_strPending;
    bool m_bDetected = false;
    // 1, or 2 for UTF-16.
    std::size_t m_nWidth = 1;
    bool m_bBigEndian = false;
    State m_eState = State::Text;
    // Where a comment or processing instruction returns to: the text, or the DOCTYPE's internal subset.
    State m_eReturn = State::Text;
    // Characters matched after "<!", dashes or brackets seen at the end of a comment or CDATA section, a "?" or "/"
    // just seen.
    std::string m_strMatch;
    int m_iRun = 0;
    bool m_bMark = false;
    std::uint32_t m_nQuote = 0;
    int m_iSubsetDepth = 0;
    // The tag being read: its attributes, its namespace declarations, and how far the attribute's name matches
    // "xmlns" (-1 once it does not).
    std::size_t m_nAttributes = 0;
    std::size_t m_nDeclarations = 0;
    int m_iXmlnsMatch = 0;
    // The namespace declarations of each open element, and their sum.
    std::vector<std::size_t> m_lstOpen;
    std::size_t m_nInScope = 0;
    // The XML declaration at the start, read for its encoding.
    bool m_bInDeclaration = false;
    bool m_bFirstUnit = true;
    std::string m_strDeclaration;
};
} // namespace detail
