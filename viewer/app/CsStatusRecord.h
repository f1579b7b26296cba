// SPDX-License-Identifier: MIT
#pragma once

#include "common/CsList.h"
#include "platform/CString.h"

// One line of the status page: a type (1 information, 2 warning, 3 error, anything else a trace line) and its text.
// The text is plain text: the page escapes it.
class CsStatusRecord
{
public:
    enum Type
    {
        Trace = 0,
        Info = 1,
        Warning = 2,
        Error = 3,
    };

    CsStatusRecord() = default;
    CsStatusRecord(int type, const CString& text) : m_iType(type), m_strText(text) {}
    CsStatusRecord(const CsStatusRecord&) = default;
    CsStatusRecord& operator=(const CsStatusRecord&) = default;
    virtual ~CsStatusRecord() = default;

    int GetType() const { return m_iType; }
    const CString& GetText() const { return m_strText; }
    // The row text of the record's type, from the string table.
    CString GetRowTemplate() const;
    // The row with the text HTML-escaped.
    CString FormatRow() const;

private:
    int m_iType = Info;
    CString m_strText;
};

using CsStatusRecords = CsList<CsStatusRecord>;

// The result of a reader operation: a success flag and the status records it produced.
class CsReaderResult
{
public:
    explicit CsReaderResult(int success = 0) : m_iSuccess(success) {}

    void AddRecord(int type, const CString& text) { m_lstRecords.Add(CsStatusRecord(type, text)); }
    void Append(const CsStatusRecords& records);
    CsStatusRecords GetRecords() const { return m_lstRecords; }
    BOOL IsOk() const { return m_iSuccess != 0 ? TRUE : FALSE; }
    void SetOk(int success) { m_iSuccess = success; }
    // Why a failed operation failed, for the first box the user reads, where no box has said it yet; one reason a
    // line. Empty when there is none to add, or a box of the operation gave it already.
    const CString& GetReason() const { return m_strReason; }
    void SetReason(const CString& reason) { m_strReason = reason; }

private:
    int m_iSuccess;
    CsStatusRecords m_lstRecords;
    CString m_strReason;
};

// HTML escaping of document and message texts for our pages: "&", "<", ">", '"' and "'" become entities.
CString HtmlEscape(const CString& text);
