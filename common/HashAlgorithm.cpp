// SPDX-License-Identifier: MIT
#include "common/HashAlgorithm.h"

#include <cstring>

namespace
{
// One identifier and its algorithm; the table of these rows is searched in both directions, and an
// algorithm may have several rows.
struct UriRow
{
    const char* uri;
    int algorithm;
};

// Written identifiers first: ToUri takes the first row of an algorithm.
constexpr UriRow kUris[] = {
    {HashAlgorithm::UriMD5, HashAlgorithm::haMD5},
    {HashAlgorithm::UriSHA1, HashAlgorithm::haSHA1},
    {HashAlgorithm::UriSHA256, HashAlgorithm::haSHA256},
    {HashAlgorithm::UriSHA384, HashAlgorithm::haSHA384},
    {HashAlgorithm::UriSHA512, HashAlgorithm::haSHA512},
    {"http://www.w3.org/2001/04/xmldsig-more#rsa-sha256", HashAlgorithm::haSHA256},
    {"http://www.w3.org/2001/04/xmldsig-more#rsa-sha384", HashAlgorithm::haSHA384},
    {"http://www.w3.org/2001/04/xmldsig-more#rsa-sha512", HashAlgorithm::haSHA512},
};
} // namespace

// The first match wins, so haSHA256 gives the xmlenc digest identifier and not the rsa-sha256 one
// further down.
CString HashAlgorithm::ToUri(int algorithm)
{
    for (const UriRow& row : kUris)
    {
        if (row.algorithm == algorithm)
        {
            return CString(row.uri);
        }
    }
    return CString();
}

// The comparison is case-sensitive and trims nothing. The failure value is -1 because 0 already
// means haMD5.
int HashAlgorithm::FromUri(const CString& uri)
{
    const char* text = static_cast<const char*>(uri);
    for (const UriRow& row : kUris)
    {
        if (std::strcmp(row.uri, text) == 0)
        {
            return row.algorithm;
        }
    }
    return -1;
}
