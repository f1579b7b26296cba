// SPDX-License-Identifier: MIT
#include "viewer/app/ReaderCommandTexts.h"

#include "platform/StringTable.h"
#include "viewer/app/ReaderCommandIds.h"
#include "viewer/app/ReaderResources.h"

#include <iterator>

namespace
{
// Command texts are "status prompt\ntooltip", keyed by the command's number.
const StringTableEntry CommandTable[] = {
    {ReaderText::AccountingProcess, "Qvntx.exe"},
    {ReaderText::AccountingNotRunning, "Před importem je zapotřebí nejdříve spustit ekonomický systém TARVEX"},
    {ReaderText::PickTemplateTitle, "Vyberte soubor transformační šablony"},
    {ReaderText::PickDocumentFolder, "Vyberte adresář pro ukládání dokladů"},
    {ReaderText::PickTemplateFilter, "Soubor šablony xsl (*.xsl)|*.xsl||"},
    {ReaderText::PickSupplementFolder, "Vyberte adresář pro ukládání příloh"},
    {ReaderText::MenuShowSupplement, "Zo&brazit přílohu"},
    {ReaderText::MenuSaveSupplements, "&Uložit přílohy"},
    {ReaderText::MenuImport, "&Import do ES TARVEX \tCtrl+I"},
    {ReaderText::MenuSettingsItem, "&Nastavení"},
    {ReaderText::MenuCertificate, "Informace o &certifikátu"},
    {ReaderText::MenuCalculator, "&Systémová kalkulačka\tCtrl+K"},
    {ReaderText::CalculatorMissing, "Nebyla nalezena žádná kalkulačka (gnome-calculator, kcalc, galculator, ...)."},
    {ReaderText::SettingsTitle, "Nastavení"},
    {ReaderText::SettingsTemplate, "Transformační šablona"},
    {ReaderText::SettingsDocumentFolder, "Adresář pro uložení dokladů"},
    {ReaderText::SettingsSupplementFolder, "Adresář pro uložení příloh"},
    {ReaderText::SettingsDetailTemplate, "Transformační šablona (detail)"},
    {ReaderText::SettingsDefaults, "Výchozí nastavení"},
    {ReaderText::SettingsNotSaved, "Nastavení se nepodařilo uložit do souboru %s."},
    {ReaderText::ButtonOk, "OK"},
    {ReaderText::ButtonCancel, "Storno"},
    {ReaderText::CertificateTitle, "Informace o certifikátu"},
    {ReaderText::CertificateTrust, "Důvěryhodnost"},
    {ReaderText::CertificateTrusted, "certifikát vede k důvěryhodné kořenové autoritě"},
    {ReaderText::CertificateUntrusted, "certifikát nevede k důvěryhodné kořenové autoritě"},
    {ReaderText::CertificateTrustUnchecked, "řetěz certifikátů nebyl ověřen"},
    {ReaderText::AboutTitle, "O aplikaci QUORVANE Lectorix"},
    {ReaderText::AboutDescription,
     "Program pro rychlé a pohodlné zobrazování elektronických faktur ve formátu ISDOC s možností snadného importu "
     "do ekonomicko-informačního systému TARVEX."},
    {ReaderText::AboutVersionTemplate, "Version 1.0"},
    {ReaderText::AboutCopyrightTemplate, "Copyright (C) QUORVANE"},
    {ReaderCommand::ImportToAccounting, "Import do ES TARVEX\nImport do ES TARVEX"},
    {ReaderCommand::FileOpen, "Otevřít soubor\nOtevřít soubor"},
    {ReaderCommand::Print, "Tisk\nTisk"},
    {ReaderCommand::CertificateInfo, "Informace o certifikátu.\nInformace o certifikátu."},
    {ReaderCommand::Calculator, "Systémová kalkulačka\nSystémová kalkulačka"},
    {ReaderCommand::Copy, "Kopírovat\nKopírovat"},
    {ReaderCommand::Find, "Hledat\nHledat"},
    {ReaderCommand::StandardView, "Standardní zobrazení\nStandardní zobrazení"},
    {ReaderCommand::DetailedView, "Detailní zobrazení\nDetailní zobrazení"},
    {ReaderCommand::AppAbout, "Zobrazí informace o aplikaci"},
    {57665, "Ukončí aplikaci."},
    {57601, "Otevře ISDOC dokument\nOpen"},
};

// The constructor of this object is its only use: it hands the table and its entry count over
// during static initialisation. CommandTable stands above it in the same file and so is
// initialised first. The order between files is not fixed, so a static initialiser elsewhere must
// not count on these texts being there yet.
const StringTableRegistrar CommandTableRegistrar(CommandTable, std::size(CommandTable));
} // namespace

// Looks the text up by the command's number and cuts it at the first newline. For Print,
// "Tisk\nTisk" has its newline at index 4, so Left(4) is the prompt and Mid(5) the tooltip. The
// argument is the ReaderCommand number, not the window identifier that WxId makes of it: 32784 is
// the key of Print's entry, while 2784 is no key of CommandTable.
CsCommandPrompt LoadCommandPrompt(int command)
{
    CsCommandPrompt prompt;
    const CString text = LoadResString(static_cast<UINT>(command));
    // Only the first newline divides the text; a further one would stay in the tooltip. Index 0 is
    // a real find, a text with an empty prompt, so the tests below ask for a negative result and
    // not for zero.
    const int newline = text.Find('\n');
    prompt.strPrompt = newline < 0 ? text : text.Left(newline);
    // The added 1 steps over the newline itself, which would otherwise begin the tooltip. The text
    // of AppAbout has no newline, so the same words serve as its prompt and its tooltip.
    prompt.strTooltip = newline < 0 ? text : text.Mid(newline + 1);
    return prompt;
}
