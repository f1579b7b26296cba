// SPDX-License-Identifier: MIT
#include "isdoc/model/CsDocSaveCtx.h"

#include "common/CsFileUtils.h"

// Carries the options of one save, its outcome and the problems collected on the way. Both
// constructors start from the defaults in Init, and copying and assignment share Copy, so a new
// field has to be added to Init and Copy alike. The setters only store: the success flag and the
// exception list don't influence each other, so a caller has to look at both.
CsDocSaveCtx::CsDocSaveCtx()
{
    Init();
}

CsDocSaveCtx::CsDocSaveCtx(const CsDocSaveCtx& other)
{
    Init();
    Copy(other);
}

CsDocSaveCtx& CsDocSaveCtx::operator=(const CsDocSaveCtx& other)
{
    // Copy empties this object's list before it reads the other's, so assigning a context to
    // itself would lose its exceptions without this test.
    if (this != &other)
    {
        Copy(other);
    }
    return *this;
}

CsDocSaveCtx::~CsDocSaveCtx() = default;

void CsDocSaveCtx::Init()
{
    m_bOverwrite = 1;
    m_bPerformSave = 1;
    m_strDocumentPath.Empty();
    m_bIsPackage = 0;
    m_bIsSuccessfullySaved = 0;
    m_lstExceptions.RemoveAll();
}

// The list is copied element by element, so the copy's exceptions are its own.
void CsDocSaveCtx::Copy(const CsDocSaveCtx& other)
{
    m_bOverwrite = other.m_bOverwrite;
    m_bPerformSave = other.m_bPerformSave;
    m_strDocumentPath = other.m_strDocumentPath;
    m_bIsPackage = other.m_bIsPackage;
    m_bIsSuccessfullySaved = other.m_bIsSuccessfullySaved;
    // Makes assignment replace rather than append: a target with three exceptions given a source
    // with two ends with two.
    m_lstExceptions.RemoveAll();
    for (INT_PTR i = 0; i < other.m_lstExceptions.GetCount(); ++i)
    {
        m_lstExceptions.Add(other.m_lstExceptions.GetAt(i));
    }
}

int CsDocSaveCtx::GetOverwrite()
{
    return m_bOverwrite;
}

void CsDocSaveCtx::SetOverwrite(int overwrite)
{
    m_bOverwrite = overwrite;
}

int CsDocSaveCtx::GetPerformSave()
{
    return m_bPerformSave;
}

void CsDocSaveCtx::SetPerfromSave(int performSave)
{
    m_bPerformSave = performSave;
}

CString CsDocSaveCtx::GetDocumentPath()
{
    return m_strDocumentPath;
}

void CsDocSaveCtx::SetDocumentPath(const CString& path)
{
    m_strDocumentPath = path;
}

int CsDocSaveCtx::IsPackage()
{
    return m_bIsPackage;
}

void CsDocSaveCtx::SetIsPackage(int isPackage)
{
    m_bIsPackage = isPackage;
}

int CsDocSaveCtx::IsSuccessfullySaved()
{
    return m_bIsSuccessfullySaved;
}

void CsDocSaveCtx::SetIsSuccessfullySaved(int saved)
{
    m_bIsSuccessfullySaved = saved;
}

CsList<CsIsDocSaveException>& CsDocSaveCtx::GetExceptions()
{
    return m_lstExceptions;
}

int CsDocSaveCtx::HasExceptions()
{
    return m_lstExceptions.GetCount() > 0 ? 1 : 0;
}

int CsDocSaveCtx::FileExists()
{
    // An empty path gives 0 without asking the file system. The answer is worked out anew on each
    // call.
    return !m_strDocumentPath.IsEmpty() && CsFileUtils::FileExists(m_strDocumentPath) ? 1 : 0;
}
