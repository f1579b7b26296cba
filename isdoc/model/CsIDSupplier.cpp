// SPDX-License-Identifier: MIT
#include "isdoc/model/CsIDSupplier.h"

#include "isdoc/model/CsIsDocFillFactoryBase.h"

// Gives the inherited company contact its supplier identity: its own fragment type, its own filler
// from the factory, and a parent rule that accepts everything.
CsIDSupplier::CsIDSupplier() = default;

CsIDSupplier::CsIDSupplier(const CsIDSupplier& other) = default;

CsIDSupplier::~CsIDSupplier() = default;

CsIsDocFillerPtr CsIDSupplier::GetInstanceFiller()
{
    return GetFillerFromFactory(&CsIsDocFillFactoryBase::GetSupplierFiller);
}

int CsIDSupplier::GetFragmentType()
{
    return IsDocTypes::Supplier;
}

int CsIDSupplier::IsAssignableTo(CsIsDocBase*)
{
    return 1;
}
