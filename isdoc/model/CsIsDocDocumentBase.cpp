// SPDX-License-Identifier: MIT
#include "isdoc/model/CsIsDocDocumentBase.h"

#include "isdoc/model/CsIsDocFillFactoryBase.h"
#include "isdoc/model/CsIsDocFillerBase.h"
#include "isdoc/model/CsIsDocUnsupportedOperationException.h"

// Implements the root of a model tree, which names itself as owner document and keeps the filler
// factory and a stored path. Both Load overloads end in the derived class's LoadDocumentInternal,
// and validation starts here and continues in the base class. A factory has to be set before
// validation can succeed.
CsIsDocDocumentBase::CsIsDocDocumentBase() = default;

CsIsDocDocumentBase::CsIsDocDocumentBase(const CsIsDocDocumentBase& other)
    : CsIsDocBase(other), m_hFillerFactory(other.m_hFillerFactory), m_strDocumentFilePath(other.m_strDocumentFilePath)
{
}

CsIsDocDocumentBase::~CsIsDocDocumentBase() = default;

CsIsDocDocumentBase* CsIsDocDocumentBase::GetOwnerDocument()
{
    return this;
}

int CsIsDocDocumentBase::HasFillerFactory()
{
    return m_hFillerFactory.Ptr() != nullptr ? 1 : 0;
}

CsIsDocFillFactoryPtr CsIsDocDocumentBase::GetFillerFactory()
{
    return m_hFillerFactory;
}

void CsIsDocDocumentBase::SetFillerFactory(CsIsDocFillFactoryPtr factory)
{
    if (factory.Ptr() == nullptr)
    {
        ThrowArgumentNullException("FillerFactory instance cannot be null.");
    }
    // Must follow the null check, since it calls through the handle.
    if (factory->IsSupportingDocType(GetFragmentType()) == 0)
    {
        throw new CsIsDocUnsupportedOperationException(
            202, "FillerFactory instance cannot be used to fill current document");
    }
    // Reached only after both checks, so a throw leaves the old factory in place.
    m_hFillerFactory = factory;
}

int CsIsDocDocumentBase::Load(CString path)
{
    if (path.IsEmpty())
    {
        return 0;
    }
    return LoadDocumentInternal(path, 0);
}

int CsIsDocDocumentBase::Load()
{
    if (m_strDocumentFilePath.IsEmpty())
    {
        return 0;
    }
    return LoadDocumentInternal(m_strDocumentFilePath, 1);
}

void CsIsDocDocumentBase::SetDocumentFilePath(CString path)
{
    m_strDocumentFilePath = path;
}

int CsIsDocDocumentBase::Validate(CsIsDocValidationErrors* errors)
{
    // The root has no parent element to name, so paths start empty.
    return CsIsDocBase::Validate(CString(), errors);
}

int CsIsDocDocumentBase::Validate()
{
    return Validate(nullptr);
}
