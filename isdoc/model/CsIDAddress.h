// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/FakturonExport.h"
#include "isdoc/model/CsIsDocBase.h"
#include "platform/CString.h"

// Postal address of a party (ISDOC PostalAddress). Attached only under a party.
class FAKTURON_API CsIDAddress : public CsIsDocBase
{
public:
    CsIDAddress();
    CsIDAddress(const CsIDAddress& other);
    ~CsIDAddress() override;

    // An empty handle without a filler factory.
    CsIsDocFillerPtr GetInstanceFiller() override;
    int GetFragmentType() override;

    CString GetBuildingNo();
    void SetBuildingNo(CString value);
    CString GetCityName();
    void SetCityName(CString value);
    CString GetCountryIdCode();
    void SetCountryIdCode(CString value);
    CString GetCountryName();
    void SetCountryName(CString value);
    CString GetPostalZone();
    void SetPostalZone(CString value);
    CString GetStreetName();
    void SetStreetName(CString value);

protected:
    int IsAssignableTo(CsIsDocBase* parent) override;

private:
    CString m_strBuildingNo;
    CString m_strCityName;
    CString m_strCountryIdCode;
    CString m_strCountryName;
    CString m_strPostalZone;
    CString m_strStreetName;
};
