// SPDX-License-Identifier: MIT
#pragma once

#include "xml/CsXmlNodePtr.h"
#include "xml/MarkoraExport.h"

// A composite value that reads itself from a node and writes itself under one. The node getters and
// AppendComplexChild only call it; implementations belong to the callers.
class MARKORA_API IXmlComplexBase
{
public:
    virtual void LoadFromNode(CsXmlNodePtr node) = 0;
    // Called instead of LoadFromNode when the selection found no node.
    virtual void ResetToEmpty() = 0;
    virtual void AppendToNode(CsXmlNodePtr node) = 0;

protected:
    // Not deleted through the interface; keeping the destructor out of the table keeps the three slots first.
    ~IXmlComplexBase() = default;
};
