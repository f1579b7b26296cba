// SPDX-License-Identifier: MIT
#include "isdoc/model/CsISDOCVersion.h"

#include <charconv>
#include <string_view>
#include <vector>

namespace
{
// One part of a version text: decimal digits only, at most 99 (leading zeros allowed). Anything else is no part.
bool ParsePart(std::string_view text, unsigned int& value)
{
    // The empty test catches the missing parts of "5..1" or "5.1."; the digit test refuses signs
    // and inner blanks.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
    {
        return false;
    }
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars leaves value unwritten when the digits overflow an unsigned int, so ec is tested
    // before value is read. "007" passes as 7, "100" fails the range test.
    return ec == std::errc() && ptr == end && value <= CsISDOCVersion::GetMaxVersionNumber();
}
} // namespace

CsISDOCVersion::CsISDOCVersion() = default;

CsISDOCVersion::CsISDOCVersion(unsigned int main, unsigned int major, unsigned int minor)
{
    // The main part goes first because the major part is checked against it: 6.0.1 keeps its 0
    // only when the main part is already 6, while against the default 5 it would become 1.
    SetMainVersion(main);
    SetMajorSubVersion(major);
    SetMinorSubVersion(minor);
}

CsISDOCVersion::CsISDOCVersion(unsigned long number)
{
    // The result is dropped: a number out of range leaves 5.1.0 with no sign of failure.
    FromNumber(number);
}

CsISDOCVersion::CsISDOCVersion(const CString& text)
{
    // The result is dropped here too, but a caller can still ask IsMalformed.
    FromString(text);
}

CsISDOCVersion::CsISDOCVersion(const CsISDOCVersion& other) = default;

CsISDOCVersion::~CsISDOCVersion() = default;

CsISDOCVersion& CsISDOCVersion::operator=(const CsISDOCVersion& other) = default;

void CsISDOCVersion::Init()
{
    // The fields are written directly because the setters call LeaveMalformed, which would call
    // Init again without end while the flag is still set.
    m_uMainVersion = GetDefaultMainVersion();
    m_uMajorSubVersion = GetDefaultMajorSubVersion();
    m_uMinorSubVersion = GetDefaultMinorSubVersion();
    m_bMalformed = 0;
    m_strMalformedText.Empty();
}

void CsISDOCVersion::Clear()
{
    Init();
}

void CsISDOCVersion::LeaveMalformed()
{
    // A malformed version has all parts 0. Setting just one of them would give something like
    // 0.0.3, which breaks the range rule, so the other parts first return to their defaults.
    if (m_bMalformed)
    {
        Init();
    }
}

unsigned int CsISDOCVersion::GetMainVersion() const
{
    return m_uMainVersion;
}

unsigned int CsISDOCVersion::GetMajorSubVersion() const
{
    return m_uMajorSubVersion;
}

unsigned int CsISDOCVersion::GetMinorSubVersion() const
{
    return m_uMinorSubVersion;
}

void CsISDOCVersion::SetMainVersion(unsigned int value)
{
    LeaveMalformed();
    m_uMainVersion =
        value >= GetDefaultMainVersion() && value <= GetMaxVersionNumber() ? value : GetDefaultMainVersion();
}

void CsISDOCVersion::SetMajorSubVersion(unsigned int value)
{
    LeaveMalformed();
    // Major part 0 is allowed from main version 6 on; with main version 5 it becomes 1.
    const bool allowed = value <= GetMaxVersionNumber() && (m_uMainVersion > 5 || (m_uMainVersion == 5 && value >= 1));
    m_uMajorSubVersion = allowed ? value : GetDefaultMajorSubVersion();
}

void CsISDOCVersion::SetMinorSubVersion(unsigned int value)
{
    LeaveMalformed();
    m_uMinorSubVersion = value <= GetMaxVersionNumber() ? value : GetDefaultMinorSubVersion();
}

