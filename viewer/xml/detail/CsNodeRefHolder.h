// SPDX-License-Identifier: MIT
#pragma once

// Private to viewer/xml: keeps the libxml2 types out of the public headers while each node class
// holds its node by value.

#include <memory>

struct _xmlNode;

namespace CsXml::detail
{
struct CsNodeRef;

class CsNodeRefHolder
{
public:
    explicit CsNodeRefHolder(const CsNodeRef& ref);
    ~CsNodeRefHolder();
    CsNodeRefHolder(const CsNodeRefHolder&) = delete;
    CsNodeRefHolder& operator=(const CsNodeRefHolder&) = delete;

    const CsNodeRef& Get() const { return *m_pRef; }
    // A document object follows its core's current document across loads.
    void SetNode(_xmlNode* node) const;

private:
    std::unique_ptr<CsNodeRef> m_pRef;
};
} // namespace CsXml::detail
