// SPDX-License-Identifier: MIT
#include "isdoc/io/CsIDSupplierFiller.h"

#include "isdoc/io/detail/CsCompanyContactIo.h"
#include "xml/CsXmlDoc.h"

// Exchanges the supplier's two parties between the invoice element and the model object by passing
// both element names to the company_contact_io helpers, inside CatchXmlErrors. Reading finds the
// invoice by path, while writing takes the root that is already there and creates no element.
// Without a document both give an empty node.
CsXmlNodePtr CsIDSupplierFiller::SelectElement()
{
    CsXmlDocPtr document = GetXmlDoc();
    return document.Ptr() ? document->SelectNode(FormatXPath("/%1Invoice")) : CsXmlNodePtr();
}

CsXmlNodePtr CsIDSupplierFiller::CreateElement()
{
    CsXmlDocPtr document = GetXmlDoc();
    return document.Ptr() ? document->GetDocumentRootElement() : CsXmlNodePtr();
}

int CsIDSupplierFiller::Fill(CsIsDocBase* object, CsXmlNodePtr node)
{
    return CatchXmlErrors(
        [&] {
            return company_contact_io::Fill(*this, object, node, "%1AccountingSupplierParty", "%1SellerSupplierParty");
        });
}

int CsIDSupplierFiller::Save(CsIsDocBase* object, CsXmlNodePtr node)
{
    return CatchXmlErrors(
        [&] {
            return company_contact_io::Save(*this, object, node, "%1AccountingSupplierParty", "%1SellerSupplierParty");
        });
}

int CsIDSupplierFiller::ValidateInstance(CString, CsIsDocBase*, CsIsDocDocumentBase*, CsIsDocValidationErrors*)
{
    return 1;
}
