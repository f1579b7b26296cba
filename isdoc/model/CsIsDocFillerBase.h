// SPDX-License-Identifier: MIT
#pragma once

#include "common/CsCountRefBase.h"
#include "isdoc/FakturonExport.h"
#include "isdoc/model/CsIsDocBusinessValidationException.h"
#include "isdoc/model/CsIsDocHandles.h"
#include "platform/CString.h"

// Base of every filler: the object of the reading subsystem that moves one kind of model object between
// the model and its ISDOC element, and runs that kind's business rules. The model reaches it only through
// the read and write dispatch (LoadInstance, WriteInstance) and the validation entries below.
//
// The element a filler works on (its current node) belongs to the reading subsystem's XML side, which the
// model does not include: a filler class that works on XML implements the node hooks below over its
// selected, created and current element.
class FAKTURON_API CsIsDocFillerBase : public CsCountRefBase
{
public:
    ~CsIsDocFillerBase() override;

    // Reads object from the current node, selecting this filler's element first when there is none. A null
    // object, a missing element or a filler without factory give 1 (an absent element is no failure);
    // otherwise the result of the read.
    int LoadInstance(CsIsDocBase* object);
    // Writes object into the current node, else the selected element, else a newly created one. A null or
    // unfilled object, no element or no factory give 1 and write nothing; otherwise the result of the write.
    int WriteInstance(CsIsDocBase* object);

    // The rules of this filler's kind for object against document (ValidateInstance); 0 when object or
    // document is null or the filler has no factory. errors may be null.
    virtual int Validate(CString path, CsIsDocBase* object, CsIsDocDocumentBase* document,
                         CsIsDocValidationErrors* errors);
    // 0 for a null object; otherwise object's Validate with this filler, which comes back into Validate
    // above with the object's owner document.
    virtual int ValidateObject(CString path, CsIsDocBase* object, CsIsDocValidationErrors* errors);

    // The factory that created this filler; not counted, since the factory outlives its fillers.
    CsIsDocFillFactoryBase* GetFactory() const;

protected:
    explicit CsIsDocFillerBase(CsIsDocFillFactoryBase* factory);

    // Business rules of this kind: one CsIsDocBusinessValidationException appended to errors (when not
    // null) per failure; 1 when every rule passes, else 0. Fillers without rules return 1.
    virtual int ValidateInstance(CString path, CsIsDocBase* object, CsIsDocDocumentBase* document,
                                 CsIsDocValidationErrors* errors) = 0;
    // Appends a copy of error to errors when errors is not null.
    void AddValidationException(CsIsDocValidationErrors* errors, const CsIsDocBusinessValidationException& error);

    // Node hooks of the dispatch. HasCurrentNode: 1 while the filler has an element to work on.
    virtual int HasCurrentNode() = 0;
    // Makes the element of this filler's kind found in the source document the current node; leaves the
    // filler without one when there is no such element.
    virtual void SelectCurrentNode() = 0;
    // Makes a newly created element of this filler's kind the current node.
    virtual void CreateCurrentNode() = 0;
    // Reads object from the current node (Fill); the result is the dispatch's result.
    virtual int FillFromCurrentNode(CsIsDocBase* object) = 0;
    // Writes object into the current node (Save); the result is the dispatch's result.
    virtual int SaveToCurrentNode(CsIsDocBase* object) = 0;

private:
    CsIsDocFillFactoryBase* m_pFactory;
};
