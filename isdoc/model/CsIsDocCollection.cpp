// SPDX-License-Identifier: MIT
#include "isdoc/model/CsIsDocCollection.h"

#include "isdoc/model/CsIsDocUnsupportedOperationException.h"

// Keeps typed lists linked to the model object that owns them. The lists of one owner form a
// doubly linked chain headed by the owner's m_pFirstList, and copying, destroying or re-owning a
// list goes through SetOwnerLink, which keeps both ends consistent.
CsIsDocCollectionBase::CsIsDocCollectionBase(const CsIsDocCollectionBase& other) : CsCountRefBase(other)
{
    SetOwnerLink(other.m_pOwner);
}

CsIsDocCollectionBase::~CsIsDocCollectionBase()
{
    SetOwnerLink(nullptr);
}

CsIsDocBase* CsIsDocCollectionBase::GetParent() const
{
    return m_pOwner;
}

// Keeps the owner's record of the lists that name it, which its destructor clears.
void CsIsDocCollectionBase::SetOwnerLink(CsIsDocBase* owner)
{
    if (owner == m_pOwner)
    {
        return;
    }
    if (m_pOwner)
    {
        if (m_pPrevOfOwner)
        {
            m_pPrevOfOwner->m_pNextOfOwner = m_pNextOfOwner;
        }
        else
        {
            // No predecessor means this list heads the chain, so the head moves on.
            m_pOwner->m_pFirstList = m_pNextOfOwner;
        }
        if (m_pNextOfOwner)
        {
            m_pNextOfOwner->m_pPrevOfOwner = m_pPrevOfOwner;
        }
        m_pPrevOfOwner = nullptr;
        m_pNextOfOwner = nullptr;
    }
    m_pOwner = owner;
    if (owner)
    {
        // New lists go in front: linking A, then B gives B, A.
        m_pNextOfOwner = owner->m_pFirstList;
        if (m_pNextOfOwner)
        {
            m_pNextOfOwner->m_pPrevOfOwner = this;
        }
        owner->m_pFirstList = this;
    }
}

void CsIsDocCollectionBase::AttachElement(CsIsDocBase* owner, CsIsDocBase* element)
{
    CsIsDocBase::Attach(owner, element);
}

void CsIsDocCollectionBase::ThrowIndexOutOfRange()
{
    throw new CsIsDocUnsupportedOperationException(205, "Specified index is out of range");
}
