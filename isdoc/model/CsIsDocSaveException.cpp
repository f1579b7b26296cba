// SPDX-License-Identifier: MIT
#include "isdoc/model/CsIsDocSaveException.h"

#include <utility>

// Describes one save problem by code, message and file path; the copy constructor and assignment
// share Copy, which takes the inherited values first and then the path.
CsIsDocSaveException::CsIsDocSaveException() = default;

CsIsDocSaveException::CsIsDocSaveException(int errorCode, CString message, CString filePath)
    : CsGenericIsDocException(errorCode, std::move(message)), m_strFilePath(std::move(filePath))
{
}

CsIsDocSaveException::CsIsDocSaveException(const CsIsDocSaveException& other) : CsGenericIsDocException()
{
    Copy(other);
}

CsIsDocSaveException::~CsIsDocSaveException() = default;

CsIsDocSaveException& CsIsDocSaveException::operator=(const CsIsDocSaveException& other)
{
    if (this != &other)
    {
        Copy(other);
    }
    return *this;
}

void CsIsDocSaveException::Copy(const CsIsDocSaveException& other)
{
    CsGenericIsDocException::Copy(other);
    m_strFilePath = other.m_strFilePath;
}

// MFC's generic version moves elements as raw bytes, which would archive the string's pointer
// instead of its text; this one refuses both storing and loading.
template <> void SerializeElements<CsIsDocSaveException>(CArchive&, CsIsDocSaveException*, INT_PTR)
{
    AfxThrowNotSupportedException();
}
