// SPDX-License-Identifier: MIT
#pragma once

#include "common/CommonExport.h"
#include "platform/CString.h"

#include <vector>

// The fixed list of SHA-1 thumbprints of trusted root certification authorities, each 40 lower-case
// hexadecimal digits (the form of CsCertInfo::sCryptHash). Built during static initialisation, read only.
class COMMON_API CsTrustedRoots
{
public:
    static const std::vector<CString>& GetList();
    // Exact comparison (case-sensitive, whole text); the empty text is never on the list.
    static bool Contains(const CString& thumbprint);
};
