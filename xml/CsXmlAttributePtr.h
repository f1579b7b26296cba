// SPDX-License-Identifier: MIT
#pragma once

#include "common/SmartPtr.h"
#include "xml/CsXmlNodePtr.h"
#include "xml/MarkoraExport.h"

class CsXmlAttribute;
class CsLibXml2Layer;

extern template class MARKORA_API SmartPtr<CsXmlAttribute>;

// Handle on an attribute. Only the library makes empty attribute handles. A raw pointer given to it
// is adopted.
class MARKORA_API CsXmlAttributePtr : public SmartPtr<CsXmlAttribute>
{
public:
    CsXmlAttributePtr(CsXmlAttribute* p);
    CsXmlAttributePtr(const CsXmlAttributePtr& other);
    // Moving copies: the source keeps the attribute, which gains a reference.
    CsXmlAttributePtr(CsXmlAttributePtr&& other);
    // No kind test: the caller makes sure the node is an attribute (GetNodeType() == CsXmlNodeTypes::ATTRIBUTE).
    CsXmlAttributePtr(const CsXmlNodePtr& node);
    ~CsXmlAttributePtr();

    CsXmlAttributePtr& operator=(const CsXmlAttributePtr& other);
    CsXmlAttributePtr& operator=(CsXmlAttributePtr&& other);

private:
    friend class CsLibXml2Layer;
    friend class CsXmlNode;
    friend class CsXmlAttribute;
    friend class CsXmlDoc;
    CsXmlAttributePtr();
};
