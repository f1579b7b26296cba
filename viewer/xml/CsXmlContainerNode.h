// SPDX-License-Identifier: MIT
#pragma once

#include "viewer/xml/CsXmlNode.h"

#include <functional>

namespace CsXml
{
// A node that has children of its own: a document or an element. Adds building children.
class CsXmlContainerNode : public CsXmlNode
{
public:
    // New child elements are made by the owner document (by the document itself on a document).
    virtual std::shared_ptr<CsXmlElement> AppendChildElement(const CString& name);
    // With a value: the element's text is the value written as the typed setters write it.
    virtual std::shared_ptr<CsXmlElement> AppendChildElement(const CString& name, double value, int precision);
    virtual std::shared_ptr<CsXmlElement> AppendChildElement(const CString& name, int value);
    virtual std::shared_ptr<CsXmlElement> AppendChildElement(const CString& name, const CString& value);
    virtual std::shared_ptr<CsXmlElement> AppendChildElementDate(const CString& name, const COleDateTime& value);
    virtual std::shared_ptr<CsXmlElement> AppendChildElementDateTime(const CString& name, const COleDateTime& value);
    virtual std::shared_ptr<CsXmlElement> AppendChildElement(const CString& name, const COleDateTime& value,
                                                             const COleDateTimeSpan& zone);
    virtual std::shared_ptr<CsXmlElement> AppendChildElementTime(const CString& name, const COleDateTime& value);
    virtual std::shared_ptr<CsXmlElement> AppendChildElement(const CString& name, const COleCurrency& value);
    virtual std::shared_ptr<CsXmlElement> AppendChildElementBool(const CString& name, BOOL value);
    // An empty text changes nothing.
    virtual void AppendText(const CString& text);
    virtual CsXmlNodeList GetElementsByTagName(const CString& name);
    // The initializer (may be empty) runs on the new element after it was appended.
    virtual std::shared_ptr<CsXmlElement> AppendChildElement(const CString& name,
                                                             const std::function<void(CsXmlElement*)>& init);
    // The elements named name below this node, in document order ("*" for all).
    virtual CsXmlNodeList QueryElementsByTagName(const CString& name) = 0;

protected:
    CsXmlContainerNode() = default;
};
} // namespace CsXml
