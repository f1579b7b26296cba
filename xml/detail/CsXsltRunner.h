// SPDX-License-Identifier: MIT
#pragma once

#include "platform/CString.h"

struct _xmlDoc;

// The one place where the XML library runs libxslt. Every transformation runs with the EXSLT extension
// functions registered and under security preferences that forbid writing files, creating folders and
// reading or writing over the network, so a template (ours or one a user dropped beside the program)
// cannot reach outside the text it produces. The stylesheet file and its includes are read as local
// files; nothing the transformation asks for later is.
namespace CsXsltRunner
{
// The tree transformed by the stylesheet file, without parameters. The caller frees the result with
// xmlFreeDoc; null when the stylesheet does not load or the transformation fails.
_xmlDoc* Apply(_xmlDoc* doc, const CString& xslPath);
} // namespace CsXsltRunner
