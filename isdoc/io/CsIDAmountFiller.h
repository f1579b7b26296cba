// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/io/CsIsDocXmlFillerBase.h"

class CsAmount;

// Moves one money amount between the model (CsAmount) and its pair of sibling elements: the local amount
// under the target name and the foreign-currency amount under the target name followed by "Curr". It has no
// element of its own: before each use the parent sets the element holding the pair (the current node), the
// element name (the target name, formatted with the namespace alias) and the currency order (0 writes the
// "Curr" element first, any other value after the local one). Its rule checks the "Curr" element against
// the document's foreign currency.
class FAKTURON_API CsIDAmountFiller : public CsIsDocXmlFillerBase
{
public:
    CsIDAmountFiller(CsXmlDocPtr document, CsIsDocFillFactoryBase* factory);

    // A missing local element leaves the amount unfilled, so an optional amount that was absent is not
    // written back. A nil element reads as a null value and is written back as nil.
    int Fill(CsIsDocBase* object, CsXmlNodePtr node) override;
    int Save(CsIsDocBase* object, CsXmlNodePtr node) override;

    // The target name followed by "Curr".
    CString GetCurrTargetName();

    // What Fill does once the local element is found: the amount takes its value and the value read for the
    // "Curr" element (status 3 when there is none). For a parent that has already looked up both elements.
    static void FillFound(CsAmount* amount, const CsXmlNodePtr& localElement, const CsNullable<Decimal>& foreign);

protected:
    // Fails when the document has a foreign currency and the amount no "Curr" element (code 0), or the
    // amount has one and the document no foreign currency (code 1); the message is path/TargetCurr. An
    // amount that is not filled is not written, so it passes.
    int ValidateInstance(CString path, CsIsDocBase* object, CsIsDocDocumentBase* document,
                         CsIsDocValidationErrors* errors) override;

private:
    void AppendAmount(CsXmlNodePtr& node, const CString& name, const Decimal& value);
};
