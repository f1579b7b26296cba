// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/FakturonExport.h"
#include "isdoc/model/CsIDAddress.h"
#include "isdoc/model/CsIDPerson.h"
#include "isdoc/model/CsIDRegister.h"
#include "isdoc/model/CsIDTaxScheme.h"
#include "isdoc/model/CsIsDocBase.h"
#include "isdoc/model/CsIsDocHandles.h"
#include "platform/CString.h"

// One trading party (ISDOC Party): identification, name, contact person, postal address, register entry
// and two independent tax registrations (TaxScheme and the Slovak TaxSchemeSk). Every part exists from
// construction on; a copy gets copies of its own. Attached only under a supplier, a customer or another
// company contact.
class FAKTURON_API CsIDParty : public CsIsDocBase
{
public:
    CsIDParty();
    CsIDParty(const CsIDParty& other);
    ~CsIDParty() override;

    // An empty handle without a filler factory.
    CsIsDocFillerPtr GetInstanceFiller() override;
    int GetFragmentType() override;

    CString GetName();
    void SetName(CString value);
    CString GetUserId();
    void SetUserId(CString value);
    CString GetCatalogFirmIdentification();
    void SetCatalogFirmIdentification(CString value);
    CString GetId();
    void SetId(CString value);

    // The part setters ignore an empty handle; otherwise the part replaces the previous one and names this
    // party as its parent.
    CsPersonPtr GetPerson();
    void SetPerson(CsPersonPtr person);
    CsAddressPtr GetAddress();
    void SetAddress(CsAddressPtr address);
    CsRegisterPtr GetRegister();
    void SetRegister(CsRegisterPtr registerEntry);
    CsTaxSchemePtr GetTaxScheme();
    void SetTaxScheme(CsTaxSchemePtr taxScheme);
    CsTaxSchemePtr GetTaxSchemeSk();
    void SetTaxSchemeSk(CsTaxSchemePtr taxSchemeSk);

protected:
    int IsAssignableTo(CsIsDocBase* parent) override;

private:
    void AdoptParts();

    CString m_strName;
    CString m_strUserId;
    CString m_strCatalogFirmIdentification;
    CString m_strId;
    CsPersonPtr m_hPerson;
    CsAddressPtr m_hAddress;
    CsRegisterPtr m_hRegister;
    CsTaxSchemePtr m_hTaxScheme;
    CsTaxSchemePtr m_hTaxSchemeSk;
};
