// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/FakturonExport.h"
#include "platform/CString.h"

// An ISDOC version number main.major.minor (5.2.3, 6.0.1), as declared by the "version" attribute of a
// document's root and as served by one filler factory. Parts run from 0 to 99; the main part is at least 5
// and, with main version 5, the major part at least 1. The default is 5.1.0.
//
// A text that is not such a number (letters, an empty text, a missing or extra part, a part out of range
// such as 4.2, 5.0.1 or 100.1.0) is kept as a malformed version: it equals no real version, so no factory
// serves it, and ToString gives the text exactly as it was written, for the message that names it.
class FAKTURON_API CsISDOCVersion
{
public:
    CsISDOCVersion();
    CsISDOCVersion(unsigned int main, unsigned int major, unsigned int minor);
    explicit CsISDOCVersion(unsigned long number);
    explicit CsISDOCVersion(const CString& text);
    CsISDOCVersion(const CsISDOCVersion& other);
    ~CsISDOCVersion();

    CsISDOCVersion& operator=(const CsISDOCVersion& other);

    static unsigned int GetDefaultMainVersion() { return 5; }
    static unsigned int GetDefaultMajorSubVersion() { return 1; }
    static unsigned int GetDefaultMinorSubVersion() { return 0; }
    static unsigned int GetMaxVersionNumber() { return 99; }

    // Back to 5.1.0.
    void Clear();

    unsigned int GetMainVersion() const;
    unsigned int GetMajorSubVersion() const;
    unsigned int GetMinorSubVersion() const;
    // Each setter keeps the invariant: a value out of range gives the default part. The major part is
    // checked against the main part present at the call, so set the main part first. A malformed version
    // becomes 5.1.0 before the part is set.
    void SetMainVersion(unsigned int value);
    void SetMajorSubVersion(unsigned int value);
    void SetMinorSubVersion(unsigned int value);

    // Parses "main.major" or "main.major.minor" (blanks around the text are ignored). 1 for a version
    // number; 0 for any other text, which leaves this a malformed version holding the text.
    int FromString(const CString& text);
    // "%u.%u" plus ".%u" of a minor part that is not 0 (5.2.0 gives "5.2"); the text as written for a
    // malformed version.
    CString ToString() const;
    // main * 10000 + major * 100 + minor; 0 for a malformed version.
    unsigned long ToNumber() const;
    // 1 and the version for 50100 <= number <= 999999; otherwise 0 and 5.1.0.
    int FromNumber(unsigned long number);

    // 1 when the version came from a text that is no version number.
    int IsMalformed() const;

    // Ordered by (main, major, minor); a malformed version sorts below every real one, and two malformed
    // versions are equal only when their texts are.
    int operator==(const CsISDOCVersion& other) const;
    int operator!=(const CsISDOCVersion& other) const;
    int operator<(const CsISDOCVersion& other) const;
    int operator<=(const CsISDOCVersion& other) const;
    int operator>(const CsISDOCVersion& other) const;
    int operator>=(const CsISDOCVersion& other) const;

protected:
    void Init();

private:
    int Compare(const CsISDOCVersion& other) const;
    void LeaveMalformed();

    unsigned int m_uMainVersion = 5;
    unsigned int m_uMajorSubVersion = 1;
    unsigned int m_uMinorSubVersion = 0;
    int m_bMalformed = 0;
    CString m_strMalformedText;
};
