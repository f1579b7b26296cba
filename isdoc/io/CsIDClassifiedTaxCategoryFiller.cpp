// SPDX-License-Identifier: MIT
#include "isdoc/io/CsIDClassifiedTaxCategoryFiller.h"

#include "isdoc/io/detail/CsFillerSupport.h"
#include "isdoc/model/CsIDClassifiedTaxCategory.h"
#include "xml/CsGenericXmlException.h"
#include "xml/CsXmlNode.h"

// Transfers the rate and the VAT calculation method between a CsIDClassifiedTaxCategory and its
// XML. Fill and Save check the object's type and the node, call the shared row steps and turn a
// CsGenericXmlException into the result 0. The row steps neither catch exceptions nor mark the
// object, so a derived filler can add its own rows before the category counts as filled.
CsIDClassifiedTaxCategoryFiller::CsIDClassifiedTaxCategoryFiller(CsXmlDocPtr document, CsIsDocFillFactoryBase* factory)
    : CsIsDocXmlFillerBase(document, factory)
{
}

void CsIDClassifiedTaxCategoryFiller::FillBaseRows(CsIDClassifiedTaxCategory* category, CsXmlNodePtr& node)
{
    category->SetPercent(CsIsDocXmlFillerBase::OptionalDecimal(node->GetDecimal(FormatXPathOnce("%1Percent"))));
    category->SetVATCalculationMethod(node->GetInt(FormatXPathOnce("%1VATCalculationMethod")).GetValue());
}

CsXmlNodePtr CsIDClassifiedTaxCategoryFiller::SaveBaseRows(CsIDClassifiedTaxCategory* category, CsXmlNodePtr& parent)
{
    // The rows go on the node that AppendChild returns, Percent before VATCalculationMethod; a
    // derived filler appends its own rows after them.
    CsXmlNodePtr element = parent->AppendChild(parent->CreateFreeElement(FormatXPath("%1ClassifiedTaxCategory")));
    FillerSupport::AppendRequiredDecimal(element, FormatXPath("%1Percent"), category->GetPercent());
    element->AppendChild(element->CreateFreeElement(FormatXPath("%1VATCalculationMethod"),
                                                    static_cast<long>(category->GetVATCalculationMethod())));
    return element;
}

int CsIDClassifiedTaxCategoryFiller::Fill(CsIsDocBase* object, CsXmlNodePtr node)
{
    auto* category = dynamic_cast<CsIDClassifiedTaxCategory*>(object);
    if (!category || !node.Ptr())
    {
        return 0;
    }
    try
    {
        FillBaseRows(category, node);
        // Comes after the reads, so an exception in either row skips the mark.
        category->SetFilled();
        return 1;
    }
    catch (CsGenericXmlException* e)
    {
        // The exception arrives as a pointer, so the handler has to release it before returning.
        e->Delete();
        return 0;
    }
}

int CsIDClassifiedTaxCategoryFiller::Save(CsIsDocBase* object, CsXmlNodePtr node)
{
    auto* category = dynamic_cast<CsIDClassifiedTaxCategory*>(object);
    if (!category || !node.Ptr())
    {
        return 0;
    }
    try
    {
        SaveBaseRows(category, node);
        return 1;
    }
    catch (CsGenericXmlException* e)
    {
        e->Delete();
        return 0;
    }
}

int CsIDClassifiedTaxCategoryFiller::ValidateInstance(CString, CsIsDocBase*, CsIsDocDocumentBase*,
                                                      CsIsDocValidationErrors*)
{
    return 1;
}