// A text is taken only when every part is a number the setters keep as it is: clamping "4.2" to 5.2 or
// "100.1.0" to 5.1 would turn a document of no known version into one that a factory serves.
int CsISDOCVersion::FromString(const CString& text)
{
    // Only a copy is trimmed, so that a malformed version can keep the text with its blanks.
    CString trimmed = text;
    trimmed.Trim(" \t\r\n");
    // The pieces below point into trimmed, which must therefore stay unchanged until they are
    // parsed.
    const std::string_view view(trimmed.GetString(), static_cast<std::size_t>(trimmed.GetLength()));

    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (true)
    {
        const std::size_t dot = view.find('.', start);
        // The piece after the last dot is pushed as well, even when empty: "5.2" gives two pieces,
        // "5.2." three, and an empty text gives one empty piece.
        pieces.push_back(view.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos)
        {
            break;
        }
        start = dot + 1;
    }

    // A text of two parts leaves the third at 0, so "5.2" means 5.2.0.
    unsigned int parts[3] = {0, 0, 0};
    // This count also keeps the index into parts below 3, as the loop does not run for longer
    // texts.
    bool wellFormed = pieces.size() == 2 || pieces.size() == 3;
    for (std::size_t i = 0; wellFormed && i < pieces.size(); ++i)
    {
        wellFormed = ParsePart(pieces[i], parts[i]);
    }
    if (wellFormed)
    {
        // The setters serve as the range check: "5.0.1" builds the candidate 5.1.1, whose major
        // part differs from the parsed 0, so the text is refused.
        const CsISDOCVersion candidate(parts[0], parts[1], parts[2]);
        wellFormed = candidate.m_uMainVersion == parts[0] && candidate.m_uMajorSubVersion == parts[1] &&
                     candidate.m_uMinorSubVersion == parts[2];
    }
    if (!wellFormed)
    {
        // Zero parts make ToNumber give 0, which lies below the smallest real number, 50100.
        m_uMainVersion = 0;
        m_uMajorSubVersion = 0;
        m_uMinorSubVersion = 0;
        m_bMalformed = 1;
        m_strMalformedText = text;
        return 0;
    }
    // Clears the malformed flag and the old text before the new parts are set, main part first.
    Init();
    SetMainVersion(parts[0]);
    SetMajorSubVersion(parts[1]);
    SetMinorSubVersion(parts[2]);
    return 1;
}

CString CsISDOCVersion::ToString() const
{
    if (m_bMalformed)
    {
        return m_strMalformedText;
    }
    CString minor;
    if (m_uMinorSubVersion != 0)
    {
        minor.Format(".%u", m_uMinorSubVersion);
    }
    CString text;
    text.Format("%u.%u%s", m_uMainVersion, m_uMajorSubVersion, minor.GetString());
    return text;
}

unsigned long CsISDOCVersion::ToNumber() const
{
    // Each part is at most 99 and so fits two decimal digits: 5.2.3 gives 50203. Comparing these
    // numbers therefore orders versions by main, then major, then minor part.
    return static_cast<unsigned long>(m_uMainVersion) * 10000UL + m_uMajorSubVersion * 100UL + m_uMinorSubVersion;
}

int CsISDOCVersion::FromNumber(unsigned long number)
{
    Init();
    // The limits are 5.1.0 and 99.99.99. Each number between them splits into parts that the
    // setters accept: 60001 gives 6, 0 and 1.
    if (number < 50100UL || number > 999999UL)
    {
        return 0;
    }
    SetMainVersion(static_cast<unsigned int>(number / 10000UL));
    SetMajorSubVersion(static_cast<unsigned int>((number % 10000UL) / 100UL));
    SetMinorSubVersion(static_cast<unsigned int>(number % 100UL));
    return 1;
}

int CsISDOCVersion::IsMalformed() const
{
    return m_bMalformed;
}

int CsISDOCVersion::Compare(const CsISDOCVersion& other) const
{
    // The flag is only ever 0 or 1, so unequal values mean that exactly one side is malformed.
    if (m_bMalformed != other.m_bMalformed)
    {
        return m_bMalformed ? -1 : 1;
    }
    if (m_bMalformed)
    {
        // The text order is reduced to -1, 0 or 1, the same results as for real versions.
        const int order = m_strMalformedText.Compare(other.m_strMalformedText);
        return order < 0 ? -1 : (order > 0 ? 1 : 0);
    }
    const unsigned long mine = ToNumber();
    const unsigned long theirs = other.ToNumber();
    return mine < theirs ? -1 : (mine > theirs ? 1 : 0);
}

int CsISDOCVersion::operator==(const CsISDOCVersion& other) const
{
    // All six operators rest on Compare, so they cannot disagree with each other.
    return Compare(other) == 0;
}

int CsISDOCVersion::operator!=(const CsISDOCVersion& other) const
{
    return Compare(other) != 0;
}

int CsISDOCVersion::operator<(const CsISDOCVersion& other) const
{
    return Compare(other) < 0;
}

int CsISDOCVersion::operator<=(const CsISDOCVersion& other) const
{
    return Compare(other) <= 0;
}

int CsISDOCVersion::operator>(const CsISDOCVersion& other) const
{
    return Compare(other) > 0;
}

int CsISDOCVersion::operator>=(const CsISDOCVersion& other) const
{
    return Compare(other) >= 0;
}
