// SPDX-License-Identifier: MIT
#include "common/CsTrustedRoots.h"

namespace
{
// The entries come from tools/make-trusted-roots.sh (Debian's ca-certificates roots between the three fixed
// entries).
const std::vector<CString> g_TrustedRoots = {
#include "common/CsTrustedRootsData.inc"
};
} // namespace

const std::vector<CString>& CsTrustedRoots::GetList()
{
    return g_TrustedRoots;
}

bool CsTrustedRoots::Contains(const CString& thumbprint)
{
    for (const CString& entry : g_TrustedRoots)
    {
        if (entry == thumbprint)
        {
            return true;
        }
    }
    return false;
}
