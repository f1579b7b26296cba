// SPDX-License-Identifier: MIT
#pragma once

#include "common/CsNullable.h"
#include "common/Decimal.h"
#include "isdoc/io/CsIsDocXmlFillerBase.h"
#include "isdoc/model/CsIsDocHandles.h"
#include "platform/CString.h"
#include "xml/CsXmlNodePtr.h"

#include <vector>

// Small helpers the amount, tax, total, line and header fillers share.
namespace FillerSupport
{
// Looks up the child elements of one element by name for a filler that reads many optional ones. It counts
// the elements found, so once every child element has been found, the names still asked for are known to be
// absent without a search. Each path's first step must name a child element that no other path given to the
// same finder names (it may go on below that child: "inv:Item/inv:ID"); a child element that is found but
// does not hold the rest of the path only costs searches, it never hides an element.
class ChildElements
{
public:
    explicit ChildElements(const CsXmlNodePtr& element);

    // The first node the path selects from the element, or a null node.
    CsXmlNodePtr Find(const CString& path);
    // What the element's typed getters read for the path: the text (empty when missing) and the number
    // (status 3 and null when missing).
    CString Text(const CString& path);
    CsNullable<Decimal> Number(const CString& path);

private:
    CsXmlNodePtr m_element;
    int m_iUnfound = 0;
};

// Appends a decimal element the schema always wants: the number whatever its status, or, for a null
// value, an element marked nil, so that a nil value is written back as nil instead of as 0. Returns the
// new element; a null parent writes nothing.
CsXmlNodePtr AppendRequiredDecimal(CsXmlNodePtr parent, const CString& name, const Decimal& value);

// One amount of a part and the name of its element ("TaxableAmount"; the "Curr" twin follows from it).
struct AmountRow
{
    const char* name;
    CsAmountPtr amount;
};

// Reads, writes or checks the amounts of one part through one amount filler, taken from the first amount,
// in the order given. node is the part's element; parent formats the names with its namespace alias.
// The results of reading and writing are not examined, as a part goes on after a damaged amount.
void LoadAmounts(CsIsDocXmlFillerBase* parent, const CsXmlNodePtr& node, const std::vector<AmountRow>& rows);
void SaveAmounts(CsIsDocXmlFillerBase* parent, const CsXmlNodePtr& node, int currencyOrder,
                 const std::vector<AmountRow>& rows);
// Every amount's "Curr" rule under path (no row is skipped after a failure); 1 when all passed.
int ValidateAmounts(const CString& path, CsIsDocDocumentBase* document, CsIsDocValidationErrors* errors,
                    const std::vector<AmountRow>& rows);
} // namespace FillerSupport
