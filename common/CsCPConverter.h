// SPDX-License-Identifier: MIT
#pragma once

#include "common/CommonExport.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

// Converts narrow texts between the Windows code pages the system accepts, through UTF-16. The ANSI code page (0)
// is UTF-8 on this platform; 437, 850, 852, 1250, 1252, 28591 and 28592 are real single-byte code pages.
class COMMON_API CsCPConverter
{
public:
    // Windows code-page numbers; the values cross library boundaries and are fixed.
    enum CodePage
    {
        cpAnsi = 0,
        cpOem437 = 437,
        cpOem850 = 850,
        cpOem852 = 852,
        cpWindows1250 = 1250,
        cpWindows1252 = 1252,
        cpIso8859_1 = 28591,
        cpIso8859_2 = 28592,
        cpUtf8 = 65001
    };

    // Note the order: target, text, source. An empty text, equal code pages or an unsupported one give the text
    // unchanged; a failed conversion gives an empty text. Characters the target lacks become its replacement
    // character.
    static CString Convert(int targetCodePage, const CString& text, int sourceCodePage);
    static CString AnsiToUtf8(const CString& text);
    static CString Utf8ToAnsi(const CString& text);
    static BOOL IsSupportedCodePage(int codePage);
    // UTF-16 units the text yields, terminating zero included; 0 when it cannot be converted.
    static int WideLength(const CString& text, int codePage);
    // Fills the caller's buffer, always zero-terminated (a longer text is cut), and returns the units written,
    // the terminator included; 0 without a buffer or room, or when the conversion fails.
    static int ToWide(const CString& text, WCHAR* buffer, int units, int codePage);
    // "\u" with 1 to 4 decimal digits ("\u225" is á): the character in that code page; empty otherwise.
    static CString UnicodeEscapeToText(const CString& text, int codePage);
    // The whole length of the text is the data (zero bytes included): 65001 for UTF-8, 0 for 8-bit or ASCII
    // text, -1 for UTF-16 and binary data.
    static int DetectEncoding(const CString& bytes);
};
