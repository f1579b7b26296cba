// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/io/CsIDLocalReverseChargeFiller.h"

// The "LocalReverseCharge" entry of a classified tax category (ISDOC 5.3.1 and 6.x): the reverse-charge
// code and the quantity of the goods with its unit. Reads the entry element its parent hands it; writes
// the entry under the "ClassifiedTaxCategory" element its parent hands it.
class FAKTURON_API CsIDLocalReverseChargeV531Filler : public CsIDLocalReverseChargeFiller
{
public:
    CsIDLocalReverseChargeV531Filler(CsXmlDocPtr document, CsIsDocFillFactoryBase* factory);

    int Fill(CsIsDocBase* object, CsXmlNodePtr node) override;
    int Save(CsIsDocBase* object, CsXmlNodePtr node) override;
};
