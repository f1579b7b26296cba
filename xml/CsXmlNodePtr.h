// SPDX-License-Identifier: MIT
#pragma once

#include "common/SmartPtr.h"
#include "xml/MarkoraExport.h"

class CsXmlNode;

extern template class MARKORA_API SmartPtr<CsXmlNode>;

// Handle on any node object (element, attribute or document). A raw pointer given to it is adopted:
// the handle takes one reference, so a fresh object from new ends at count 1. Starts empty.
class MARKORA_API CsXmlNodePtr : public SmartPtr<CsXmlNode>
{
public:
    CsXmlNodePtr();
    CsXmlNodePtr(CsXmlNode* p);
    CsXmlNodePtr(const CsXmlNodePtr& other);
    ~CsXmlNodePtr();

    CsXmlNodePtr& operator=(const CsXmlNodePtr& other);
    CsXmlNodePtr& operator=(CsXmlNode* p);
};
