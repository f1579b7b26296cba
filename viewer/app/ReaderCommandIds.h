// SPDX-License-Identifier: MIT
#pragma once

// Command identifiers of the menus, toolbar and accelerators. They keep the program's historic numbers, which the
// language tables' menus refer to.
namespace ReaderCommand
{
constexpr int ImportToAccounting = 32775;
constexpr int OpenSupplement = 32779;
constexpr int SaveSupplements = 32780;
constexpr int FileOpen = 32782;
constexpr int FileClose = 32783;
constexpr int Print = 32784;
constexpr int Exit = 32786;
constexpr int Settings = 32788;
constexpr int CertificateInfo = 32789;
constexpr int Calculator = 32790;
constexpr int ShowSupplement = 32791;
constexpr int Cut = 32792;
constexpr int Copy = 32793;
constexpr int Paste = 32794;
constexpr int SelectAll = 32795;
constexpr int ClearSelection = 32796;
constexpr int Find = 32797;
constexpr int SaveSupplementAs = 32800;
constexpr int StandardView = 32801;
constexpr int DetailedView = 32802;
constexpr int LanguageCzech = 32803;
constexpr int LanguageSlovak = 32804;
constexpr int RefreshView = 57637;
constexpr int AppAbout = 57664;
constexpr int HelpTopics = 57667;

// The attachment popups of the File menu: an item's identifier is the base plus the attachment's index in the
// document (at most 1000 items each), and the save popup ends with "save all".
constexpr int SaveSupplementBase = 10000;
constexpr int SaveAllSupplements = 11001;
constexpr int OpenSupplementBase = 12000;
constexpr int MaxSupplementItems = 1000;

// The window identifier of a command: wx menu items take identifiers below 0x7FFF only, so the program's numbers
// are shifted down by 30000 (32782 is item 2782, 57667 item 27667).
constexpr int WxId(int command)
{
    return command - 30000;
}
} // namespace ReaderCommand

// The kinds of the document pane. There is no kind 2.
namespace CsViewKind
{
constexpr int Base = 0;
constexpr int Web = 1;
constexpr int Image = 3;
constexpr int Invoice = 4;
constexpr int Unsupported = 5;
constexpr int Status = 6;
constexpr int Wallpaper = 7;
} // namespace CsViewKind
