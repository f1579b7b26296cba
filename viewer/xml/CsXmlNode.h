// SPDX-License-Identifier: MIT
#pragma once

#include "common/CsList.h"
#include "platform/COleCurrency.h"
#include "platform/COleDateTime.h"
#include "platform/CString.h"

#include <memory>

struct _xmlNode;

namespace CsXml
{
namespace detail
{
class CsXmlDocCore;
struct CsNodeRef;
} // namespace detail

class CsXmlNode;
class CsXmlElement;
class CsXmlAttribute;
class CsXmlDocument;
class CsXmlNamedNodeMap;

using CsXmlNodePtr = std::shared_ptr<CsXmlNode>;
using CsXmlNodeList = CsList<std::shared_ptr<CsXmlNode>>;

// The kind of a node. Comments, processing instructions, CDATA sections, entity references and
// document types are all NodeKindOther.
enum CsXmlNodeKind
{
    NodeKindOther = 1,
    NodeKindDocument = 2,
    NodeKindElement = 3,
    NodeKindAttribute = 4,
    NodeKindText = 5
};

// A typed value read from a node: null when the node or its value is missing.
struct CsXmlVariant
{
    enum Type
    {
        Null,
        Double,
        Int,
        Short,
        String,
        Date
    } eType = Null;
    double dblValue = 0.0;
    int iValue = 0;
    CString strValue;
    COleDateTime dtValue;

    bool IsNull() const { return eType == Null; }
};

// The viewer's own small XML object model, over libxml2. A node object stands for one node of a
// document and keeps that document alive; two objects may stand for the same node (identity is the
// node's, not the object's). Objects are made only by the library and held by std::shared_ptr.
//
// Every failure throws CsXmlException by pointer with the number of the failing operation. Children
// and matches of kinds the classes do not wrap (comments, processing instructions, entity
// references, document types) are passed over by navigation and selection; a CDATA section is
// wrapped as a text node.
class CsXmlNode
{
public:
    virtual ~CsXmlNode() = default;
    CsXmlNode(const CsXmlNode&) = delete;
    CsXmlNode& operator=(const CsXmlNode&) = delete;

    // Wraps a node of a document held by core; empty for null. A node of a kind the classes do not
    // wrap throws code 10.
    static std::shared_ptr<CsXmlNode> CreateNode(const detail::CsNodeRef& ref);

    virtual std::shared_ptr<CsXmlNode> AppendChild(const std::shared_ptr<CsXmlNode>& child);
    // An empty reference child appends at the end.
    virtual std::shared_ptr<CsXmlNode> InsertBefore(const std::shared_ptr<CsXmlNode>& newChild,
                                                    const std::shared_ptr<CsXmlNode>& refChild);
    // Returns the old child, which stays usable outside the tree.
    virtual std::shared_ptr<CsXmlNode> ReplaceChild(const std::shared_ptr<CsXmlNode>& newChild,
                                                    const std::shared_ptr<CsXmlNode>& oldChild);
    virtual std::shared_ptr<CsXmlNode> RemoveChild(const std::shared_ptr<CsXmlNode>& child);
    virtual CString GetText();
    // Control characters other than tab, line feed and carriage return are dropped.
    virtual void SetText(const CString& text);
    virtual CString GetXml();

    // Typed reads: an empty XPath means the node itself. The getters throw code 6 when the value is
    // missing or does not convert; the TryGet forms return FALSE for a missing value and leave the
    // out argument unchanged. Every value but a string is read after the white space around it is collapsed,
    // as the schema reads it.
    virtual double GetFloat(const CString& xpath);
    virtual int GetInt(const CString& xpath);
    virtual CString GetString(const CString& xpath);
    virtual COleDateTime GetDate(const CString& xpath);
    virtual COleDateTime GetDateTime(const CString& xpath);
    virtual COleDateTime GetDateTimeWithZone(const CString& xpath, COleDateTimeSpan& zone);
    virtual COleDateTime GetTime(const CString& xpath);
    virtual COleCurrency GetCurrency(const CString& xpath);
    virtual short GetShort(const CString& xpath);
    virtual BOOL GetBool(const CString& xpath);

