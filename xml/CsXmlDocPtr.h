// SPDX-License-Identifier: MIT
#pragma once

#include "common/SmartPtr.h"
#include "xml/CsXmlNodePtr.h"
#include "xml/MarkoraExport.h"

class CsXmlDoc;

extern template class MARKORA_API SmartPtr<CsXmlDoc>;

// Handle on a document. Unlike the other XML handles it is never empty when default-constructed: it
// makes a new empty XML 1.0 document with the default settings. A raw pointer given to it is adopted.
class MARKORA_API CsXmlDocPtr : public SmartPtr<CsXmlDoc>
{
public:
    CsXmlDocPtr();
    CsXmlDocPtr(CsXmlDoc* p);
    CsXmlDocPtr(const CsXmlDocPtr& other);
    // Moving copies: the source keeps the document, which gains a reference.
    CsXmlDocPtr(CsXmlDocPtr&& other);
    // No kind test: the caller makes sure the node is a document (GetNodeType() == CsXmlNodeTypes::DOCUMENT).
    CsXmlDocPtr(const CsXmlNodePtr& node);
    ~CsXmlDocPtr();

    CsXmlDocPtr& operator=(const CsXmlDocPtr& other);
    CsXmlDocPtr& operator=(CsXmlDocPtr&& other);
    CsXmlDocPtr& operator=(CsXmlDoc* p);
};
