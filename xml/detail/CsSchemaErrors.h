// SPDX-License-Identifier: MIT
#pragma once

#include "common/CsList.h"
#include "xml/CsXmlSchemaValidationException.h"

struct _xmlDoc;
struct _xmlError;
struct _xmlSchemaParserCtxt;

// The list of schema errors (ValidationErrorList), one per thread, and the libxml2 callbacks that fill it.
// libxml2 reports validation errors through callbacks that carry no object of ours, so the records
// gather here while one validation runs; the validation takes them and frees the list before it
// returns, so the list is empty whenever no validation runs on that thread.
namespace CsSchemaErrors
{
// The list, created on first use.
CsList<CsXmlSchemaValidationException>& GetList();
// A copy of the list, in the order libxml2 reported the errors.
CsList<CsXmlSchemaValidationException> CopyList();
// Deletes the list; the next GetList creates a new one.
void FreeList();
// Raises a new copy of the first record (thrown by pointer, the catcher deletes it) when there is one;
// frees the list before it throws.
void ThrowFirstIfAny();

// Structured error callback of validation contexts: one record (line, message) per error.
void RecordError(void* userData, _xmlError* error);
// Error and warning callback of schema parser contexts: builds nothing and drops the message, so
// that schema parsing neither prints nor records.
void DropMessage(void* userData, const char* format, ...);

// Parses the schema of the parser context and validates doc against it, never changing doc: no
// default or fixed attribute values are added, so the tree that is later saved or verified is the
// one that was read. Errors go to the list. Returns 0 when valid, -1 when the schema does not parse
// (one XSD_SCHEMA_NOT_PARSED record then), otherwise libxml2's positive error code (or -1 for an
// internal error).
int ValidateWithSchema(_xmlSchemaParserCtxt* parser, _xmlDoc* doc);
} // namespace CsSchemaErrors
