// SPDX-License-Identifier: MIT
#pragma once

#include "xml/MarkoraExport.h"

// Kinds of node objects, as GetNodeType of attributes, elements and documents answers. Callers test
// the kind before the unchecked handle conversions (CsXmlElementPtr from a CsXmlNodePtr and so on).
class MARKORA_API CsXmlNodeTypes
{
public:
    static constexpr int ATTRIBUTE = 1;
    static constexpr int ELEMENT = 2;
    static constexpr int DOCUMENT = 3;
};
