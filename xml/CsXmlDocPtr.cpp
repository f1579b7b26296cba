// SPDX-License-Identifier: MIT
#include "xml/CsXmlDocPtr.h"

#include "xml/CsXmlDoc.h"

// Puts the code of the document handle's SmartPtr base in this one source file, matching the
// extern declaration in the header, and forwards construction and assignment to that base.
template class SmartPtr<CsXmlDoc>;

CsXmlDocPtr::CsXmlDocPtr() : SmartPtr<CsXmlDoc>(new CsXmlDoc()) {}

CsXmlDocPtr::CsXmlDocPtr(CsXmlDoc* p) : SmartPtr<CsXmlDoc>(p) {}

CsXmlDocPtr::CsXmlDocPtr(const CsXmlDocPtr& other) : SmartPtr<CsXmlDoc>(other) {}

// A named rvalue reference is an lvalue, so the base takes this as a copy.
CsXmlDocPtr::CsXmlDocPtr(CsXmlDocPtr&& other) : SmartPtr<CsXmlDoc>(other) {}

CsXmlDocPtr::CsXmlDocPtr(const CsXmlNodePtr& node) : SmartPtr<CsXmlDoc>(static_cast<CsXmlDoc*>(node.Ptr())) {}

CsXmlDocPtr::~CsXmlDocPtr() = default;

CsXmlDocPtr& CsXmlDocPtr::operator=(const CsXmlDocPtr& other)
{
    SmartPtr<CsXmlDoc>::operator=(other);
    return *this;
}

CsXmlDocPtr& CsXmlDocPtr::operator=(CsXmlDocPtr&& other)
{
    SmartPtr<CsXmlDoc>::operator=(other);
    return *this;
}

CsXmlDocPtr& CsXmlDocPtr::operator=(CsXmlDoc* p)
{
    SmartPtr<CsXmlDoc>::operator=(p);
    return *this;
}
