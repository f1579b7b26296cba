// SPDX-License-Identifier: MIT
#include "xml/CsXmlElementPtr.h"

#include "xml/CsXmlElement.h"

// Compiles the element handle's SmartPtr code once, here where CsXmlElement is a complete type,
// and forwards construction and assignment to that base.
template class SmartPtr<CsXmlElement>;

CsXmlElementPtr::CsXmlElementPtr() = default;

CsXmlElementPtr::CsXmlElementPtr(CsXmlElement* p) : SmartPtr<CsXmlElement>(p) {}

CsXmlElementPtr::CsXmlElementPtr(const CsXmlElementPtr& other) : SmartPtr<CsXmlElement>(other) {}

CsXmlElementPtr::CsXmlElementPtr(CsXmlElementPtr&& other) : SmartPtr<CsXmlElement>(other) {}

CsXmlElementPtr::CsXmlElementPtr(const CsXmlNodePtr& node)
    : SmartPtr<CsXmlElement>(static_cast<CsXmlElement*>(node.Ptr()))
{
}

CsXmlElementPtr::~CsXmlElementPtr() = default;

CsXmlElementPtr& CsXmlElementPtr::operator=(const CsXmlElementPtr& other)
{
    SmartPtr<CsXmlElement>::operator=(other);
    return *this;
}

CsXmlElementPtr& CsXmlElementPtr::operator=(CsXmlElementPtr&& other)
{
    // A named rvalue reference is an lvalue, so this picks the copying assignment and other keeps
    // its element.
    SmartPtr<CsXmlElement>::operator=(other);
    return *this;
}
