// SPDX-License-Identifier: MIT
#pragma once

#include "common/CsCountRefBase.h"
#include "common/CsNullable.h"
#include "common/Decimal.h"
#include "platform/COleDateTime.h"
#include "platform/CString.h"
#include "xml/CsXmlDocPtr.h"
#include "xml/CsXmlNodeList.h"
#include "xml/CsXmlNodePtr.h"
#include "xml/MarkoraExport.h"

struct _xmlDoc;
struct _xmlNode;
struct _xmlNodeSet;
struct _xmlNs;
struct _xmlXPathContext;

class IXmlComplexBase;

// A node of a libxml2 tree as the rest of the system sees it: selection by XPath with the document's
// namespace prefixes, typed reading and writing of values, and building trees node by node. Elements,
// attributes and documents derive from it; callers hold it only through CsXmlNodePtr.
//
// Lifetime: a node object keeps its owner document alive, so its libxml2 node stays valid while a handle
// holds it. Several node objects may stand for one libxml2 node; a node outside any tree (a free node that was
// never appended, or a removed one) is freed exactly once, when the last of them goes. When libxml2 frees a
// node by itself (an attribute replaced by another of the same name, a reloaded document), every node object
// over it becomes uninitialised instead of dangling.
//
// The virtual operations are declared in a fixed order that the reading subsystem relies on; new ones go at
// the end.
class MARKORA_API CsXmlNode : public CsCountRefBase
{
public:
    explicit CsXmlNode(_xmlNode* node);
    CsXmlNode(const CsXmlNode& other);
    ~CsXmlNode() override;

    CsXmlNode& operator=(const CsXmlNode&) = delete;

protected:
    CsXmlNode();
    CsXmlNode(_xmlNode* node, CsXmlNode* owner);

    virtual int IsInitialized();
    virtual CsXmlNodeList SelectXPathNodes(CString xpath);
    virtual void AddSelectionNamespacesToContext(_xmlXPathContext* context);
    virtual _xmlDoc* GetUnderlyingDoc();
    virtual _xmlNode* GetUnderlyingNode();
    virtual CsXmlNodeList WrapNodeSet(_xmlNodeSet* nodeSet);
    virtual CString GetNodeNameInternal(_xmlNode* node, int withPrefix);

    virtual int CheckTypeToSchema(CString typeName, CsXmlNodePtr node);
    virtual int CheckTypeToSchemaInternal(CString typeName);
    virtual CString GetValueTextOrDefault(int* fromDefault);
    virtual CsNullable<Decimal> GetDecimalValueInternal(CsXmlNodePtr node);

    virtual CsXmlNodePtr CreatePathRecursive(CsXmlNodePtr parent, CString path);

public:
    // Typed getters: by XPath relative to this node (nothing selected reads as no node), of this node, and
    // (protected) of a given node. Missing, empty, nil and unconvertible values are told apart by the status
    // and the null flag of the result, never by an exception. Numbers, booleans and dates are read as the
    // schema reads them: after the whitespace around the value is collapsed.
    virtual CsNullable<Decimal> GetDecimal(CString xpath);
    virtual CsNullable<Decimal> GetDecimal();

protected:
    virtual CsNullable<Decimal> GetDecimal(CsXmlNodePtr node);

public:
    // Integers follow the fixed US English number rules, whatever the process locale.
    virtual CsNullable<int> GetInt(CString xpath);
    virtual CsNullable<int> GetInt();

protected:
    virtual CsNullable<int> GetInt(CsXmlNodePtr node);

public:
    virtual CsNullable<double> GetDouble(CString xpath);
    virtual CsNullable<double> GetDouble();

protected:
    virtual CsNullable<double> GetDouble(CsXmlNodePtr node);

public:
    // 1 for "1" and "true" in any letter case, 0 otherwise; the status is always 0.
    virtual CsNullable<int> GetBool(CString xpath);
    virtual CsNullable<int> GetBool();

protected:
    virtual CsNullable<int> GetBool(CsXmlNodePtr node);

public:
    // The text content in the document's target code page, whitespace kept.
    virtual CsNullable<CString> GetText(CString xpath);
    virtual CsNullable<CString> GetText();

protected:
    virtual CsNullable<CString> GetText(CsXmlNodePtr node);

public:
    virtual CsNullable<CString> GetValue(const CString& xpath);

protected:
    virtual CsNullable<CString> GetValue(CsXmlNodePtr node);

public:
    // The markup of the node and its subtree, indented, as UTF-8 bytes (never converted).
    virtual CsNullable<CString> GetNodeXml();

protected:
    virtual CsNullable<CString> GetNodeXml(CsXmlNodePtr node);

public:
    virtual CsNullable<COleDateTime> GetDateTime(CString xpath);
    virtual CsNullable<COleDateTime> GetDateTime();

protected:
    virtual CsNullable<COleDateTime> GetDateTime(CsXmlNodePtr node);

public:
    // Fills the value from the selected node, or resets it when nothing is selected. A null pointer is ignored.
    virtual void GetComplexValue(IXmlComplexBase* value, CString xpath);
    virtual void GetComplexValue(IXmlComplexBase* value);

protected:
    virtual void GetComplexValue(CsXmlNodePtr node, IXmlComplexBase* value);

