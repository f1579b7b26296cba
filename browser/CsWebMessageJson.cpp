// SPDX-License-Identifier: MIT
#include "browser/CsWebMessageJson.h"

#include "common/CsCPConverter.h"

#include <Poco/JSON/Object.h>

#include <sstream>

CString CsWebMessageJson::Build(const std::map<CString, CString>& pairs)
{
    // Without the key-order option POCO keeps the members in a map sorted by name.
    Poco::JSON::Object object;
    for (const auto& [name, value] : pairs)
    {
        const CString utf8 = CsCPConverter::Convert(CsCPConverter::cpUtf8, value, CsCPConverter::cpAnsi);
        object.set(name.Str(), utf8.Str());
    }
    std::ostringstream text;
    object.stringify(text, 0);
    return CString(text.str());
}
