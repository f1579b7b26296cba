// SPDX-License-Identifier: MIT
#include "isdoc/io/CsIDLocalReverseChargeV531Filler.h"

#include "isdoc/io/detail/CsFillerSupport.h"
#include "isdoc/model/CsIDLocalReverseCharge.h"
#include "xml/CsGenericXmlException.h"
#include "xml/CsXmlNode.h"

// Transfers one reverse-charge entry between the model object and XML. The code is handled on its
// own, while quantity and unit belong together: the unit is an attribute of the quantity element
// and is read or written only where that element exists. Fill and Save return 0 for a wrong
// object, a null node or an XML exception. Validation is inherited and returns 1.
CsIDLocalReverseChargeV531Filler::CsIDLocalReverseChargeV531Filler(CsXmlDocPtr document,
                                                                   CsIsDocFillFactoryBase* factory)
    : CsIDLocalReverseChargeFiller(document, factory)
{
}

int CsIDLocalReverseChargeV531Filler::Fill(CsIsDocBase* object, CsXmlNodePtr node)
{
    auto* entry = dynamic_cast<CsIDLocalReverseCharge*>(object);
    if (!entry || !node.Ptr())
    {
        return 0;
    }
    try
    {
        entry->SetCode(node->GetText(FormatXPath("%1LocalReverseChargeCode")).GetValue());
        // The quantity is optional: a missing one stays missing (null) rather than becoming a written 0.
        CsXmlNodePtr quantity = node->SelectNode(FormatXPath("%1LocalReverseChargeQuantity"));
        // GetDecimal is called only on an element that was found; otherwise an explicit null value
        // takes its place.
        entry->SetQuantity(CsIsDocXmlFillerBase::OptionalDecimal(
            quantity.Ptr() ? quantity->GetDecimal() : CsNullable<Decimal>(Decimal(), 3, TRUE)));
        // Without a quantity element there is no attribute to read, and the entry keeps the unit
        // code it had.
        if (quantity.Ptr())
        {
            entry->SetUnitCode(quantity->GetText("@unitCode").GetValue());
        }
        entry->SetFilled();
        return 1;
    }
    catch (CsGenericXmlException* e)
    {
        e->Delete();
        return 0;
    }
}

int CsIDLocalReverseChargeV531Filler::Save(CsIsDocBase* object, CsXmlNodePtr node)
{
    auto* entry = dynamic_cast<CsIDLocalReverseCharge*>(object);
    if (!entry || !node.Ptr())
    {
        return 0;
    }
    try
    {
        CsXmlNodePtr element = node->AppendChild(node->CreateFreeElement(FormatXPath("%1LocalReverseCharge")));
        // The code element is appended even when the code is empty, and before the quantity.
        element->AppendChild(element->CreateFreeElement(FormatXPath("%1LocalReverseChargeCode"), entry->GetCode()));
        CsXmlNodePtr quantity =
            AppendDecimalElement(element, FormatXPath("%1LocalReverseChargeQuantity"), entry->GetQuantity(), 0);
        // The pointer is null when no quantity element was appended; "unitCode" then has nothing
        // to sit on and is left out.
        if (quantity.Ptr())
        {
            quantity->AppendChild(quantity->CreateFreeAttribute("unitCode", entry->GetUnitCode()));
        }
        return 1;
    }
    catch (CsGenericXmlException* e)
    {
        e->Delete();
        return 0;
    }
}
