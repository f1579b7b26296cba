// SPDX-License-Identifier: MIT
#include "viewer/xml/CsXmlParseError.h"

#include "viewer/xml/detail/CsXmlLib.h"

namespace CsXml
{
// Gives read access to a shared, constant error record, one field per getter. A null record is
// accepted here and shows up only at the first getter, because each getter goes through Record,
// which throws before it would follow the pointer.
CsXmlParseError::CsXmlParseError(std::shared_ptr<const detail::CsParseErrorRecord> record)
    : m_pRecord(std::move(record))
{
}

const detail::CsParseErrorRecord& CsXmlParseError::Record() const
{
    if (!m_pRecord)
    {
        detail::Throw(35, E_POINTER);
    }
    return *m_pRecord;
}

long CsXmlParseError::GetErrorCode() const
{
    return Record().errorCode;
}

CString CsXmlParseError::GetUrl() const
{
    return Record().url;
}

CString CsXmlParseError::GetReason() const
{
    return Record().reason;
}

CString CsXmlParseError::GetSrcText() const
{
    return Record().srcText;
}

long CsXmlParseError::GetLine() const
{
    return Record().line;
}

long CsXmlParseError::GetLinepos() const
{
    return Record().linepos;
}

long CsXmlParseError::GetFilepos() const
{
    return Record().filepos;
}
} // namespace CsXml
