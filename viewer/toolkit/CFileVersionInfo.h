// SPDX-License-Identifier: MIT
#pragma once

#include "platform/CString.h"
#include "platform/WinTypes.h"

#include <ctime>

// The version data of a module. Programs here carry no version resource: the program's own module answers with
// the build's version constants (one version number, set in the build) and its copyright; any other file has
// no version data and gives FALSE with every text empty.
class CFileVersionInfo
{
public:
    CFileVersionInfo();
    virtual ~CFileVersionInfo();
    virtual void Reset();

    // TRUE only for the running program's own file.
    BOOL Create(const CString& path);
    // null: the program.
    BOOL CreateFromModule(const void* module);

    // Part 0 the last number ... 3 the major number; 0 for any other part.
    WORD GetFileVersion(int part) const;
    WORD GetProductVersion(int part) const;
    const CString& GetCompanyName() const { return m_strCompanyName; }
    const CString& GetFileDescription() const { return m_strFileDescription; }
    const CString& GetFileVersionText() const { return m_strFileVersion; }
    const CString& GetInternalName() const { return m_strInternalName; }
    const CString& GetLegalCopyright() const { return m_strLegalCopyright; }
    const CString& GetOriginalFileName() const { return m_strOriginalFileName; }
    const CString& GetProductName() const { return m_strProductName; }
    const CString& GetProductVersionText() const { return m_strProductVersion; }
    const CString& GetComments() const { return m_strComments; }
    const CString& GetLegalTrademarks() const { return m_strLegalTrademarks; }
    const CString& GetPrivateBuild() const { return m_strPrivateBuild; }
    const CString& GetSpecialBuild() const { return m_strSpecialBuild; }
    // The build has no file date: 0.
    time_t GetFileDate() const { return 0; }

private:
    WORD m_wVersion[4] = {0, 0, 0, 0};
    CString m_strCompanyName;
    CString m_strFileDescription;
    CString m_strFileVersion;
    CString m_strInternalName;
    CString m_strLegalCopyright;
    CString m_strOriginalFileName;
    CString m_strProductName;
    CString m_strProductVersion;
    CString m_strComments;
    CString m_strLegalTrademarks;
    CString m_strPrivateBuild;
    CString m_strSpecialBuild;
};
