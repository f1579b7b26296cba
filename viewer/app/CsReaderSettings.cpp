// SPDX-License-Identifier: MIT
#include "viewer/app/CsReaderSettings.h"

#include "common/CsFileUtils.h"
#include "viewer/app/CsIniFile.h"

#include <cstdlib>
#include <mutex>

namespace
{
// Holds the viewer's paths, keeps three of them in an INI section and builds their defaults from
// two roots, the settings folder and the program folder. The constructor fills every path, so an
// object can be used before Load; the report template is not stored but chosen by
// SelectReportTemplate. Paths are worked out when asked for, so SetProgramFolder affects later
// results and not the templates an object already holds. The lock covers the folder override
// alone, not the members of a shared object.
constexpr const char* Section = "PATHS";
constexpr const char* KeyDocumentStorage = "DocumentStorage";
constexpr const char* KeySupplementStorage = "SupplementStorage";
constexpr const char* KeyDetailTemplate = "XslDetailTransformFile";

std::mutex g_programFolderLock;
CString g_strProgramFolderOverride;

CString ConfigHome()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/')
    {
        return config;
    }
    const char* home = std::getenv("HOME");
    return CsFileUtils::CombinePath(home != nullptr ? home : "/", ".config");
}
} // namespace

// Building an object can touch the disk, since the storage defaults go through AppDataFolder,
// which creates a missing folder. The report template starts as the Czech one.
CsReaderSettings::CsReaderSettings()
    : m_strDocumentStorage(DefaultDocumentStorage()), m_strReportTemplate(ReportXslPath(0)),
      m_strDetailTemplate(DefaultDetailXslPath()), m_strSupplementStorage(DefaultSupplementStorage())
{
}

BOOL CsReaderSettings::Load(const CString& iniPath)
{
    CsIniFile ini;
    if (!CsFileUtils::FileExists(iniPath) || !ini.Load(iniPath))
    {
        return FALSE;
    }
    // A key missing from the file sets its member back to the default, even if a setter had
    // changed it before.
    m_strDocumentStorage = ini.GetValue(Section, KeyDocumentStorage, DefaultDocumentStorage());
    m_strSupplementStorage = ini.GetValue(Section, KeySupplementStorage, DefaultSupplementStorage());
    m_strDetailTemplate = ini.GetValue(Section, KeyDetailTemplate, DefaultDetailXslPath());
    return TRUE;
}

BOOL CsReaderSettings::Save(const CString& iniPath) const
{
    const CString folder = CsFileUtils::GetFolderPart(iniPath);
    // A bare file name has no folder part, so there is nothing to create.
    if (!folder.IsEmpty() && !CsFileUtils::FolderExists(folder) && !CsFileUtils::CreateFolderTree(folder))
    {
        return FALSE;
    }
    // Other sections and keys of an existing file are kept.
    CsIniFile ini;
    if (CsFileUtils::FileExists(iniPath))
    {
        ini.Load(iniPath);
    }
    ini.SetValue(Section, KeyDocumentStorage, m_strDocumentStorage);
    ini.SetValue(Section, KeyDetailTemplate, m_strDetailTemplate);
    ini.SetValue(Section, KeySupplementStorage, m_strSupplementStorage);
    return ini.Save(iniPath);
}

void CsReaderSettings::SelectReportTemplate(int euroFlag, int language)
{
    // The comparison works because the language numbers match the flag: 0 and 0 give "Xsl", 1 and
    // 1 "XslSk", language 0 with flag 1 "Xsl/ltf", language 1 with flag 0 "XslSk/ltf". The flag
    // must therefore be exactly 0 or 1.
    m_strReportTemplate = language == euroFlag ? ReportXslPath(language) : ReportXslPathLtf(language);
}

