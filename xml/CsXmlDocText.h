// SPDX-License-Identifier: MIT
#pragma once

#include "xml/MarkoraExport.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class CsXmlDoc;
class CsXsltStop;
struct _xmlNode;

// A document's text for reading on the screen: UTF-8, indented as the document's indented save writes it (libxml2's
// formatting), written from the tree the document holds, on any thread, while the document's own thread goes on
// reading and transforming it. It is made on the document's thread, where it takes the nodes at the document's top;
// Write then reads those nodes' subtrees and nothing else, and writes into none of them. libxml2's own writer is not
// used for that: it sets the document's encoding while it writes (and, where the document names none, writes
// characters of attributes as references), and a transformation changes the document's top (libxslt unlinks the
// document type there) and the content field of its elements (their order), neither of which this reads. It holds no
// reference on the document: whoever makes it keeps the document alive until Write has returned.
class MARKORA_API CsXmlDocText
{
public:
    explicit CsXmlDocText(CsXmlDoc& doc);

    // Hands the whole text to use (the view lives only during the call) and returns true. False, without a call, for
    // a document without a tree or an HTML one, when stop (null: none) is asked for while the text is written, and
    // when the memory for it runs out.
    bool Write(const std::function<void(std::string_view)>& use, const CsXsltStop* stop = nullptr) const;

private:
    // The XML declaration as the save writes it, and the nodes at the document's top in their order.
    std::string m_strDeclaration;
    std::vector<_xmlNode*> m_lstTopNodes;
    bool m_bWritable = false;
};
