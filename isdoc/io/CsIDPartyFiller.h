// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/io/CsIsDocXmlFillerBase.h"

class CsIDParty;

// Reads and writes one "Party" inside its wrapper element ("AccountingSupplierParty", "Delivery" ...):
// identification, name, postal address, tax registrations, register entry and contact person, the parts
// through their own fillers. This is the ISDOC 5.1 form, whose schema requires "UserID" and
// "CatalogFirmIdentification". It works only on the wrapper its parent gives it.
class FAKTURON_API CsIDPartyFiller : public CsIsDocXmlFillerBase
{
public:
    using CsIsDocXmlFillerBase::CsIsDocXmlFillerBase;

    int Fill(CsIsDocBase* object, CsXmlNodePtr node) override;
    int Save(CsIsDocBase* object, CsXmlNodePtr node) override;

    // "UserID" and "CatalogFirmIdentification" under the identification element: always in 5.1.
    virtual void SaveUserId(CsXmlNodePtr identification, CsIDParty* party);
    virtual void SaveCatalogFirmIdentification(CsXmlNodePtr identification, CsIDParty* party);

protected:
    int ValidateInstance(CString path, CsIsDocBase* object, CsIsDocDocumentBase* document,
                         CsIsDocValidationErrors* errors) override;
};
