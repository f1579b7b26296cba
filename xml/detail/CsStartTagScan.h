// SPDX-License-Identifier: MIT
#pragma once

#include "xml/detail/CsNameSet.h"

#include <cstddef>
#include <string>
#include <vector>

namespace detail
{
// Watches a document's bytes on their way to libxml2 and stops them where the parser's cost would grow faster than the
// document: at the first start tag with more attributes than the bound, or where more namespace declarations than the
// bound would be in scope (libxml2 2.9 compares each attribute of a tag with every earlier one, and looks a prefix up
// through every declaration in scope); past the bound of distinct strings libxml2 keeps in its name dictionary, or of
// ID attributes (its dictionary and its ID table stop growing at 16,384 buckets, so each new entry makes every later
// look-up longer); and past the bound of nodes the tree would hold (a node takes 120 bytes or more, an empty element
// is 4 bytes of the file). With these bounds the parse's time stays linear in the size, and its memory bounded.
//
// The bytes are UTF-8 (the layer decodes every other encoding before both the scan and libxml2 see it), in which
// no byte of a multi-byte character is an ASCII one: markup is seen byte by byte exactly as libxml2 reads it.
// The scan follows a well-formed document as libxml2 does: comments, CDATA sections, processing instructions, the
// DOCTYPE with its internal subset, and quoted values hide what looks like markup. Past the parser's first fatal
// error the two may read differently; the layer then hands the parser no more bytes.
//
// What is counted is what libxml2 2.9 makes of the bytes, never less. Names: the name of each start tag and
// attribute, whole and each part between colons (an unbound prefix makes libxml2 keep the whole name); the target of
// each processing instruction and every name in the DTD; namespace URIs; attribute values of at most 3 bytes and
// texts libxml2 shares (at most 3 bytes, or blank under 60, before the carriage returns it drops). IDs: attributes
// named xml:id (libxml2 registers their values) or Id in any namespace (the signature check registers those). Nodes:
// each start tag, comment, processing instruction, CDATA section and declaration of the DTD, a text before each
// markup, two for each attribute (the attribute and its text, or a namespace record), and one for each particle of a
// content model.
//
// One pass, its state kept from one chunk to the next. Text, names and values are passed over in blocks, and names
// are looked up in a set of their own: the scan costs a few per cent of the parse.
class CsStartTagScan
{
public:
    enum Refusal
    {
        rNone = 0,
        rTooManyAttributes,
        rTooManyNamespaces,
        rTooManyNames,
        rTooManyIds,
        rTooManyNodes
    };

    struct Bounds
    {
        std::size_t nMaxAttributes;
        std::size_t nMaxNamespaces;
        std::size_t nMaxNames;
        std::size_t nMaxIds;
        std::size_t nMaxNodes;
    };

    explicit CsStartTagScan(const Bounds& bounds);

    // Scans the next bytes; false (and the same from then on) once the document is refused.
    bool Feed(const char* data, std::size_t size);
    Refusal GetRefusal() const { return m_eRefusal; }
    // The refusal in a sentence of the program's, in English (the record's message).
    std::string GetMessage() const;
    // What has been counted so far.
    std::size_t GetNameCount() const { return m_names.GetCount(); }
    std::size_t GetIdCount() const { return m_nIds; }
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

    // What the bytes of the token being read are, and what the last attribute name was.
    enum class Token
    {
        None,
        ElementName,
        AttributeName,
        Value,
        PiTarget,
        DeclarationName
    };

    class Block;

    bool IsMarkupState() const;
    bool ReadMarkup(const unsigned char*& p, const unsigned char* begin, const unsigned char* end, Block& blocks);
    bool ReadRarePart(const unsigned char*& p, const unsigned char* end);
    bool Refuse(Refusal refusal);
    bool OpenStartTag(const unsigned char* name);
    bool AddNodes(std::size_t count);
    bool ReadText(const unsigned char* lt, const unsigned char* begin);
    bool ReadTextBytes(const unsigned char* lt, const unsigned char* begin);
    void StartToken(Token token, const unsigned char* at);
    bool EndToken(const unsigned char* at, unsigned char next);
    bool TakeAttributeName(const unsigned char* name, std::size_t size, bool maybeColon);
    bool AddString(const unsigned char* data, std::size_t size);
    // maybeColon false: the caller knows the name has no colon.
    bool AddName(const unsigned char* data, std::size_t size, bool maybeColon = true);
    void SaveToken(const unsigned char* end);
    void KeepTail(const unsigned char* begin, const unsigned char* end);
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
    // The start tag being read: its attributes, its namespace declarations, and whether its last attribute name
    // declares a namespace (whose value libxml2 keeps whatever its length).
    std::size_t m_nAttributes = 0;
    std::size_t m_nDeclarations = 0;
    bool m_bNamespaceValue = false;
    // The token being read: it starts at m_pToken in this chunk (or at the chunk's start), after the bytes of earlier
    // chunks in m_strToken; m_nTokenSize counts those bytes, of which a value that counts only when short keeps four.
    Token m_eToken = Token::None;
    const unsigned char* m_pToken = nullptr;
    std::string m_strToken;
    std::size_t m_nTokenSize = 0;
    // A colon was seen in the token's bytes in a start tag (its name is then split).
    bool m_bTokenColon = false;
    // The last bytes of earlier chunks, for the text before a "<" near the start of a chunk.
    static constexpr std::size_t TailSize = 128;
    unsigned char m_aTail[TailSize] = {};
    std::size_t m_nTail = 0;
    CsNameSet m_names;
    // The indentations (a line feed and up to 14 spaces) counted among the names, a bit for each length.
    unsigned m_nIndentations = 0;
    std::size_t m_nIds = 0;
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
