// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/FakturonExport.h"
#include "isdoc/model/CsGenericIsDocException.h"
#include "platform/CArray.h"

// One problem met while saving a document (209 supplement file missing, 210 supplement file unreadable),
// collected by value in the save context rather than thrown.
class FAKTURON_API CsIsDocSaveException : public CsGenericIsDocException
{
public:
    CsIsDocSaveException();
    CsIsDocSaveException(int errorCode, CString message, CString filePath);
    CsIsDocSaveException(const CsIsDocSaveException& other);
    ~CsIsDocSaveException() override;

    CsIsDocSaveException& operator=(const CsIsDocSaveException& other);

    // The file the problem concerns.
    CString m_strFilePath;

protected:
    using CsGenericIsDocException::Copy;
    virtual void Copy(const CsIsDocSaveException& other);
};

// Save problems have no archive form: archiving a list of them raises CNotSupportedException.
template <>
FAKTURON_API void SerializeElements<CsIsDocSaveException>(CArchive& ar, CsIsDocSaveException* elements, INT_PTR count);
