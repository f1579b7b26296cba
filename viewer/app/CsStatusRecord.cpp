// SPDX-License-Identifier: MIT
#include "viewer/app/CsStatusRecord.h"

#include "viewer/app/ReaderResources.h"

// Turns status records into HTML rows: the type picks a row text from the string table, and the
// record's text is escaped before it is put in. An int outside 1 to 3, such as 7, gets the trace
// row.
CString CsStatusRecord::GetRowTemplate() const
{
    switch (m_iType)
    {
    case Error:
        return LoadResString(ReaderText::StatusRowError);
    case Warning:
        return LoadResString(ReaderText::StatusRowWarning);
    case Info:
        return LoadResString(ReaderText::StatusRowInfo);
    default:
        return LoadResString(ReaderText::StatusRowTrace);
    }
}

CString CsStatusRecord::FormatRow() const
{
    // Records carry file names and messages from documents: they are text, never markup.
    CString row = GetRowTemplate();
    // Escaping covers the record's text alone; done after the insertion, it would also turn the
    // row's own markup into visible text.
    row.Replace("%s", HtmlEscape(m_strText).GetString());
    return row;
}

// Adds behind the records already held, in order; the success flag and the reason stay as they
// were.
void CsReaderResult::Append(const CsStatusRecords& records)
{
    for (int i = 0; i < records.GetCount(); ++i)
    {
        m_lstRecords.Add(records.GetAt(i));
    }
}

// One pass over the source, so the "&" of an entity just written is not escaped again. Escape a
// text once only: "&lt;" passed in comes out as "&amp;lt;".
CString HtmlEscape(const CString& text)
{
    std::string out;
    out.reserve(static_cast<std::size_t>(text.GetLength()) + 16);
    for (const char c : text.Str())
    {
        switch (c)
        {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return CString(out.c_str(), static_cast<int>(out.size()));
}
