// SPDX-License-Identifier: MIT
#pragma once

#include "viewer/xml/CsXmlNode.h"
#include "viewer/xml/detail/CsNodeRefHolder.h"

namespace CsXml
{
// A text node (a CDATA section is wrapped as one too).
class CsXmlText : public CsXmlNode
{
public:
    explicit CsXmlText(const detail::CsNodeRef& ref);
    ~CsXmlText() override;

    _xmlNode* GetComNode() override;
    const detail::CsNodeRef& GetNodeRef() const override;

private:
    detail::CsNodeRefHolder m_hNode;
};
} // namespace CsXml
