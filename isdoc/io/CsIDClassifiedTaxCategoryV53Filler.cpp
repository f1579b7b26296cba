// SPDX-License-Identifier: MIT
#include "isdoc/io/CsIDClassifiedTaxCategoryV53Filler.h"

#include "isdoc/model/CsIDClassifiedTaxCategory.h"
#include "xml/CsGenericXmlException.h"
#include "xml/CsXmlNode.h"

// Adds the VATApplicable flag to the base rows of the tax category. FillV53Rows and SaveV53Rows
// call the base step first and then handle the flag, so it follows the calculation method in the
// element. Fill and Save put the type and node checks and the exception handling around these
// steps.
CsIDClassifiedTaxCategoryV53Filler::CsIDClassifiedTaxCategoryV53Filler(CsXmlDocPtr document,
                                                                       CsIsDocFillFactoryBase* factory)
    : CsIDClassifiedTaxCategoryFiller(document, factory)
{
}

void CsIDClassifiedTaxCategoryV53Filler::FillV53Rows(CsIDClassifiedTaxCategory* category, CsXmlNodePtr& node)
{
    FillBaseRows(category, node);
    category->SetVATApplicable(node->GetBool(FormatXPathOnce("%1VATApplicable")).GetValue());
}

CsXmlNodePtr CsIDClassifiedTaxCategoryV53Filler::SaveV53Rows(CsIDClassifiedTaxCategory* category, CsXmlNodePtr& parent)
{
    // The flag belongs in the element created by the base step, not in parent, which is the
    // element around the category.
    CsXmlNodePtr element = SaveBaseRows(category, parent);
    // Written in both cases, as a number: true gives 1 and false gives 0.
    element->AppendChild(
        element->CreateFreeElement(FormatXPath("%1VATApplicable"), category->IsVATApplicable() ? 1 : 0));
    // Returned so that a derived filler can append further rows after the flag.
    return element;
}

int CsIDClassifiedTaxCategoryV53Filler::Fill(CsIsDocBase* object, CsXmlNodePtr node)
{
    auto* category = dynamic_cast<CsIDClassifiedTaxCategory*>(object);
    if (!category || !node.Ptr())
    {
        return 0;
    }
    try
    {
        FillV53Rows(category, node);
        category->SetFilled();
        return 1;
    }
    catch (CsGenericXmlException* e)
    {
        e->Delete();
        return 0;
    }
}

int CsIDClassifiedTaxCategoryV53Filler::Save(CsIsDocBase* object, CsXmlNodePtr node)
{
    auto* category = dynamic_cast<CsIDClassifiedTaxCategory*>(object);
    if (!category || !node.Ptr())
    {
        return 0;
    }
    try
    {
        SaveV53Rows(category, node);
        return 1;
    }
    catch (CsGenericXmlException* e)
    {
        e->Delete();
        return 0;
    }
}
