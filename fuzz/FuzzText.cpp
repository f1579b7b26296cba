// SPDX-License-Identifier: MIT
// The common library's parsers of text that comes from documents: the first byte chooses the parser, the
// rest is its input.
#include "common/CsBase64.h"
#include "common/CsCPConverter.h"
#include "common/CsDateTime.h"
#include "common/CsEncodingDetector.h"
#include "common/Decimal.h"
#include "platform/CException.h"

#include <cstddef>
#include <cstdint>

namespace
{
// Runs one library parser per input and discards its results, so what a run shows is whether the
// parser crashes or hangs. The entry point bounds the size, splits off the first byte and hands
// Run the rest in two forms: a CString for the text parsers and the raw bytes for the encoding
// detector. A CException ends the input as an ordinary rejection.
const int kCodePages[] = {0, 437, 850, 852, 1250, 28591, 28592, 65001};

void Run(uint8_t choice, const CString& text, const uint8_t* bytes, size_t size)
{
    // The remainder is 0 to 5, and 5 lands in the default branch; a byte of 13 gives 1, the
    // Decimal parser.
    switch (choice % 6)
    {
    case 0:
        CsBase64::DecodeToVector(text);
        break;
    case 1: {
        Decimal value;
        value.Parse(text);
        break;
    }
    case 2: {
        COleDateTime date;
        COleDateTimeSpan zone;
        CsDateTime::ParseXmlDateTime(text, date, zone);
        CsDateTime::ParseIso(text);
        CsDateTime::Parse(text, "dd.mm.yyyy");
        break;
    }
    case 3:
        CsDateTime::ParseWithFormat(text, "%Y-%m-%d");
        break;
    case 4: {
        // The text's length picks the code page, and 8 must equal the number of entries in
        // kCodePages. A text of 10 bytes gives index 2, code page 850.
        const int from = kCodePages[size % 8];
        CsCPConverter::Convert(CsCPConverter::cpUtf8, text, from);
        CsCPConverter::Convert(1250, text, CsCPConverter::cpUtf8);
        break;
    }
    default: {
        CsEncodingDetector detector;
        detector.Detect(bytes, static_cast<UINT>(size));
        break;
    }
    }
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The code below reads data[0] and subtracts 1 from the size, so it needs at least one byte.
    if (size == 0 || size > 64 * 1024)
    {
        return 0;
    }
    const CString text(reinterpret_cast<const char*>(data + 1), static_cast<int>(size - 1));
    try
    {
        Run(data[0], text, data + 1, size - 1);
    }
    catch (CException* e)
    {
        e->Delete();
    }
    return 0;
}
