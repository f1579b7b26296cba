// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/io/CsIsDocXmlFillerBase.h"

// Reads and writes the description of one attachment, a "Supplement" of the invoice's "SupplementsList":
// "Filename", "DigestMethod" with its "Algorithm", "DigestValue" and the "preview" flag. The texts are
// carried as they stand; the package reader and the save check and compute them. The same form serves
// every ISDOC version.
class FAKTURON_API CsIDSupplementFiller : public CsIsDocXmlFillerBase
{
public:
    using CsIsDocXmlFillerBase::CsIsDocXmlFillerBase;

    // Reads the "Supplement" element node.
    int Fill(CsIsDocBase* object, CsXmlNodePtr node) override;
    // Appends a "Supplement" to the "SupplementsList" node.
    int Save(CsIsDocBase* object, CsXmlNodePtr node) override;

protected:
    int ValidateInstance(CString path, CsIsDocBase* object, CsIsDocDocumentBase* document,
                         CsIsDocValidationErrors* errors) override;
};
