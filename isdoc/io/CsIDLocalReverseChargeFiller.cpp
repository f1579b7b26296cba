// SPDX-License-Identifier: MIT
#include "isdoc/io/CsIDLocalReverseChargeFiller.h"

// A do-nothing filler whose three overrides ignore their arguments, so a null object or node also
// yields 1, whereas Fill and Save of the derived 5.3.1 filler then return 0.
CsIDLocalReverseChargeFiller::CsIDLocalReverseChargeFiller(CsXmlDocPtr document, CsIsDocFillFactoryBase* factory)
    : CsIsDocXmlFillerBase(document, factory)
{
}

int CsIDLocalReverseChargeFiller::Fill(CsIsDocBase*, CsXmlNodePtr)
{
    return 1;
}

int CsIDLocalReverseChargeFiller::Save(CsIsDocBase*, CsXmlNodePtr)
{
    return 1;
}

int CsIDLocalReverseChargeFiller::ValidateInstance(CString, CsIsDocBase*, CsIsDocDocumentBase*,
                                                   CsIsDocValidationErrors*)
{
    return 1;
}
