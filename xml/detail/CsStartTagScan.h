// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace detail
{
// Watches a document's bytes on their way to libxml2 and stops them where the parser's cost would grow faster than the
// document before the parser has read the part that costs it: at the first start tag with more attributes than the
// bound, or where more namespace declarations than the bound would be in scope (libxml2 2.9 compares each attribute of
// a tag with every earlier one, and looks a prefix up through every declaration in scope, all before it hands the tag
// over), and past the bound of nodes in the content models of the DTD (libxml2 builds a declaration's model whole,
// two small structures a particle, before any callback sees it). What the parser keeps of the rest (the strings of its
// name dictionary, the IDs, the nodes of the tree) is counted where it keeps it, as it parses (CsParseBounds.h).
//
// The bytes are UTF-8 (the layer decodes every other encoding before both the scan and libxml2 see it), in which
// no byte of a multi-byte character is an ASCII one: markup is seen byte by byte exactly as libxml2 reads it.
// The scan follows a well-formed document as libxml2 does: comments, CDATA sections, processing instructions, the
// DOCTYPE with its internal subset, and quoted values hide what looks like markup. Past the parser's first fatal
// error the two may read differently; the layer then hands the parser no more bytes.
//
// One pass, its state kept from one chunk to the next. Text, names and values are passed over in blocks: the scan
// costs a few per cent of the parse.
class CsStartTagScan
{
public:
    enum Refusal
    {
        rNone = 0,
        rTooManyAttributes,
        rTooManyNamespaces,
        rTooManyNodes
    };

    struct Bounds
    {
        std::size_t nMaxAttributes;
        std::size_t nMaxNamespaces;
        std::size_t nMaxNodes;
    };

    explicit CsStartTagScan(const Bounds& bounds);

    // Scans the next bytes; false (and the same from then on) once the document is refused.
    bool Feed(const char* data, std::size_t size);
    Refusal GetRefusal() const { return m_eRefusal; }
    // The refusal in a sentence of the program's, in English (the record's message).
    std::string GetMessage() const;
    // The nodes counted so far: the particles of the DTD's content models.
    std::size_t GetNodeCount() const { return m_nNodes; }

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
        Value
    };

    class Block;

    bool IsMarkupState() const;
    bool ReadMarkup(const unsigned char*& p, const unsigned char* begin, const unsigned char* end, Block& blocks);
    bool ReadRarePart(const unsigned char*& p, const unsigned char* end);
    bool Refuse(Refusal refusal);
    void OpenStartTag();
    void CloseElements(std::size_t count);
    void StartName(const unsigned char* at);
    bool EndName(const unsigned char* at, unsigned char next);
    void SaveName(const unsigned char* end);
    void OpenScope();
    void CloseScope();

    const Bounds m_bounds;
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
    // The start tag being read: its attributes and its namespace declarations.
    std::size_t m_nAttributes = 0;
    std::size_t m_nDeclarations = 0;
    // The attribute name being read, if any: it starts at m_pName in this chunk (or at the chunk's start), after
    // m_nNameBefore bytes of earlier chunks, of which the first few are kept, enough to tell a namespace declaration.
    static constexpr std::size_t NameKept = 6;
    bool m_bInName = false;
    const unsigned char* m_pName = nullptr;
    unsigned char m_aName[NameKept] = {};
    std::size_t m_nNameBefore = 0;
    std::size_t m_nNodes = 0;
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
