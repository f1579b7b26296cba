// SPDX-License-Identifier: MIT
#include "viewer/app/CsSupplementPlaceholders.h"

#include "common/CsCryptoHash.h"
#include "common/CsFileUtils.h"
#include "common/CsHashData.h"
#include "common/HashAlgorithm.h"
#include "viewer/app/CsVisibleText.h"

#include <strings.h>

namespace
{
// The position of the first occurrence of needle in text at or after start, ignoring ASCII letter case; -1 when
// there is none. The placeholders are ASCII, so a byte-wise comparison is exact.
int FindNoCase(const CString& text, const CString& needle, int start)
{
    const int length = needle.GetLength();
    for (int i = start; length > 0 && i + length <= text.GetLength(); ++i)
    {
        if (strncasecmp(text.GetString() + i, needle.GetString(), static_cast<size_t>(length)) == 0)
        {
            return i;
        }
    }
    return -1;
}
} // namespace

const CString& CsDocumentFacts::GetAt(int index) const
{
    static const CString empty;
    switch (index)
    {
    case 0:
        return m_strSenderId;
    case 1:
        return m_strSenderName;
    case 2:
        return m_strRecipientId;
    case 3:
        return m_strRecipientName;
    case 4:
        return m_strFileName;
    case 5:
        return m_strDocumentId;
    default:
        return empty;
    }
}

const CsList<CString>& GetFileNamePlaceholders()
{
    static const CsList<CString> placeholders = []()
    {
        CsList<CString> list;
        for (const char* name : {"%SENDER_IC%", "%SENDER_NAME%", "%RECIPIENT_IC%", "%RECIPIENT_NAME%",
                                 "%ISDOC_FILENAME%", "%DOCUMENT_ID%"})
        {
            list.Add(CString(name));
        }
        return list;
    }();
    return placeholders;
}

BOOL ContainsPlaceholder(const CString& pattern)
{
    const CsList<CString>& placeholders = GetFileNamePlaceholders();
    for (int i = 0; i < placeholders.GetCount(); ++i)
    {
        if (FindNoCase(pattern, placeholders.GetAt(i), 0) >= 0)
        {
            return TRUE;
        }
    }
    return FALSE;
}

CString PlaceholderValue(const CString& value)
{
    if (value.IsEmpty())
    {
        return CString(EmptyPlaceholderValue);
    }
    // Invisible characters first: a zero-width space or a direction override would make the folder's name look
    // like another value's, or like no value at all.
    CString safe = CsFileUtils::MakeValidFileName(CsVisibleText::NameForFile(value));
    for (int i = 0; i < safe.GetLength(); ++i)
    {
        if (safe[i] == '\\')
        {
            safe.SetAt(i, '_');
        }
    }
    for (int i = 0; i < safe.GetLength() && safe[i] == '.'; ++i)
    {
        safe.SetAt(i, '_');
    }
    if (safe.GetLength() > MaxPlaceholderValueBytes)
    {
        // A name over 255 bytes makes no folder on the common file systems (ext4, btrfs, XFS; NTFS and exFAT count
        // 255 UTF-16 units). The digest of the whole value keeps two values with the same start apart.
        const CString digest =
            CsCrypto::HashText(HashAlgorithm::haSHA256, value, CsHashData::tfHexLower).Left(LongValueDigestLength);
        safe = CsVisibleText::CutAtBytes(safe, MaxPlaceholderValueBytes - LongValueDigestLength - 1) + "~" + digest;
    }
    return safe;
}

CString ReplacePlaceholders(const CString& pattern, const CsDocumentFacts& facts)
{
    // One pass over the pattern: a fact is never searched for placeholders again, so a value that spells one stays
    // as it is.
    const CsList<CString>& placeholders = GetFileNamePlaceholders();
    CString result;
    int position = 0;
    while (position < pattern.GetLength())
    {
        int found = -1;
        int which = -1;
        for (int i = 0; i < placeholders.GetCount(); ++i)
        {
            const int at = FindNoCase(pattern, placeholders.GetAt(i), position);
            if (at >= 0 && (found < 0 || at < found))
            {
                found = at;
                which = i;
            }
        }
        if (found < 0)
        {
            result += pattern.Mid(position);
            break;
        }
        result += pattern.Mid(position, found - position);
        result += PlaceholderValue(facts.GetAt(which));
        position = found + placeholders.GetAt(which).GetLength();
    }
    return result;
}

CString CutAtFirstPlaceholder(const CString& pattern)
{
    const CsList<CString>& placeholders = GetFileNamePlaceholders();
    int first = -1;
    for (int i = 0; i < placeholders.GetCount(); ++i)
    {
        const int at = FindNoCase(pattern, placeholders.GetAt(i), 0);
        if (at >= 0 && (first < 0 || at < first))
        {
            first = at;
        }
    }
    return first < 0 ? pattern : pattern.Left(first);
}
