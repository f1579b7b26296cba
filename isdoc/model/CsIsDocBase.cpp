// SPDX-License-Identifier: MIT
#include "isdoc/model/CsIsDocBase.h"

#include "isdoc/model/CsIsDocArgumentNullException.h"
#include "isdoc/model/CsIsDocCollection.h"
#include "isdoc/model/CsIsDocFillFactoryBase.h"
#include "isdoc/model/CsIsDocFillerBase.h"
#include "isdoc/model/CsIsDocUnsupportedOperationException.h"

#include <utility>

// Maintains the parent links between model objects and passes loading, writing and validation on
// to fillers found through those links. Each parent threads its children on a sibling list, which
// lets its destructor clear their raw links. Lookups of the factory and the owner document climb
// from parent to parent, so an object has to be attached before the calls that fetch their own
// filler can work. SetDirty resets both state flags, and IsSet then stays 0 until the object is
// filled and valid again.
CsIsDocBase::CsIsDocBase() = default;

CsIsDocBase::CsIsDocBase(const CsIsDocBase& other)
    : CsCountRefBase(other), m_bValid(other.m_bValid), m_bFilled(other.m_bFilled)
{
    // Links without asking IsAssignableTo, whose derived override cannot be reached while the base
    // is under construction. The parent gains a list entry here, not a counted handle.
    Link(other.m_pParent);
}

CsIsDocBase::~CsIsDocBase()
{
    // Parts still held elsewhere must not keep naming this object.
    while (m_pFirstChild)
    {
        // Unlink moves m_pFirstChild on to the next sibling, which is what ends this loop.
        m_pFirstChild->Unlink();
    }
    while (m_pFirstList)
    {
        // The loop ends only because SetOwnerLink(nullptr) takes the list off m_pFirstList.
        m_pFirstList->SetOwnerLink(nullptr);
    }
    // Without this the parent's sibling list would keep a pointer to a destroyed object.
    Unlink();
}

void CsIsDocBase::Link(CsIsDocBase* parent)
{
    if (parent == m_pParent)
    {
        return;
    }
    // An object has one pair of sibling links, so it must leave the old parent's list before
    // joining another.
    Unlink();
    if (parent)
    {
        m_pParent = parent;
        // New children go to the front: C joining A, B gives C, A, B. m_pPrevSibling is already
        // null, as a list head needs.
        m_pNextSibling = parent->m_pFirstChild;
        if (m_pNextSibling)
        {
            m_pNextSibling->m_pPrevSibling = this;
        }
        parent->m_pFirstChild = this;
    }
}

void CsIsDocBase::Unlink()
{
    if (!m_pParent)
    {
        return;
    }
    // A child without a previous sibling is the head, so the parent's m_pFirstChild has to move
    // instead.
    if (m_pPrevSibling)
    {
        m_pPrevSibling->m_pNextSibling = m_pNextSibling;
    }
    else
    {
        m_pParent->m_pFirstChild = m_pNextSibling;
    }
    if (m_pNextSibling)
    {
        m_pNextSibling->m_pPrevSibling = m_pPrevSibling;
    }
    m_pParent = nullptr;
    m_pPrevSibling = nullptr;
    m_pNextSibling = nullptr;
}

void CsIsDocBase::Attach(CsIsDocBase* parent, CsIsDocBase* child)
{
    if (!child->IsAssignableTo(parent))
    {
        // Thrown as a pointer, so a handler must catch a pointer. The link has not been touched
        // yet.
        throw new CsIsDocUnsupportedOperationException(203, "Current instance cannot be appended to desired root.");
    }
    child->Link(parent);
}

void CsIsDocBase::SetParent(CsIsDocPtr child)
{
    if (child.Ptr())
    {
        Attach(this, child.Ptr());
    }
}

int CsIsDocBase::IsSet()
{
    // The setters store any int, so the result is brought to exactly 1 or 0.
    return m_bFilled && m_bValid ? 1 : 0;
}

void CsIsDocBase::SetValidity(int valid)
{
    m_bValid = valid;
}

