// SPDX-License-Identifier: MIT
#include "xml/CsXmlAttributePtr.h"

#include "xml/CsXmlAttribute.h"

// Instantiates the attribute handle's base template once, matching the extern declaration in the
// header, and defines the handle's members by forwarding to that base.
template class SmartPtr<CsXmlAttribute>;

CsXmlAttributePtr::CsXmlAttributePtr() = default;

CsXmlAttributePtr::CsXmlAttributePtr(CsXmlAttribute* p) : SmartPtr<CsXmlAttribute>(p) {}

CsXmlAttributePtr::CsXmlAttributePtr(const CsXmlAttributePtr& other) : SmartPtr<CsXmlAttribute>(other) {}

CsXmlAttributePtr::CsXmlAttributePtr(CsXmlAttributePtr&& other) : SmartPtr<CsXmlAttribute>(other) {}

// The static_cast compiles only with the full CsXmlAttribute definition, which is why this file
// includes its header.
CsXmlAttributePtr::CsXmlAttributePtr(const CsXmlNodePtr& node)
    : SmartPtr<CsXmlAttribute>(static_cast<CsXmlAttribute*>(node.Ptr()))
{
}

CsXmlAttributePtr::~CsXmlAttributePtr() = default;

CsXmlAttributePtr& CsXmlAttributePtr::operator=(const CsXmlAttributePtr& other)
{
    SmartPtr<CsXmlAttribute>::operator=(other);
    return *this;
}

CsXmlAttributePtr& CsXmlAttributePtr::operator=(CsXmlAttributePtr&& other)
{
    // A named rvalue reference is an lvalue, so this picks the base's copy assignment and leaves
    // the source as it was.
    SmartPtr<CsXmlAttribute>::operator=(other);
    return *this;
}
