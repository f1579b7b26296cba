// SPDX-License-Identifier: MIT
#pragma once

#include "viewer/xml/CsXmlNode.h"
#include "viewer/xml/detail/CsNodeRefHolder.h"

namespace CsXml
{
// An attribute of an element, or one created by a document and not yet set on an element.
class CsXmlAttribute : public CsXmlNode
{
public:
    explicit CsXmlAttribute(const detail::CsNodeRef& ref);
    ~CsXmlAttribute() override;

    CString GetName();

    _xmlNode* GetComNode() override;
    const detail::CsNodeRef& GetNodeRef() const override;

private:
    detail::CsNodeRefHolder m_hNode;
};
} // namespace CsXml
