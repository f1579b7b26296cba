// SPDX-License-Identifier: MIT
#include "isdoc/io/CsIDTaxTotalFiller.h"

#include "isdoc/io/detail/CsFillerSupport.h"
#include "isdoc/model/CsAmount.h"
#include "isdoc/model/CsIDTaxSubTotal.h"
#include "isdoc/model/CsIDTaxTotal.h"
#include "isdoc/model/CsTaxSubTotals.h"
#include "xml/CsGenericXmlException.h"
#include "xml/CsXmlDoc.h"
#include "xml/CsXmlNode.h"

// Reads and writes the invoice's tax recapitulation by walking its subtotals and aiming a subtotal
// filler at a node for each. SelectElement and CreateElement supply the element that Fill and Save
// work on. Reading takes the total amount first, while writing puts it after the subtotals.
// Validation passes only if the amount and the subtotal list both pass.
CsIDTaxTotalFiller::CsIDTaxTotalFiller(CsXmlDocPtr document, CsIsDocFillFactoryBase* factory)
    : CsIsDocXmlFillerBase(document, factory)
{
}

CsXmlNodePtr CsIDTaxTotalFiller::SelectElement()
{
    return GetXmlDoc()->SelectNode(FormatXPath("/%1Invoice/%1TaxTotal"));
}

CsXmlNodePtr CsIDTaxTotalFiller::CreateElement()
{
    CsXmlNodePtr root = GetXmlDoc()->GetDocumentRootElement();
    if (!root.Ptr())
    {
        // A document without a root yields an empty node, which Save answers with 0.
        return CsXmlNodePtr();
    }
    return root->AppendChild(root->CreateFreeElement(FormatXPath("%1TaxTotal")));
}

CString CsIDTaxTotalFiller::GetElementName()
{
    return "TaxTotal";
}

int CsIDTaxTotalFiller::Fill(CsIsDocBase* object, CsXmlNodePtr node)
{
    auto* total = dynamic_cast<CsIDTaxTotal*>(object);
    if (!total || !node.Ptr())
    {
        return 0;
    }
    try
    {
        FillerSupport::LoadAmounts(this, node, {{"TaxAmount", total->GetTaxTotalAmount()}});
        // A subtotal outside the list, attached only so that it can name the filler its document's factory
        // gives; one filler then serves every subtotal.
        CsTaxSubTotalPtr probe;
        total->SetParent(CsIsDocPtr(probe));
        // Asked only after SetParent, since the choice of filler depends on the document the probe
        // hangs under.
        CsIsDocFillerPtr filler = probe->GetInstanceFiller();
        CsIsDocXmlFillerBase* xml = CsIsDocXmlFillerBase::FromFiller(filler);
        CsXmlNodeList nodes = node->SelectNodes(FormatXPath("%1TaxSubTotal"));
        CsTaxSubTotalsPtr subTotals = total->GetSubTotals();
        // Without an XML filler the loop adds nothing, yet the total is still marked as filled;
        // the same holds for an element with no subtotals.
        for (int i = 0; xml && i < nodes.GetCount(); ++i)
        {
            CsTaxSubTotalPtr subTotal;
            // The subtotal joins the list before it is loaded, so it stays there even if loading
            // it fails.
            subTotals->Add(subTotal);
            xml->SetCurrentNode(nodes.GetNode(i));
            subTotal->LoadInstance(filler);
        }
        total->SetFilled();
        return 1;
    }
    catch (CsGenericXmlException* e)
    {
        e->Delete();
        return 0;
    }
}

int CsIDTaxTotalFiller::Save(CsIsDocBase* object, CsXmlNodePtr node)
{
    auto* total = dynamic_cast<CsIDTaxTotal*>(object);
    if (!total || !node.Ptr())
    {
        return 0;
    }
    try
    {
        CsTaxSubTotalsPtr subTotals = total->GetSubTotals();
        for (int i = 0; i < subTotals->GetCount(); ++i)
        {
            CsTaxSubTotalPtr subTotal = subTotals->GetAt(i);
            CsIsDocFillerPtr filler = subTotal->GetInstanceFiller();
            if (CsIsDocXmlFillerBase* xml = CsIsDocXmlFillerBase::FromFiller(filler))
            {
                // The target is the parent element: the subtotal filler appends a new element
                // under it on each pass, which keeps the file in list order. Unlike in Fill, each
                // subtotal is asked for its own filler.
                xml->SetCurrentNode(node);
                subTotal->WriteInstance(filler);
            }
        }
        // Must stay behind the loop, or TaxAmount would precede the subtotals in the file.
        FillerSupport::SaveAmounts(this, node, 0, {{"TaxAmount", total->GetTaxTotalAmount()}});
        return 1;
    }
    catch (CsGenericXmlException* e)
    {
        e->Delete();
        return 0;
    }
}

int CsIDTaxTotalFiller::ValidateInstance(CString path, CsIsDocBase* object, CsIsDocDocumentBase* document,
                                         CsIsDocValidationErrors* errors)
{
    auto* total = dynamic_cast<CsIDTaxTotal*>(object);
    if (!total)
    {
        return 0;
    }
    const int amountValid = FillerSupport::ValidateAmounts(GetElementPath(path), document, errors,
                                                           {{"TaxAmount", total->GetTaxTotalAmount()}});
    const int subTotalsValid = total->GetSubTotals()->Validate(GetChildPath(path, "TaxSubTotals"), document, errors);
    // Both checks have already run at this point, so a bad total amount does not keep the
    // subtotals from being checked. Joining the two calls directly with && would skip the second
    // after a failure.
    return amountValid && subTotalsValid ? 1 : 0;
}
