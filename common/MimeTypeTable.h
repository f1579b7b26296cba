// SPDX-License-Identifier: MIT
#pragma once

#include "common/CommonExport.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

// The built-in table from file extension to media type that CsFileUtils::GetMimeType falls back on
// when the system's MIME database knows nothing of an extension (the ISDOC extensions among them).
// Built while the library loads and only read afterwards, so lookups from any thread need no lock.
class COMMON_API MimeTypeTable
{
public:
    // Keys are extensions without the dot, in lower case, compared case-sensitively: a caller
    // lower-cases first. FALSE (mediaType untouched) when the extension is not in the table.
    static BOOL Lookup(const CString& extension, CString& mediaType);
    static int GetCount();
};