    // Typed writes: the value's text replaces the selected node's content; code 12 when nothing is
    // selected (no node is created).
    virtual void SetFloat(double value, const CString& xpath, int precision);
    virtual void SetInt(int value, const CString& xpath);
    virtual void SetString(const CString& value, const CString& xpath);
    virtual void SetDate(const COleDateTime& value, const CString& xpath);
    virtual void SetDateTime(const COleDateTime& value, const CString& xpath);
    virtual void SetDateTimeWithZone(const COleDateTime& value, const COleDateTimeSpan& zone, const CString& xpath);
    virtual void SetTime(const COleDateTime& value, const CString& xpath);
    virtual void SetCurrency(const COleCurrency& value, const CString& xpath);
    virtual void SetBool(BOOL value, const CString& xpath);

    virtual BOOL TryGetFloat(const CString& xpath, double& value);
    virtual BOOL TryGetInt(const CString& xpath, int& value);
    virtual BOOL TryGetString(const CString& xpath, CString& value);
    virtual BOOL TryGetDate(const CString& xpath, COleDateTime& value);
    virtual BOOL TryGetDateTime(const CString& xpath, COleDateTime& value);
    virtual BOOL TryGetDateTimeWithZone(const CString& xpath, COleDateTime& value, COleDateTimeSpan& zone);
    virtual BOOL TryGetTime(const CString& xpath, COleDateTime& value);
    virtual BOOL TryGetCurrency(const CString& xpath, COleCurrency& value);
    virtual BOOL TryGetBool(const CString& xpath, BOOL& value);

    virtual int GetNodeKind();
    virtual CString GetNodeTypeString();
    virtual CString GetNodeName();
    virtual std::shared_ptr<CsXmlNode> GetParentNode();
    virtual CsXmlNodeList GetChildNodes();
    virtual std::shared_ptr<CsXmlNode> GetFirstChild();
    virtual std::shared_ptr<CsXmlNode> GetLastChild();
    virtual std::shared_ptr<CsXmlNode> GetPreviousSibling();
    virtual std::shared_ptr<CsXmlNode> GetNextSibling();
    virtual CsXmlNamedNodeMap GetAttributes();
    virtual BOOL HasChildNodes();
    // XPath 1.0; prefixes are those of the document's "SelectionNamespaces" property.
    virtual std::shared_ptr<CsXmlNode> SelectSingleNode(const CString& xpath);
    // Empty when nothing matches or the first match is not an element.
    virtual std::shared_ptr<CsXmlElement> SelectSingleElement(const CString& xpath);
    virtual CsXmlNodeList SelectNodes(const CString& xpath);
    // For a document, a document object without a document underneath: every call on it fails.
    virtual std::shared_ptr<CsXmlDocument> GetOwnerDocument();
    virtual std::shared_ptr<CsXmlNode> CloneNode(BOOL deep);
    virtual CString GetPrefix();
    virtual CString GetNamespaceURI();
    // XSLT 1.0 over the node's document; stylesheets may not write files or reach the network.
    virtual CString TransformNode(const std::shared_ptr<CsXmlNode>& stylesheet);
    // The output must be a document; its content is replaced by the result.
    virtual void TransformNodeToObject(const std::shared_ptr<CsXmlNode>& stylesheet,
                                       const std::shared_ptr<CsXmlNode>& output);
    // Writes beside path and renames over it, so a failure leaves an existing file as it was.
    virtual void TransformNodeToFile(const std::shared_ptr<CsXmlNode>& stylesheet, const CString& path);
    // Reads the value as the XML Schema type typeName ("float", "int", "short", "string", "date",
    // "time"). A missing node or empty value is null with allowMissing, code 6 without it.
    virtual CsXmlVariant& SelectTypedValue(CsXmlVariant& value, const CString& typeName, const CString& xpath,
                                           BOOL allowMissing);
    virtual void SetValue(const CString& text, const CString& xpath);
    // The libxml2 node, valid while this object lives; null for an object without a node.
    virtual _xmlNode* GetComNode() = 0;

    // A second object of that class over the same node; code 13 when this node is of another class.
    std::shared_ptr<CsXmlAttribute> AsAttribute();
    std::shared_ptr<CsXmlDocument> AsDocument();
    std::shared_ptr<CsXmlElement> AsElement();

    // The node and the document core behind it (an empty core for an object without a node).
    virtual const detail::CsNodeRef& GetNodeRef() const = 0;

protected:
    CsXmlNode() = default;

    // The node, or code throws E_POINTER for an object without one.
    _xmlNode* RequireNode(int code) const;
    _xmlNode* Select(const CString& xpath, int code);
};
} // namespace CsXml
