// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/io/CsIDInvoiceV531Filler.h"

// ISDOC 6.0.1 and 6.0.2: the header of 5.3, the parts in the 6.x order (parties first, supplements last),
// and the original-document references always as the list "OriginalDocumentReferences".
class FAKTURON_API CsIDInvoiceV601Filler : public CsIDInvoiceV531Filler
{
public:
    CsIDInvoiceV601Filler(CsXmlDocPtr document, CsIsDocFillFactoryBase* factory);

    int Fill(CsIsDocBase* object, CsXmlNodePtr node) override;
    int Save(CsIsDocBase* object, CsXmlNodePtr node) override;
    void FillOriginalDocumentReferences(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice) override;
    void SaveOriginalDocumentReferences(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice) override;
};
