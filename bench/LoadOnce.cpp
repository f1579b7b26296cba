// SPDX-License-Identifier: MIT
// Loads one ISDOC document completely and exits: the load benchmark runs it as a fresh process to read its
// peak memory beside xmllint's. Exit code 0 when the document was loaded, 1 when not, 2 for a usage error.
#include "isdoc/io/CsIsDocDocumentRecognitier.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s FILE.isdoc\n", argv[0]);
        return 2;
    }
    const ISDOCRecognizedPackage package = CsIsDocDocumentRecognitier::LoadISDOCDocumentComplete(CString(argv[1]));
    return package.m_bComplete ? 0 : 1;
}
