// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/FakturonExport.h"
#include "isdoc/model/CsIsDocBase.h"
#include "platform/COleDateTime.h"
#include "platform/CString.h"

// Commercial-register entry of a party (ISDOC RegisterIdentification): either the structured fields or,
// when selected, one preformatted text. Attached only under a party.
class FAKTURON_API CsIDRegister : public CsIsDocBase
{
public:
    CsIDRegister();
    CsIDRegister(const CsIDRegister& other);
    ~CsIDRegister() override;

    // An empty handle without a filler factory.
    CsIsDocFillerPtr GetInstanceFiller() override;
    int GetFragmentType() override;

    CString GetRegisterKeeper();
    void SetRegisterKeeper(CString value);
    CString GetRegisterFileRef();
    void SetRegisterFileRef(CString value);
    COleDateTime GetRegistrationDate();
    void SetRegistrationDate(COleDateTime date);
    CString GetPreformatted() const;
    void SetPreformatted(const CString& text);
    // The exported names spell "Performatted" so.
    int IsPerformattedSelected() const;
    // Stores 1 for any non-zero argument; a choice of presentation, so it does not mark the object dirty.
    void SelectPerformatted(int select);

protected:
    int IsAssignableTo(CsIsDocBase* parent) override;

private:
    CString m_strRegisterKeeper;
    CString m_strRegisterFileRef;
    COleDateTime m_dtRegistrationDate;
    CString m_strPreformatted;
    int m_bPerformattedSelected = 0;
};
