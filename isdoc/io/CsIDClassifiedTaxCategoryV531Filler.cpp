// SPDX-License-Identifier: MIT
#include "isdoc/io/CsIDClassifiedTaxCategoryV531Filler.h"

#include "isdoc/io/detail/CsFillerSupport.h"
#include "isdoc/model/CsIDClassifiedTaxCategory.h"
#include "isdoc/model/CsIDLocalReverseCharge.h"
#include "xml/CsGenericXmlException.h"
#include "xml/CsXmlNode.h"

// Reads and writes the tax category together with its optional local reverse-charge entry. Both
// directions run the 5.3 row step first, then get the entry from the category and that entry's own
// filler, point the filler at a node and let the entry load or write itself. When reading, that
// node is the "LocalReverseCharge" element; when writing, it is the category element just created.
CsIDClassifiedTaxCategoryV531Filler::CsIDClassifiedTaxCategoryV531Filler(CsXmlDocPtr document,
                                                                         CsIsDocFillFactoryBase* factory)
    : CsIDClassifiedTaxCategoryV53Filler(document, factory)
{
}

int CsIDClassifiedTaxCategoryV531Filler::Fill(CsIsDocBase* object, CsXmlNodePtr node)
{
    auto* category = dynamic_cast<CsIDClassifiedTaxCategory*>(object);
    if (!category || !node.Ptr())
    {
        return 0;
    }
    int result = 0;
    try
    {
        FillV53Rows(category, node);
        // Set before the entry is looked up, so a category without one still gives 1; an exception
        // in the entry step puts it back to 0.
        result = 1;
        // Without the element the entry reads nothing, so it is not made for most categories.
        CsXmlNodePtr element = node->SelectNode(FormatXPathOnce("%1LocalReverseCharge"));
        if (element.Ptr())
        {
            CsLocalReverseChargePtr entry = category->GetLocalReverseCharge();
            CsIsDocFillerPtr filler = entry->GetInstanceFiller();
            // When FromFiller gives null, the entry is skipped and the rows already read still
            // count as a success.
            if (CsIsDocXmlFillerBase* xml = CsIsDocXmlFillerBase::FromFiller(filler))
            {
                xml->SetCurrentNode(element);
                entry->LoadInstance(filler);
            }
        }
    }
    catch (CsGenericXmlException* e)
    {
        e->Delete();
        result = 0;
    }
    category->SetFilled(result);
    return result;
}

int CsIDClassifiedTaxCategoryV531Filler::Save(CsIsDocBase* object, CsXmlNodePtr node)
{
    auto* category = dynamic_cast<CsIDClassifiedTaxCategory*>(object);
    if (!category || !node.Ptr())
    {
        return 0;
    }
    try
    {
        CsXmlNodePtr element = SaveV53Rows(category, node);
        // No test for an empty entry is made here: whether anything is written is left to the
        // entry and its filler.
        CsLocalReverseChargePtr entry = category->GetLocalReverseCharge();
        CsIsDocFillerPtr filler = entry->GetInstanceFiller();
        if (CsIsDocXmlFillerBase* xml = CsIsDocXmlFillerBase::FromFiller(filler))
        {
            xml->SetCurrentNode(element);
            entry->WriteInstance(filler);
        }
        return 1;
    }
    catch (CsGenericXmlException* e)
    {
        e->Delete();
        return 0;
    }
}
