// SPDX-License-Identifier: MIT
#pragma once

#include "common/CsCountRefBase.h"
#include "isdoc/FakturonExport.h"
#include "isdoc/model/CsIsDocBusinessValidationException.h"
#include "isdoc/model/CsIsDocFillFactoryBase.h"
#include "isdoc/model/CsIsDocFillerBase.h"
#include "isdoc/model/CsIsDocHandles.h"
#include "isdoc/model/IsDocTypes.h"
#include "platform/CString.h"

class CsIsDocCollectionBase;

// Root of every ISDOC model object: reference count, the raw link to the object it is attached under,
// the validity and filled flags, and the hooks through which the reading subsystem's fillers read, write
// and check the object. The filler comes from the filler factory of the document at the top of the parent
// chain; an object not attached to a document has none, and its load, write and validation report 0.
//
// Parents hold their parts through counted handles and children name their parent through a raw link, so
// counted references only point downwards. A parent that is destroyed clears the link of every object and
// list that still names it, so a part that outlives its parent (held by another handle) reports no parent
// rather than a destroyed one.
class FAKTURON_API CsIsDocBase : public CsCountRefBase
{
public:
    ~CsIsDocBase() override;

    // Business validation through this object's own filler; stores the result as the validity. Without a
    // filler factory it returns 0 and leaves the validity. Failures are appended to errors (when not null).
    virtual int Validate(CString path, CsIsDocValidationErrors* errors);
    // Business validation through the given filler against the owner document; leaves the validity. 0 when
    // the filler is null or there is no owner document.
    virtual int Validate(CString path, CsIsDocFillerBase* filler, CsIsDocValidationErrors* errors);
    // The filler of this object's kind from the owner document's factory, a new one each call. Call it only
    // while HasFillerFactory() is 1; the classes of this library then return an empty handle.
    virtual CsIsDocFillerPtr GetInstanceFiller() = 0;
    // One of IsDocTypes::ClassTypes.
    virtual int GetFragmentType() = 0;
    virtual int HasFillerFactory();
    // The owner document's factory, or an empty handle.
    virtual CsIsDocFillFactoryPtr GetFillerFactory();
    virtual int IsValid();
    virtual int IsFilled();
    // Reads the object through the given filler; 0 for an empty handle, else the filler's result.
    virtual int LoadInstance(CsIsDocFillerPtr& filler);
    // Reads the object through a new filler of its kind; 0 without a filler factory.
    virtual int LoadInstance();
    virtual int WriteInstance(CsIsDocFillerPtr& filler);
    virtual int WriteInstance();
    virtual CString GetErrorMessage();
    virtual void SetFilled(int filled);
    // Marks the object as read; the fillers call it after reading.
    virtual void SetFilled();

    // Makes this object the parent of child. An empty handle does nothing. When the child's attach rule
    // refuses this object, CsIsDocUnsupportedOperationException 203 is thrown and the child's link is
    // unchanged. A child linked elsewhere before is re-linked; its previous parent keeps its handle.
    void SetParent(CsIsDocPtr child);
    // 1 when the object is both filled and valid.
    int IsSet();

protected:
    CsIsDocBase();
    // Takes the source's parent link and flags; the error text starts empty. Parts and lists are the
    // derived class's to copy: a copy gives itself parts of its own (deep copies) and adopts them.
    CsIsDocBase(const CsIsDocBase& other);
    CsIsDocBase& operator=(const CsIsDocBase&) = delete;

    // Whether this object may be attached under parent (which may be null).
    virtual int IsAssignableTo(CsIsDocBase* parent) = 0;
    virtual void SetValidity(int valid);
    virtual int LoadInstanceInternal(CsIsDocFillerPtr& filler);
    virtual int WriteInstanceInternal(CsIsDocFillerPtr& filler);
    // Every data setter calls it before it stores: the object is then neither filled nor valid.
    virtual void SetDirty();
    // The document at the top of the parent chain, or null.
    virtual CsIsDocDocumentBase* GetOwnerDocument();

    CsIsDocBase* GetParent();
    void SetParentInternal(CsIsDocBase* parent);
    // Throws CsIsDocArgumentNullException (201) with the message.
    [[noreturn]] void ThrowArgumentNullException(CString message);

    // The setter of a child part: ignores an empty handle; otherwise the child's attach rule is asked
    // first, so that a refused child (203) is neither stored nor marks this object dirty; then SetDirty,
    // store (the previous child loses this reference) and the child names this object as its parent.
    template <class H> void SetChildPart(H& field, const H& child)
    {
        if (!child.Ptr())
        {
            return;
        }
        SetParent(CsIsDocPtr(child));
        SetDirty();
        field = child;
    }

    // The filler from the owner document's factory through one of the factory's filler getters, or an
    // empty handle when there is no factory. The classes' GetInstanceFiller use it.
    CsIsDocFillerPtr GetFillerFromFactory(CsIsDocFillerPtr (CsIsDocFillFactoryBase::*getter)());

private:
    friend class CsIsDocCollectionBase;

    // Attaches child under parent (null allowed) when the child's attach rule accepts it, else throws 203.
    static void Attach(CsIsDocBase* parent, CsIsDocBase* child);
    // Moves this object's parent link, keeping the parent's record of the objects that name it.
    void Link(CsIsDocBase* parent);
    void Unlink();

    CsIsDocBase* m_pParent = nullptr;
    int m_bValid = 1;
    int m_bFilled = 0;

    // Objects and lists whose link names this object, as intrusive lists (no allocation, O(1) moves), so
    // the destructor can clear their links.
    CsIsDocBase* m_pFirstChild = nullptr;
    CsIsDocBase* m_pPrevSibling = nullptr;
    CsIsDocBase* m_pNextSibling = nullptr;
    CsIsDocCollectionBase* m_pFirstList = nullptr;
};
