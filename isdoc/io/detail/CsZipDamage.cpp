// SPDX-License-Identifier: MIT
#include "isdoc/io/detail/CsZipDamage.h"

#include "isdoc/io/CsISDOCResMgr.h"

CString CsZipDamage::Text(Reason reason)
{
    // The value itself is the string identifier, so zdNotZip loads string 1766.
    return reason != zdNone ? CsISDOCResMgr::LoadStringA(static_cast<unsigned>(reason)) : CString();
}
