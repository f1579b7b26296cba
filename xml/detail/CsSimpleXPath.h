// SPDX-License-Identifier: MIT
#pragma once

#include "platform/CString.h"

#include <vector>

struct _xmlNode;

// The paths that the document readers evaluate most, thousands of times per document: child element steps
// ("inv:ID", "inv:Item/inv:ID") with at most a final attribute step ("@unitCode"), optionally starting at
// the document ("/inv:Invoice") or anywhere in it ("//inv:Invoice/inv:TaxTotal"). They are walked directly
// over the tree, with the result XPath would give (document order, the same namespace rules), instead of
// building an XPath context and compiling the expression for every value read. The parsed form of a path,
// with its prefixes resolved, is kept per thread and per set of selection namespaces, so a path read again
// costs a hash lookup.
namespace CsSimpleXPath
{
// Selects path from the element context. selectionNamespaces is the document's list of "xmlns:p=URI"
// entries that prefixes resolve through. Returns false, selecting nothing, when the path has another form
// (other axes, predicates, wildcards, functions) or the context is not an element; the caller then
// evaluates it as XPath. A prefix that is not declared selects nothing, as it does in XPath.
// With firstOnly set the walk stops at the first node found.
bool Select(_xmlNode* context, const CString& path, const CString& selectionNamespaces, std::vector<_xmlNode*>& found,
            bool firstOnly = false);

// The first node Select would find, without building a list: false when the path has another form.
bool SelectFirst(_xmlNode* context, const CString& path, const CString& selectionNamespaces, _xmlNode*& found);
} // namespace CsSimpleXPath
