// SPDX-License-Identifier: MIT
#include "xml/CsXmlAttribute.h"

#include "xml/CsXmlNodeTypes.h"
#include "xml/XmlExceptionCodes.h"

#include <libxml/tree.h>
#include <libxml/valid.h>

#include <memory>

namespace
{
// Implements the attribute kind of node, leaving storage and text access to the CsXmlNode base.
// Child nodes are refused, and RegisterAsId passes the attribute's text to libxml2's ID table
// under a temporary validation context. This empty callback serves as that context's error and
// warning handler, so a refused ID prints nothing.
void IgnoreValidityMessage(void*, const char*, ...) {}
} // namespace

CsXmlAttribute::CsXmlAttribute(_xmlNode* node, CsXmlNode* owner) : CsXmlNode(node, owner) {}

CsXmlAttribute::CsXmlAttribute(const CsXmlAttribute& other) : CsXmlNode(other) {}

CsXmlAttribute::CsXmlAttribute(CsXmlAttribute&& other) : CsXmlNode(other) {}

CsXmlAttribute::CsXmlAttribute(CString /*name*/) {}

CsXmlAttribute::~CsXmlAttribute() = default;

int CsXmlAttribute::GetNodeType()
{
    return CsXmlNodeTypes::ATTRIBUTE;
}

int CsXmlAttribute::IsNillable()
{
    return 0;
}

_xmlNode* CsXmlAttribute::AppendChildInternal(_xmlNode* /*child*/)
{
    ThrowUnsupportedOperation(XmlExceptionCodes::APPEND_CHILD, "Attributes cannot have child elements.");
}

void CsXmlAttribute::RegisterAsId()
{
    // IsWritable comes first because m_pNode is dereferenced right after it. The ID table belongs
    // to the document, so an attribute without one has nowhere to register.
    if (!IsWritable() || !m_pNode->doc || !m_pNode->parent)
    {
        return;
    }
    CString value = GetText().m_Value;
    if (value.IsEmpty())
    {
        return;
    }
    // Freed on return; the registered ID lives in the document, not in this context.
    std::unique_ptr<xmlValidCtxt, decltype(&xmlFreeValidCtxt)> context(xmlNewValidCtxt(), xmlFreeValidCtxt);
    if (!context)
    {
        return;
    }
    context->error = IgnoreValidityMessage;
    context->warning = IgnoreValidityMessage;
    // libxml2 refuses a value the document already has as an ID; the ID then stays unregistered.
    xmlAddID(context.get(), m_pNode->doc, reinterpret_cast<const xmlChar*>(value.GetString()),
             reinterpret_cast<xmlAttrPtr>(m_pNode));
}
