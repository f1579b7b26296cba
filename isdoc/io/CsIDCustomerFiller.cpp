// SPDX-License-Identifier: MIT
#include "isdoc/io/CsIDCustomerFiller.h"

#include "isdoc/io/detail/CsCompanyContactIo.h"
#include "xml/CsXmlDoc.h"

// Reads and writes the invoice's customer by passing the work to company_contact_io, with
// AccountingCustomerParty named first and BuyerCustomerParty second in both directions.
// SelectElement looks for Invoice at the document root, while CreateElement returns the existing
// root instead of making an element. Both give an empty pointer when there is no document.
CsXmlNodePtr CsIDCustomerFiller::SelectElement()
{
    CsXmlDocPtr document = GetXmlDoc();
    return document.Ptr() ? document->SelectNode(FormatXPath("/%1Invoice")) : CsXmlNodePtr();
}

CsXmlNodePtr CsIDCustomerFiller::CreateElement()
{
    CsXmlDocPtr document = GetXmlDoc();
    return document.Ptr() ? document->GetDocumentRootElement() : CsXmlNodePtr();
}

int CsIDCustomerFiller::Fill(CsIsDocBase* object, CsXmlNodePtr node)
{
    return CatchXmlErrors(
        [&]
        { return company_contact_io::Fill(*this, object, node, "%1AccountingCustomerParty", "%1BuyerCustomerParty"); });
}

int CsIDCustomerFiller::Save(CsIsDocBase* object, CsXmlNodePtr node)
{
    return CatchXmlErrors(
        [&]
        { return company_contact_io::Save(*this, object, node, "%1AccountingCustomerParty", "%1BuyerCustomerParty"); });
}

int CsIDCustomerFiller::ValidateInstance(CString, CsIsDocBase*, CsIsDocDocumentBase*, CsIsDocValidationErrors*)
{
    return 1;
}
