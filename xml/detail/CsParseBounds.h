// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <memory>
#include <string>

struct _xmlDoc;
struct _xmlParserCtxt;
struct _xmlSAXHandler;

namespace detail
{
// Counts what libxml2 makes of a document where it keeps it, while it parses: the strings of its name dictionary, the
// ID attributes, and the nodes of its tree. These are the costs that outgrow a document's size: the dictionary and the
// ID table stop growing at 16,384 buckets, so each entry past them makes every later look-up longer, and a node takes
// 120 bytes or more where an empty element is 4 bytes of the file. Nothing is predicted from the bytes: whatever
// libxml2 keeps of a name of any number of colons, or of a text or value, is read from the dictionary itself.
//
// Names: the strings the parse added to the dictionary, less the ID values libxml2 registered (which it keeps there
// too and which count as IDs), so that the dictionary never holds more than the two bounds together. IDs: the
// attributes named xml:id (libxml2 registers their values as it parses) or Id in any namespace (the signature check
// registers those), or the ID table's size where it is larger. Nodes: each node libxml2 made in the tree (an
// attribute with its text, a namespace declaration, each element, text, comment, processing instruction and CDATA
// section, the DTD and each declaration in it), counted by the parser's own callbacks, each of which calls libxml2's
// first and counts what it added.
//
// Check reads the counts against the bounds; the layer calls it each time the parser asks for more bytes (some 4,000
// at a time), so that a parse is stopped a few thousand bytes past a bound, and once more on the finished document,
// so that no document it accepts holds more than the bounds allow.
class CsParseBounds
{
public:
    enum Refusal
    {
        rNone = 0,
        rTooManyNames,
        rTooManyIds,
        rTooManyNodes
    };

    struct Bounds
    {
        std::size_t nMaxNames;
        std::size_t nMaxIds;
        std::size_t nMaxNodes;
    };

    explicit CsParseBounds(const Bounds& bounds);
    ~CsParseBounds();
    CsParseBounds(const CsParseBounds&) = delete;
    CsParseBounds& operator=(const CsParseBounds&) = delete;

    // Takes over the context's callbacks that make nodes (each calls the one it replaced, set by then: the context's
    // SAX handler must be complete) and its private pointer, and notes what its dictionary holds before the parse.
    // The context must not be parsed again after this parse, nor outlive this object while it parses.
    void Attach(_xmlParserCtxt* context);
    // The counts against the bounds, with otherNodes more counted elsewhere; doc is the document being parsed (null:
    // the one the context is building). False, and the same from then on, once a bound is passed.
    bool Check(std::size_t otherNodes, const _xmlDoc* doc = nullptr);
    Refusal GetRefusal() const { return m_eRefusal; }
    // The refusal in a sentence of the program's, in English (the record's message).
    std::string GetMessage() const;
    // What Check read last.
    std::size_t GetNameCount() const { return m_nNames; }
    std::size_t GetIdCount() const { return m_nIdsRead; }
    std::size_t GetNodeCount() const { return m_nNodesRead; }

private:
    struct Callbacks;

    const Bounds m_bounds;
    Refusal m_eRefusal = rNone;
    _xmlParserCtxt* m_pContext = nullptr;
    // The callbacks replaced, each called first by its replacement.
    std::unique_ptr<_xmlSAXHandler> m_pDefaults;
    std::size_t m_nDictionaryBefore = 0;
    // Counted by the callbacks.
    std::size_t m_nIds = 0;
    std::size_t m_nNodes = 0;
    // Read by Check.
    std::size_t m_nNames = 0;
    std::size_t m_nIdsRead = 0;
    std::size_t m_nNodesRead = 0;
};
} // namespace detail
