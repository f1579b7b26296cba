// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/io/CsIsDocXmlFillerBase.h"

// The document totals ("LegalMonetaryTotal"): nine amounts, each written with its "Curr" element after
// the local one. Selects the invoice's element itself, and creates it as the root's last child when writing.
// Its rule is the "Curr" rule of the nine amounts. One class serves every ISDOC version.
class FAKTURON_API CsIDLegalMonetaryTotalFiller : public CsIsDocXmlFillerBase
{
public:
    CsIDLegalMonetaryTotalFiller(CsXmlDocPtr document, CsIsDocFillFactoryBase* factory);

    CsXmlNodePtr CreateElement() override;
    int Fill(CsIsDocBase* object, CsXmlNodePtr node) override;
    int Save(CsIsDocBase* object, CsXmlNodePtr node) override;
    CsXmlNodePtr SelectElement() override;
    CString GetElementName() override;

protected:
    int ValidateInstance(CString path, CsIsDocBase* object, CsIsDocDocumentBase* document,
                         CsIsDocValidationErrors* errors) override;
};
