// SPDX-License-Identifier: MIT
#pragma once

#include "browser/GlassbayExport.h"
#include "platform/CString.h"

#include <map>

// The JSON text of a web message made of name/value pairs.
class GLASSBAY_API CsWebMessageJson
{
public:
    // One compact JSON object with a string member per pair, members in byte order of their names whatever order
    // the pairs come in (the page may rely on it). Names are used as they are; values are ANSI texts. An empty map
    // gives "{}".
    static CString Build(const std::map<CString, CString>& pairs);
};
