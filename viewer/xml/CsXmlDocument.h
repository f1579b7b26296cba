// SPDX-License-Identifier: MIT
#pragma once

#include "platform/CArray.h"
#include "viewer/xml/CsXmlContainerNode.h"
#include "viewer/xml/CsXmlParseError.h"
#include "viewer/xml/CsXmlSchemaCollection.h"
#include "viewer/xml/detail/CsNodeRefHolder.h"

#include <iosfwd>

namespace CsXml
{
class CsBuffer;
class CsXmlText;

// A document of the viewer's XML classes: loads and saves, document properties and flags, the
// namespace prefixes XPath may use, parse errors, XML Schemas and validation, and node creation.
//
// Untrusted input: every load parses with libxml2's safe options, whatever the properties say. A
// document type may be present (when "ProhibitDTD" is FALSE), but no external entity, external DTD
// or network resource is ever loaded, and entity expansion stays bounded by libxml2's limits.
// "ProhibitDTD" (TRUE by default) refuses any document with a document type.
class CsXmlDocument : public CsXmlContainerNode
{
public:
    // A new empty document.
    CsXmlDocument();
    explicit CsXmlDocument(const detail::CsNodeRef& ref);
    ~CsXmlDocument() override;

    // FALSE when the path is no regular file, the file is larger than 256 MiB, cannot be read or does not
    // parse (GetParseError says why).
    BOOL LoadFile(const CString& path);
    // The text is Unicode (UTF-8) whatever its declaration says; FALSE when it does not parse.
    BOOL LoadXmlText(const CString& text);
    // The bytes as they are, in the encoding they declare or carry a byte-order mark for. Code 40 when
    // they do not parse.
    void Load(CsBuffer& buffer);
    void Load(CByteArray& bytes);
    void Load(std::istream& stream);
    void LoadXml(const CString& text);

    // In the encoding of the document's declaration (UTF-8 without one). Code 7 on failure.
    void SaveFile(const CString& path);
    void Save(CsBuffer& buffer);
    void Save(CByteArray& bytes);
    void Save(std::ostream& stream);
    // The document as UTF-8 text (declaration included), whatever encoding it declares.
    CString GetXmlString();

    // BOOL properties are -1 for any non-zero value. Code 37.
    void SetProperty(const CString& name, BOOL value);
    // BOOL and int are one type here, so the int form has a name of its own.
    void SetPropertyInt(const CString& name, int value);
    void SetProperty(const CString& name, const CString& value);
    // Code 38 for a property that was never set and has no default.
    BOOL GetPropertyBool(const CString& name);
    int GetPropertyInt(const CString& name);
    CString GetPropertyString(const CString& name);

    BOOL GetAsync();
    void SetAsync(BOOL value);
    BOOL GetValidateOnParse();
    void SetValidateOnParse(BOOL value);
    BOOL GetResolveExternals();
    // Recorded only: external resources are never resolved.
    void SetResolveExternals(BOOL value);
    BOOL GetPreserveWhiteSpace();
    void SetPreserveWhiteSpace(BOOL value);
    // 4 (completed) once created; loads are synchronous.
    long GetReadyState();
    CString GetUrl();
    CsXmlParseError GetParseError();

    // Appends " xmlns:prefix='uri'" to "SelectionNamespaces"; code 64 for an empty prefix.
    void AddSelectionNamespace(const CString& prefix, const CString& uri);
    // Code 63 when an item does not start with "xmlns:" (case ignored); the property is then unchanged.
    void SetSelectionNamespaces(const CString& text);

    CsXmlSchemaCollection GetNamespaces();
    void SetSchemas(const CsXmlSchemaCollection& schemas);
    // Creates and attaches a schema collection when the document has none.
    void AddSchema(const CString& namespaceUri, const CString& path);
    // Validates the loaded document against its schemas; the first error, or a record with code 0.
    CsXmlParseError Validate();

    std::shared_ptr<CsXmlElement> CreateElement(const CString& name);
    std::shared_ptr<CsXmlText> CreateTextNode(const CString& text);
    std::shared_ptr<CsXmlAttribute> CreateAttribute(const CString& name);
    // An object without an element when the document is empty.
    std::shared_ptr<CsXmlElement> GetDocumentElement();
    void SetDocumentElement(const std::shared_ptr<CsXmlElement>& element);
    CString GetDocTypeName();
    void AddProcessingInstruction(const CString& target, const CString& data);
    void AddProcessingInstruction(const CString& data);
    void AddXmlDeclaration(double version, const CString& encoding);
    void AddXmlDeclaration();

    _xmlNode* GetComNode() override;
    CsXmlNodeList QueryElementsByTagName(const CString& name) override;
    const detail::CsNodeRef& GetNodeRef() const override;

private:
    // Parses bytes under the document's rules and, on success, makes them the document. forcedEncoding
    // overrides the declaration. On failure the parse error is recorded and FALSE returned.
    BOOL ParseInto(const void* data, std::size_t size, const CString& url, const char* forcedEncoding);
    detail::CsXmlDocCore& Core(int code) const;

    detail::CsNodeRefHolder m_hNode;
};

using CsXmlDocumentPtr = std::shared_ptr<CsXmlDocument>;

// A new empty document; code 1 when it cannot be made.
std::shared_ptr<CsXmlDocument> CreateDocument();
} // namespace CsXml
