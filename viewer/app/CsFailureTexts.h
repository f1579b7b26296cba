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
    // Why the system would refuse a new file at target, as its error number: a folder the user may not write to
    // (EACCES), a read-only disk, a target that is a folder; 0 when the system names nothing. Tried with a file of no
    // name in the target's folder (one made and removed at once where the file system has none).
    static int NewFileRefusal(const CString& target);
    // The same said as the system's refusal ("Systém operaci nedovolil: ..."); empty when the system names nothing.
    static CString NewFileReason(const CString& target);
    // Lack of memory, a file or an operation the system refused (with its reason), a document the XML layer refused
    // (with the refusal's reason), else an error of the program.
    static CString OfException(const CException& exception);
    static CString OfException(const std::exception& exception);
    // An exception of no known type.
    static CString OfUnknownException();
    // Writes a text meant for developers (English, never the user's) to standard error; nothing for an empty one.
    static void TellDevelopers(const CString& text);
};
