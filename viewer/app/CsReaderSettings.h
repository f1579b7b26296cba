// SPDX-License-Identifier: MIT
#pragma once

#include "platform/CString.h"
#include "platform/WinTypes.h"

// The viewer's settings: documents folder, report template, detail template, attachments folder pattern and the
// status row's share of the height. One object is shared (std::shared_ptr) by the application, every reader and the
// settings dialog. Three of the values persist in section "PATHS" of the INI file "Lectorix.ini".
class CsReaderSettings
{
public:
    CsReaderSettings();

    // FALSE, and nothing changed, when the INI file does not exist; otherwise the three keys are read (a missing key
    // gives its default) and TRUE.
    BOOL Load(const CString& iniPath);
    // Creates the INI file's folders and writes the three keys through a temporary file renamed over the target;
    // FALSE when the file could not be written (the old file then stays as it was).
    BOOL Save(const CString& iniPath) const;
    // Czech with a local currency other than EUR, or Slovak with EUR, reads its own currency's template; any other
    // pairing the "ltf" one. euroFlag is 1 when the invoice's local currency is EUR.
    void SelectReportTemplate(int euroFlag, int language);

    const CString& GetDocumentStorage() const { return m_strDocumentStorage; }
    void SetDocumentStorage(const CString& folder) { m_strDocumentStorage = folder; }
    const CString& GetReportTemplate() const { return m_strReportTemplate; }
    void SetReportTemplate(const CString& path) { m_strReportTemplate = path; }
    const CString& GetDetailTemplate() const { return m_strDetailTemplate; }
    void SetDetailTemplate(const CString& path) { m_strDetailTemplate = path; }
    const CString& GetSupplementStorage() const { return m_strSupplementStorage; }
    void SetSupplementStorage(const CString& pattern) { m_strSupplementStorage = pattern; }
    int GetStatusRowPercent() const { return m_iStatusRowPercent; }
    // The folder an open dialog starts in: lastOpened (where the user last opened a file from) while it exists;
    // else the documents folder when the user chose one other than the default, or the nearest folder of it that
    // exists; else userDocuments (the desktop's documents folder) while it exists; else home. The default documents
    // folder lies in the settings folder, which holds none of the user's files and may not exist yet: it is never
    // the start.
    CString GetOpenFolder(const CString& lastOpened, const CString& userDocuments, const CString& home) const;

    // Folders and files. The settings folder is $XDG_CONFIG_HOME (default ~/.config) + "QUORVANE/Lectorix"; the
    // program folder is the running program's, where its data files lie beside it.
    static CString AppDataFolder();
    static CString IniFilePath();
    static CString ProgramFolder();
    // Tests and the benchmark point the data files elsewhere; empty restores the program's folder.
    static void SetProgramFolder(const CString& folder);
    static CString DefaultDocumentStorage();
    // The folder, or its nearest ancestor that exists; empty for a relative path.
    static CString NearestExistingFolder(const CString& folder);
    static CString DefaultSupplementStorage();
    static CString DefaultDetailXslPath();
    // "Xsl" for 0, "XslSk" for 1, empty for any other language.
    static CString XslFolderName(int language);
    static CString ReportXslPath(int language);
    static CString ReportXslPathLtf(int language);

private:
    CString m_strDocumentStorage;
    CString m_strReportTemplate;
    CString m_strDetailTemplate;
    CString m_strSupplementStorage;
    int m_iStatusRowPercent = 15;
};
