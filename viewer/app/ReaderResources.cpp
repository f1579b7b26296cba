// SPDX-License-Identifier: MIT
#include "viewer/app/ReaderResources.h"

#include "platform/StringTable.h"

#include <iterator>

namespace
{
// The status page keeps its exact layout: the rows and the page are formatted with these texts. The page declares
// UTF-8 because that is the encoding every text of this program is in, and it forbids scripts and outside loads.
const StringTableEntry CzechTable[] = {
    {ReaderText::SourceButton, "<> Zobrazit zdroj"},
    {ReaderText::RenderedButton, "Zobrazit ISDOC"},
    {ReaderText::PageNotWritten, "Stránku se nepodařilo zapsat do dočasné složky %s."},
    {ReaderText::StatusPage,
     "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n"
     "<html>\n"
     "  <head>\n"
     "    <meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\">    \n"
     "    <meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">\n"
     "    <title></title>\n"
     "    <style type=\"text/css\">     \n"
     "      p.error { color: red; }\n"
     "      p.info { color: green; }\n"
     "      p.warning { color: orange; }\n"
     "      p.trace { color: black; }\n"
     " p { margin:2px;}\n"
     "      body { font-family: Arial;  font-size:10pt;}\n"
     "    </style>\n"
     "  </head>\n"
     "  <body>\n"
     "  %s    \n"
     "  </body>\n"
     "</html>"},
    {ReaderText::StatusRowError, "<p class=\"error\">%s</p> "},
    {ReaderText::StatusRowWarning, "<p class=\"warning\">%s</p>"},
    {ReaderText::StatusRowInfo, "<p class=\"info\">%s</p>"},
    {ReaderText::StatusRowTrace, "<p class=\"trace\">%s</p>"},
    {ReaderText::OpeningFile, "Otevírání souboru %s"},
    {ReaderText::ListBarFolders, "Složky"},
    {ReaderText::ValidationOk, "Dokument byl úspěšně zvalidován a je v pořádku."},
    {ReaderText::ValidationFailed,
     "Při validaci dokumento byly nalezeny chyby. Detail naleznete v informačním panelu."},
    {ReaderText::SignatureOk, "Podpis dokumentu je v pořádku."},
    {ReaderText::SignatureInvalid, "Podpis dokumentu není platný. Detail naleznete v informačním panelu."},
    {ReaderText::SignatureUnchecked, "Podpis dokumentu nelze ověřit. Detail naleznete v informačním panelu."},
    {ReaderText::OpenSucceeded, "Soubor byl úspěšně otevřen."},
    {ReaderText::HelpFileMissing, "Soubor nápovědy %s nenalezen."},
    {ReaderText::AppTitle, "QUORVANE Lectorix"},
    {ReaderText::MenuFile, "&Soubor"},
    {ReaderText::MenuEdit, "Úpr&avy"},
    {ReaderText::MenuSettings, "&Nastavení"},
    {ReaderText::MenuHelp, "&Nápověda"},
    {ReaderText::MenuLanguage, "&Jazyk"},
    {ReaderText::MenuCzech, "Če&ština"},
    {ReaderText::MenuSlovak, "Slo&venčina"},
    {ReaderText::MenuHelpTopics, "Témata nápovědy\tF1"},
    {ReaderText::MenuOpen, "&Otevřít...\tCtrl+O"},
    {ReaderText::MenuClose, "&Zavřít\tCtrl+W"},
    {ReaderText::MenuPrint, "&Tisk...\tCtrl+P"},
    {ReaderText::MenuExit, "&Konec"},
    {ReaderText::MenuCopy, "K&opírovat\tCtrl+C"},
    {ReaderText::MenuSelectAll, "Vybr&at vše\tCtrl+A"},
    {ReaderText::MenuClearSelection, "O&dznačit vše\tCtrl+Shift+A"},
    {ReaderText::MenuFind, "&Hledat\tCtrl+F"},
    {ReaderText::MenuRefresh, "O&bnovit\tF5"},
    {ReaderText::MenuAbout, "&O aplikaci..."},
    {ReaderText::SaveSupplementTitle, "Uložit přílohu %s jako"},
    {ReaderText::SaveSupplementFilter, "Všechny soubory (*.*)|*.*||"},
    {ReaderText::ListBarDocument, "ISDOC Dokument"},
    {ReaderText::SaveAllSupplements, "Uložit vše..."},
    {ReaderText::ChooseSupplementFolder, "Vyberte adresář pro uložení příloh"},
    {ReaderText::MenuOpenSupplement, "Otevřít přílohu"},
    {ReaderText::MenuSaveSupplementAs, "Uložit přílohu jako..."},
    {ReaderText::SupplementOpenConfirm,
     "Příloha „%s“ není běžným typem dokumentu, nebo její obsah neodpovídá jejímu názvu.\n"
     "Přílohy dokladů mohou pocházet od kohokoli. Opravdu ji chcete otevřít?"},
    {ReaderText::SupplementOpenRefused,
     "Příloha „%s“ je program, skript nebo zástupce spouštění a z dokladu se neotevírá.\n"
     "Chcete-li ji prověřit, uložte ji příkazem Uložit přílohu jako."},
    {ReaderText::SupplementOpenFailed, "Přílohu %s se nepodařilo otevřít."},
    {ReaderText::SupplementNotSaved, "Přílohu %s se nepodařilo uložit do %s."},
    {ReaderText::SupplementsNotSaved, "Do složky %s se nepodařilo uložit tyto přílohy:\n%s"},
    {ReaderText::SupplementReplace, "Soubor %s již existuje. Chcete jej nahradit?"},
    {ReaderText::SupplementNotExtracted, "Přílohu %s se nepodařilo z balíčku vybalit."},
    {ReaderText::SupplementFolderNotMade, "Složku %s pro přílohy se nepodařilo vytvořit: %s\nPřílohy nebyly uloženy."},
    {ReaderText::BandSupplement, "Příloha balíčku %s: %s"},
    {ReaderText::SupplementRecords, "Příloha balíčku %s:"},
    {ReaderText::SupplementNotShown, "Přílohu %s nelze zobrazit."},
    {ReaderText::DocumentNotShown, "Doklad %s nelze zobrazit."},
    {ReaderText::SupplementNotSavedBecause, "Přílohu %s se nepodařilo uložit do %s: %s"},
    {ReaderText::SupplementTargetOutside,
     "Přílohu %s se nepodařilo uložit do %s: cesta vede přes symbolický odkaz mimo zvolenou složku."},
    {ReaderText::SupplementNoOpener, "Přílohu %s nelze otevřít: v systému chybí program xdg-open, kterým se soubory "
                                     "předávají programům pracovní plochy."},
    {ReaderText::SupplementOpenerFailed, "Přílohu %s se nepodařilo předat programu xdg-open: %s"},
    {ReaderText::SupplementNoProgramFor,
     "Přílohu %s nelze otevřít: v systému není nastaven žádný program pro soubory typu %s."},
    {ReaderText::SupplementNoProgram,
     "Přílohu %s nelze otevřít: v systému není nastaven žádný program pro soubory tohoto typu."},
    {ReaderText::SupplementProgramFailed,
     "Přílohu %s se nepodařilo otevřít: program pro soubory tohoto typu ji neotevřel (xdg-open skončil s kódem %d)."},
    {ReaderText::FailureProgram, "Operaci přerušila vnitřní chyba programu."},
    {ReaderText::FailureMemory, "Pro operaci nezbyla volná paměť."},
    {ReaderText::FailureFile, "Práce se souborem selhala: %s"},
    {ReaderText::SupplementMissing, "Příloha %s v balíčku chybí."},
    {ReaderText::FailureSystem, "Systém operaci nedovolil: %s"},
    {ReaderText::DialogButtons + 1, "OK"},
    {ReaderText::DialogButtons + 2, "Storno"},
    {ReaderText::DialogButtons + 3, "&Přerušit"},
    {ReaderText::DialogButtons + 4, "&Opakovat"},
    {ReaderText::DialogButtons + 5, "&Ignorovat"},
    {ReaderText::DialogButtons + 6, "&Ano"},
    {ReaderText::DialogButtons + 7, "&Ne"},
    {ReaderText::DialogButtons + 8, "&Zavřít"},
    {ReaderText::DialogButtons + 9, "Nápo&věda"},
    {ReaderText::DialogButtons + 10, "&Zkusit znovu"},
    {ReaderText::DialogButtons + 11, "&Pokračovat"},
    {ReaderText::DialogOpen, "&Otevřít"},
    {ReaderText::DialogSave, "&Uložit"},
    {ReaderText::DialogChoose, "&Vybrat"},
    {ReaderText::PictureTooLarge,
     "Obrázek nelze zobrazit: je větší než 64 megapixelů (u animace všechny snímky dohromady)."},
    {ReaderText::PictureUnreadable, "Obrázek nelze zobrazit: soubor je poškozený nebo v nepodporovaném formátu."},
    {ReaderText::FindNotFound, "Nenalezeno"},
    {ReaderText::PreparingPage, "Připravuje se stránka…"},
    {ReaderText::ReadingFile, "Otevírá se soubor…"},
    {ReaderText::PrintingPage, "Tiskne se…"},
    {ReaderText::CheckingSchema, "Kontroluje se schéma dokladu…"},
    {ReaderText::CheckingRules, "Kontrolují se pravidla dokladu…"},
    {ReaderText::VerifyingSignature, "Ověřuje se podpis…"},
    {ReaderText::WorkLineSeconds, "%s (%d s)"},
    {ReaderText::PageNotShown, "Stránku dokladu se nepodařilo zobrazit."},
    {ReaderText::PageLimitPassed, "Prohlížeč ji nezačal zobrazovat ani za %d s: jeho proces stránek neodpovídá."},
    {ReaderText::PageProcessEnded,
     "Proces prohlížeče, který ji zobrazoval, skončil, a skončil i proces spuštěný místo něj."},
    {ReaderText::PageLoadFailed,
     "Prohlížeč ji nemohl načíst: soubor, do kterého ji program zapsal, už neexistuje nebo jej nelze přečíst."},
    {ReaderText::PageTryAgain, "Klávesou F5 ji zkusíte zobrazit znovu."},
    {ReaderText::PageMissingRecord, "Soubor byl otevřen, stránku dokladu se však nepodařilo zobrazit. %s"},
    {ReaderText::RecordsPageNotShown, "Stránku se záznamy o souboru se nepodařilo zobrazit."},
    {ReaderText::SupplementPageNotShown, "Stránku přílohy se nepodařilo zobrazit."},
    {ReaderText::SupplementPageTryAgain,
     "Zkusíte ji zobrazit znovu, když ve stromu dokladu vyberete jinou položku a potom znovu tuto přílohu."},
};

// Constructing this object hands the table to the string tables, which happens during static
// initialisation, before main runs. The order of such initialisation between source files is not
// fixed, so a static object elsewhere must not count on these texts in its own constructor. The
// row count comes from the array itself, so a new row needs no other change here. As LoadResString
// is defined in the same file, a program that links that function gets this registration with it.
const StringTableRegistrar CzechTableRegistrar(CzechTable, std::size(CzechTable));

// Counted as CString::GetLength counts, without the terminating zero. The texts are UTF-8, where a
// letter such as "á" takes two bytes, so a Czech text reaches the limit with fewer than 8191
// letters. The limit holds for the text as stored, before any formatting: the status page may grow
// well past it once its rows are put in place of %s.
constexpr int MaxTextLength = 8191;
} // namespace

