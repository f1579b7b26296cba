// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/model/CsIsDocBase.h"
#include "platform/CString.h"

// The root of a model tree: it holds the filler factory through which the whole tree is read,
// written and validated, and so answers every part's question for its owner document.
class FAKTURON_API CsIsDocDocumentBase : public CsIsDocBase
{
public:
    CsIsDocDocumentBase();
    // The copy shares the source's filler factory (a service, not a part of the document).
    CsIsDocDocumentBase(const CsIsDocDocumentBase& other);
    ~CsIsDocDocumentBase() override;

    int HasFillerFactory() override;
    // An empty handle when the document has no factory.
    CsIsDocFillFactoryPtr GetFillerFactory() override;

    // Raises CsIsDocArgumentNullException (201) for an empty handle and
    // CsIsDocUnsupportedOperationException (202) for a factory that cannot fill this kind of
    // document; the previous factory then stays. Does not mark the document changed.
    virtual void SetFillerFactory(CsIsDocFillFactoryPtr factory);
    // 1 only when the document was loaded from the file; the path is not stored.
    virtual int Load(CString path);
    // Loads from the path stored with SetDocumentFilePath; 0 when none is stored.
    virtual int Load();
    virtual void SetDocumentFilePath(CString path);
    // Business validation of the whole document through its factory's fillers; each failed rule is
    // appended to errors (which may be null). 0 without a factory, validity then unchanged.
    virtual int Validate(CsIsDocValidationErrors* errors);
    virtual int Validate();
    using CsIsDocBase::Validate;

protected:
    CsIsDocDocumentBase* GetOwnerDocument() override;
    // flag is 1 when path is the stored one and 0 when it was passed to Load.
    virtual int LoadDocumentInternal(CString path, int flag) = 0;

private:
    CsIsDocFillFactoryPtr m_hFillerFactory;
    CString m_strDocumentFilePath;
};
