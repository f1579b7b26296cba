// SPDX-License-Identifier: MIT
#pragma once

#include "common/CsCertInfo.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"
#include "viewer/app/CsStatusRecord.h"
#include "xml/CsXmlDocPtr.h"

#include <memory>

class CsReaderSettings;

// The viewer's reader: at most one opened ISDOC document with its path, package flag, signature state and
// business-validation flag, and the status records its operations produce. The application owns one for the open
// document; every invoice pane owns a second one for its rendering.
class CsLectorix
{
public:
    explicit CsLectorix(std::shared_ptr<CsReaderSettings> settings);
    CsLectorix(const CsLectorix&) = delete;
    CsLectorix& operator=(const CsLectorix&) = delete;
    virtual ~CsLectorix();

    // Drops the document and the attachment copy; the path stays.
    void Reset();
    void Close();
    // Reads and checks the file. Success with no records, or failure with the records that say why (schema errors
    // with their lines, a file that is no ISDOC document, an unsupported version).
    CsReaderResult Open(const CString& path);
    // Shares the document another reader has loaded, without reading the file again; FALSE when that reader holds
    // nothing.
    BOOL ShareDocument(const CsLectorix& other);
    // The signature state (values of CsSignatureValidationResult), -1 when nothing is loaded; stored as well.
    int VerifySignature();
    CsReaderResult ValidateBusinessRules();

    BOOL IsLoaded() const;
    BOOL IsPackage() const { return IsLoaded() && m_iPackage != 0; }
    int GetSignatureState() const { return m_iSignatureState; }
    int IsValid() const { return m_iValid; }
    int GetSelectedSupplement() const { return m_iSelectedSupplement; }
    CString GetLocalCurrencyCode() const;
    BOOL IsLocalCurrencyEur() const { return GetLocalCurrencyCode() == "EUR"; }
    const CString& GetDisplayPath() const { return m_strPath; }

    // The document transformed by the settings' report template, written to the file; FALSE when nothing is loaded
    // or the file cannot be written.
    BOOL WriteHtml(const CString& path) const;
    // The rendered page as text; empty when nothing is loaded or the template gives nothing.
    CString RenderHtml() const;
    // The page that shows the document's XML text, escaped and highlighted by this program; empty when nothing is
    // loaded.
    CString BuildSourcePage() const;

    // The certificate embedded in the signature of the signed document itself (the main document of a package,
    // not the package file), with its chain check done; a cleared record when nothing is loaded or there is none.
    CsCertInfo GetSignatureCertInfo() const;
    // Hands the document's path to the accounting system (CsAccountingHandOver) when a document is loaded; the
    // opener's result is not checked.
    void OpenInAccounting() const;

private:
    void ClearDocument();

    CsXmlDocPtr m_pSource;
    int m_iPackage = 0;
    CString m_strPath;
    CString m_strSupplementTemp;
    int m_iSelectedSupplement = -1;
    int m_iSignatureState = -1;
    int m_iValid = 0;
    std::shared_ptr<CsReaderSettings> m_pSettings;
};
