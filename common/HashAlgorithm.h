// SPDX-License-Identifier: MIT
#pragma once

#include "common/CommonExport.h"
#include "platform/CString.h"

#include <cstdint>

// The one enumeration by which every library names a digest algorithm. The values cross library
// boundaries in exported signatures and stored settings, so they are fixed; 2 names no algorithm.
class COMMON_API HashAlgorithm
{
public:
    enum HashAlgorithmEnum : std::int32_t
    {
        haMD5 = 0,
        haSHA1 = 1,
        haSHA256 = 3,
        haSHA384 = 4,
        haSHA512 = 5,
    };

    // DigestMethod identifiers of XML Signature (W3C xmldsig-core 6.2, XML Encryption 5.7.2, RFC 4051 2.1.2).
    // MD5 keeps the xmldsig-namespace form that documents of this system have always carried.
    static constexpr const char* UriMD5 = "http://www.w3.org/2000/09/xmldsig#md5";
    static constexpr const char* UriSHA1 = "http://www.w3.org/2000/09/xmldsig#sha1";
    static constexpr const char* UriSHA256 = "http://www.w3.org/2001/04/xmlenc#sha256";
    static constexpr const char* UriSHA384 = "http://www.w3.org/2001/04/xmldsig-more#sha384";
    static constexpr const char* UriSHA512 = "http://www.w3.org/2001/04/xmlenc#sha512";

    // The digest-method identifier of the algorithm; an empty text for a value that names none.
    static CString ToUri(int algorithm);
    // The algorithm of a digest or signature-method identifier, compared exactly, or -1 for any other
    // text (the empty text included). Besides the digest identifiers above, the RFC 4051 RSA signature
    // identifiers of SHA-2 (RFC 4051 2.3.2) are read as their digest, because files written by other
    // programs carry them as DigestMethod.
    static int FromUri(const CString& uri);
};
