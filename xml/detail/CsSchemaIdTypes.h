// SPDX-License-Identifier: MIT
#pragma once

struct _xmlSchema;

// Whether a compiled schema may give an attribute a type derived from xs:ID. Only libxml2's tree validation keeps an
// xs:ID value unique (it notes each in the document's ID table, which its streaming validator has no access to), so a
// schema that may never needs it.
namespace CsSchemaIdTypes
{
// False only when no document of the schema (its own, and every one it includes, redefines or imports, found as
// libxml2's schema parser found them) names xs:ID in a type reference; true when one does, or when that cannot be
// told (a document that does not load, an entity reference, more documents than the bound).
bool MayTypeAttributesAsId(_xmlSchema* schema);
} // namespace CsSchemaIdTypes
