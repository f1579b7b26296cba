// SPDX-License-Identifier: MIT
#pragma once

#include "platform/CString.h"

#include <memory>

namespace CsXml
{
namespace detail
{
struct CsParseErrorRecord;
}

// One parse or validation error: reason, line and position (both from 1), byte offset in the input
// and the text of the line. An error code of 0 means there was no error.
class CsXmlParseError
{
public:
    explicit CsXmlParseError(std::shared_ptr<const detail::CsParseErrorRecord> record);
    virtual ~CsXmlParseError() = default;

    long GetErrorCode() const;
    CString GetUrl() const;
    CString GetReason() const;
    CString GetSrcText() const;
    long GetLine() const;
    long GetLinepos() const;
    long GetFilepos() const;

private:
    // Code 35 for an object without a record.
    const detail::CsParseErrorRecord& Record() const;

    std::shared_ptr<const detail::CsParseErrorRecord> m_pRecord;
};
} // namespace CsXml
