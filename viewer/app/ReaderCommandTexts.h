// SPDX-License-Identifier: MIT
#pragma once

#include "platform/CString.h"
#include "platform/WinTypes.h"

// Identifiers of the texts of the commands, the settings, certificate and about dialogs and the accounting hand-over.
// The Czech texts are compiled in beside the program's other texts; the language tables replace them.
namespace ReaderText
{
constexpr UINT AccountingProcess = 57358;    // the accounting program's executable name
constexpr UINT AccountingNotRunning = 57359; // the accounting program must run before an import
constexpr UINT PickTemplateTitle = 40001;
constexpr UINT PickDocumentFolder = 40002;
constexpr UINT PickTemplateFilter = 40003;
constexpr UINT PickSupplementFolder = 40004;
// Menu items of the commands.
constexpr UINT MenuShowSupplement = 3030;
constexpr UINT MenuSaveSupplements = 3031;
constexpr UINT MenuImport = 3032;
constexpr UINT MenuSettingsItem = 3033;
constexpr UINT MenuCertificate = 3034;
constexpr UINT MenuCalculator = 3035;
constexpr UINT CalculatorMissing = 3036; // no desktop calculator was found
// The settings dialog.
constexpr UINT SettingsTitle = 3040;
constexpr UINT SettingsTemplate = 3041;
constexpr UINT SettingsDocumentFolder = 3042;
constexpr UINT SettingsSupplementFolder = 3043;
constexpr UINT SettingsDetailTemplate = 3044;
constexpr UINT SettingsDefaults = 3045;
constexpr UINT SettingsNotSaved = 3048; // %s: the INI file
constexpr UINT ButtonOk = 3046;
constexpr UINT ButtonCancel = 3047;
// The certificate dialog: its title and the line on the trust of the signer's certificate chain.
constexpr UINT CertificateTitle = 3050;
constexpr UINT CertificateTrust = 3051;          // caption of the trust line
constexpr UINT CertificateTrusted = 3052;        // the chain leads to a trusted root
constexpr UINT CertificateUntrusted = 3053;      // it does not (the reason follows)
constexpr UINT CertificateTrustUnchecked = 3054; // the chain could not be checked
// The about dialog.
constexpr UINT AboutTitle = 3060;
constexpr UINT AboutDescription = 3061;
constexpr UINT AboutVersionTemplate = 3062;
constexpr UINT AboutCopyrightTemplate = 3063;
} // namespace ReaderText

// The status prompt of a command (the text before "\n") and its tooltip (the text after it, or the whole text when
// it has no "\n"); both empty when the command has no text.
struct CsCommandPrompt
{
    CString strPrompt;
    CString strTooltip;
};
CsCommandPrompt LoadCommandPrompt(int command);
