// SPDX-License-Identifier: MIT
#include "isdoc/io/CsIsDocInvoiceV601Factory.h"

#include "isdoc/io/CsIDDeliveryRefExV601Filler.h"
#include "isdoc/io/CsIDDeliveryRefV601Filler.h"
#include "isdoc/io/CsIDInvoiceV601Filler.h"
#include "isdoc/io/CsIDOrderReferenceExV601Filler.h"
#include "isdoc/io/CsIDOrderReferenceV601Filler.h"
#include "isdoc/io/CsIDOriginalDocRefExV601Filler.h"
#include "isdoc/io/CsIDOriginalDocRefV601Filler.h"
#include "isdoc/io/CsIDTaxSubTotalV601Filler.h"
#include "isdoc/io/CsIsdocManifestDataFiller.h"
#include "isdoc/model/CsQvnISDOCConstants.h"

// Switches the factory chain to ISDOC 6: besides the schema identifier it changes the namespaces
// used for selecting and for the document, and it can write a package manifest. The invoice, tax
// subtotal and reference fillers are replaced, while the tax category and local reverse charge
// fillers are inherited from 5.3.1.
CsIsDocInvoiceV601Factory::CsIsDocInvoiceV601Factory(const CsISDOCVersion& version) : CsIsDocInvoiceV531Factory(version)
{
}

CsIsDocInvoiceV601Factory::~CsIsDocInvoiceV601Factory() = default;

int CsIsDocInvoiceV601Factory::GetValidatationSchemaIdentifier()
{
    return 2020;
}

// Belongs together with GetDocumentNamespace: if only one of the two were overridden, the other
// would fall back to the value inherited from the older formats.
CString CsIsDocInvoiceV601Factory::GetSelectionNamespace()
{
    return CsQvnISDOCConstants::ISDOC_INVOICE_SELECTION_NAMESPACE_6;
}

CString CsIsDocInvoiceV601Factory::GetDocumentNamespace()
{
    return CsQvnISDOCConstants::ISDOC_INVOICE_NAMESPACE_URI_6;
}

CsIsDocFillerPtr CsIsDocInvoiceV601Factory::GetInvoiceFiller()
{
    return MakeFiller<CsIDInvoiceV601Filler>();
}

CsIsDocFillerPtr CsIsDocInvoiceV601Factory::GetOrderReferenceFiller()
{
    return MakeFiller<CsIDOrderReferenceV601Filler>();
}

CsIsDocFillerPtr CsIsDocInvoiceV601Factory::GetDeliveryReferenceFiller()
{
    return MakeFiller<CsIDDeliveryRefV601Filler>();
}

CsIsDocFillerPtr CsIsDocInvoiceV601Factory::GetOriginalDocReferenceFiller()
{
    return MakeFiller<CsIDOriginalDocRefV601Filler>();
}

CsIsDocFillerPtr CsIsDocInvoiceV601Factory::GetTaxSubTotalFiller()
{
    return MakeFiller<CsIDTaxSubTotalV601Filler>();
}

// The Ex methods make fillers of their own, separate from those of the plain reference methods, so
// a change to a reference's form may have to be made in both.
CsIsDocFillerPtr CsIsDocInvoiceV601Factory::GetOrderReferenceExFiller()
{
    return MakeFiller<CsIDOrderReferenceExV601Filler>();
}

CsIsDocFillerPtr CsIsDocInvoiceV601Factory::GetDeliveryReferenceExFiller()
{
    return MakeFiller<CsIDDeliveryRefExV601Filler>();
}

CsIsDocFillerPtr CsIsDocInvoiceV601Factory::GetOriginalDocReferenceExFiller()
{
    return MakeFiller<CsIDOriginalDocRefExV601Filler>();
}

// The manifest filler is created for this one call, and the caller gets the path it returns.
CString CsIsDocInvoiceV601Factory::GenerateManifestFileAndGetTmpPath(const CsIsdocManifestData& data)
{
    return CsIsdocManifestDataFiller::Create()->WriteManifestToTempFile(data);
}
