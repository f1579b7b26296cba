// SPDX-License-Identifier: MIT
#pragma once

#include "platform/CString.h"
#include "xml/CsXmlElementPtr.h"
#include "xml/CsXmlNode.h"
#include "xml/MarkoraExport.h"

// An element of a document tree: it can be marked nil (xsi:nil="true") and takes child elements unless it is
// a leaf with a text.
class MARKORA_API CsXmlElement : public CsXmlNode
{
public:
    // Made by the node factory (CsLibXml2Layer::CreateNode).
    CsXmlElement(_xmlNode* node, CsXmlNode* owner);
    CsXmlElement(const CsXmlElement& other);
    // Copies, as the copy constructor does.
    CsXmlElement(CsXmlElement&& other);
    // An uninitialised element; the name is not used.
    explicit CsXmlElement(CString name);
    ~CsXmlElement() override;

protected:
    // Raises CsXmlUnsupportedOperationException (CANNOT_SET_NIL) when the element has content.
    void SetNilInternal(int nil) override;
    // Raises CsXmlUnsupportedOperationException (APPEND_CHILD) for an element appended to a leaf with a text.
    _xmlNode* AppendChildInternal(_xmlNode* child) override;

public:
    int GetNodeType() override;
    int IsNillable() override;
};
