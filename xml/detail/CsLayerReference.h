// SPDX-License-Identifier: MIT
#pragma once

#include "xml/CsLibXml2Layer.h"

// One reference on the XML layer for the length of a static operation, so that the safe entity loader
// and the silent error handlers are in place even when no document object is alive.
class CsLayerReference
{
public:
    CsLayerReference() : m_bStarted(CsLibXml2Layer::InitializeLibrary() != 0) {}
    ~CsLayerReference()
    {
        if (m_bStarted)
        {
            CsLibXml2Layer::UninitializeLibrary();
        }
    }
    CsLayerReference(const CsLayerReference&) = delete;
    CsLayerReference& operator=(const CsLayerReference&) = delete;
    bool IsStarted() const { return m_bStarted; }

private:
    bool m_bStarted;
};
