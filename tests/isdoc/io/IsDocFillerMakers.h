// SPDX-License-Identifier: MIT
#pragma once

#include "IsDocIoTestSupport.h"
#include "isdoc/io/CsIDDeliveryRefExFiller.h"
#include "isdoc/io/CsIDDeliveryRefExV601Filler.h"
#include "isdoc/io/CsIDDeliveryRefFiller.h"
#include "isdoc/io/CsIDDeliveryRefV601Filler.h"
#include "isdoc/io/CsIDOrderReferenceExFiller.h"
#include "isdoc/io/CsIDOrderReferenceExV601Filler.h"
#include "isdoc/io/CsIDOrderReferenceFiller.h"
#include "isdoc/io/CsIDOrderReferenceV601Filler.h"
#include "isdoc/io/CsIDOriginalDocRefExFiller.h"
#include "isdoc/io/CsIDOriginalDocRefExV601Filler.h"
#include "isdoc/io/CsIDOriginalDocRefFiller.h"
#include "isdoc/io/CsIDOriginalDocRefV601Filler.h"
#include "isdoc/io/CsIDSupplementFiller.h"

#include <string>

// The fillers of references and supplements as the factories of each version hand them out.
inline CsIsDocFillerBase* MakeReferenceFiller(const std::string& kind, IoTestFactory& factory)
{
    const bool six = factory.GetDocumentVersion() >= CsISDOCVersion(6, 0, 1);
    CsXmlDocPtr doc = factory.m_pSource;
    if (kind == "OrderReference")
    {
        return six ? new CsIDOrderReferenceV601Filler(doc, &factory) : new CsIDOrderReferenceFiller(doc, &factory);
    }
    if (kind == "OrderReferenceEx")
    {
        return six ? new CsIDOrderReferenceExV601Filler(doc, &factory) : new CsIDOrderReferenceExFiller(doc, &factory);
    }
    if (kind == "DeliveryReference")
    {
        return six ? new CsIDDeliveryRefV601Filler(doc, &factory) : new CsIDDeliveryRefFiller(doc, &factory);
    }
    if (kind == "DeliveryReferenceEx")
    {
        return six ? new CsIDDeliveryRefExV601Filler(doc, &factory) : new CsIDDeliveryRefExFiller(doc, &factory);
    }
    if (kind == "OriginalDocReference")
    {
        return six ? new CsIDOriginalDocRefV601Filler(doc, &factory) : new CsIDOriginalDocRefFiller(doc, &factory);
    }
    if (kind == "OriginalDocReferenceEx")
    {
        return six ? new CsIDOriginalDocRefExV601Filler(doc, &factory) : new CsIDOriginalDocRefExFiller(doc, &factory);
    }
    if (kind == "Supplement")
    {
        return new CsIDSupplementFiller(doc, &factory);
    }
    return nullptr;
}
