// SPDX-License-Identifier: MIT
#include "isdoc/model/CsIsDocFillerBase.h"

#include "isdoc/model/CsIsDocBase.h"

#include <utility>

// Dispatches reading, writing and validation of one model object to the hooks of a concrete
// filler. Reading and writing first settle on a current node and then call the fill or save hook;
// validation needs no node.
CsIsDocFillerBase::CsIsDocFillerBase(CsIsDocFillFactoryBase* factory) : m_pFactory(factory) {}

CsIsDocFillerBase::~CsIsDocFillerBase() = default;

CsIsDocFillFactoryBase* CsIsDocFillerBase::GetFactory() const
{
    return m_pFactory;
}

int CsIsDocFillerBase::LoadInstance(CsIsDocBase* object)
{
    if (!object)
    {
        return 1;
    }
    // A node that is already current is kept; selection runs only without one.
    if (!HasCurrentNode())
    {
        SelectCurrentNode();
    }
    // Checked again because selection may find no element; the object then stays as it was.
    if (!HasCurrentNode() || !m_pFactory)
    {
        return 1;
    }
    return FillFromCurrentNode(object);
}

// Unfilled objects are absent from the output: the model's setters clear the filled flag, so an object
// changed after loading is written only once it has been marked filled again.
int CsIsDocFillerBase::WriteInstance(CsIsDocBase* object)
{
    if (!object || !object->IsFilled())
    {
        return 1;
    }
    if (!HasCurrentNode())
    {
        SelectCurrentNode();
        // Creation comes only after a failed selection, so an element already present is reused
        // rather than duplicated.
        if (!HasCurrentNode())
        {
            CreateCurrentNode();
        }
    }
    if (!HasCurrentNode() || !m_pFactory)
    {
        return 1;
    }
    return SaveToCurrentNode(object);
}

int CsIsDocFillerBase::Validate(CString path, CsIsDocBase* object, CsIsDocDocumentBase* document,
                                CsIsDocValidationErrors* errors)
{
    // Unlike reading and writing, which give 1 when there is nothing to do, validation that cannot
    // run counts as failed.
    if (!object || !document || !m_pFactory)
    {
        return 0;
    }
    return ValidateInstance(std::move(path), object, document, errors);
}

int CsIsDocFillerBase::ValidateObject(CString path, CsIsDocBase* object, CsIsDocValidationErrors* errors)
{
    if (!object)
    {
        return 0;
    }
    return object->Validate(std::move(path), this, errors);
}

void CsIsDocFillerBase::AddValidationException(CsIsDocValidationErrors* errors,
                                               const CsIsDocBusinessValidationException& error)
{
    if (errors)
    {
        errors->Add(error);
    }
}
