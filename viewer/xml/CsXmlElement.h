// SPDX-License-Identifier: MIT
#pragma once

#include "viewer/xml/CsXmlContainerNode.h"
#include "viewer/xml/detail/CsNodeRefHolder.h"

namespace CsXml
{
class CsXmlAttribute;

// An element: its attributes by name and its child elements.
class CsXmlElement : public CsXmlContainerNode
{
public:
    explicit CsXmlElement(const detail::CsNodeRef& ref);
    ~CsXmlElement() override;

    CString GetTagName();
    // Code 20 for an attribute that does not exist.
    CString GetAttribute(const CString& name);
    void SetAttribute(const CString& name, const CString& value);
    // Typed forms: the value written exactly as the typed setter of its type writes it.
    void SetAttribute(const CString& name, double value, int precision);
    void SetAttribute(const CString& name, int value);
    void SetAttributeDate(const CString& name, const COleDateTime& value);
    void SetAttributeDateTime(const CString& name, const COleDateTime& value);
    void SetAttributeTime(const CString& name, const COleDateTime& value);
    void SetAttribute(const CString& name, const COleDateTime& value, const COleDateTimeSpan& zone);
    void SetAttribute(const CString& name, const COleCurrency& value);
    void SetAttributeBool(const CString& name, BOOL value);
    // Removing an attribute that does not exist does nothing.
    void RemoveAttribute(const CString& name);
    // Empty when there is no such attribute.
    std::shared_ptr<CsXmlAttribute> GetAttributeNode(const CString& name);
    // Returns the attribute of the same name it replaced, or empty.
    std::shared_ptr<CsXmlAttribute> SetAttributeNode(const std::shared_ptr<CsXmlAttribute>& attribute);
    std::shared_ptr<CsXmlAttribute> RemoveAttributeNode(const std::shared_ptr<CsXmlAttribute>& attribute);

    _xmlNode* GetComNode() override;
    CsXmlNodeList QueryElementsByTagName(const CString& name) override;
    const detail::CsNodeRef& GetNodeRef() const override;

private:
    detail::CsNodeRefHolder m_hNode;
};
} // namespace CsXml
