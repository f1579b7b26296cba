// SPDX-License-Identifier: MIT
#pragma once

#include "platform/CString.h"
#include "platform/WinTypes.h"

// Identifiers of the viewer's own texts. The program carries the Czech table; a language table loaded from the
// program's data folder is searched before it (see CsReaderApp::LoadResourceLibraries).
namespace ReaderText
{
constexpr UINT SourceButton = 2080;       // "<> Zobrazit zdroj"
constexpr UINT RenderedButton = 2081;     // "Zobrazit ISDOC"
constexpr UINT PageNotWritten = 2082;     // a page could not be written (%s: path)
constexpr UINT OpenFailed = 2083;         // the file could not be opened (%s: path)
constexpr UINT BrowserMissing = 2084;     // no browser runtime
constexpr UINT BrowserFailed = 2085;      // the browser could not be created
constexpr UINT LocalCurrency = 2086;      // "Místní měna dokladu: " followed by the code
constexpr UINT BrowserLinkCaption = 2087; // caption of the link in the 2084 message
constexpr UINT BrowserLinkTarget = 2088;  // target of that link
constexpr UINT StatusPage = 57347;        // the status page, one %s for the rows
constexpr UINT StatusRowError = 57348;
constexpr UINT StatusRowWarning = 57349;
constexpr UINT StatusRowInfo = 57350;
constexpr UINT StatusRowTrace = 57351;
constexpr UINT OpeningFile = 57352;    // "Otevírání souboru %s"
constexpr UINT ListBarFolders = 57356; // "Složky"
constexpr UINT ValidationOk = 57360;
constexpr UINT ValidationFailed = 57361;
constexpr UINT SignatureOk = 57362;
constexpr UINT SignatureInvalid = 57363;
constexpr UINT SignatureUnchecked = 57364;
// A valid signature by a signer whose chain leads to no trusted authority (CsSignaturePresentation).
constexpr UINT SignatureUntrusted = 3300;       // the band's line
constexpr UINT SignatureUntrustedSigner = 3301; // the status line (%s: why, %s: the signer's subject, %s: issuer)
constexpr UINT SignerUnknown = 3302;            // in place of a name the certificate does not give
constexpr UINT TrustedRootFolderHint = 3303;    // where trusted authorities are placed (%s: the folder)
// A valid signature by a trusted signer whose key is too weak to be relied on: the band's line.
constexpr UINT SignatureWeakKey = 3310;
constexpr UINT OpenSucceeded = 57608;   // "Soubor byl úspěšně otevřen."
constexpr UINT HelpFileMissing = 57615; // "Soubor nápovědy %s nenalezen."
constexpr UINT AppTitle = 57616;        // "QUORVANE Lectorix"
// Menu texts; the language tables replace them.
constexpr UINT MenuFile = 3001;
constexpr UINT MenuEdit = 3002;
constexpr UINT MenuSettings = 3003;
constexpr UINT MenuHelp = 3004;
constexpr UINT MenuLanguage = 3005;
constexpr UINT MenuCzech = 3006;
constexpr UINT MenuSlovak = 3007;
constexpr UINT MenuHelpTopics = 3009;
constexpr UINT MenuOpen = 3010;
constexpr UINT MenuClose = 3011;
constexpr UINT MenuPrint = 3012;
constexpr UINT MenuExit = 3013;
constexpr UINT MenuCopy = 3014;
constexpr UINT MenuSelectAll = 3015;
constexpr UINT MenuClearSelection = 3016;
constexpr UINT MenuFind = 3017;
constexpr UINT MenuRefresh = 3018;
constexpr UINT MenuAbout = 3019;
// The list bar and attachments.
constexpr UINT SaveSupplementTitle = 57354;   // "Uložit přílohu %s jako"
constexpr UINT SaveSupplementFilter = 57355;  // "Všechny soubory (*.*)|*.*||"
constexpr UINT ListBarDocument = 57357;       // "ISDOC Dokument"
constexpr UINT SaveAllSupplements = 57610;    // "Uložit vše..."
constexpr UINT ChooseSupplementFolder = 57614; // "Vyberte adresář pro uložení příloh"
constexpr UINT MenuOpenSupplement = 3200;     // context menu of the document tree
constexpr UINT MenuSaveSupplementAs = 3201;
constexpr UINT SupplementOpenConfirm = 3202;  // %s: the attachment's name
constexpr UINT SupplementOpenRefused = 3203;  // %s: the attachment's name
constexpr UINT SupplementOpenFailed = 3204;   // %s: the attachment's name
constexpr UINT SupplementNotSaved = 3205;     // %s: the attachment's name, %s: the target
constexpr UINT SupplementsNotSaved = 3206;    // %s: the folder, %s: the names, one a line
constexpr UINT SupplementReplace = 3207;      // %s: the path
constexpr UINT SupplementNotExtracted = 3208; // %s: the attachment's name
constexpr UINT SupplementFolderNotMade = 3209; // %s: the folder, %s: the system's reason
// What the band says over an attachment, what the invoice pane says of a document it cannot show, and the reasons
// of the system and of the program where the user reads them first.
constexpr UINT BandSupplement = 2120;     // the band over an attachment (%s: its name, %s: the validation line)
constexpr UINT SupplementRecords = 2121;  // the status line above an attachment's own records (%s: its name)
constexpr UINT SupplementNotShown = 2122; // the invoice pane's page for an attachment it cannot show (%s: its name)
constexpr UINT DocumentNotShown = 2123;   // the same for a document (%s: its path)
constexpr UINT SupplementNotSavedBecause = 2124; // %s: the name, %s: the target, %s: the system's reason
constexpr UINT SupplementTargetOutside = 2125;   // %s: the name, %s: the target
constexpr UINT SupplementNoOpener = 2126;        // %s: the name
constexpr UINT SupplementOpenerFailed = 2127;    // %s: the name, %s: the system's reason
constexpr UINT SupplementNoProgramFor = 2128;    // %s: the name, %s: its extension
constexpr UINT SupplementNoProgram = 2129;       // %s: the name
constexpr UINT SupplementProgramFailed = 2130;   // %s: the name, %d: the exit status of xdg-open
constexpr UINT FailureProgram = 2131;            // an exception of the program cut an operation short
constexpr UINT FailureMemory = 2132;             // no memory was left
constexpr UINT FailureFile = 2133;               // %s: the system's reason
constexpr UINT SupplementMissing = 2134;         // %s: the name
constexpr UINT FailureSystem = 2135;             // %s: the system's reason
// The dialogs' buttons: a message box's standard button with result id N (IDOK 1 ... IDCONTINUE 11) has the text
// DialogButtons + N; then the accepting buttons of the open, save and folder dialogs.
constexpr UINT DialogButtons = 3400;
constexpr UINT DialogOpen = 3412;
constexpr UINT DialogSave = 3413;
constexpr UINT DialogChoose = 3414;
// Shown in the image pane in place of a picture that is not decoded.
constexpr UINT PictureTooLarge = 3500;   // over the pixel limit
constexpr UINT PictureUnreadable = 3501; // damaged, or no format the pane decodes
// The find bar's answer when the page holds no match.
constexpr UINT FindNotFound = 3600;
// The status bar's line while the invoice pane prepares a page (the source page or the rendering).
constexpr UINT PreparingPage = 3601;
// The status bar's line while a file is read on its way to the window, and while a page is printed.
constexpr UINT ReadingFile = 3610;
constexpr UINT PrintingPage = 3611;
// The line while the reading of a file checks it (its schema, its business rules, its signature), and the form of a
// line of work that has gone on for a while: the line and the seconds since it began.
constexpr UINT CheckingSchema = 3612;
constexpr UINT CheckingRules = 3613;
constexpr UINT VerifyingSignature = 3614;
constexpr UINT WorkLineSeconds = 3615;
// What the invoice pane says in place of a page that could not be shown (and the band below its verdict), why (the
// limit's %d: seconds), and how to try again; the record that replaces "opened" (%s: why).
constexpr UINT PageNotShown = 3620;
constexpr UINT PageLimitPassed = 3621;
constexpr UINT PageProcessEnded = 3622;
constexpr UINT PageLoadFailed = 3623;
constexpr UINT PageTryAgain = 3624;
constexpr UINT PageMissingRecord = 3625;
// What the status row says in place of its page of records, and an attachment's pane in place of its page, with how to
// try again there.
constexpr UINT RecordsPageNotShown = 3626;
constexpr UINT SupplementPageNotShown = 3627;
constexpr UINT SupplementPageTryAgain = 3628;
} // namespace ReaderText

// The text of an identifier from the current language table, else from the program's own table; empty when neither
// has it. Texts longer than 8191 bytes are cut there.
CString LoadResString(UINT id);