    virtual void OnRemoved();
    virtual void SetNilInternal(int nil);
    virtual _xmlNode* AppendChildInternal(_xmlNode* child);
    virtual void AddNamespaceInternal(_xmlNode* node, CString prefix, CString uri);

    virtual void SetReadOnly(int readOnly);
    virtual int IsWritable();
    virtual _xmlNs* ResolveNamespace(CString prefix);

public:
    // An empty handle when the node has no owner; a document answers itself.
    virtual CsXmlNodePtr GetOwnerDocument();
    // A new, writable element object for the owner document's root element, or an empty handle.
    virtual CsXmlNodePtr GetDocumentRootElement();
    virtual int HasChildNodes();
    virtual int IsComplexType();
    // CsXmlNodeTypes::ATTRIBUTE, ELEMENT or DOCUMENT.
    virtual int GetNodeType() = 0;

    // 1 when a text or CDATA child holds text. As XML reads a value, it is the text of all those children together:
    // comments and processing instructions between them are no part of it, and one made of them alone (or of an
    // empty CDATA section) is empty, as an element without content is.
    virtual int HasValue();
    virtual int HasSchema();
    virtual int HasDefaultValue();
    virtual CString GetDefaultValue();
    virtual int IsNillable() = 0;
    // 1 when xsi:nil is "true" or "1" (case-sensitive).
    virtual int IsNil();

    virtual CString GetNodeName();
    virtual CString GetFullNodeName();
    // An XPath that selects this node again in its document or in a copy of it, given the document's prefixes
    // as selection namespaces: "//inv:Invoice/inv:Note[2]/@id". An element step carries its position among
    // the siblings of the same name whenever there is more than one. An element in a default namespace, which
    // no prefix reaches, is written "*[local-name()='Note' and namespace-uri()='URI']".
    virtual CString GetNodePath();
    // The node's own namespace as one selection-namespace entry: "xmlns:p=URI", "xmlns=URI" or "xmlns=".
    virtual CString GetCurrentNS();
    virtual CString GetCurrentNSPrefix();
    virtual CString GetCurrentNSURL();
    // -1 for an uninitialised node.
    virtual long GetNodeLineInSrcFile();

    // Writes on a read-only or uninitialised node do nothing. A node with child elements raises
    // CsXmlUnsupportedOperationException (CANNOT_SET_VALUE). The int form writes "true" or "false", the double
    // form six decimals, the Decimal form US English digits, the date forms "yyyy-MM-ddThh:mm:ss" or the pattern.
    virtual void SetValue(double value);
    virtual void SetValue(long value);
    virtual void SetValue(int value);
    virtual void SetValue(COleDateTime value, CString format);
    virtual void SetValue(COleDateTime value);
    virtual void SetValue(Decimal value);
    virtual void SetValue(CString value);
    virtual void SetNil(int nil);
    virtual void SetNil();
    // Declares the namespace on the document's root element.
    virtual void AddDocumentNamespace(CString prefix, CString uri);
    virtual void AddNamespace(CString prefix, CString uri);