// Returns the text just as the table holds it: %s and %d are still to be filled in by the caller,
// with arguments in the order and of the types the text expects, and the & marks and tab-separated
// shortcuts of the menu texts are left in. Identifiers may be computed: DialogButtons + 6 is 3406,
// which the Czech table answers with "&Ano", while DialogButtons itself, 3400, is only the base of
// that range and has no row there.
CString LoadResString(UINT id)
{
    CString text;
    // Lookup reports through its result whether the identifier was found and puts the text into
    // the variable passed to it. The result has to be tested, as an empty string alone would not
    // tell a missing identifier from a row whose text is empty.
    if (!StringTable::Lookup(id, text))
    {
        // A fresh empty string, so that the answer for an unknown identifier does not depend on
        // what the failed lookup did with the variable. The caller sees no difference between a
        // missing text and an empty one, and a caller that formats with it gets an empty message.
        return CString();
    }
    // A text of exactly 8191 bytes passes whole; 8192 is the first length that is cut. The rows of
    // the Czech table are all far below the limit, so in practice this concerns texts from other
    // tables.
    if (text.GetLength() > MaxTextLength)
    {
        // The beginning is kept and the tail is lost: of 9000 bytes the last 809 go. A placeholder
        // or closing tag standing in that tail goes with it, so a long text should carry its
        // placeholders early.
        text = text.Left(MaxTextLength);
    }
    return text;
}
