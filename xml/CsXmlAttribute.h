// SPDX-License-Identifier: MIT
#pragma once

#include "platform/CString.h"
#include "xml/CsXmlAttributePtr.h"
#include "xml/CsXmlNode.h"
#include "xml/MarkoraExport.h"

// An attribute of an element. It has a value and no children, cannot be nil, and can register its value as an
// XML ID so that a signature reference "#value" finds its element.
class MARKORA_API CsXmlAttribute : public CsXmlNode
{
public:
    // Made by the node factory (CsLibXml2Layer::CreateNode).
    CsXmlAttribute(_xmlNode* node, CsXmlNode* owner);
    CsXmlAttribute(const CsXmlAttribute& other);
    // Copies, as the copy constructor does.
    CsXmlAttribute(CsXmlAttribute&& other);
    // An uninitialised attribute; the name is not used.
    explicit CsXmlAttribute(CString name);
    ~CsXmlAttribute() override;

protected:
    // Always raises CsXmlUnsupportedOperationException (APPEND_CHILD).
    _xmlNode* AppendChildInternal(_xmlNode* child) override;

public:
    int GetNodeType() override;
    int IsNillable() override;

    // Registers the value as an ID of the document. A free attribute, an empty value, a read-only or
    // uninitialised attribute and a value the document already has as an ID register nothing.
    void RegisterAsId();
};
