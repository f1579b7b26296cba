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
// The name an empty value gets: a value that names nothing would merge its folder with the one above it, and every
// document without the value would write there.
constexpr const char* EmptyPlaceholderValue = "_";
// The longest value in bytes, kept under the 255 bytes of a file name on the common file systems so that a pattern
// may still add to it; a longer value is cut on a character boundary and ends in "~" and the first
// LongValueDigestLength hexadecimal digits of the SHA-256 of the whole value.
constexpr int MaxPlaceholderValueBytes = 200;
constexpr int LongValueDigestLength = 8;
// A document value as one folder name: "/", "\", "?<>\"|:*", controls and every other invisible character
// (CsVisibleText::NameForFile) become "_", and leading dots become "_", so that the value never climbs out of the
// pattern's folder, never names "." or "..", never makes a hidden folder, and never looks like another value; empty
// gives EmptyPlaceholderValue, and a value longer than MaxPlaceholderValueBytes is cut and marked as above.
CString PlaceholderValue(const CString& value);
