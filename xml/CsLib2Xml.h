// SPDX-License-Identifier: MIT
#pragma once

#include "platform/CString.h"
#include "xml/MarkoraExport.h"

struct _xmlDoc;

// Operations on XML files and texts that need no document object: re-indenting or canonicalising a
// file in place, the canonical form of a text, declaring a namespace on a file's root element,
// validating a file against an XSD text and transforming a file into another file. Each call takes
// its own reference on the XML layer, parses files with the layer's safe options, and rewrites a file only through a temporary file renamed over it.
class MARKORA_API CsLib2Xml
{
public:
    // 1 when the file was rewritten indented; 0 when it does not exist or parse, or the save fails.
    static int IndentDocument(const CString& path);
    // Rewrites the file as Canonical XML 1.0 with comments (no XML declaration), indented first when
    // asked. 1 when written.
    static int CanonizeDocument(const CString& path, int indentFirst);
    // The canonical form of an XML text in out (UTF-8). 1 on success; out is unchanged otherwise.
    static int CanonizeDocument(const CString& text, CString& out, int indentFirst);
    // Declares the namespace on the root element and puts the root element (only the root) into it;
    // an empty prefix declares the default namespace. When the root already declares the prefix for
    // another URI, nothing is changed and the result is 0. 1 when the file was saved.
    static int AddGlobalNamespace(const CString& path, const CString& namespaceUri, const CString& prefix);
    // 1 when the file is valid against the XSD text (whose imports resolve only from registered memory
    // entities). The schema's default attributes are never added. With throwFirst, a file that does not
    // load (CsLibXml2Layer::GetLastParseError), an invalid file or an XSD that does not parse
    // (XSD_SCHEMA_NOT_PARSED) raises its first error as a new CsXmlSchemaValidationException (the
    // caller deletes it).
    static int ValidateDocument(const CString& path, const CString& xsdText, int throwFirst);
    // Transforms the XML file by the stylesheet file (EXSLT registered, under the transformation
    // security rules) and saves the result to outputPath. 1 when saved; with no result nothing is
    // written and the result is 0.
    static int XsltTransform(const CString& xmlPath, const CString& xslPath, const CString& outputPath);

private:
    static void MakeIndentation(_xmlDoc** doc);
    // Replaces the tree by the parse of its canonical form (Canonical XML 1.0, comments kept).
    static void Canonize(_xmlDoc** doc);
    static int AddGlobalNamespace(_xmlDoc** doc, const CString& namespaceUri, const CString& prefix);
    static int ValidateDocument(_xmlDoc** doc, const CString& xsdText);
};
