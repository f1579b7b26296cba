// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace detail
{
// Watches a document's bytes on their way to libxml2 and stops them at the first start tag with more attributes
// than the bound, or where more namespace declarations than the bound would be in scope. libxml2 2.9 compares
// each attribute of a tag with every earlier one, and looks a prefix up through every declaration in scope, so a
// document of one huge tag holds the parser for minutes; with these bounds its time stays linear in the size.
//
// The bytes are UTF-8 (the layer decodes every other encoding before both the scan and libxml2 see it), in which
// no byte of a multi-byte character is an ASCII one: markup is seen byte by byte exactly as libxml2 reads it.
// The scan follows a well-formed document as libxml2 does: comments, CDATA sections, processing instructions, the
// DOCTYPE with its internal subset, and quoted values hide what looks like markup. Past the parser's first fatal
// error the two may read differently; the layer then hands the parser no more bytes.
//
// One pass, its state kept from one chunk to the next. An attribute is counted at its "=" and a namespace
// declaration at a name "xmlns" or "xmlns:..." after a blank, so text, names and values are passed over in
// blocks: the scan costs a few per cent of the parse.
class CsStartTagScan
{
public:
    enum Refusal
    {
        rNone = 0,
        rTooManyAttributes,
        rTooManyNamespaces
    };

    CsStartTagScan(std::size_t maxAttributes, std::size_t maxNamespaces);

    // Scans the next bytes; false (and the same from then on) once the document is refused.
    bool Feed(const char* data, std::size_t size);
    Refusal GetRefusal() const { return m_eRefusal; }
    // The refusal in a sentence of the program's, in English (the record's message).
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
        Tag,
        TagBlank,
        TagXmlns,
        Value
    };

    class Block;

    bool IsMarkupState() const;
    bool ReadMarkup(const unsigned char*& p, const unsigned char* begin, const unsigned char* end, Block& blocks);
    bool ReadRarePart(const unsigned char*& p, const unsigned char* end);
    bool Refuse(Refusal refusal);
    void OpenScope();
    void CloseScope();

    const std::size_t m_nMaxAttributes;
    const std::size_t m_nMaxNamespaces;
    Refusal m_eRefusal = rNone;
    State m_eState = State::Text;
    // The last byte of the previous chunk: a "/" there makes a ">" at the start of this one end an empty element.
    unsigned char m_cLast = 0;
    // After "<!": how much of "--" or "[CDATA[" has matched, and which of the two.
    int m_iMatch = 0;
    bool m_bMatchCdata = false;
    // Dashes or brackets just seen in a comment or CDATA section; a "?" just seen in a processing instruction.
    int m_iRun = 0;
    bool m_bMark = false;
    unsigned char m_cQuote = 0;
    // Brackets open in the DOCTYPE: above 0 inside its internal subset.
    int m_iSubsetDepth = 0;
    // The start tag being read: its attributes, its namespace declarations, and how much of "xmlns" a name after
    // a blank has matched.
    std::size_t m_nAttributes = 0;
    std::size_t m_nDeclarations = 0;
    int m_iXmlns = 0;
    // Open elements, and the declarations in scope: only elements that declare some keep a record (their depth and
    // count), so that a document's many plain elements cost a counter each.
    struct Scope
    {
        std::size_t nDepth;
        std::size_t nDeclarations;
    };
    static constexpr std::size_t NoScope = ~std::size_t{0};
    std::size_t m_nDepth = 0;
    std::vector<Scope> m_lstScopes;
    // The innermost record's depth, NoScope without one.
    std::size_t m_nScopeDepth = NoScope;
    std::size_t m_nInScope = 0;
};
} // namespace detail
