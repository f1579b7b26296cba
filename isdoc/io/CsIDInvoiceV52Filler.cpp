// SPDX-License-Identifier: MIT
#include "isdoc/io/CsIDInvoiceV52Filler.h"

#include "isdoc/model/CsIsDocInvoiceBase.h"
#include "xml/CsXmlNode.h"

// Reads and writes the invoice header with "IssuingSystem" between the shared start rows and the
// dates. The two header overrides do not call the base versions; they build the header from the
// base's shared row helpers.
CsIDInvoiceV52Filler::CsIDInvoiceV52Filler(CsXmlDocPtr document, CsIsDocFillFactoryBase* factory)
    : CsIDInvoiceFiller(document, factory)
{
}

void CsIDInvoiceV52Filler::FillIssuingSystem(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice)
{
    invoice->SetIssuingSystem(node->GetText(FormatXPath("%1IssuingSystem")).GetValue());
}

void CsIDInvoiceV52Filler::SaveIssuingSystem(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice)
{
    AppendTextElement(node, FormatXPath("%1IssuingSystem"), invoice->GetIssuingSystem(), 0);
}

void CsIDInvoiceV52Filler::FillHeader(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice)
{
    FillHeaderStart(node, invoice);
    FillIssuingSystem(node, invoice);
    FillHeaderDates(node, invoice);
    FillNote(node, invoice);
}

// The call order is the element order of the written header, so the issuing system has to stay
// second.
void CsIDInvoiceV52Filler::SaveHeader(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice)
{
    SaveHeaderStart(node, invoice);
    SaveIssuingSystem(node, invoice);
    SaveHeaderDates(node, invoice);
    SaveNote(node, invoice);
}
