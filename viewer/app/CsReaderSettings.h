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

    // Folders and files. The settings folder is $XDG_CONFIG_HOME (default ~/.config) + "QUORVANE/Lectorix"; the
    // program folder is the running program's, where its data files lie beside it.
    static CString AppDataFolder();
    static CString IniFilePath();
    static CString ProgramFolder();
    // Tests and the benchmark point the data files elsewhere; empty restores the program's folder.
    static void SetProgramFolder(const CString& folder);
    static CString DefaultDocumentStorage();
    static CString DefaultSupplementStorage();
    static CString DefaultDetailXslPath();
    // "Xsl" for 0, "XslSk" for 1, empty for any other language.
    static CString XslFolderName(int language);
    static CString ReportXslPath(int language);
    static CString ReportXslPathLtf(int language);
    // The template that renders a document's XML source.
    static CString CopyXslPath();

private:
    CString m_strDocumentStorage;
    CString m_strReportTemplate;
    CString m_strDetailTemplate;
    CString m_strSupplementStorage;
    int m_iStatusRowPercent = 15;
};
