// SPDX-License-Identifier: MIT
#pragma once

#include "common/SmartPtr.h"
#include "xml/CsXmlNodePtr.h"
#include "xml/MarkoraExport.h"

class CsXmlElement;
class CsLibXml2Layer;

extern template class MARKORA_API SmartPtr<CsXmlElement>;

// Handle on an element. Only the library makes empty element handles; callers get them from
// selections and creations. A raw pointer given to it is adopted.
class MARKORA_API CsXmlElementPtr : public SmartPtr<CsXmlElement>
{
public:
    CsXmlElementPtr(CsXmlElement* p);
    CsXmlElementPtr(const CsXmlElementPtr& other);
    // Moving copies: the source keeps the element, which gains a reference.
    CsXmlElementPtr(CsXmlElementPtr&& other);
    // No kind test: the caller makes sure the node is an element (GetNodeType() == CsXmlNodeTypes::ELEMENT).
    CsXmlElementPtr(const CsXmlNodePtr& node);
    ~CsXmlElementPtr();

    CsXmlElementPtr& operator=(const CsXmlElementPtr& other);
    CsXmlElementPtr& operator=(CsXmlElementPtr&& other);

private:
    friend class CsLibXml2Layer;
    friend class CsXmlNode;
    friend class CsXmlElement;
    friend class CsXmlDoc;
    CsXmlElementPtr();
};
