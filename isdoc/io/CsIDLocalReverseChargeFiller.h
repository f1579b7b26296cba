// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/io/CsIsDocXmlFillerBase.h"

// The local reverse-charge filler of the versions before ISDOC 5.3.1, which have no such entry: it reads
// and writes nothing and reports success, so that every version's factory can hand one out.
class FAKTURON_API CsIDLocalReverseChargeFiller : public CsIsDocXmlFillerBase
{
public:
    CsIDLocalReverseChargeFiller(CsXmlDocPtr document, CsIsDocFillFactoryBase* factory);

    int Fill(CsIsDocBase* object, CsXmlNodePtr node) override;
    int Save(CsIsDocBase* object, CsXmlNodePtr node) override;

protected:
    int ValidateInstance(CString path, CsIsDocBase* object, CsIsDocDocumentBase* document,
                         CsIsDocValidationErrors* errors) override;
};
