// SPDX-License-Identifier: MIT
#include "viewer/app/CsLectorix.h"

#include "common/CsFileUtils.h"
#include "platform/CException.h"
#include "viewer/app/CsAccountingHandOver.h"
#include "viewer/app/CsReaderSettings.h"
#include "viewer/app/CsSourcePage.h"
#include "viewer/app/CsTempFolder.h"
#include "viewer/app/ReaderResources.h"
#include "xml/CsLibXml2Layer.h"
#include "xml/CsXmlDoc.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string_view>

namespace
{
constexpr const char* Isdoc5Namespace = "http://isdoc.cz/namespace/invoice";
constexpr const char* Isdoc6Namespace = "http://isdoc.cz/namespace/2013";
const char* const SupportedVersions[] = {"5.1.0", "5.2.0", "5.2.1", "5.2.2", "5.2.3",
                                         "5.3.0", "5.3.1", "6.0.1", "6.0.2"};

// "5.2" and "5.2.0" name one version; an empty or unusable text is 5.1.0.
CString NormaliseVersion(const CString& text)
{
    unsigned parts[3] = {0, 0, 0};
    int count = 0;
    const char* p = text.GetString();
    while (count < 3 && *p >= '0' && *p <= '9')
    {
        unsigned value = 0;
        while (*p >= '0' && *p <= '9' && value < 100)
        {
            value = value * 10 + static_cast<unsigned>(*p++ - '0');
        }
        parts[count++] = value;
        if (*p != '.')
        {
            break;
        }
        ++p;
    }
    if (count < 2 || *p != '\0')
    {
        return "5.1.0";
    }
    CString version;
    version.Format("%u.%u.%u", parts[0], parts[1], parts[2]);
    return version;
}

BOOL IsSupportedVersion(const CString& version)
{
    for (const char* supported : SupportedVersions)
    {
        if (version == supported)
        {
            return TRUE;
        }
    }
    return FALSE;
}

BOOL WriteWholeFile(const CString& path, std::string_view bytes)
{
    const int fd = open(path.GetString(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
    {
        return FALSE;
    }
    bool ok = true;
    for (std::size_t written = 0; ok && written < bytes.size();)
    {
        const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        ok = n > 0;
        written += ok ? static_cast<std::size_t>(n) : 0;
    }
    ok = close(fd) == 0 && ok;
    return ok ? TRUE : FALSE;
}
} // namespace

CsLectorix::CsLectorix(std::shared_ptr<CsReaderSettings> settings)
    : m_pSource(static_cast<CsXmlDoc*>(nullptr)), m_pSettings(std::move(settings))
{
}

CsLectorix::~CsLectorix()
{
    Reset();
}

void CsLectorix::Reset()
{
    m_iPackage = 0;
    m_iSignatureState = -1;
    m_iValid = 0;
    m_iSelectedSupplement = -1;
    m_pSource = static_cast<CsXmlDoc*>(nullptr);
    if (!m_strSupplementTemp.IsEmpty())
    {
        CsTempFolder::DeleteFile(m_strSupplementTemp);
        m_strSupplementTemp.Empty();
    }
}

void CsLectorix::ClearDocument()
{
    m_iPackage = 0;
    m_pSource = static_cast<CsXmlDoc*>(nullptr);
    m_iSelectedSupplement = -1;
    m_iValid = 0;
}

void CsLectorix::Close()
{
    Reset();
    ClearDocument();
}

BOOL CsLectorix::IsLoaded() const
{
    return m_pSource.Ptr() != nullptr ? TRUE : FALSE;
}

CsReaderResult CsLectorix::Open(const CString& path)
{
    Reset();
    CsReaderResult result(0);
    if (CsFileUtils::HasExtension(path, "isdocx"))
    {
        // Packages are read by the document library's package reader.
        result.AddRecord(CsStatusRecord::Error, LoadResString(ReaderText::NotRecognised));
        return result;
    }
    CsXmlDocPtr doc(new CsXmlDoc(path));
    try
    {
        if (!doc->Load())
        {
            result.AddRecord(CsStatusRecord::Error, LoadResString(ReaderText::NotRecognised));
            return result;
        }
        doc->SetSelectionNamespace(CString("xmlns:i5=") + Isdoc5Namespace + " xmlns:i6=" + Isdoc6Namespace);
        const CsXmlNodePtr root = doc->GetDocumentRootElement();
        CString rootName = root.Ptr() != nullptr ? root->GetNodeName() : CString();
        rootName = rootName.Mid(rootName.Find(':') + 1);
        const BOOL isInvoice = rootName == "Invoice";
        CsNullable<int> type = doc->GetInt("/i5:Invoice/i5:DocumentType");
        if (!type.HasValue())
        {
            type = doc->GetInt("/i6:Invoice/i6:DocumentType");
        }
        if (!isInvoice || !type.HasValue())
        {
            result.AddRecord(CsStatusRecord::Error, LoadResString(ReaderText::NotRecognised));
            return result;
        }
        const CString version = NormaliseVersion(doc->GetText("/*/@version").GetValue());
        if (!IsSupportedVersion(version) || type.GetValue() < 1 || type.GetValue() > 6)
        {
            CString message;
            message.Format(LoadResString(ReaderText::UnsupportedVersion).GetString(), version.GetString());
            result.AddRecord(CsStatusRecord::Error, message);
            return result;
        }
    }
    catch (CException* e)
    {
        e->Delete();
        result.AddRecord(CsStatusRecord::Error, LoadResString(ReaderText::NotRecognised));
        return result;
    }
    m_pSource = doc;
    m_strPath = path;
    m_iPackage = 0;
    result.SetOk(1);
    return result;
}

BOOL CsLectorix::ShareDocument(const CsLectorix& other)
{
    Reset();
    if (!other.IsLoaded())
    {
        return FALSE;
    }
    m_pSource = other.m_pSource;
    m_iPackage = other.m_iPackage;
    m_strPath = other.m_strPath;
    m_iSignatureState = other.m_iSignatureState;
    m_iValid = other.m_iValid;
    return TRUE;
}

int CsLectorix::VerifySignature()
{
    // The signature check comes with the document library's factory; until a document is checked it has none.
    m_iSignatureState = IsLoaded() ? 0 : -1;
    return m_iSignatureState;
}

CsReaderResult CsLectorix::ValidateBusinessRules()
{
    m_iValid = 1;
    return CsReaderResult(1);
}

CString CsLectorix::GetLocalCurrencyCode() const
{
    if (!IsLoaded())
    {
        return CString();
    }
    CsNullable<CString> code = m_pSource->GetText("/i5:Invoice/i5:LocalCurrencyCode");
    if (!code.HasValue())
    {
        code = m_pSource->GetText("/i6:Invoice/i6:LocalCurrencyCode");
    }
    return code.GetValue();
}

CString CsLectorix::RenderHtml() const
{
    if (!IsLoaded() || !m_pSettings)
    {
        return CString();
    }
    m_pSource->SetConvertCodePage(0);
    m_pSource->SetIndent(0);
    // The language and currency templates import one core template from a sibling folder.
    CsLibXml2Layer::AddStylesheetRoot(CsReaderSettings::ProgramFolder());
    return m_pSource->XsltTransform(m_pSettings->GetReportTemplate());
}

BOOL CsLectorix::WriteHtml(const CString& path) const
{
    if (!IsLoaded())
    {
        return FALSE;
    }
    const CString html = RenderHtml();
    return WriteWholeFile(path, html.Str());
}

CString CsLectorix::BuildSourcePage() const
{
    if (!IsLoaded())
    {
        return CString();
    }
    m_pSource->SetConvertCodePage(0);
    m_pSource->SetIndent(1);
    CString xml = m_pSource->XsltTransform(CsReaderSettings::CopyXslPath());
    if (xml.IsEmpty())
    {
        m_pSource->SaveToString(xml);
    }
    return CsSourcePage::Build(xml);
}

CsCertInfo CsLectorix::GetSignatureCertInfo() const
{
    if (!IsLoaded())
    {
        return CsCertInfo();
    }
    return m_pSource->GetX509CertInfo();
}

void CsLectorix::OpenInAccounting() const
{
    if (IsLoaded())
    {
        CsAccountingHandOver::Launch(GetDisplayPath());
    }
}
