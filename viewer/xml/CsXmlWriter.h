// SPDX-License-Identifier: MIT
#pragma once

#include "platform/CArray.h"
#include "platform/CString.h"

#include <memory>

namespace CsXml
{
class CsBuffer;
class CsXmlNode;

// Serialises a node (a document, an element or a text) with chosen settings: encoding, XML version,
// declaration, standalone and indentation; on request the result is made canonical (Canonical XML 1.0,
// Exclusive Canonical XML 1.0 or Canonical XML 1.1, comments kept), always in UTF-8.
class CsXmlWriter
{
public:
    CsXmlWriter() = default;
    virtual ~CsXmlWriter() = default;

    // Code 16 on any failure; the buffer is then unchanged or holds the plain output.
    void Write(const std::shared_ptr<CsXmlNode>& node, CsBuffer& buffer);
    void Write(const std::shared_ptr<CsXmlNode>& node, CByteArray& bytes);
    CString WriteToString(const std::shared_ptr<CsXmlNode>& node);

    BOOL GetOmitXmlDeclaration() const { return m_bOmitXmlDeclaration; }
    void SetOmitXmlDeclaration(BOOL value) { m_bOmitXmlDeclaration = value; }
    BOOL GetStandalone() const { return m_bStandalone; }
    void SetStandalone(BOOL value) { m_bStandalone = value; }
    BOOL GetIndent() const { return m_bIndent; }
    void SetIndent(BOOL value) { m_bIndent = value; }
    const CString& GetEncoding() const { return m_strEncoding; }
    void SetEncoding(const CString& value) { m_strEncoding = value; }
    double GetVersion() const { return m_dVersion; }
    void SetVersion(double value) { m_dVersion = value; }
    BOOL GetCanonical() const { return m_bCanonical; }
    void SetCanonical(BOOL value) { m_bCanonical = value; }
    // 0 Canonical XML 1.0, 1 Exclusive Canonical XML 1.0, 2 Canonical XML 1.1.
    int GetCanonicalMode() const { return m_iCanonicalMode; }
    void SetCanonicalMode(int value) { m_iCanonicalMode = value; }

private:
    BOOL m_bOmitXmlDeclaration = FALSE;
    BOOL m_bStandalone = FALSE;
    BOOL m_bIndent = TRUE;
    CString m_strEncoding = "UTF-8";
    double m_dVersion = 1.0;
    BOOL m_bCanonical = FALSE;
    int m_iCanonicalMode = 0;
};
} // namespace CsXml
