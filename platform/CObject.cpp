// SPDX-License-Identifier: MIT
#include "platform/CObject.h"

#include <cstdio>

// Implements run-time class queries by following the chain of static class records, which ends at
// this one with its null base. CObject's queries start from the virtual GetRuntimeClass, so they
// answer for the actual class of the object.
const CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)), 0xFFFF, nullptr, nullptr};

CObject* CRuntimeClass::CreateObject() const
{
    return m_pfnCreateObject != nullptr ? m_pfnCreateObject() : nullptr;
}

// Compares record addresses, not names. A class counts as derived from itself, and a null
// pBaseClass gives FALSE.
BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const
{
    for (const CRuntimeClass* p = this; p != nullptr; p = p->m_pBaseClass)
    {
        if (p == pBaseClass)
        {
            return TRUE;
        }
    }
    return FALSE;
}

CDumpContext& CDumpContext::operator<<(LPCSTR text)
{
    std::fputs(text != nullptr ? text : "(null)", stderr);
    return *this;
}

CDumpContext& CDumpContext::operator<<(int value)
{
    std::fprintf(stderr, "%d", value);
    return *this;
}

const CRuntimeClass* CObject::GetRuntimeClass() const
{
    return &classCObject;
}

void CObject::Serialize(CArchive& /*ar*/) {}

void CObject::AssertValid() const {}

void CObject::Dump(CDumpContext& dc) const
{
    dc << "a " << GetRuntimeClass()->m_lpszClassName << "\n";
}

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const
{
    return GetRuntimeClass()->IsDerivedFrom(pClass);
}

BOOL CObject::IsSerializable() const
{
    // 0xFFFF marks a class without a schema, as IMPLEMENT_DYNAMIC and IMPLEMENT_DYNCREATE set it.
    return GetRuntimeClass()->m_wSchema != 0xFFFF ? TRUE : FALSE;
}
