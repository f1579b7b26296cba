// SPDX-License-Identifier: MIT
#include "xml/CsXmlElement.h"

#include "xml/CsXmlNodeTypes.h"
#include "xml/XmlExceptionCodes.h"

#include <libxml/tree.h>

namespace
{
// Lets an element carry or drop the xsi:nil mark while keeping that mark and child content apart.
// Marking is refused once there is content, and appending a node clears the mark before the base
// class links it. Both overrides raise their own refusals before they change the tree.
constexpr const char* XSI_NAMESPACE = "http://www.w3.org/2001/XMLSchema-instance";
}

CsXmlElement::CsXmlElement(_xmlNode* node, CsXmlNode* owner) : CsXmlNode(node, owner) {}

CsXmlElement::CsXmlElement(const CsXmlElement& other) : CsXmlNode(other) {}

CsXmlElement::CsXmlElement(CsXmlElement&& other) : CsXmlNode(other) {}

CsXmlElement::CsXmlElement(CString /*name*/) {}

CsXmlElement::~CsXmlElement() = default;

int CsXmlElement::GetNodeType()
{
    return CsXmlNodeTypes::ELEMENT;
}

int CsXmlElement::IsNillable()
{
    return 1;
}

void CsXmlElement::SetNilInternal(int nil)
{
    if (!IsInitialized())
    {
        return;
    }
    const int isNil = IsNil();
    if (!isNil && nil)
    {
        if (HasChildNodes() || HasValue())
        {
            ThrowUnsupportedOperation(XmlExceptionCodes::CANNOT_SET_NIL,
                                      "Cannot set element to nil while has child elements or any content");
        }
        AddXSISchemaNamespace();
        CsXmlNodePtr attribute = CreateFreeAttribute("xsi:nil", 1);
        AppendChild(attribute);
    }
    else if (isNil && !nil)
    {
        // Matched by namespace, not prefix, so a mark written as i:nil is found too; xmlRemoveProp
        // also frees the attribute.
        xmlAttrPtr attr = xmlHasNsProp(m_pNode, reinterpret_cast<const xmlChar*>("nil"),
                                       reinterpret_cast<const xmlChar*>(XSI_NAMESPACE));
        if (attr)
        {
            xmlRemoveProp(attr);
        }
    }
}

_xmlNode* CsXmlElement::AppendChildInternal(_xmlNode* child)
{
    // Attributes and null pass this test: a leaf holding the text 5 takes an attribute but refuses
    // an element.
    if (!IsComplexType() && HasValue() && child && child->type != XML_ATTRIBUTE_NODE)
    {
        ThrowUnsupportedOperation(XmlExceptionCodes::APPEND_CHILD, "Cannot append child element to leaf node.");
    }
    SetNil(0);
    return CsXmlNode::AppendChildInternal(child);
}
