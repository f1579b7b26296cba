// SPDX-License-Identifier: MIT
#include "isdoc/io/CsIDLegalMonetaryTotalFiller.h"

#include "isdoc/io/detail/CsFillerSupport.h"
#include "isdoc/model/CsAmount.h"
#include "isdoc/model/CsIDLegalMonetaryTotal.h"
#include "xml/CsGenericXmlException.h"
#include "xml/CsXmlDoc.h"
#include "xml/CsXmlNode.h"

namespace
{
// The nine amounts in element order.
std::vector<FillerSupport::AmountRow> Rows(CsIDLegalMonetaryTotal* total)
{
    // Fill, Save and ValidateInstance all use this one table, so a row added here is read, written
    // and checked alike. The names carry no "%1" placeholder, unlike the paths passed to
    // FormatXPath. Element names and getters differ in places: the "AlreadyClaimed" rows use the
    // GetClaimed getters and the "Difference" rows the GetDiff ones.
    return {{"TaxExclusiveAmount", total->GetTaxExclusiveAmount()},
            {"TaxInclusiveAmount", total->GetTaxInclusiveAmount()},
            {"AlreadyClaimedTaxExclusiveAmount", total->GetClaimedTaxExclusiveAmount()},
            {"AlreadyClaimedTaxInclusiveAmount", total->GetClaimedTaxInclusiveAmount()},
            {"DifferenceTaxExclusiveAmount", total->GetDiffTaxExclusiveAmount()},
            {"DifferenceTaxInclusiveAmount", total->GetDiffTaxInxlusiveAmount()},
            {"PayableRoundingAmount", total->GetPayableRoundingAmount()},
            {"PaidDepositsAmount", total->GetPaidDepositsAmount()},
            {"PayableAmount", total->GetPayableAmount()}};
}
} // namespace

CsIDLegalMonetaryTotalFiller::CsIDLegalMonetaryTotalFiller(CsXmlDocPtr document, CsIsDocFillFactoryBase* factory)
    : CsIsDocXmlFillerBase(document, factory)
{
}

CsXmlNodePtr CsIDLegalMonetaryTotalFiller::SelectElement()
{
    // The leading slash makes the path start at the document root, so the result does not depend
    // on a current node.
    return GetXmlDoc()->SelectNode(FormatXPath("/%1Invoice/%1LegalMonetaryTotal"));
}

CsXmlNodePtr CsIDLegalMonetaryTotalFiller::CreateElement()
{
    CsXmlNodePtr root = GetXmlDoc()->GetDocumentRootElement();
    // A document without a root element has nothing to append to, so the caller gets a null
    // pointer instead of a new element.
    if (!root.Ptr())
    {
        return CsXmlNodePtr();
    }
    // The element lands after whatever the root holds at this moment, so parts that must precede
    // it have to be written first.
    return root->AppendChild(root->CreateFreeElement(FormatXPath("%1LegalMonetaryTotal")));
}

CString CsIDLegalMonetaryTotalFiller::GetElementName()
{
    return "LegalMonetaryTotal";
}

int CsIDLegalMonetaryTotalFiller::Fill(CsIsDocBase* object, CsXmlNodePtr node)
{
    auto* total = dynamic_cast<CsIDLegalMonetaryTotal*>(object);
    if (!total || !node.Ptr())
    {
        return 0;
    }
    try
    {
        FillerSupport::LoadAmounts(this, node, Rows(total));
        // Skipped when LoadAmounts throws, so a read that broke off does not mark the total as
        // filled here.
        total->SetFilled();
        return 1;
    }
    catch (CsGenericXmlException* e)
    {
        // The exception arrives as a pointer, so the handler has to release it before turning the
        // failure into a 0.
        e->Delete();
        return 0;
    }
}

int CsIDLegalMonetaryTotalFiller::Save(CsIsDocBase* object, CsXmlNodePtr node)
{
    auto* total = dynamic_cast<CsIDLegalMonetaryTotal*>(object);
    if (!total || !node.Ptr())
    {
        return 0;
    }
    try
    {
        // The only part whose "Curr" elements follow the local ones.
        FillerSupport::SaveAmounts(this, node, 1, Rows(total));
        return 1;
    }
    catch (CsGenericXmlException* e)
    {
        e->Delete();
        return 0;
    }
}

int CsIDLegalMonetaryTotalFiller::ValidateInstance(CString path, CsIsDocBase* object, CsIsDocDocumentBase* document,
                                                   CsIsDocValidationErrors* errors)
{
    auto* total = dynamic_cast<CsIDLegalMonetaryTotal*>(object);
    if (!total)
    {
        return 0;
    }
    // The result of the amount check is passed on as it is. Only the object's type is tested in
    // this method; document and errors go on untested.
    return FillerSupport::ValidateAmounts(GetElementPath(path), document, errors, Rows(total));
}
