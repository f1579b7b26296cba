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
// What one validation keeps: the first MAX_KEPT_ERRORS errors as records, then only a count of the further ones,
// and the validation stops once MAX_COUNTED_ERRORS errors are counted. A person reads the first errors of a refused
// document, never thousands (200 are the errors of some hundred broken invoice lines, a few screens of the viewer's
// records); every further error still costs libxml2 a formatted message, and a document of a few MB can hold
// hundreds of thousands of them. Counting on up to 10,000 keeps the number shown exact for any document a person
// made by mistake, at about the cost of validating a valid 10,000-line invoice.
constexpr int MAX_KEPT_ERRORS = CsXmlSchemaValidationException::MAX_KEPT_PER_VALIDATION;
constexpr int MAX_COUNTED_ERRORS = CsXmlSchemaValidationException::MAX_COUNTED_PER_VALIDATION;

// The errors the last validation on this thread found beyond the kept records (0 when it kept all), and whether it
// stopped at MAX_COUNTED_ERRORS, so that the count is a lower bound.
int GetFurtherCount();
bool WasStopped();

// The list, created on first use.
CsList<CsXmlSchemaValidationException>& GetList();
// A copy of the list, in the order libxml2 reported the errors.
CsList<CsXmlSchemaValidationException> CopyList();
// Deletes the list; the next GetList creates a new one.
void FreeList();
// Raises a new copy of the first record (thrown by pointer, the catcher deletes it) when there is one;
// frees the list before it throws.
void ThrowFirstIfAny();

// Structured error callback of validation contexts: one record (line, message) per error while fewer than
// MAX_KEPT_ERRORS are kept, a count for the further ones.
void RecordError(void* userData, _xmlError* error);
// Error and warning callback of schema parser contexts: builds nothing and drops the message, so
// that schema parsing neither prints nor records.
void DropMessage(void* userData, const char* format, ...);

// Parses the schema of the parser context and validates doc against it, never changing doc: no
// default or fixed attribute values are added, so the tree that is later saved or verified is the
// one that was read. Errors go to the list, bounded as above: the tree is walked here and handed to libxml2's
// streaming validator event by event, as libxml2's parser would hand it, so the walk stops once MAX_COUNTED_ERRORS
// are counted (libxml2's own tree walk cannot be stopped, and its cost per error grows with the document). The
// verdict, the messages and their lines are those of libxml2's tree validation (xmlSchemaValidateDoc): a schema that
// may type an attribute as xs:ID, whose values only that validation keeps unique, has it run after a walk that stayed
// within the bound, and it notes those values in doc's ID table as it does for any caller. Returns 0 when valid, -1
// when the schema does not parse (one XSD_SCHEMA_NOT_PARSED record then), otherwise libxml2's positive error code (or
// -1 for an internal error).
int ValidateWithSchema(_xmlSchemaParserCtxt* parser, _xmlDoc* doc);
} // namespace CsSchemaErrors
