// SPDX-License-Identifier: MIT
#include "xml/CsXmlNodePtr.h"

#include "xml/CsXmlNode.h"

// Passes construction, copying and assignment of node handles on to SmartPtr. Its code for
// CsXmlNode is generated here because the header declares that instantiation extern; without this
// line, users would not link.
template class SmartPtr<CsXmlNode>;

CsXmlNodePtr::CsXmlNodePtr() = default;

CsXmlNodePtr::CsXmlNodePtr(CsXmlNode* p) : SmartPtr<CsXmlNode>(p) {}

CsXmlNodePtr::CsXmlNodePtr(const CsXmlNodePtr& other) : SmartPtr<CsXmlNode>(other) {}

CsXmlNodePtr::~CsXmlNodePtr() = default;

CsXmlNodePtr& CsXmlNodePtr::operator=(const CsXmlNodePtr& other)
{
    SmartPtr<CsXmlNode>::operator=(other);
    return *this;
}

CsXmlNodePtr& CsXmlNodePtr::operator=(CsXmlNode* p)
{
    SmartPtr<CsXmlNode>::operator=(p);
    return *this;
}