int CsIsDocBase::LoadInstanceInternal(CsIsDocFillerPtr& filler)
{
    return filler->LoadInstance(this);
}

int CsIsDocBase::WriteInstanceInternal(CsIsDocFillerPtr& filler)
{
    return filler->WriteInstance(this);
}

void CsIsDocBase::SetDirty()
{
    SetFilled(0);
    SetValidity(0);
}

CsIsDocDocumentBase* CsIsDocBase::GetOwnerDocument()
{
    // The climb ends at an override that answers for itself; a chain without one gives null.
    return m_pParent ? m_pParent->GetOwnerDocument() : nullptr;
}

int CsIsDocBase::Validate(CString path, CsIsDocValidationErrors* errors)
{
    if (!HasFillerFactory())
    {
        return 0;
    }
    CsIsDocFillerPtr filler = GetInstanceFiller();
    if (!filler.Ptr())
    {
        return 0;
    }
    // Storing and reading back both go through virtual methods, so an override of either affects
    // the result.
    SetValidity(filler->ValidateObject(std::move(path), this, errors));
    return IsValid();
}

int CsIsDocBase::Validate(CString path, CsIsDocFillerBase* filler, CsIsDocValidationErrors* errors)
{
    CsIsDocDocumentBase* document = GetOwnerDocument();
    if (!filler || !document)
    {
        return 0;
    }
    return filler->Validate(std::move(path), this, document, errors);
}

// The owner document is the first document up the parent chain, and only documents answer from a factory
// of their own, so asking the parent is asking the owner document.
int CsIsDocBase::HasFillerFactory()
{
    return m_pParent ? m_pParent->HasFillerFactory() : 0;
}

CsIsDocFillFactoryPtr CsIsDocBase::GetFillerFactory()
{
    return m_pParent ? m_pParent->GetFillerFactory() : CsIsDocFillFactoryPtr();
}

int CsIsDocBase::IsValid()
{
    return m_bValid;
}

int CsIsDocBase::IsFilled()
{
    return m_bFilled;
}

int CsIsDocBase::LoadInstance(CsIsDocFillerPtr& filler)
{
    return filler.Ptr() ? LoadInstanceInternal(filler) : 0;
}

int CsIsDocBase::LoadInstance()
{
    if (!HasFillerFactory())
    {
        return 0;
    }
    CsIsDocFillerPtr filler = GetInstanceFiller();
    // An empty handle needs no test here, since the overload returns 0 for it.
    return LoadInstance(filler);
}

int CsIsDocBase::WriteInstance(CsIsDocFillerPtr& filler)
{
    return filler.Ptr() ? WriteInstanceInternal(filler) : 0;
}

int CsIsDocBase::WriteInstance()
{
    if (!HasFillerFactory())
    {
        return 0;
    }
    CsIsDocFillerPtr filler = GetInstanceFiller();
    return WriteInstance(filler);
}

CString CsIsDocBase::GetErrorMessage()
{
    // Nothing in the library records an error text on an object; not storing one keeps each of the
    // thousands of objects of a long invoice smaller.
    return CString();
}

void CsIsDocBase::SetFilled(int filled)
{
    m_bFilled = filled;
}

void CsIsDocBase::SetFilled()
{
    SetFilled(1);
}

CsIsDocBase* CsIsDocBase::GetParent()
{
    return m_pParent;
}

void CsIsDocBase::SetParentInternal(CsIsDocBase* parent)
{
    // Skips the attach rule, so the caller must know that the parent fits; null detaches the
    // object.
    Link(parent);
}

void CsIsDocBase::ThrowArgumentNullException(CString message)
{
    throw new CsIsDocArgumentNullException(std::move(message));
}

CsIsDocFillerPtr CsIsDocBase::GetFillerFromFactory(CsIsDocFillerPtr (CsIsDocFillFactoryBase::*getter)())
{
    // The local handle holds a reference to the factory until the getter has returned.
    CsIsDocFillFactoryPtr factory = GetFillerFactory();
    if (!factory.Ptr())
    {
        return CsIsDocFillerPtr(nullptr);
    }
    return (factory.Ptr()->*getter)();
}
