// SPDX-License-Identifier: MIT
#pragma once

#include "common/CsCountRefBase.h"
#include "isdoc/FakturonExport.h"
#include "isdoc/model/CsIsDocBase.h"
#include "isdoc/model/CsIsDocBusinessValidationException.h"
#include "isdoc/model/CsIsDocFillerBase.h"
#include "isdoc/model/CsIsDocHandles.h"
#include "platform/CException.h"
#include "platform/CString.h"

#include <new>
#include <utility>
#include <vector>

// What every typed list shares, whatever its element type: the raw link to the model object that owns the
// list. The owner's destructor clears the link of a list that outlives it.
class FAKTURON_API CsIsDocCollectionBase : public CsCountRefBase
{
public:
    ~CsIsDocCollectionBase() override;

    // The owner, or null before SetParent and after the owner is gone.
    CsIsDocBase* GetParent() const;

protected:
    CsIsDocCollectionBase() = default;
    // The same owner as other.
    CsIsDocCollectionBase(const CsIsDocCollectionBase& other);
    CsIsDocCollectionBase& operator=(const CsIsDocCollectionBase&) = delete;

    void SetOwnerLink(CsIsDocBase* owner);
    // The owner (null allowed) adopts element under the element's attach rule; a refusal throws 203.
    static void AttachElement(CsIsDocBase* owner, CsIsDocBase* element);
    [[noreturn]] static void ThrowIndexOutOfRange();

private:
    friend class CsIsDocBase;

    CsIsDocBase* m_pOwner = nullptr;
    CsIsDocCollectionBase* m_pPrevOfOwner = nullptr;
    CsIsDocCollectionBase* m_pNextOfOwner = nullptr;
};

// A typed list of model objects held by element handles of type T (one counted reference per entry), owned
// by one model object that becomes the parent of every element. Reached through the named lists
// (CsInvoiceLines, CsSupplements ...) and their handles.
template <class T> class CsIsDocCollection : public CsIsDocCollectionBase
{
public:
    CsIsDocCollection() = default;
    // A new list with the same owner and the same element objects, each now held by both lists.
    CsIsDocCollection(const CsIsDocCollection& other) : CsIsDocCollectionBase(other), m_lstElements(other.m_lstElements)
    {
    }
    // Releases every element; elements held elsewhere keep their parent link.
    ~CsIsDocCollection() override = default;

    // Appends element after the owner adopts it (an empty handle does nothing). Without an owner the
    // element's rule is asked about an empty parent. A refusal throws 203 and leaves the list unchanged.
    void Add(T element)
    {
        if (!element.Ptr())
        {
            return;
        }
        AttachElement(GetParent(), element.Ptr());
        try
        {
            m_lstElements.push_back(std::move(element));
        }
        catch (const std::bad_alloc&)
        {
            AfxThrowMemoryException();
        }
    }

    // A new handle on the element at index; 205 when index is not in 0 to GetCount() - 1.
    T GetAt(int index)
    {
        CheckIndex(index);
        return m_lstElements[static_cast<std::size_t>(index)];
    }

    int GetCount() const { return static_cast<int>(m_lstElements.size()); }

    // Records owner and makes it the parent of every element in index order. On a refusal (203) the owner
    // stays recorded, earlier elements stay attached and later ones keep their previous links.
    void SetParent(CsIsDocBase* owner)
    {
        SetOwnerLink(owner);
        for (T& element : m_lstElements)
        {
            AttachElement(owner, element.Ptr());
        }
    }

    // Removes the element at index and releases the list's reference to it; later elements move down.
    // 205 for a bad index. The removed element's parent link is left as it is.
    void RemoveAt(int index)
    {
        CheckIndex(index);
        m_lstElements.erase(m_lstElements.begin() + index);
    }

    // Appends a copy (the element handle's Clone) of every element of source, attached to this list's
    // owner. An owner's copy constructor uses it after it has become the owner, so that the copy never
    // shares, or re-links, the elements of its source.
    void AddClonesOf(const CsIsDocCollection& source)
    {
        const std::vector<T> elements = source.m_lstElements;
        for (const T& element : elements)
        {
            Add(element.Clone());
        }
    }

    // Business validation of every element, each under the path "<path>[<index>]" through its own filler
    // against its own owner document (document is not consulted). Every element is validated, so every
    // failing element adds its records to errors; the result is 1 when all passed (and for an empty list),
    // else 0. An element without a filler factory counts as failed and adds no record.
    int Validate(CString path, CsIsDocDocumentBase* document, CsIsDocValidationErrors* errors)
    {
        (void)document;
        int result = 1;
        const std::vector<T> elements = m_lstElements;
        for (std::size_t i = 0; i < elements.size(); ++i)
        {
            CsIsDocBase* element = elements[i].Ptr();
            CString elementPath;
            elementPath.Format("%s[%d]", path.GetString(), static_cast<int>(i));
            int valid = 0;
            if (element->HasFillerFactory())
            {
                CsIsDocFillerPtr filler = element->GetInstanceFiller();
                valid = element->Validate(elementPath, filler.Ptr(), errors);
            }
            if (!valid)
            {
                result = 0;
            }
        }
        return result;
    }

private:
    void CheckIndex(int index) const
    {
        if (index < 0 || index >= GetCount())
        {
            ThrowIndexOutOfRange();
        }
    }

    std::vector<T> m_lstElements;
};