    // Child elements only (text, comments and attributes are not counted); 0 when uninitialised.
    virtual int GetChildNodeCount();

    // Free nodes belong to this node's document but lie outside its tree until appended. They raise
    // CsXmlValidationException (CREATE_NODE_ON_DOCUMENT_UNRELATED_NODE) when this node has no document.
    // A prefixed name takes the namespace the document binds to the prefix.
    virtual CsXmlNodePtr CreateFreeElementWithNS(CString name, CString prefix, CString uri);
    virtual CsXmlNodePtr CreateFreeElement(CString name, double value);
    virtual CsXmlNodePtr CreateFreeElement(CString name, long value);
    virtual CsXmlNodePtr CreateFreeElement(CString name, int value);
    virtual CsXmlNodePtr CreateFreeElement(CString name, COleDateTime value, CString format);
    virtual CsXmlNodePtr CreateFreeElement(CString name, COleDateTime value);
    virtual CsXmlNodePtr CreateFreeElement(CString name, Decimal value);
    virtual CsXmlNodePtr CreateFreeElement(CString name, CString value);
    virtual CsXmlNodePtr CreateFreeElement(CString name);
    virtual CsXmlNodePtr CreateFreeAttribute(CString name, double value);
    virtual CsXmlNodePtr CreateFreeAttribute(CString name, long value);
    virtual CsXmlNodePtr CreateFreeAttribute(CString name, int value);
    virtual CsXmlNodePtr CreateFreeAttribute(CString name, COleDateTime value);
    virtual CsXmlNodePtr CreateFreeAttribute(CString name, Decimal value);
    virtual CsXmlNodePtr CreateFreeAttribute(CString name, CString value);
    virtual CsXmlNodePtr CreateFreeAttribute(CString name);

    // Never raise: a bad expression, an unregistered prefix or a result that is not a node set selects
    // nothing. Only elements and attributes are returned, in document order.
    virtual CsXmlNodePtr SelectNode(CString xpath);
    virtual CsXmlNodeList SelectNodes(CString xpath);

    // Moves a free (or removed) element or attribute under this node and returns a new object for it, or an
    // empty handle when nothing was appended. Appending an element to a leaf with a text raises
    // CsXmlUnsupportedOperationException (APPEND_CHILD). The path form first selects or creates each step.
    virtual CsXmlNodePtr AppendChild(CsXmlNodePtr node, CString path);
    virtual CsXmlNodePtr AppendChild(CsXmlNodePtr node);
    virtual void Remove(CsXmlNodePtr node);
    // Unlinks the node from its tree; it keeps its subtree and can be appended again.
    virtual void Remove();
    virtual void AppendComplexChild(IXmlComplexBase* value, CString path);
    virtual void AppendComplexChild(IXmlComplexBase* value);
    virtual void AddXSISchemaNamespace();
    // Appends a deep copy of the other document's root element; the other document is unchanged.
    virtual CsXmlNodePtr IncludeDocument(CsXmlDocPtr document);

    CsNullable<CString> GetValue();
    int IsReadOnly() const { return m_bReadOnly; }

protected:
    void Copy(const CsXmlNode& other);
    [[noreturn]] void ThrowUnsupportedOperation(int code, CString message);
    [[noreturn]] void ThrowArgumentNullException(CString message);

    // A handle on this very object (it gains a reference).
    CsXmlNodePtr Self();
    // Creates the node object for a libxml2 element or attribute through the layer's factory.
    static CsXmlNodePtr Wrap(_xmlNode* node, CsXmlNode* owner);
    // For subclasses, which may not reach the protected flag of another node object.
    static void SetReadOnlyOf(const CsXmlNodePtr& node, int readOnly);

    _xmlNode* m_pNode = nullptr;
    // Counted: a node object keeps its document alive (see the class comment).
    CsXmlNode* m_pOwner = nullptr;
    int m_bReadOnly = 0;

private:
    CString PathStep(_xmlNode* node);
    void Attach(_xmlNode* node, CsXmlNode* owner);
    void Detach();
};
