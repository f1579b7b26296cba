// SPDX-License-Identifier: MIT
#pragma once

#include "common/CsList.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

// The facts of the open invoice that replace the placeholders of the attachments folder pattern, in the order of
// the placeholders: the supplier's and the customer's accounting party (id, name), the document's file name and the
// invoice's id. All empty when nothing is loaded.
struct CsDocumentFacts
{
    CString m_strSenderId;
    CString m_strSenderName;
    CString m_strRecipientId;
    CString m_strRecipientName;
    CString m_strFileName;
    CString m_strDocumentId;

    // The fact of the placeholder at index (0 to 5); empty for any other index.
    const CString& GetAt(int index) const;
};

// "%SENDER_IC%", "%SENDER_NAME%", "%RECIPIENT_IC%", "%RECIPIENT_NAME%", "%ISDOC_FILENAME%", "%DOCUMENT_ID%".
const CsList<CString>& GetFileNamePlaceholders();
// TRUE when any placeholder occurs in the pattern, in any letter case.
BOOL ContainsPlaceholder(const CString& pattern);
// Every placeholder, in any letter case, replaced by its fact made into one safe folder name (PlaceholderValue).
CString ReplacePlaceholders(const CString& pattern, const CsDocumentFacts& facts);
// The pattern cut before the earliest placeholder it holds (any letter case), or the pattern itself.
CString CutAtFirstPlaceholder(const CString& pattern);
// A document value as one folder name: "/", "\", control characters and "?<>\"|:*" become "_", and leading dots
// become "_", so that the value never climbs out of the pattern's folder, never names "." or "..", and never makes
// a hidden folder.
CString PlaceholderValue(const CString& value);
