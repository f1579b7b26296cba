// SPDX-License-Identifier: MIT
#include "xml/CsSignatureReport.h"

#include <cstring>

namespace
{
// The fragment of an XML Signature algorithm URI ("rsa-sha1" of ".../xmldsig#rsa-sha1"), upper case.
CString AlgorithmName(const CString& uri)
{
    const int hash = uri.ReverseFind('#');
    CString name = hash >= 0 ? uri.Mid(hash + 1) : uri;
    name.MakeUpper();
    return name;
}
} // namespace

CString CsSignatureReport::GetSignatureMethodName() const
{
    return AlgorithmName(m_strSignatureMethod);
}

CString CsSignatureReport::GetDigestMethodName() const
{
    CString name = AlgorithmName(m_strDigestMethod);
    if (name == "SHA1")
    {
        return "SHA-1";
    }
    return name;
}

int CsSignatureReport::GetSignerKeyMinimum() const
{
    if (m_strSignerKeyType == "RSA" || m_strSignerKeyType == "DSA")
    {
        return 2048;
    }
    return m_strSignerKeyType == "EC" ? 256 : 0;
}
