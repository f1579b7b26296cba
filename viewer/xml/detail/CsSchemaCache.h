// SPDX-License-Identifier: MIT
#pragma once

// Private to viewer/xml: compiled XML Schemas by target namespace.

#include <libxml/xmlschemas.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace CsXml::detail
{
struct SchemaDeleter
{
    void operator()(xmlSchemaPtr schema) const { xmlSchemaFree(schema); }
};

struct CsSchemaCache
{
    std::vector<std::pair<std::string, std::unique_ptr<xmlSchema, SchemaDeleter>>> lstSchemas;
};

struct CsParseErrorRecord;

// Validates doc against the schema of its root element's namespace (no such schema is an error too);
// the first error goes to error, which keeps code 0 for a valid document.
void ValidateWithCache(xmlDocPtr doc, const CsSchemaCache& cache, CsParseErrorRecord& error);
} // namespace CsXml::detail
