// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/io/CsIsDocXmlFillerBase.h"

class CsIDAddress;

// Reads and writes a "PostalAddress": street, building number, city, postal zone and country. This is the
// ISDOC 5.1 form, whose schema types the postal zone as an integer.
class FAKTURON_API CsIDAddressFiller : public CsIsDocXmlFillerBase
{
public:
    using CsIsDocXmlFillerBase::CsIsDocXmlFillerBase;

    int Fill(CsIsDocBase* object, CsXmlNodePtr node) override;
    int Save(CsIsDocBase* object, CsXmlNodePtr node) override;

    // 5.1: the zone without blanks when it is a whole number ("110 00" gives 11000, leading zeros kept);
    // otherwise its digits ("CZ-11000" gives 11000); a zone without any digit is written as it stands and
    // left to the schema check, never replaced by 0.
    virtual void SavePostalZone(CsXmlNodePtr address, CsIDAddress* object);

protected:
    int ValidateInstance(CString path, CsIsDocBase* object, CsIsDocDocumentBase* document,
                         CsIsDocValidationErrors* errors) override;
};
