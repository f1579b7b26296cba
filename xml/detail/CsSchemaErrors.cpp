// SPDX-License-Identifier: MIT
#include "xml/detail/CsSchemaErrors.h"

#include "xml/XmlExceptionCodes.h"

#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>

#include <memory>

namespace CsSchemaErrors
{
namespace
{
// Each thread validates with a list of its own: a document may be checked on a worker while another thread checks
// its own.
thread_local std::unique_ptr<CsList<CsXmlSchemaValidationException>> s_pValidationErrorList;

struct SchemaDeleter
{
    void operator()(xmlSchema* schema) const { xmlSchemaFree(schema); }
};

struct ValidCtxtDeleter
{
    void operator()(xmlSchemaValidCtxt* context) const { xmlSchemaFreeValidCtxt(context); }
};
} // namespace

CsList<CsXmlSchemaValidationException>& GetList()
{
    if (!s_pValidationErrorList)
    {
        s_pValidationErrorList = std::make_unique<CsList<CsXmlSchemaValidationException>>();
    }
    return *s_pValidationErrorList;
}

CsList<CsXmlSchemaValidationException> CopyList()
{
    return s_pValidationErrorList ? *s_pValidationErrorList : CsList<CsXmlSchemaValidationException>();
}

void FreeList()
{
    s_pValidationErrorList.reset();
}

void ThrowFirstIfAny()
{
    if (!s_pValidationErrorList || s_pValidationErrorList->GetSize() == 0)
    {
        return;
    }
    const CsXmlSchemaValidationException first = s_pValidationErrorList->GetAt(0);
    FreeList();
    throw new CsXmlSchemaValidationException(first);
}

void RecordError(void* /*userData*/, _xmlError* error)
{
    if (error == nullptr)
    {
        return;
    }
    GetList().Add(CsXmlSchemaValidationException(XmlExceptionCodes::SCHEMA_VALIDATION_FAILED, error->line, error->int2,
                                                 CString(error->message != nullptr ? error->message : "")));
}

void DropMessage(void* /*userData*/, const char* /*format*/, ...) {}

int ValidateWithSchema(_xmlSchemaParserCtxt* parser, _xmlDoc* doc)
{
    if (doc == nullptr)
    {
        return -1;
    }
    if (parser == nullptr)
    {
        GetList().Add(CsXmlSchemaValidationException(XmlExceptionCodes::XSD_SCHEMA_NOT_PARSED, -1, -1,
                                                     CString("The XSD schema cannot be parsed.")));
        return -1;
    }
    xmlSchemaSetParserErrors(parser, DropMessage, DropMessage, nullptr);
    std::unique_ptr<xmlSchema, SchemaDeleter> schema(xmlSchemaParse(parser));
    if (!schema)
    {
        // Its own record: an empty list would read as a document without errors. The schema's own
        // messages are not passed on, since they quote a file that is not the document.
        GetList().Add(CsXmlSchemaValidationException(XmlExceptionCodes::XSD_SCHEMA_NOT_PARSED, -1, -1,
                                                     CString("The XSD schema cannot be parsed.")));
        return -1;
    }
    std::unique_ptr<xmlSchemaValidCtxt, ValidCtxtDeleter> context(xmlSchemaNewValidCtxt(schema.get()));
    if (!context)
    {
        return -1;
    }
    // No XML_SCHEMA_VAL_VC_I_CREATE: validation must not write the schema's defaults into the tree.
    xmlSchemaSetValidOptions(context.get(), 0);
    xmlSchemaSetValidStructuredErrors(context.get(), RecordError, nullptr);
    return xmlSchemaValidateDoc(context.get(), doc);
}
} // namespace CsSchemaErrors
