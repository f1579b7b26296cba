// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/FakturonExport.h"
#include "isdoc/model/CsGenericIsDocException.h"
#include "isdoc/model/IsDocTypes.h"
#include "platform/CArray.h"

// Rule codes of business-validation failures; the viewer picks the text it shows in front of the
// element path by this value.
class BusinessValidationCodes
{
public:
    enum ValidationException
    {
        // An amount's foreign-currency counterpart is missing although the invoice has a foreign currency.
        ForeignAmountMissing = 0,
        // A foreign-currency amount is present although the invoice has no foreign currency.
        ForeignAmountUnexpected = 1,
        // The invoice UUID is malformed.
        InvalidUuid = 2,
        // The invoice has no line; the schema wants at least one.
        InvoiceLinesMissing = 3
    };
};

// One failed business rule (code 206), with the path of the failing element as its message. Never thrown:
// the rules append copies to a CsIsDocValidationErrors array that the model passes on to its caller.
class FAKTURON_API CsIsDocBusinessValidationException : public CsGenericIsDocException
{
public:
    // Code, class type and validation code come from a later Copy or assignment.
    CsIsDocBusinessValidationException();
    CsIsDocBusinessValidationException(CString path, BusinessValidationCodes::ValidationException validationCode,
                                       IsDocTypes::ClassTypes classType);
    CsIsDocBusinessValidationException(const CsIsDocBusinessValidationException& other);
    ~CsIsDocBusinessValidationException() override;

    CsIsDocBusinessValidationException& operator=(const CsIsDocBusinessValidationException& other);

    // Puts part directly in front of the message, with nothing between; "%" in either text is kept as it is.
    void PrependMessagePart(CString part);

    IsDocTypes::ClassTypes m_eClassType;
    BusinessValidationCodes::ValidationException m_eValidationCode;

protected:
    using CsGenericIsDocException::Copy;
    virtual void Copy(const CsIsDocBusinessValidationException& other);
};

// Failures have no archive form: archiving an array of them raises CNotSupportedException.
template <>
FAKTURON_API void SerializeElements<CsIsDocBusinessValidationException>(CArchive& ar,
                                                                        CsIsDocBusinessValidationException* elements,
                                                                        INT_PTR count);

// The array that business validation appends its failures to.
using CsIsDocValidationErrors = CArray<CsIsDocBusinessValidationException, CsIsDocBusinessValidationException>;
