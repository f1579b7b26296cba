// SPDX-License-Identifier: MIT
#pragma once

#include "platform/CString.h"

#include <exception>

class CException;

// The user's words for failures that are not the document's: the system's reason for an error number, and what an
// exception that cut an operation short means. An exception's own text is English, meant for developers: it goes
// to standard error, never to the user.
class CsFailureTexts
{
public:
    // The system's text for the error number (the C library's, which the program's language switch translates where
    // the system has the language); EIO's for 0.
    static CString SystemReason(int error);
    // Lack of memory, a file or an operation the system refused (with its reason), a document the XML layer refused
    // (with the refusal's reason), else an error of the program.
    static CString OfException(const CException& exception);
    static CString OfException(const std::exception& exception);
    // An exception of no known type.
    static CString OfUnknownException();
};
