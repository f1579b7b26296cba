// SPDX-License-Identifier: MIT
#include "XmlOperations.h"

#include "common/HashAlgorithm.h"
#include "xml/CsHashCalculator.h"
#include "xml/CsXmlDoc.h"
#include "xml/CsXmlDocPtr.h"

namespace XmlOperations
{
// Each operation reads its arguments with at(), so a list that is too short throws
// std::out_of_range instead of returning a result code.
int Load(const std::vector<std::string>& args)
{
    CsXmlDocPtr doc(new CsXmlDoc(CString(args.at(0).c_str())));
    return doc->Load() ? 0 : 1;
}

int LoadEither(const std::vector<std::string>& args)
{
    Load(args);
    return 0;
}

int SchemaValidation(const std::vector<std::string>& args)
{
    CsXmlDocPtr doc(new CsXmlDoc(CString(args.at(1).c_str())));
    // The schema path has to be in place before Load, whose result is the only one reported; the
    // schema comes first in args and the document second.
    doc->AddXsdFilePath(CString(args.at(0).c_str()));
    return doc->Load() ? 0 : 1;
}

int Xslt(const std::vector<std::string>& args)
{
    CsXmlDocPtr doc(new CsXmlDoc(CString(args.at(2).c_str())));
    if (!doc->Load())
        return 1;
    // Arguments run backwards here: args[2] is the document, while args[1] and args[0] go to
    // XsltTransform in that order.
    return doc->XsltTransform(CString(args.at(1).c_str()), CString(args.at(0).c_str())) ? 0 : 1;
}

int Hash(const std::vector<std::string>& args)
{
    // An empty hash string counts as failure.
    return CsHashCalculator::CalculateHashForXmlFile(HashAlgorithm::haSHA256, CString(args.at(0).c_str())).IsEmpty()
               ? 1
               : 0;
}

int Run(const std::string& name, const std::vector<std::string>& args)
{
    if (name == "load")
        return Load(args);
    if (name == "load-either")
        return LoadEither(args);
    if (name == "schema")
        return SchemaValidation(args);
    if (name == "xslt")
        return Xslt(args);
    if (name == "c14n-hash")
        return Hash(args);
    return 2;
}
} // namespace XmlOperations