CString CsReaderSettings::GetOpenFolder(const CString& lastOpened, const CString& userDocuments,
                                        const CString& home) const
{
    if (!lastOpened.IsEmpty() && CsFileUtils::FolderExists(lastOpened))
    {
        return lastOpened;
    }
    // Both sides lose a trailing separator, so the default folder written with one still counts as
    // the default.
    if (CsFileUtils::ExcludeTrailingBackslash(m_strDocumentStorage) !=
        CsFileUtils::ExcludeTrailingBackslash(DefaultDocumentStorage()))
    {
        if (const CString chosen = NearestExistingFolder(m_strDocumentStorage); !chosen.IsEmpty())
        {
            return chosen;
        }
    }
    if (!userDocuments.IsEmpty() && CsFileUtils::FolderExists(userDocuments))
    {
        return userDocuments;
    }
    return home;
}

CString CsReaderSettings::NearestExistingFolder(const CString& folder)
{
    if (!CsFileUtils::IsAbsolutePath(folder))
    {
        return CString();
    }
    CString existing = CsFileUtils::ExcludeTrailingBackslash(folder);
    // Climbs one parent at a time: for "/data/a/b" with only "/data" present, the result is
    // "/data".
    while (!existing.IsEmpty() && !CsFileUtils::FolderExists(existing))
    {
        const CString parent = CsFileUtils::GetFolderPart(existing);
        // A path that is its own parent cannot get shorter; without this test the loop would not
        // end.
        if (parent == existing)
        {
            return CString();
        }
        existing = parent;
    }
    return existing;
}

CString CsReaderSettings::AppDataFolder()
{
    const CString folder = CsFileUtils::CombinePath(ConfigHome(), "QUORVANE/Lectorix");
    // The path is returned whether or not the folder could be created; Save checks the folder
    // again and reports a failure.
    if (!CsFileUtils::FolderExists(folder))
    {
        CsFileUtils::CreateFolderTree(folder);
    }
    return folder;
}

CString CsReaderSettings::IniFilePath()
{
    return CsFileUtils::CombinePath(AppDataFolder(), "Lectorix.ini");
}

CString CsReaderSettings::ProgramFolder()
{
    {
        // The override is copied under the lock, and the inner block releases it before the module
        // folder is looked up.
        std::lock_guard<std::mutex> lock(g_programFolderLock);
        if (!g_strProgramFolderOverride.IsEmpty())
        {
            return g_strProgramFolderOverride;
        }
    }
    return CsFileUtils::ExcludeTrailingBackslash(CsFileUtils::GetModuleFolder(nullptr));
}

void CsReaderSettings::SetProgramFolder(const CString& folder)
{
    std::lock_guard<std::mutex> lock(g_programFolderLock);
    g_strProgramFolderOverride = folder;
}

CString CsReaderSettings::DefaultDocumentStorage()
{
    return CsFileUtils::CombinePath(AppDataFolder(), "Docs");
}

CString CsReaderSettings::DefaultSupplementStorage()
{
    // The placeholder stays in the returned text: this is a pattern, not yet a folder.
    return CsFileUtils::CombinePath(AppDataFolder(), "Supplements/%DOCUMENT_ID%");
}

CString CsReaderSettings::DefaultDetailXslPath()
{
    return CsFileUtils::CombinePath(CsFileUtils::CombinePath(ProgramFolder(), "Xsl"), "QvnDetail.xsl");
}

CString CsReaderSettings::XslFolderName(int language)
{
    switch (language)
    {
    case 0:
        return "Xsl";
    case 1:
        return "XslSk";
    default:
        return CString();
    }
}

CString CsReaderSettings::ReportXslPath(int language)
{
    return CsFileUtils::CombinePath(CsFileUtils::CombinePath(ProgramFolder(), XslFolderName(language)),
                                    "QvnReport.xsl");
}

CString CsReaderSettings::ReportXslPathLtf(int language)
{
    CString folder;
    // For language 1 this gives "XslSk/ltf", so the template is "XslSk/ltf/QvnReport.xsl" under
    // the program folder.
    folder.Format("%s/ltf", XslFolderName(language).GetString());
    return CsFileUtils::CombinePath(CsFileUtils::CombinePath(ProgramFolder(), folder), "QvnReport.xsl");
}
