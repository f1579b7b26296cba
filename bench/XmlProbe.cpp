// SPDX-License-Identifier: MIT
// velmora_xml_probe OPERATION ARGS...: runs one of the XML benchmark operations and exits. It links only
// the XML library, as xmllint links only libxml2, so that its peak memory compares with the tool's; the
// benchmark program itself carries the viewer's libraries and their start-up memory.
#include "XmlOperations.h"

#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    return XmlOperations::Run(argv[1], std::vector<std::string>(argv + 2, argv + argc));
}
