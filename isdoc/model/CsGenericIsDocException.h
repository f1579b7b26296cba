// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/FakturonExport.h"
#include "platform/CException.h"
#include "platform/CString.h"

// Root of the document library's exceptions: a numeric code and a message, read directly by catchers.
// Thrown by pointer; the catcher reads the fields and calls Delete(). Business-rule failures and save
// problems use subclasses of it as plain values collected in arrays.
//
// Codes: 201 null filler factory, 202 unsuitable filler factory, 203 refused attachment, 205 list index out
// of range, 206 business-rule failure, 207 and 208 the resource manager, 209 and 210 supplement files while
// saving.
class FAKTURON_API CsGenericIsDocException : public CException
{
public:
    // The code is 0 until a later Copy or assignment gives one.
    CsGenericIsDocException();
    CsGenericIsDocException(int errorCode, CString message);
    CsGenericIsDocException(const CsGenericIsDocException& other);
    ~CsGenericIsDocException() override;

    CsGenericIsDocException& operator=(const CsGenericIsDocException& other);

    int m_iErrorCode;
    CString m_strMessage;

protected:
    virtual void Copy(const CsGenericIsDocException& other);
};
