// SPDX-License-Identifier: MIT
#pragma once

// What the transformations offer their stylesheets for a document's text, in the namespace "urn:velmora:xslt": the
// elements <text select="..."/> and <identifier select="..."/> write the expression's string value into the result as
// the rule of CsTextMarks shows a text or an identifier (each character to mark as U+FFFD; most values hold none and
// are written as they are), in an isolate of its own (bdi) when it holds a letter of a right-to-left script, and
// otherwise as a plain text, which costs the page no element more. A stylesheet names the elements among its
// extension-element-prefixes and gives each an xsl:fallback, which other processors (xsltproc) run instead.
namespace CsXsltTextMarks
{
// Registers the elements for every transformation of the process; once, before the first stylesheet is built.
void RegisterElements();
} // namespace CsXsltTextMarks
