// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/FakturonExport.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

// GUID texts of the document library: the invoice's UUID and the identifiers of its parts. The text
// forms are "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" (36 characters, capital hexadecimal digits) and the
// same without hyphens (32 characters). Nothing here throws.

FAKTURON_API CString FormatGuid(const GUID& guid);
FAKTURON_API CString FormatGuidWithoutHyphens(const GUID& guid);
// A new random GUID (libuuid), formatted.
FAKTURON_API CString NewGuidText();
FAKTURON_API CString NewGuidTextWithoutHyphens();
FAKTURON_API CString EmptyGuidText();
FAKTURON_API CString EmptyGuidTextWithoutHyphens();
FAKTURON_API int IsNullGuid(const GUID& guid);
// TRUE for 32 hexadecimal digits, or 36 characters with hyphens at the 9th, 14th, 19th and 24th place and
// hexadecimal digits elsewhere; letters of either case.
FAKTURON_API int IsGuidText(const CString& text);
// FALSE, and guid unchanged, unless IsGuidText.
FAKTURON_API int ParseGuidText(const CString& text, GUID& guid);
FAKTURON_API int IsNullGuidText(const CString& text);
// The value of a hexadecimal text, the last digit weighing 1; digits beyond the width wrap. FALSE for an
// empty text or one with a character other than a hexadecimal digit.
FAKTURON_API int HexToByte(const CString& text, BYTE& value);
FAKTURON_API int HexToWord(const CString& text, WORD& value);
// The first nine digits of the form without hyphens, A to F replaced by 0 to 5: a short numeric code.
FAKTURON_API CString GuidToShortCode(const GUID& guid);
// The path without its extension, then "." and the new extension.
FAKTURON_API CString ChangeExtension(const CString& path, const CString& extension);
