// SPDX-License-Identifier: MIT
#pragma once

#include "common/CsList.h"
#include "isdoc/FakturonExport.h"
#include "isdoc/model/CsIsDocSaveException.h"
#include "platform/CString.h"

// What one save of a document was asked to do and what came of it, with the problems met on the way
// (missing or unreadable supplement files). Returned by value by the factory's save; a copy owns its
// own list of problems.
class FAKTURON_API CsDocSaveCtx
{
public:
    CsDocSaveCtx();
    CsDocSaveCtx(const CsDocSaveCtx& other);
    CsDocSaveCtx& operator=(const CsDocSaveCtx& other);
    ~CsDocSaveCtx();

    int GetOverwrite();
    void SetOverwrite(int overwrite);
    int GetPerformSave();
    void SetPerfromSave(int performSave);
    CString GetDocumentPath();
    void SetDocumentPath(const CString& path);
    int IsPackage();
    void SetIsPackage(int isPackage);
    int IsSuccessfullySaved();
    void SetIsSuccessfullySaved(int saved);

    // The context's own list; callers add to it through this reference.
    CsList<CsIsDocSaveException>& GetExceptions();
    int HasExceptions();
    // 1 when a file or a folder exists at the document path.
    int FileExists();

private:
    void Init();
    void Copy(const CsDocSaveCtx& other);

    int m_bOverwrite;
    int m_bPerformSave;
    CString m_strDocumentPath;
    int m_bIsPackage;
    int m_bIsSuccessfullySaved;
    CsList<CsIsDocSaveException> m_lstExceptions;
};
