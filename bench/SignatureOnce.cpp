// SPDX-License-Identifier: MIT
// Verifies one file's signature as the program reports it (parse, policy, the signer's search, one verification) and
// exits: the signature benchmarks run it as a fresh process for its time and peak memory, and run it again on the
// tree before this one's XML library (LD_LIBRARY_PATH naming that build's folders), so that both trees do the same
// call on the same file. Prints the state, the reason and the XML library it ran on; exit code 0, or 2 for a usage
// error.
#include "xml/CsLibXml2Layer.h"
#include "xml/CsSignatureReport.h"
#include "xml/CsXmlDSignature.h"

#include <link.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
// The path of the XML library this process loaded.
std::string MarkoraPath()
{
    std::string path;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data)
        {
            if (info->dlpi_name != nullptr && std::strstr(info->dlpi_name, "libmarkora") != nullptr)
            {
                *static_cast<std::string*>(data) = info->dlpi_name;
            }
            return 0;
        },
        &path);
    return path;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    CsLibXml2Layer::InitializeLibrary();
    const CsSignatureReport report = CsXmlDSignature::VerifyXmlFileX509SignatureReport(CString(argv[1]));
    std::printf("%d %d %s\n", static_cast<int>(report.GetState()), static_cast<int>(report.GetReason()),
                MarkoraPath().c_str());
    CsLibXml2Layer::UninitializeLibrary();
    return 0;
}
