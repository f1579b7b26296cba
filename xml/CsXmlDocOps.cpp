// SPDX-License-Identifier: MIT
// The document's schema validation, XSL transformation and canonical digest.
#include "common/CsCryptoHash.h"
#include "common/CsFileUtils.h"
#include "xml/CsGenericXmlException.h"
#include "xml/CsLibXml2Layer.h"
#include "xml/CsXmlDoc.h"
#include "xml/CsXsltRunner.h"
#include "xml/CsXsltStop.h"
#include "xml/XmlExceptionCodes.h"
#include "xml/detail/CsSchemaErrors.h"

#include <libxml/c14n.h>
#include <libxml/tree.h>
#include <libxml/xmlmemory.h>
#include <libxml/xmlschemas.h>

#include <cstring>
#include <memory>
#include <string>

namespace
{
struct DocDeleter
{
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using DocHolder = std::unique_ptr<xmlDoc, DocDeleter>;

struct SchemaParserDeleter
{
    void operator()(xmlSchemaParserCtxt* parser) const { xmlSchemaFreeParserCtxt(parser); }
};
using SchemaParserHolder = std::unique_ptr<xmlSchemaParserCtxt, SchemaParserDeleter>;

struct XmlCharDeleter
{
    void operator()(xmlChar* text) const { xmlFree(text); }
};
} // namespace

void CsXmlDoc::AddXsdFilePath(CString path)
{
    if (path.IsEmpty())
    {
        throw new CsXmlValidationException(XmlExceptionCodes::BAD_FILEPATH_FORMAT, "Xsd schema Filepath");
    }
    m_lstXsdFilePaths.Add(path);
}

void CsXmlDoc::AddXsdSchema(CString schema)
{
    if (schema.IsEmpty())
    {
        throw new CsXmlValidationException(XmlExceptionCodes::BAD_XSD_SCHEMA_CONTENT, "XSD Schema");
    }
    m_lstXsdSchemas.Add(schema);
}

void CsXmlDoc::ClearSchemas()
{
    m_lstXsdFilePaths.Clear();
    m_lstXsdSchemas.Clear();
}

int CsXmlDoc::GetSchemaCount()
{
    return m_lstXsdFilePaths.GetCount() + m_lstXsdSchemas.GetCount();
}

int CsXmlDoc::Validate()
{
    return Validate(0);
}

int CsXmlDoc::Validate(int throwFirst)
{
    m_lstLastValidationExceptions.Clear();
    m_iLastValidationFurther = 0;
    m_bLastValidationStopped = false;
    if (m_pDoc == nullptr || GetSchemaCount() == 0)
    {
        return 1;
    }
    CsSchemaErrors::FreeList();
    // Schemas apply in registration order, files before texts, and the first failing schema ends the
    // validation: the schemas after it are neither parsed nor applied.
    int result = 0;
    const CsList<CString> schemaTexts = m_lstXsdSchemas;
    for (const CString& path : m_lstXsdFilePaths)
    {
        if (result != 0)
        {
            break;
        }
        // A schema named by path may import its neighbours from its own folder.
        CsLibXml2Layer::LocalFileScope localFiles;
        SchemaParserHolder parser(xmlSchemaNewParserCtxt(path.GetString()));
        result = ValidateInternal(parser.get());
    }
    for (const CString& text : schemaTexts)
    {
        if (result != 0)
        {
            break;
        }
        // Imports of a schema text resolve only from the layer's memory entities.
        SchemaParserHolder parser(xmlSchemaNewMemParserCtxt(text.GetString(), text.GetLength()));
        result = ValidateInternal(parser.get());
    }
    if (result != 0)
    {
        if (throwFirst)
        {
            CsSchemaErrors::ThrowFirstIfAny();
        }
        m_lstLastValidationExceptions = CsSchemaErrors::CopyList();
        m_iLastValidationFurther = CsSchemaErrors::GetFurtherCount();
        m_bLastValidationStopped = CsSchemaErrors::WasStopped();
    }
    CsSchemaErrors::FreeList();
    return result == 0 ? 1 : 0;
}

int CsXmlDoc::ValidateInternal(_xmlSchemaParserCtxt* parserContext)
{
    return CsSchemaErrors::ValidateWithSchema(parserContext, m_pDoc);
}

CsList<CsXmlSchemaValidationException> CsXmlDoc::GetLastValidationExceptions()
{
    return m_lstLastValidationExceptions;
}

CString CsXmlDoc::LoadSchemaFile(CString path)
{
    std::string bytes;
    CsFileUtils::ReadRefusal refusal = CsFileUtils::rrNone;
    return CsFileUtils::ReadWholeFile(path, bytes, refusal) ? CString(std::move(bytes)) : CString();
}

_xmlDoc* CsXmlDoc::ApplyStylesheet(_xmlDoc* tree, CString xslPath)
{
    return CsXsltRunner::Apply(tree, xslPath, m_pXsltStop.get());
}

bool CsXmlDoc::IsXsltStopRequested() const
{
    return m_pXsltStop && m_pXsltStop->IsRequested();
}

CString CsXmlDoc::XsltTransform(CString xslPath)
{
    DocHolder result(ApplyStylesheet(m_pDoc, xslPath));
    CString text;
    // A result nobody wants any longer is not turned into text: that takes longer than the transformation itself.
    // The output conversion is always on here: the caller gets the page in its own code page.
    if (!result || IsXsltStopRequested() ||
        !SaveOwnedTreeToString(result.get(), text, m_bIndent, m_bCanonical, 1, true))
    {
        return CString();
    }
    return text;
}

int CsXmlDoc::XsltTransform(CString xslPath, CString outputPath)
{
    DocHolder result(ApplyStylesheet(m_pDoc, xslPath));
    if (!result || IsXsltStopRequested())
    {
        return 0;
    }
    return SaveOwnedTreeToFile(result.get(), outputPath, m_bIndent, m_bCanonical, true);
}

CString CsXmlDoc::CalculateHash(HashAlgorithm::HashAlgorithmEnum algorithm)
{
    if (m_pDoc == nullptr)
    {
        return CString();
    }
    // The digest of the document as it would be written: after its indentation setting, which only an indented copy
    // holds. The canonical mode setting plays no part; the form is always Canonical XML 1.0 with comments.
    DocHolder indented(m_bIndent ? IndentDocument(m_pDoc) : nullptr);
    if (m_bIndent && !indented)
    {
        return CString();
    }
    xmlChar* raw = nullptr;
    const int size = xmlC14NDocDumpMemory(indented ? indented.get() : m_pDoc, nullptr, XML_C14N_1_0, nullptr, 1, &raw);
    std::unique_ptr<xmlChar, XmlCharDeleter> canonical(raw);
    if (size <= 0 || !canonical)
    {
        return CString();
    }
    // The canonical form is UTF-8 and holds no zero byte.
    return CsCrypto::HashData(algorithm, canonical.get(), std::strlen(reinterpret_cast<const char*>(canonical.get())),
                              CsHashData::tfBase64);
}
