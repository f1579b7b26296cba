// SPDX-License-Identifier: MIT
#pragma once

#include "viewer/xml/CsXmlDocument.h"
#include "viewer/xml/CsXmlException.h"

#include <gtest/gtest.h>

#include <functional>

// Runs action and returns the operation code of the CsXmlException it throws (deleting it); -1 when
// nothing is thrown.
inline int CodeOf(const std::function<void()>& action, HRESULT* hr = nullptr)
{
    try
    {
        action();
    }
    catch (CsXml::CsXmlException* e)
    {
        const int code = e->GetCode();
        if (hr != nullptr)
        {
            *hr = e->GetHResult();
        }
        e->Delete();
        return code;
    }
    return -1;
}

inline std::shared_ptr<CsXml::CsXmlDocument> LoadDocument(const char* text)
{
    auto doc = CsXml::CreateDocument();
    doc->LoadXml(CString(text));
    return doc;
}
