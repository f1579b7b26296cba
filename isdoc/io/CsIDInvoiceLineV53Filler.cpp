// SPDX-License-Identifier: MIT
#include "isdoc/io/CsIDInvoiceLineV53Filler.h"

#include "isdoc/model/CsIDInvoiceLine.h"
#include "xml/CsXmlNode.h"

// Adds the "VATNote" text to the line in both directions by overriding the two hooks that the base
// Fill and Save call after the note.
CsIDInvoiceLineV53Filler::CsIDInvoiceLineV53Filler(CsXmlDocPtr document, CsIsDocFillFactoryBase* factory)
    : CsIDInvoiceLineFiller(document, factory)
{
}

void CsIDInvoiceLineV53Filler::FillVersionElements(CsXmlNodePtr node, CsIDInvoiceLine* line)
{
    line->SetVATNote(node->GetText(FormatXPathOnce("%1VATNote")).GetValue());
}

void CsIDInvoiceLineV53Filler::SaveVersionElements(CsXmlNodePtr lineElement, CsIDInvoiceLine* line)
{
    // Appended at this point, the element lands between "Note" and "Item".
    AppendTextElement(lineElement, FormatXPath("%1VATNote"), line->GetVATNote(), 0);
}
