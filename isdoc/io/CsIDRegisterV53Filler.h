// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/io/CsIDRegisterFiller.h"

// The register entry from ISDOC 5.3 on, which may instead hold one "Preformatted" text. A read
// "Preformatted" chooses that form; a register whose preformatted form is chosen writes it alone.
class FAKTURON_API CsIDRegisterV53Filler : public CsIDRegisterFiller
{
public:
    using CsIDRegisterFiller::CsIDRegisterFiller;

    int Fill(CsIsDocBase* object, CsXmlNodePtr node) override;
    int Save(CsIsDocBase* object, CsXmlNodePtr node) override;
};
