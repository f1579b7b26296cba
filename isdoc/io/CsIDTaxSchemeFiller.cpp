// SPDX-License-Identifier: MIT
#include "isdoc/io/CsIDTaxSchemeFiller.h"

#include "isdoc/model/CsIDTaxScheme.h"
#include "xml/CsXmlNode.h"

// Copies a party's tax registration between the model object and two text elements, with
// CatchXmlErrors around both directions.
int CsIDTaxSchemeFiller::Fill(CsIsDocBase* object, CsXmlNodePtr node)
{
    return CatchXmlErrors(
        [&]
        {
            auto* scheme = dynamic_cast<CsIDTaxScheme*>(object);
            if (!scheme || !node.Ptr())
            {
                return 0;
            }
            scheme->SetCompanyId(node->GetText(FormatXPath("%1CompanyID")).GetValue());
            scheme->SetTaxScheme(node->GetText(FormatXPath("%1TaxScheme")).GetValue());
            // Comes last, so an exception from either read leaves the object without this mark.
            scheme->SetFilled();
            return 1;
        });
}

int CsIDTaxSchemeFiller::Save(CsIsDocBase* object, CsXmlNodePtr node)
{
    return CatchXmlErrors(
        [&]
        {
            auto* scheme = dynamic_cast<CsIDTaxScheme*>(object);
            if (!scheme)
            {
                return 0;
            }
            // No enclosing element is made here: both values are appended to the node passed in,
            // which must already be the registration's own element.
            AppendValueElement(node, FormatXPath("%1CompanyID"), scheme->GetCompanyId());
            AppendValueElement(node, FormatXPath("%1TaxScheme"), scheme->GetTaxScheme());
            return 1;
        });
}

int CsIDTaxSchemeFiller::ValidateInstance(CString, CsIsDocBase*, CsIsDocDocumentBase*, CsIsDocValidationErrors*)
{
    return 1;
}
