// SPDX-License-Identifier: MIT
#include "isdoc/io/CsIDTaxCategoryFiller.h"

#include "isdoc/io/detail/CsFillerSupport.h"
#include "isdoc/model/CsIDTaxCategory.h"
#include "xml/CsGenericXmlException.h"
#include "xml/CsXmlNode.h"

// Moves a tax category between the model object and its XML element. Fill and Save pass step 0 to
// FillCategory and SaveCategory, whose version thresholds are cumulative, so a derived filler only
// passes a higher number to gain the later elements. The result is 0 for an object of another
// type, an empty node or a caught XML exception.
CsIDTaxCategoryFiller::CsIDTaxCategoryFiller(CsXmlDocPtr document, CsIsDocFillFactoryBase* factory)
    : CsIsDocXmlFillerBase(document, factory)
{
}

int CsIDTaxCategoryFiller::Fill(CsIsDocBase* object, CsXmlNodePtr node)
{
    return FillCategory(object, node, 0);
}

int CsIDTaxCategoryFiller::Save(CsIsDocBase* object, CsXmlNodePtr node)
{
    return SaveCategory(object, node, 0);
}

int CsIDTaxCategoryFiller::FillCategory(CsIsDocBase* object, CsXmlNodePtr& node, int versionStep)
{
    auto* category = dynamic_cast<CsIDTaxCategory*>(object);
    if (!category || !node.Ptr())
    {
        return 0;
    }
    try
    {
        category->SetPercent(CsIsDocXmlFillerBase::OptionalDecimal(node->GetDecimal(FormatXPath("%1Percent"))));
        category->SetTaxScheme(node->GetText(FormatXPath("%1TaxScheme")).GetValue());
        // Step 1 passes this test only, step 2 passes both; at step 0 the two flags of the object
        // stay as they were.
        if (versionStep >= 1)
        {
            category->SetVATApplicable(node->GetBool(FormatXPath("%1VATApplicable")).GetValue());
        }
        if (versionStep >= 2)
        {
            category->SetLocalReverseChargeFlag(node->GetBool(FormatXPath("%1LocalReverseChargeFlag")).GetValue());
        }
        // Reached only if no read threw; after a failure midway the fields already set keep their
        // new values.
        category->SetFilled();
        return 1;
    }
    catch (CsGenericXmlException* e)
    {
        e->Delete();
        return 0;
    }
}

int CsIDTaxCategoryFiller::SaveCategory(CsIsDocBase* object, CsXmlNodePtr& node, int versionStep)
{
    auto* category = dynamic_cast<CsIDTaxCategory*>(object);
    if (!category || !node.Ptr())
    {
        return 0;
    }
    try
    {
        // The element is attached before its children exist, so an exception further down leaves a
        // partly written one under the node.
        CsXmlNodePtr element = node->AppendChild(node->CreateFreeElement(FormatXPath("%1TaxCategory")));
        FillerSupport::AppendRequiredDecimal(element, FormatXPath("%1Percent"), category->GetPercent());
        AppendTextElement(element, FormatXPath("%1TaxScheme"), category->GetTaxScheme(), 0);
        if (versionStep >= 1)
        {
            // The flag is written as 1 or 0, so a false value still produces an element.
            element->AppendChild(
                element->CreateFreeElement(FormatXPath("%1VATApplicable"), category->IsVATApplicable() ? 1 : 0));
        }
        if (versionStep >= 2)
        {
            element->AppendChild(element->CreateFreeElement(FormatXPath("%1LocalReverseChargeFlag"),
                                                            category->IsLocalReverseChargeFlag() ? 1 : 0));
        }
        return 1;
    }
    catch (CsGenericXmlException* e)
    {
        e->Delete();
        return 0;
    }
}

int CsIDTaxCategoryFiller::ValidateInstance(CString, CsIsDocBase*, CsIsDocDocumentBase*, CsIsDocValidationErrors*)
{
    return 1;
}
