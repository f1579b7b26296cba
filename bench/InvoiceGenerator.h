// SPDX-License-Identifier: MIT
#pragma once

#include <string>

// Builds large, schema-valid ISDOC invoices for the benchmarks, deterministically.
namespace InvoiceGenerator
{
// An ISDOC 6.0.2 invoice (DocumentType 1) in UTF-8 with lineCount invoice lines, Czech texts, both
// parties, payment means, a tax total per rate and a legal monetary total that add up exactly.
// A line count under one gives one line. About 700 bytes per line: 10,000 lines give roughly 7 MB.
std::string Make602(int lineCount);
}
