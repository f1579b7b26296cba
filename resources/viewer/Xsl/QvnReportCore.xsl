<?xml version="1.0" encoding="UTF-8"?>
<!-- SPDX-License-Identifier: MIT -->
<!-- The invoice page of the viewer: every ISDOC version (the 5.x and 6.x namespaces alike, matched by local names),
     all six document types, Czech or Slovak, in the reader's own currency or a foreign one. Values are written as
     text only (the HTML output escapes them); the page has no script and loads nothing. Long line tables are split
     into row groups that the browser may lay out lazily, and the table layout is fixed, so large invoices show fast.
     Parameters: lang "cs" or "sk"; form "home" (amounts in the reader's currency) or "ltf" (another currency);
     detail is kept for the detail templates, which show the same page. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:i5="http://isdoc.cz/namespace/invoice" xmlns:i6="http://isdoc.cz/namespace/2013"
    xmlns:vm="urn:velmora:xslt" extension-element-prefixes="vm" exclude-result-prefixes="i5 i6 vm">
  <xsl:output method="html" encoding="UTF-8" indent="no"
      doctype-system="about:legacy-compat"/>

  <xsl:param name="lang" select="'cs'"/>
  <xsl:param name="form" select="'home'"/>
  <xsl:param name="detail" select="0"/>
  <xsl:variable name="rowsPerGroup" select="100"/>
  <xsl:decimal-format name="cz" decimal-separator="," grouping-separator="&#160;" minus-sign="&#8722;"/>

  <!-- What the document says is shown as it is written, by the program's one rule for a document's text
       (CsTextMarks): a document's bidirectional formatting characters (its embeddings, overrides, isolates and the
       marks LRM, RLM and ALM) would reorder the page's text around them ("FV-" U+202E "2026-000001" read as
       "FV-100000-6202"), so each shows as U+FFFD, and a value holding letters of a right-to-left script stands in an
       isolate of its own (bdi), so that their direction cannot move the text beside it. In identifiers (document
       numbers, symbols, accounts, tax and company numbers) every other character that draws nothing (soft hyphen,
       zero-width spaces and joiners, the other format characters and default-ignorable code points XML may hold)
       shows as U+FFFD too, so that two different numbers never look alike. The viewer writes values by its own
       vm:text and vm:identifier; other processors (xsltproc) run their xsl:fallback, which translates through the
       lists of QvnMarks.xsl and isolates every value. The page only shows: the document keeps its values. -->
  <xsl:include href="QvnMarks.xsl"/>

  <xsl:variable name="inv" select="/*[local-name()='Invoice']"/>
  <!-- Whether the processor writes numbers itself (the viewer does, by vm:decimal and vm:child-decimal; xsltproc
       does not, and the templates below then write the same text in XSLT, in more steps). -->
  <xsl:variable name="native" select="function-available('vm:decimal')"/>
  <!-- Whether the document is of the 6.x namespace: the line rows then look for its names only. -->
  <xsl:variable name="v6" select="boolean(/i6:Invoice)"/>
  <xsl:variable name="cur" select="translate(string($inv/*[local-name()='LocalCurrencyCode']), $hidden, $hiddenShown)"/>
  <xsl:variable name="foreign" select="translate(string($inv/*[local-name()='ForeignCurrencyCode']), $hidden, $hiddenShown)"/>
  <xsl:variable name="sk" select="$lang = 'sk'"/>
  <!-- The labels the line rows use, looked up once rather than once per line, and kept as strings: a tree fragment
       would be copied and read again at each use. -->
  <xsl:variable name="withVat-text"><xsl:call-template name="t"><xsl:with-param name="k" select="'withvat'"/></xsl:call-template></xsl:variable>
  <xsl:variable name="withVat" select="string($withVat-text)"/>
  <xsl:variable name="lWith-text"><xsl:call-template name="t"><xsl:with-param name="k" select="'bd-with'"/></xsl:call-template></xsl:variable>
  <xsl:variable name="lWith" select="string($lWith-text)"/>
  <xsl:variable name="lBase-text"><xsl:call-template name="t"><xsl:with-param name="k" select="'bd-base'"/></xsl:call-template></xsl:variable>
  <xsl:variable name="lBase" select="string($lBase-text)"/>
  <xsl:variable name="lReverse-text"><xsl:call-template name="t"><xsl:with-param name="k" select="'l-reverse'"/></xsl:call-template></xsl:variable>
  <xsl:variable name="lReverse" select="string($lReverse-text)"/>
  <xsl:variable name="lQty-text"><xsl:call-template name="t"><xsl:with-param name="k" select="'l-qty'"/></xsl:call-template></xsl:variable>
  <xsl:variable name="lQty" select="string($lQty-text)"/>
  <xsl:variable name="iCatalogue-text"><xsl:call-template name="t"><xsl:with-param name="k" select="'i-Catalogue'"/></xsl:call-template></xsl:variable>
  <xsl:variable name="iCatalogue" select="string($iCatalogue-text)"/>
  <xsl:variable name="iSellers-text"><xsl:call-template name="t"><xsl:with-param name="k" select="'i-Sellers'"/></xsl:call-template></xsl:variable>
  <xsl:variable name="iSellers" select="string($iSellers-text)"/>
  <xsl:variable name="iSecondary-text"><xsl:call-template name="t"><xsl:with-param name="k" select="'i-SecondarySellers'"/></xsl:call-template></xsl:variable>
  <xsl:variable name="iSecondary" select="string($iSecondary-text)"/>
  <xsl:variable name="iTertiary-text"><xsl:call-template name="t"><xsl:with-param name="k" select="'i-TertiarySellers'"/></xsl:call-template></xsl:variable>
  <xsl:variable name="iTertiary" select="string($iTertiary-text)"/>
  <xsl:variable name="iBuyers-text"><xsl:call-template name="t"><xsl:with-param name="k" select="'i-Buyers'"/></xsl:call-template></xsl:variable>
  <xsl:variable name="iBuyers" select="string($iBuyers-text)"/>

  <!-- The widths of the line table's columns, in "0" characters: each number column as wide as the widest of its
       numbers as the page writes them (the lines', and for the amounts the document's totals of their kind too),
       and as the second values under them in their smaller type, and never narrower than its usual width. -->
  <xsl:variable name="totals" select="$inv/*[local-name()='LegalMonetaryTotal']"/>
  <xsl:variable name="wUnit" select="4"/>
  <xsl:variable name="lines6" select="$inv/i6:InvoiceLines/i6:InvoiceLine"/>
  <xsl:variable name="lines5" select="$inv/i5:InvoiceLines/i5:InvoiceLine"/>
  <xsl:variable name="allLines" select="$lines6 | $lines5"/>
  <xsl:variable name="nativeWidth" select="function-available('vm:number-width')"/>
  <xsl:variable name="wQty">
    <xsl:call-template name="width">
      <xsl:with-param name="w"><xsl:call-template name="line-width"><xsl:with-param name="name" select="'InvoicedQuantity'"/><xsl:with-param name="min" select="0"/></xsl:call-template></xsl:with-param>
      <xsl:with-param name="min" select="9"/>
    </xsl:call-template>
  </xsl:variable>
  <xsl:variable name="wRate">
    <xsl:call-template name="width">
      <xsl:with-param name="w"><xsl:call-template name="line-width"><xsl:with-param name="name" select="'ClassifiedTaxCategory/Percent'"/><xsl:with-param name="min" select="0"/></xsl:call-template></xsl:with-param>
      <xsl:with-param name="min" select="5"/>
    </xsl:call-template>
  </xsl:variable>
  <!-- Under the unit price stands the price with VAT after its label, which may take a line of its own. -->
  <xsl:variable name="wPrice">
    <xsl:call-template name="width">
      <xsl:with-param name="w"><xsl:call-template name="line-width"><xsl:with-param name="name" select="'UnitPrice'"/></xsl:call-template></xsl:with-param>
      <xsl:with-param name="sub"><xsl:call-template name="line-width"><xsl:with-param name="name" select="'UnitPriceTaxInclusive'"/></xsl:call-template></xsl:with-param>
    </xsl:call-template>
  </xsl:variable>
  <xsl:variable name="wBase">
    <xsl:call-template name="width">
      <xsl:with-param name="w"><xsl:call-template name="line-width"><xsl:with-param name="name" select="'LineExtensionAmount'"/></xsl:call-template></xsl:with-param>
      <xsl:with-param name="sub"><xsl:if test="$foreign != ''"><xsl:call-template name="line-width"><xsl:with-param name="name" select="'LineExtensionAmountCurr'"/></xsl:call-template></xsl:if></xsl:with-param>
      <xsl:with-param name="n" select="$totals/*[local-name()='TaxExclusiveAmount']"/>
      <xsl:with-param name="c" select="$totals/*[local-name()='TaxExclusiveAmountCurr'][$foreign != '']"/>
      <xsl:with-param name="suffix" select="$foreign"/>
    </xsl:call-template>
  </xsl:variable>
  <xsl:variable name="wVat">
    <xsl:call-template name="width">
      <xsl:with-param name="w"><xsl:call-template name="line-width"><xsl:with-param name="name" select="'LineExtensionTaxAmount'"/></xsl:call-template></xsl:with-param>
      <xsl:with-param name="n" select="$inv/*[local-name()='TaxTotal']/*[local-name()='TaxAmount']"/>
      <xsl:with-param name="c" select="$inv/*[local-name()='TaxTotal']/*[local-name()='TaxAmountCurr'][$foreign != '']"/>
      <xsl:with-param name="suffix" select="$foreign"/>
      <xsl:with-param name="min" select="6"/>
    </xsl:call-template>
  </xsl:variable>
  <xsl:variable name="wTotal">
    <xsl:call-template name="width">
      <xsl:with-param name="w"><xsl:call-template name="line-width"><xsl:with-param name="name" select="'LineExtensionAmountTaxInclusive'"/></xsl:call-template></xsl:with-param>
      <xsl:with-param name="sub"><xsl:if test="$foreign != ''"><xsl:call-template name="line-width"><xsl:with-param name="name" select="'LineExtensionAmountTaxInclusiveCurr'"/></xsl:call-template></xsl:if></xsl:with-param>
      <xsl:with-param name="n" select="$totals/*[local-name()='TaxInclusiveAmount']"/>
      <xsl:with-param name="c" select="$totals/*[local-name()='TaxInclusiveAmountCurr'][$foreign != '']"/>
      <xsl:with-param name="suffix" select="$foreign"/>
    </xsl:call-template>
  </xsl:variable>

  <!-- The document's references by their id, which a 6.x line's references name in their ref attribute: one key for
       each kind, named as the kind's element, since an id is unique only within its own kind's list (an order and a
       delivery note may both be "1"). -->
  <xsl:key name="OrderReference" use="@id" match="i6:OrderReferences/i6:OrderReference"/>
  <xsl:key name="DeliveryNoteReference" use="@id" match="i6:DeliveryNoteReferences/i6:DeliveryNoteReference"/>
  <xsl:key name="OriginalDocumentReference" use="@id" match="i6:OriginalDocumentReferences/i6:OriginalDocumentReference"/>
  <xsl:key name="ContractReference" use="@id" match="i6:ContractReferences/i6:ContractReference"/>

  <!-- Texts of the page. -->
  <xsl:template name="t">
    <xsl:param name="k"/>
    <xsl:choose>
      <xsl:when test="$sk">
        <xsl:choose>
          <xsl:when test="$k='supplier'">Dodávateľ</xsl:when>
          <xsl:when test="$k='customer'">Odberateľ</xsl:when>
          <xsl:when test="$k='buyer'">Príjemca (kupujúci)</xsl:when>
          <xsl:when test="$k='seller'">Predávajúci</xsl:when>
          <xsl:when test="$k='delivery'">Miesto dodania</xsl:when>
          <xsl:when test="$k='regno'">IČO</xsl:when>
          <xsl:when test="$k='taxno'">DIČ / IČ DPH</xsl:when>
          <xsl:when test="$k='phone'">Tel.</xsl:when>
          <xsl:when test="$k='mail'">E-mail</xsl:when>
          <xsl:when test="$k='contact'">Kontakt</xsl:when>
          <xsl:when test="$k='register'">Zápis</xsl:when>
          <xsl:when test="$k='number'">číslo</xsl:when>
          <xsl:when test="$k='issued'">Dátum vystavenia</xsl:when>
          <xsl:when test="$k='taxpoint'">Dátum dodania</xsl:when>
          <xsl:when test="$k='due'">Dátum splatnosti</xsl:when>
          <xsl:when test="$k='payment'">Platobné údaje</xsl:when>
          <xsl:when test="$k='means'">Forma úhrady</xsl:when>
          <xsl:when test="$k='account'">Číslo účtu</xsl:when>
          <xsl:when test="$k='bank'">Banka</xsl:when>
          <xsl:when test="$k='vs'">Variabilný symbol</xsl:when>
          <xsl:when test="$k='ks'">Konštantný symbol</xsl:when>
          <xsl:when test="$k='ss'">Špecifický symbol</xsl:when>
          <xsl:when test="$k='orders'">Objednávky</xsl:when>
          <xsl:when test="$k='notes'">Dodacie listy</xsl:when>
          <xsl:when test="$k='original'">Opravovaný doklad</xsl:when>
          <xsl:when test="$k='contract'">Zmluva</xsl:when>
          <xsl:when test="$k='lines'">Položky</xsl:when>
          <xsl:when test="$k='desc'">Popis</xsl:when>
          <xsl:when test="$k='qty'">Množstvo</xsl:when>
          <xsl:when test="$k='unit'">MJ</xsl:when>
          <xsl:when test="$k='price'">Cena za MJ</xsl:when>
          <xsl:when test="$k='rate'">DPH %</xsl:when>
          <xsl:when test="$k='base'">Základ</xsl:when>
          <xsl:when test="$k='vat'">DPH</xsl:when>
          <xsl:when test="$k='total'">Celkom</xsl:when>
          <xsl:when test="$k='recap'">Rekapitulácia DPH</xsl:when>
          <xsl:when test="$k='ratecol'">Sadzba</xsl:when>
          <xsl:when test="$k='withvat'">S DPH</xsl:when>
          <xsl:when test="$k='sumbase'">Celkom bez DPH</xsl:when>
          <xsl:when test="$k='sumvat'">DPH celkom</xsl:when>
          <xsl:when test="$k='sumtotal'">Celkom s DPH</xsl:when>
          <xsl:when test="$k='deposits'">Odpočet záloh</xsl:when>
          <xsl:when test="$k='rounding'">Zaokrúhlenie</xsl:when>
          <xsl:when test="$k='payable'">K úhrade</xsl:when>
          <xsl:when test="$k='nontaxeddep'">Nedaňové zálohy</xsl:when>
          <xsl:when test="$k='taxeddep'">Daňové zálohy</xsl:when>
          <xsl:when test="$k='doc'">Doklad</xsl:when>
          <xsl:when test="$k='amount'">Suma</xsl:when>
          <xsl:when test="$k='foreigncur'">Cudzia mena</xsl:when>
          <xsl:when test="$k='exrate'">Kurz</xsl:when>
          <xsl:when test="$k='incur'">Doklad je vystavený v mene</xsl:when>
          <xsl:when test="$k='note'">Poznámka</xsl:when>
          <xsl:when test="$k='attachments'">Prílohy</xsl:when>
          <xsl:when test="$k='reverse'">Prenesenie daňovej povinnosti</xsl:when>
          <xsl:when test="$k='system'">Vystavené systémom</xsl:when>
          <xsl:when test="$k='version'">Verzia ISDOC</xsl:when>
          <xsl:when test="$k='nonvat'">Dodávateľ nie je platiteľom DPH.</xsl:when>
          <xsl:when test="$k='claimedbase'">Uplatnené na zálohách bez DPH</xsl:when>
          <xsl:when test="$k='claimedtotal'">Uplatnené na zálohách s DPH</xsl:when>
          <xsl:when test="$k='diffbase'">Rozdiel bez DPH</xsl:when>
          <xsl:when test="$k='difftotal'">Rozdiel s DPH</xsl:when>
          <xsl:when test="$k='claimed'">Uplatnené na zálohách</xsl:when>
          <xsl:when test="$k='diff'">Rozdiel</xsl:when>
          <xsl:when test="$k='alternate'">Ďalšie bankové účty</xsl:when>
          <xsl:when test="$k='agreement'">Súhlas s elektronickou faktúrou</xsl:when>
          <xsl:when test="$k='vatno'">IČ DPH</xsl:when>
          <xsl:when test="$k='tinno'">DIČ</xsl:when>
          <xsl:when test="$k='anonid'">Identifikátor</xsl:when>
          <xsl:when test="$k='anonscheme'">Schéma identifikátora</xsl:when>
          <xsl:when test="$k='bankcode'">Kód banky</xsl:when>
          <xsl:when test="$k='isds'">ID dátovej správy</xsl:when>
          <xsl:when test="$k='fileref'">Spisová značka</xsl:when>
          <xsl:when test="$k='refno'">Evidenčné číslo</xsl:when>
          <xsl:when test="$k='egov'">Klasifikácia dokladu</xsl:when>
          <xsl:when test="$k='consolidator'">Cieľový konsolidátor</xsl:when>
          <xsl:when test="$k='client'">Klient u konsolidátora</xsl:when>
          <xsl:when test="$k='l-order'">Objednávka</xsl:when>
          <xsl:when test="$k='l-note'">Dodací list</xsl:when>
          <xsl:when test="$k='l-original'">Opravovaný doklad</xsl:when>
          <xsl:when test="$k='l-contract'">Zmluva</xsl:when>
          <xsl:when test="$k='l-egov'">Klasifikácia</xsl:when>
          <xsl:when test="$k='p-ExternalOrderID'">externé číslo</xsl:when>
          <xsl:when test="$k='p-IssueDate'">zo dňa</xsl:when>
          <xsl:when test="$k='p-ExternalOrderIssueDate'">externé zo dňa</xsl:when>
          <xsl:when test="$k='p-LastValidDate'">platná do</xsl:when>
          <xsl:when test="$k='p-LastValidDateUnbounded'">na dobu neurčitú</xsl:when>
          <xsl:when test="$k='p-ISDS_ID'">ID dátovej správy</xsl:when>
          <xsl:when test="$k='p-FileReference'">spisová značka</xsl:when>
          <xsl:when test="$k='p-ReferenceNumber'">evidenčné číslo</xsl:when>
          <xsl:when test="$k='p-UUID'">UUID</xsl:when>
          <xsl:when test="$k='p-LineID'">riadok</xsl:when>
          <xsl:when test="$k='p-ParagraphID'">odsek</xsl:when>
          <xsl:when test="$k='p-RegisterDate'">zo dňa</xsl:when>
          <xsl:when test="$k='bd-base'">Základ pred zľavou</xsl:when>
          <xsl:when test="$k='bd-with'">S DPH pred zľavou</xsl:when>
          <xsl:when test="$k='l-reverse'">Prenesenie daňovej povinnosti: kód</xsl:when>
          <xsl:when test="$k='l-qty'">množstvo</xsl:when>
          <xsl:when test="$k='i-Catalogue'">EAN</xsl:when>
          <xsl:when test="$k='i-Sellers'">Kód predávajúceho</xsl:when>
          <xsl:when test="$k='i-SecondarySellers'">Druhý kód predávajúceho</xsl:when>
          <xsl:when test="$k='i-TertiarySellers'">Tretí kód predávajúceho</xsl:when>
          <xsl:when test="$k='i-Buyers'">Kód kupujúceho</xsl:when>
          <xsl:when test="$k='b-B'">Šarža</xsl:when>
          <xsl:when test="$k='b-S'">Sériové číslo</xsl:when>
          <xsl:when test="$k='b-'">Šarža / sériové číslo</xsl:when>
          <xsl:when test="$k='b-ExpirationDate'">spotrebujte do</xsl:when>
          <xsl:when test="$k='b-Specification'">špecifikácia</xsl:when>
          <xsl:when test="$k='b-Note'">poznámka</xsl:when>
          <xsl:when test="$k='b-SealSeriesID'">séria kolku</xsl:when>
        </xsl:choose>
      </xsl:when>
      <xsl:otherwise>
        <xsl:choose>
          <xsl:when test="$k='supplier'">Dodavatel</xsl:when>
          <xsl:when test="$k='customer'">Odběratel</xsl:when>
          <xsl:when test="$k='buyer'">Příjemce (kupující)</xsl:when>
          <xsl:when test="$k='seller'">Prodávající</xsl:when>
          <xsl:when test="$k='delivery'">Místo dodání</xsl:when>
          <xsl:when test="$k='regno'">IČO</xsl:when>
          <xsl:when test="$k='taxno'">DIČ</xsl:when>
          <xsl:when test="$k='phone'">Tel.</xsl:when>
          <xsl:when test="$k='mail'">E-mail</xsl:when>
          <xsl:when test="$k='contact'">Kontakt</xsl:when>
          <xsl:when test="$k='register'">Zápis</xsl:when>
          <xsl:when test="$k='number'">číslo</xsl:when>
          <xsl:when test="$k='issued'">Datum vystavení</xsl:when>
          <xsl:when test="$k='taxpoint'">Datum zdanitelného plnění</xsl:when>
          <xsl:when test="$k='due'">Datum splatnosti</xsl:when>
          <xsl:when test="$k='payment'">Platební údaje</xsl:when>
          <xsl:when test="$k='means'">Forma úhrady</xsl:when>
          <xsl:when test="$k='account'">Číslo účtu</xsl:when>
          <xsl:when test="$k='bank'">Banka</xsl:when>
          <xsl:when test="$k='vs'">Variabilní symbol</xsl:when>
          <xsl:when test="$k='ks'">Konstantní symbol</xsl:when>
          <xsl:when test="$k='ss'">Specifický symbol</xsl:when>
          <xsl:when test="$k='orders'">Objednávky</xsl:when>
          <xsl:when test="$k='notes'">Dodací listy</xsl:when>
          <xsl:when test="$k='original'">Opravovaný doklad</xsl:when>
          <xsl:when test="$k='contract'">Smlouva</xsl:when>
          <xsl:when test="$k='lines'">Položky</xsl:when>
          <xsl:when test="$k='desc'">Popis</xsl:when>
          <xsl:when test="$k='qty'">Množství</xsl:when>
          <xsl:when test="$k='unit'">MJ</xsl:when>
          <xsl:when test="$k='price'">Cena za MJ</xsl:when>
          <xsl:when test="$k='rate'">DPH %</xsl:when>
          <xsl:when test="$k='base'">Základ</xsl:when>
          <xsl:when test="$k='vat'">DPH</xsl:when>
          <xsl:when test="$k='total'">Celkem</xsl:when>
          <xsl:when test="$k='recap'">Rekapitulace DPH</xsl:when>
          <xsl:when test="$k='ratecol'">Sazba</xsl:when>
          <xsl:when test="$k='withvat'">S DPH</xsl:when>
          <xsl:when test="$k='sumbase'">Celkem bez DPH</xsl:when>
          <xsl:when test="$k='sumvat'">DPH celkem</xsl:when>
          <xsl:when test="$k='sumtotal'">Celkem s DPH</xsl:when>
          <xsl:when test="$k='deposits'">Odpočet záloh</xsl:when>
          <xsl:when test="$k='rounding'">Zaokrouhlení</xsl:when>
          <xsl:when test="$k='payable'">K úhradě</xsl:when>
          <xsl:when test="$k='nontaxeddep'">Nedaňové zálohy</xsl:when>
          <xsl:when test="$k='taxeddep'">Daňové zálohy</xsl:when>
          <xsl:when test="$k='doc'">Doklad</xsl:when>
          <xsl:when test="$k='amount'">Částka</xsl:when>
          <xsl:when test="$k='foreigncur'">Cizí měna</xsl:when>
          <xsl:when test="$k='exrate'">Kurz</xsl:when>
          <xsl:when test="$k='incur'">Doklad je vystaven v měně</xsl:when>
          <xsl:when test="$k='note'">Poznámka</xsl:when>
          <xsl:when test="$k='attachments'">Přílohy</xsl:when>
          <xsl:when test="$k='reverse'">Přenesení daňové povinnosti</xsl:when>
          <xsl:when test="$k='system'">Vystaveno systémem</xsl:when>
          <xsl:when test="$k='version'">Verze ISDOC</xsl:when>
          <xsl:when test="$k='nonvat'">Dodavatel není plátcem DPH.</xsl:when>
          <xsl:when test="$k='claimedbase'">Uplatněno na zálohách bez DPH</xsl:when>
          <xsl:when test="$k='claimedtotal'">Uplatněno na zálohách s DPH</xsl:when>
          <xsl:when test="$k='diffbase'">Rozdíl bez DPH</xsl:when>
          <xsl:when test="$k='difftotal'">Rozdíl s DPH</xsl:when>
          <xsl:when test="$k='claimed'">Uplatněno na zálohách</xsl:when>
          <xsl:when test="$k='diff'">Rozdíl</xsl:when>
          <xsl:when test="$k='alternate'">Další bankovní účty</xsl:when>
          <xsl:when test="$k='agreement'">Souhlas s elektronickou fakturou</xsl:when>
          <xsl:when test="$k='vatno'">DIČ</xsl:when>
          <xsl:when test="$k='tinno'">Daňové číslo</xsl:when>
          <xsl:when test="$k='anonid'">Identifikátor</xsl:when>
          <xsl:when test="$k='anonscheme'">Schéma identifikátoru</xsl:when>
          <xsl:when test="$k='bankcode'">Kód banky</xsl:when>
          <xsl:when test="$k='isds'">ID datové zprávy</xsl:when>
          <xsl:when test="$k='fileref'">Spisová značka</xsl:when>
          <xsl:when test="$k='refno'">Číslo jednací</xsl:when>
          <xsl:when test="$k='egov'">Klasifikace dokladu</xsl:when>
          <xsl:when test="$k='consolidator'">Cílový konsolidátor</xsl:when>
          <xsl:when test="$k='client'">Klient u konsolidátora</xsl:when>
          <xsl:when test="$k='l-order'">Objednávka</xsl:when>
          <xsl:when test="$k='l-note'">Dodací list</xsl:when>
          <xsl:when test="$k='l-original'">Opravovaný doklad</xsl:when>
          <xsl:when test="$k='l-contract'">Smlouva</xsl:when>
          <xsl:when test="$k='l-egov'">Klasifikace</xsl:when>
          <xsl:when test="$k='p-ExternalOrderID'">externí číslo</xsl:when>
          <xsl:when test="$k='p-IssueDate'">ze dne</xsl:when>
          <xsl:when test="$k='p-ExternalOrderIssueDate'">externí ze dne</xsl:when>
          <xsl:when test="$k='p-LastValidDate'">platná do</xsl:when>
          <xsl:when test="$k='p-LastValidDateUnbounded'">na dobu neurčitou</xsl:when>
          <xsl:when test="$k='p-ISDS_ID'">ID datové zprávy</xsl:when>
          <xsl:when test="$k='p-FileReference'">spisová značka</xsl:when>
          <xsl:when test="$k='p-ReferenceNumber'">číslo jednací</xsl:when>
          <xsl:when test="$k='p-UUID'">UUID</xsl:when>
          <xsl:when test="$k='p-LineID'">řádek</xsl:when>
          <xsl:when test="$k='p-ParagraphID'">odstavec</xsl:when>
          <xsl:when test="$k='p-RegisterDate'">ze dne</xsl:when>
          <xsl:when test="$k='bd-base'">Základ před slevou</xsl:when>
          <xsl:when test="$k='bd-with'">S DPH před slevou</xsl:when>
          <xsl:when test="$k='l-reverse'">Přenesení daňové povinnosti: kód</xsl:when>
          <xsl:when test="$k='l-qty'">množství</xsl:when>
          <xsl:when test="$k='i-Catalogue'">EAN</xsl:when>
          <xsl:when test="$k='i-Sellers'">Kód prodávajícího</xsl:when>
          <xsl:when test="$k='i-SecondarySellers'">Druhý kód prodávajícího</xsl:when>
          <xsl:when test="$k='i-TertiarySellers'">Třetí kód prodávajícího</xsl:when>
          <xsl:when test="$k='i-Buyers'">Kód kupujícího</xsl:when>
          <xsl:when test="$k='b-B'">Šarže</xsl:when>
          <xsl:when test="$k='b-S'">Sériové číslo</xsl:when>
          <xsl:when test="$k='b-'">Šarže / sériové číslo</xsl:when>
          <xsl:when test="$k='b-ExpirationDate'">spotřebujte do</xsl:when>
          <xsl:when test="$k='b-Specification'">specifikace</xsl:when>
          <xsl:when test="$k='b-Note'">poznámka</xsl:when>
          <xsl:when test="$k='b-SealSeriesID'">série kolku</xsl:when>
        </xsl:choose>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- A text of the document as the page shows it, isolated where it needs it. -->
  <xsl:template name="v">
    <xsl:param name="s"/>
    <vm:text select="$s"><xsl:fallback><bdi><xsl:value-of select="translate($s, $bidi, $bidiShown)"/></bdi></xsl:fallback></vm:text>
  </xsl:template>

  <!-- An identifier of the document as the page shows it, every character of it that draws nothing shown as U+FFFD,
       isolated where it needs it. -->
  <xsl:template name="id">
    <xsl:param name="s"/>
    <vm:identifier select="$s">
      <xsl:fallback>
        <!-- The long list is looked through for each character: an identifier of printable ASCII alone, the usual
             one, holds nothing to mark. -->
        <bdi><xsl:choose><xsl:when test="translate($s, $printable, '') = ''"><xsl:value-of select="$s"/></xsl:when><xsl:otherwise><xsl:value-of select="translate($s, $hidden, $hiddenShown)"/></xsl:otherwise></xsl:choose></bdi>
      </xsl:fallback>
    </vm:identifier>
  </xsl:template>

  <!-- The title of the document type (ISDOC DocumentType 1 to 7). A supplier who is no VAT payer issues no tax
       document: the invoice and its corrections are then titled without the word. -->
  <xsl:template name="title">
    <xsl:variable name="type" select="string($inv/*[local-name()='DocumentType'])"/>
    <xsl:variable name="vat" select="not(string($inv/*[local-name()='VATApplicable']) = 'false')"/>
    <xsl:choose>
      <xsl:when test="$sk">
        <xsl:choose>
          <xsl:when test="$type='1' and $vat">Faktúra – daňový doklad</xsl:when>
          <xsl:when test="$type='1'">Faktúra</xsl:when>
          <xsl:when test="$type='2' and $vat">Opravný daňový doklad – dobropis</xsl:when>
          <xsl:when test="$type='2'">Dobropis</xsl:when>
          <xsl:when test="$type='3' and $vat">Opravný daňový doklad – ťarchopis</xsl:when>
          <xsl:when test="$type='3'">Ťarchopis</xsl:when>
          <xsl:when test="$type='4'">Zálohová faktúra</xsl:when>
          <xsl:when test="$type='5'">Daňový doklad k prijatej platbe</xsl:when>
          <xsl:when test="$type='6' and $vat">Opravný daňový doklad k prijatej platbe</xsl:when>
          <xsl:when test="$type='6'">Opravný doklad k prijatej platbe</xsl:when>
          <xsl:when test="$type='7'">Zjednodušená faktúra</xsl:when>
          <xsl:otherwise>Doklad</xsl:otherwise>
        </xsl:choose>
      </xsl:when>
      <xsl:otherwise>
        <xsl:choose>
          <xsl:when test="$type='1' and $vat">Faktura – daňový doklad</xsl:when>
          <xsl:when test="$type='1'">Faktura</xsl:when>
          <xsl:when test="$type='2' and $vat">Opravný daňový doklad – dobropis</xsl:when>
          <xsl:when test="$type='2'">Dobropis</xsl:when>
          <xsl:when test="$type='3' and $vat">Opravný daňový doklad – vrubopis</xsl:when>
          <xsl:when test="$type='3'">Vrubopis</xsl:when>
          <xsl:when test="$type='4'">Zálohová faktura</xsl:when>
          <xsl:when test="$type='5'">Daňový doklad k přijaté platbě</xsl:when>
          <xsl:when test="$type='6' and $vat">Opravný daňový doklad k přijaté platbě</xsl:when>
          <xsl:when test="$type='6'">Opravný doklad k přijaté platbě</xsl:when>
          <xsl:when test="$type='7'">Zjednodušený daňový doklad</xsl:when>
          <xsl:otherwise>Doklad</xsl:otherwise>
        </xsl:choose>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- Payment means codes of the ISDOC code list. -->
  <xsl:template name="means">
    <xsl:param name="code"/>
    <xsl:choose>
      <xsl:when test="$code='10'"><xsl:value-of select="substring('HotověHotovosť', 1 + 6 * $sk, 6 + 2 * $sk)"/></xsl:when>
      <xsl:when test="$code='20'"><xsl:value-of select="substring('ŠekemŠekom', 1 + 5 * $sk, 5)"/></xsl:when>
      <xsl:when test="$code='31'"><xsl:value-of select="substring('Platba převodem ze zahraničíPlatba prevodom zo zahraničia', 1 + 28 * $sk, 28 + 2 * $sk)"/></xsl:when>
      <xsl:when test="$code='42'"><xsl:value-of select="substring('Převodem na účetPrevodom na účet', 1 + 16 * $sk, 16)"/></xsl:when>
      <xsl:when test="$code='48'"><xsl:value-of select="substring('Platební kartouPlatobnou kartou', 1 + 15 * $sk, 15 + $sk)"/></xsl:when>
      <xsl:when test="$code='49'"><xsl:value-of select="substring('InkasemInkasom', 1 + 7 * $sk, 7)"/></xsl:when>
      <xsl:when test="$code='50'"><xsl:value-of select="substring('DobírkouDobierkou', 1 + 8 * $sk, 8 + $sk)"/></xsl:when>
      <xsl:when test="$code='97'"><xsl:value-of select="substring('ZápočtemZápočtom', 1 + 8 * $sk, 8)"/></xsl:when>
      <xsl:otherwise><xsl:value-of select="translate($code, $bidi, $bidiShown)"/></xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- A date "2013-02-28" as "28. 2. 2013"; any other text (a document that breaks the schema) as it is written. -->
  <xsl:template name="date">
    <xsl:param name="d"/>
    <xsl:variable name="s" select="normalize-space($d)"/>
    <xsl:choose>
      <xsl:when test="string-length($s) &gt;= 10 and substring($s, 5, 1) = '-' and substring($s, 8, 1) = '-' and translate(concat(substring($s, 1, 4), substring($s, 6, 2), substring($s, 9, 2)), '0123456789', '') = '' and substring($s, 6, 2) &gt;= 1 and substring($s, 6, 2) &lt;= 12 and substring($s, 9, 2) &gt;= 1 and substring($s, 9, 2) &lt;= 31">
        <xsl:value-of select="concat(number(substring($s, 9, 2)), '.&#160;', number(substring($s, 6, 2)), '.&#160;', substring($s, 1, 4))"/>
      </xsl:when>
      <xsl:otherwise><xsl:value-of select="translate($s, $bidi, $bidiShown)"/></xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- A number of the document in the page's form, written with the document's own decimals and never rounded: a
       minus sign, the whole part without leading zeros and grouped by three with no-break spaces, a decimal comma and
       the text's decimals, at least min of them ("25.10" 25,10, ".21837" 0,21837, "1000" 1 000, with min 2 "7" 7,00).
       A text that is no decimal number is shown as it is.
       The usual number takes one step, as the line table has several per line: a decimal number of XPath (digits,
       a point, a minus sign; not "+7", nor "1e3", which libxml2 would read as a number, nor a lone "-", which it reads
       as zero) of at most fifteen digits is held by a double closely enough that
       format-number, asked for exactly the text's count of decimals, writes the very digits of the text (1.255 with
       three decimals is 1,255; only fewer decimals than the text has would round it). A negative number below one
       ("-0.5", "-.0"), which may be a negative zero that format-number would write without its sign, and every other
       text go the long way, on the text itself. -->
  <xsl:template name="num">
    <xsl:param name="v"/>
    <xsl:param name="min" select="0"/>
    <xsl:variable name="s" select="normalize-space($v)"/>
    <xsl:choose>
      <xsl:when test="$native"><xsl:value-of select="vm:decimal($s, $min)"/></xsl:when>
      <!-- The usual quantity or rate: a whole number. -->
      <xsl:when test="translate($s, '0123456789', '') = '' and $min = 0 and $s != '' and string-length($s) &lt; 16">
        <xsl:value-of select="format-number($s, '#&#160;##0', 'cz')"/>
      </xsl:when>
      <xsl:when test="string-length(translate($s, '.-', '')) &lt; 16 and translate($s, '.-', '') != '' and not(starts-with($s, '-0') or starts-with($s, '-.')) and translate($s, '0123456789.-', '') = '' and number($s) = number($s)">
        <xsl:value-of select="format-number($s, substring('#&#160;##0,000000000000000', 1, 5 + (string-length(substring-after($s, '.')) * (string-length(substring-after($s, '.')) &gt;= $min) + $min * (string-length(substring-after($s, '.')) &lt; $min) + 1) * (string-length(substring-after($s, '.')) + $min &gt; 0)), 'cz')"/>
      </xsl:when>
      <xsl:otherwise>
        <xsl:call-template name="number">
          <xsl:with-param name="s" select="$s"/>
          <xsl:with-param name="min" select="$min"/>
        </xsl:call-template>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- An amount as num with min 2, in fewer steps for the line table: v is the text with its spaces normalised. -->
  <xsl:template name="amount">
    <xsl:param name="v"/>
    <xsl:choose>
      <xsl:when test="$native"><xsl:value-of select="vm:decimal($v, 2)"/></xsl:when>
      <!-- The usual amount: digits, a point and two decimals. -->
      <xsl:when test="translate($v, '0123456789', '') = '.' and substring($v, string-length($v) - 2, 1) = '.' and string-length($v) &lt; 17">
        <xsl:value-of select="format-number($v, '#&#160;##0,00', 'cz')"/>
      </xsl:when>
      <xsl:when test="string-length(translate($v, '.-', '')) &lt; 16 and translate($v, '.-', '') != '' and not(starts-with($v, '-0') or starts-with($v, '-.')) and translate($v, '0123456789.-', '') = '' and number($v) = number($v)">
        <xsl:value-of select="format-number($v, substring('#&#160;##0,000000000000000', 1, 8 + (string-length(substring-after($v, '.')) - 2) * (string-length(substring-after($v, '.')) &gt; 2)), 'cz')"/>
      </xsl:when>
      <xsl:otherwise>
        <xsl:call-template name="number">
          <xsl:with-param name="s" select="$v"/>
          <xsl:with-param name="min" select="2"/>
        </xsl:call-template>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- Any other number (s its text with the spaces normalised), step by step. -->
  <xsl:template name="number">
    <xsl:param name="s"/>
    <xsl:param name="min"/>
    <xsl:variable name="u" select="substring($s, 1 + (starts-with($s, '-') or starts-with($s, '+')))"/>
    <xsl:variable name="i" select="substring-before(concat($u, '.'), '.')"/>
    <xsl:variable name="f" select="substring-after($u, '.')"/>
    <xsl:choose>
      <xsl:when test="translate($u, '.', '') = '' or translate(concat($i, $f), '0123456789', '') != ''">
        <xsl:value-of select="translate($s, $bidi, $bidiShown)"/>
      </xsl:when>
      <xsl:otherwise>
        <xsl:if test="starts-with($s, '-')">&#8722;</xsl:if>
        <xsl:variable name="n" select="string-length($i)"/>
        <xsl:choose>
          <xsl:when test="$n = 0">0</xsl:when>
          <xsl:when test="starts-with($i, '0') and $n &gt; 1"><xsl:call-template name="whole"><xsl:with-param name="i" select="$i"/></xsl:call-template></xsl:when>
          <xsl:when test="$n &lt;= 3"><xsl:value-of select="$i"/></xsl:when>
          <xsl:otherwise><xsl:call-template name="group"><xsl:with-param name="i" select="$i"/></xsl:call-template></xsl:otherwise>
        </xsl:choose>
        <xsl:if test="$f != '' or $min &gt; 0">
          <xsl:value-of select="concat(',', $f, substring('0000', 1, $min - string-length($f)))"/>
        </xsl:if>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- The whole part of a number: leading zeros dropped (a lone zero stays), then grouped. -->
  <xsl:template name="whole">
    <xsl:param name="i"/>
    <xsl:choose>
      <xsl:when test="starts-with($i, '0') and string-length($i) &gt; 1">
        <xsl:call-template name="whole"><xsl:with-param name="i" select="substring($i, 2)"/></xsl:call-template>
      </xsl:when>
      <xsl:otherwise><xsl:call-template name="group"><xsl:with-param name="i" select="$i"/></xsl:call-template></xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- Digits grouped by three from the right, the groups parted by no-break spaces. -->
  <xsl:template name="group">
    <xsl:param name="i"/>
    <xsl:variable name="n" select="string-length($i)"/>
    <xsl:choose>
      <xsl:when test="$n &lt;= 3"><xsl:value-of select="$i"/></xsl:when>
      <xsl:otherwise>
        <xsl:variable name="head" select="($n - 1) mod 3 + 1"/>
        <xsl:value-of select="concat(substring($i, 1, $head), '&#160;')"/>
        <xsl:call-template name="group"><xsl:with-param name="i" select="substring($i, $head + 1)"/></xsl:call-template>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <xsl:template match="/">
    <xsl:variable name="title"><xsl:call-template name="title"/></xsl:variable>
    <xsl:variable name="id" select="string($inv/*[local-name()='ID'])"/>
    <html lang="{$lang}">
      <head>
        <meta http-equiv="Content-Security-Policy" content="default-src 'none'; style-src 'unsafe-inline'"/>
        <!-- Plain text (the print job's name), which holds no element: the number stands last, where nothing follows
             it that its letters could move. -->
        <title><xsl:value-of select="concat($title, ' ', translate($id, $hidden, $hiddenShown))"/></title>
        <style type="text/css">
@page { size: A4; margin: 14mm 12mm; }
html { background: #e9ecef; }
body { font-family: "DejaVu Sans", Arial, sans-serif; font-size: 9.5pt; color: #1d2125; margin: 0; }
.sheet { max-width: 190mm; margin: 12px auto; background: #fff; padding: 18px 22px 26px; box-shadow: 0 1px 4px rgba(0,0,0,.18); }
<!-- The document's ID comes whole onto the next line when it does not fit beside the title, and one longer than the
     heading's width wraps inside it rather than widening the page. -->
h1 { font-size: 17pt; margin: 0; font-weight: 600; color: #0f3d68; min-width: 0; }
h1 .no { font-weight: 700; color: #1d2125; display: inline-block; max-width: 100%; overflow-wrap: anywhere; }
h2 { font-size: 9pt; text-transform: uppercase; letter-spacing: .06em; color: #5a6570; margin: 0 0 4px; font-weight: 600; }
.head { display: flex; justify-content: space-between; align-items: flex-end; gap: 12px; border-bottom: 2px solid #0f3d68; padding-bottom: 8px; margin-bottom: 12px; }
.head .meta { flex: none; text-align: right; color: #5a6570; font-size: 8.5pt; }
.cols { display: flex; gap: 12px; margin-bottom: 10px; }
.box { flex: 1 1 0; border: 1px solid #cfd6dd; border-radius: 3px; padding: 8px 10px; min-width: 0; }
.box .name { font-weight: 700; font-size: 10.5pt; margin-bottom: 2px; }
.kv { width: 100%; border-collapse: collapse; }
.kv td { padding: 1px 0; vertical-align: top; }
.kv td.k { color: #5a6570; width: 46%; padding-right: 8px; }
.banner { background: #fff4d6; border: 1px solid #e8c66a; padding: 5px 10px; margin-bottom: 10px; border-radius: 3px; }
table.lines { width: 100%; border-collapse: collapse; table-layout: fixed; margin: 0; }
table.lines th { background: #0f3d68; color: #fff; font-weight: 600; padding: 4px 4px; text-align: right; font-size: 8.5pt; overflow-wrap: anywhere; }
table.lines th.l { text-align: left; }
table.lines td { padding: 3px 4px; border-bottom: 1px solid #e3e7eb; text-align: right; vertical-align: top; white-space: nowrap; }
table.lines td:first-child { text-align: left; white-space: normal; overflow-wrap: anywhere; }
table.lines td:nth-child(3) { text-align: left; white-space: normal; overflow-wrap: anywhere; }
div.lines { margin: 4px 0 10px; }
div.lines div.g { content-visibility: auto; contain-intrinsic-size: none auto 3600px; }
table.lines tr.x td { border-bottom: none; }
table.lines td div, table.grid td .sub { color: #5a6570; font-size: 8pt; }
table.lines td div { white-space: normal; }
table.grid tr.sub td { color: #5a6570; }
.box table.kv + table.kv { border-top: 1px solid #e3e7eb; margin-top: 4px; }
.num { white-space: nowrap; }
.bottom { display: flex; flex-wrap: wrap; gap: 12px; align-items: flex-start; }
.bottom .recap { flex: 1 1 0; }
.bottom .totals { flex: 0 0 auto; min-width: 44%; margin-left: auto; }
table.sum { width: 100%; border-collapse: collapse; }
table.sum td { padding: 2px 5px; text-align: right; }
table.sum td.k { text-align: left; color: #5a6570; }
table.sum tr.pay td { font-size: 12.5pt; font-weight: 700; color: #0f3d68; border-top: 2px solid #0f3d68; padding-top: 6px; }
table.grid { width: 100%; border-collapse: collapse; }
table.grid th { text-align: right; font-weight: 600; color: #5a6570; border-bottom: 1px solid #cfd6dd; padding: 2px 5px; font-size: 8.5pt; }
table.grid td { text-align: right; padding: 2px 5px; border-bottom: 1px solid #eef1f3; }
table.grid th.l, table.grid td.l { text-align: left; }
.section { margin-top: 10px; }
.note, table.lines td .note { white-space: pre-wrap; }
.foot { margin-top: 16px; color: #8a949d; font-size: 7.5pt; border-top: 1px solid #e3e7eb; padding-top: 4px; }
@media print { html { background: #fff; } .sheet { box-shadow: none; margin: 0; padding: 0; max-width: none; } div.lines { overflow: visible; } div.lines div.g { content-visibility: visible; } table.lines thead { display: table-header-group; } tr { page-break-inside: avoid; } }
        <!-- The sheet grows past its paper width, up to the window, when the line table needs more, and never gets
             narrower than the table: where the window is narrower still, the page scrolls as a whole, so that no
             column hides in a box of its own (the totals move under the recapitulation when they do not fit beside
             it). The sheet's own min-content width would serve too, but it has the browser measure every line.
             A group of lines clips what overflows it, as the browser may leave it unlaid (content-visibility): it
             is made as wide as its table, so that the table is never cut; an unlaid group stands in with a height
             alone (no intrinsic width), so that it never widens the sheet. -->
        <xsl:variable name="wTable" select="concat('calc(', 16 + $wQty + $wUnit + $wPrice + $wBase + $wRate + $wVat + $wTotal, 'ch + 64px)')"/>
        <xsl:value-of select="concat('table.lines, div.lines div.g { min-width: ', $wTable, '; }&#10;')"/>
        <xsl:value-of select="concat('.sheet { max-width: max(190mm, ', $wTable, '); min-width: ', $wTable, '; }&#10;')"/>
        </style>
      </head>
      <body>
        <div class="sheet">
          <div class="head">
            <h1><xsl:value-of select="$title"/><xsl:text> </xsl:text><span class="no"><xsl:call-template name="id"><xsl:with-param name="s" select="$id"/></xsl:call-template></span></h1>
            <div class="meta">
              <xsl:if test="normalize-space($inv/@version) != ''">
                <xsl:call-template name="t"><xsl:with-param name="k" select="'version'"/></xsl:call-template>
                <xsl:text> </xsl:text><xsl:call-template name="v"><xsl:with-param name="s" select="$inv/@version"/></xsl:call-template>
              </xsl:if>
            </div>
          </div>
          <xsl:if test="($form = 'ltf' and $cur != '') or $foreign != ''">
            <div class="banner">
              <xsl:call-template name="t"><xsl:with-param name="k" select="'incur'"/></xsl:call-template>
              <xsl:text> </xsl:text><b><vm:text select="$cur"><xsl:fallback><bdi><xsl:value-of select="$cur"/></bdi></xsl:fallback></vm:text></b>
              <xsl:if test="$foreign != ''">
                <xsl:text>; </xsl:text>
                <xsl:call-template name="t"><xsl:with-param name="k" select="'foreigncur'"/></xsl:call-template>
                <xsl:text> </xsl:text><b><vm:text select="$foreign"><xsl:fallback><bdi><xsl:value-of select="$foreign"/></bdi></xsl:fallback></vm:text></b>
                <xsl:text>, </xsl:text>
                <xsl:call-template name="t"><xsl:with-param name="k" select="'exrate'"/></xsl:call-template>
                <xsl:text> </xsl:text>
                <span class="num">
                  <xsl:call-template name="num"><xsl:with-param name="v" select="$inv/*[local-name()='RefCurrRate']"/></xsl:call-template>
                  <xsl:value-of select="concat(' ', $foreign, ' = ')"/>
                  <xsl:call-template name="num"><xsl:with-param name="v" select="$inv/*[local-name()='CurrRate']"/></xsl:call-template>
                  <xsl:value-of select="concat(' ', $cur)"/>
                </span>
              </xsl:if>
            </div>
          </xsl:if>
          <div class="cols">
            <xsl:apply-templates select="$inv/*[local-name()='AccountingSupplierParty']/*[local-name()='Party']">
              <xsl:with-param name="k" select="'supplier'"/>
            </xsl:apply-templates>
            <xsl:apply-templates select="$inv/*[local-name()='AccountingCustomerParty']/*[local-name()='Party']">
              <xsl:with-param name="k" select="'customer'"/>
            </xsl:apply-templates>
            <!-- A customer known to the supplier by an identifier only (a retail sale). -->
            <xsl:for-each select="$inv/*[local-name()='AnonymousCustomerParty']">
              <div class="box">
                <h2><xsl:call-template name="t"><xsl:with-param name="k" select="'customer'"/></xsl:call-template></h2>
                <table class="kv">
                  <xsl:call-template name="row">
                    <xsl:with-param name="k" select="'anonid'"/>
                    <xsl:with-param name="id" select="true()"/>
                    <xsl:with-param name="v" select="string(*[local-name()='ID'])"/>
                  </xsl:call-template>
                  <xsl:call-template name="row">
                    <xsl:with-param name="k" select="'anonscheme'"/>
                    <xsl:with-param name="v" select="string(*[local-name()='IDScheme'])"/>
                  </xsl:call-template>
                </table>
              </div>
            </xsl:for-each>
          </div>
          <xsl:variable name="extra" select="$inv/*[local-name()='SellerSupplierParty']/*[local-name()='Party'] | $inv/*[local-name()='BuyerCustomerParty']/*[local-name()='Party'] | $inv/*[local-name()='Delivery']/*[local-name()='Party']"/>
          <xsl:if test="$extra">
            <div class="cols">
              <xsl:apply-templates select="$inv/*[local-name()='SellerSupplierParty']/*[local-name()='Party']">
                <xsl:with-param name="k" select="'seller'"/>
              </xsl:apply-templates>
              <xsl:apply-templates select="$inv/*[local-name()='BuyerCustomerParty']/*[local-name()='Party']">
                <xsl:with-param name="k" select="'buyer'"/>
              </xsl:apply-templates>
              <xsl:apply-templates select="$inv/*[local-name()='Delivery']/*[local-name()='Party']">
                <xsl:with-param name="k" select="'delivery'"/>
              </xsl:apply-templates>
            </div>
          </xsl:if>
          <div class="cols">
            <div class="box">
              <table class="kv">
                <xsl:call-template name="row">
                  <xsl:with-param name="k" select="'issued'"/>
                  <xsl:with-param name="v"><xsl:call-template name="date"><xsl:with-param name="d" select="$inv/*[local-name()='IssueDate']"/></xsl:call-template></xsl:with-param>
                </xsl:call-template>
                <xsl:call-template name="row">
                  <xsl:with-param name="k" select="'taxpoint'"/>
                  <xsl:with-param name="v"><xsl:call-template name="date"><xsl:with-param name="d" select="$inv/*[local-name()='TaxPointDate']"/></xsl:call-template></xsl:with-param>
                </xsl:call-template>
                <xsl:call-template name="row">
                  <xsl:with-param name="k" select="'due'"/>
                  <xsl:with-param name="v">
                    <!-- The earliest of the payments' due dates; ISO dates sort as texts. -->
                    <xsl:for-each select="$inv/*[local-name()='PaymentMeans']/*[local-name()='Payment']/*[local-name()='Details']/*[local-name()='PaymentDueDate'][normalize-space(.) != '']">
                      <xsl:sort select="normalize-space(.)"/>
                      <xsl:if test="position() = 1"><xsl:call-template name="date"><xsl:with-param name="d" select="."/></xsl:call-template></xsl:if>
                    </xsl:for-each>
                  </xsl:with-param>
                </xsl:call-template>
                <xsl:call-template name="refs">
                  <xsl:with-param name="k" select="'orders'"/>
                  <xsl:with-param name="n" select="$inv/*[local-name()='OrderReferences']/*[local-name()='OrderReference']"/>
                </xsl:call-template>
                <xsl:call-template name="refs">
                  <xsl:with-param name="k" select="'notes'"/>
                  <xsl:with-param name="n" select="$inv/*[local-name()='DeliveryNoteReferences']/*[local-name()='DeliveryNoteReference']"/>
                </xsl:call-template>
                <xsl:call-template name="refs">
                  <xsl:with-param name="k" select="'original'"/>
                  <xsl:with-param name="n" select="$inv/*[local-name()='OriginalDocumentReferences']/*[local-name()='OriginalDocumentReference'] | $inv/*[local-name()='OriginalDocumentReference']"/>
                </xsl:call-template>
                <xsl:call-template name="refs">
                  <xsl:with-param name="k" select="'contract'"/>
                  <xsl:with-param name="n" select="$inv/*[local-name()='ContractReferences']/*[local-name()='ContractReference']"/>
                </xsl:call-template>
                <xsl:call-template name="row">
                  <xsl:with-param name="k" select="'agreement'"/>
                  <xsl:with-param name="v" select="string($inv/*[local-name()='ElectronicPossibilityAgreementReference'])"/>
                </xsl:call-template>
                <xsl:call-template name="row">
                  <xsl:with-param name="k" select="'isds'"/>
                  <xsl:with-param name="id" select="true()"/>
                  <xsl:with-param name="v" select="string($inv/*[local-name()='ISDS_ID'])"/>
                </xsl:call-template>
                <xsl:call-template name="row">
                  <xsl:with-param name="k" select="'fileref'"/>
                  <xsl:with-param name="id" select="true()"/>
                  <xsl:with-param name="v" select="string($inv/*[local-name()='FileReference'])"/>
                </xsl:call-template>
                <xsl:call-template name="row">
                  <xsl:with-param name="k" select="'refno'"/>
                  <xsl:with-param name="id" select="true()"/>
                  <xsl:with-param name="v" select="string($inv/*[local-name()='ReferenceNumber'])"/>
                </xsl:call-template>
                <xsl:call-template name="row">
                  <xsl:with-param name="k" select="'egov'"/>
                  <xsl:with-param name="marked" select="true()"/>
                  <xsl:with-param name="v">
                    <xsl:for-each select="$inv/*[local-name()='EgovClassifiers']/*[normalize-space(.) != '']">
                      <xsl:if test="position() &gt; 1">, </xsl:if>
                      <xsl:call-template name="v"><xsl:with-param name="s" select="normalize-space(.)"/></xsl:call-template>
                    </xsl:for-each>
                  </xsl:with-param>
                </xsl:call-template>
                <xsl:call-template name="row">
                  <xsl:with-param name="k" select="'consolidator'"/>
                  <xsl:with-param name="v" select="string($inv/*[local-name()='TargetConsolidator'])"/>
                </xsl:call-template>
                <xsl:call-template name="row">
                  <xsl:with-param name="k" select="'client'"/>
                  <xsl:with-param name="v" select="string($inv/*[local-name()='ClientOnTargetConsolidator'])"/>
                </xsl:call-template>
              </table>
            </div>
            <xsl:if test="$inv/*[local-name()='PaymentMeans']//text()[normalize-space(.) != '']">
            <div class="box">
              <h2><xsl:call-template name="t"><xsl:with-param name="k" select="'payment'"/></xsl:call-template></h2>
              <xsl:for-each select="$inv/*[local-name()='PaymentMeans']/*[local-name()='Payment']">
                <xsl:variable name="d" select="*[local-name()='Details']"/>
                <table class="kv">
                  <xsl:call-template name="row">
                    <xsl:with-param name="k" select="'means'"/>
                    <xsl:with-param name="v"><xsl:call-template name="means"><xsl:with-param name="code" select="string(*[local-name()='PaymentMeansCode'])"/></xsl:call-template></xsl:with-param>
                  </xsl:call-template>
                  <xsl:call-template name="row">
                    <xsl:with-param name="k" select="'amount'"/>
                    <xsl:with-param name="v"><xsl:call-template name="num"><xsl:with-param name="min" select="2"/><xsl:with-param name="v" select="*[local-name()='PaidAmount']"/></xsl:call-template><xsl:if test="string(*[local-name()='PaidAmount']) != ''"><xsl:value-of select="concat('&#160;', $cur)"/></xsl:if></xsl:with-param>
                  </xsl:call-template>
                  <xsl:call-template name="row">
                    <xsl:with-param name="k" select="'due'"/>
                    <xsl:with-param name="v"><xsl:call-template name="date"><xsl:with-param name="d" select="$d/*[local-name()='PaymentDueDate']"/></xsl:call-template></xsl:with-param>
                  </xsl:call-template>
                  <!-- The document of a cash payment, and its date. -->
                  <xsl:call-template name="row">
                    <xsl:with-param name="k" select="'doc'"/>
                    <xsl:with-param name="marked" select="true()"/>
                    <xsl:with-param name="v">
                      <xsl:for-each select="$d/*[local-name()='DocumentID' or local-name()='IssueDate'][normalize-space(.) != '']">
                        <xsl:if test="position() &gt; 1">, </xsl:if>
                        <xsl:choose>
                          <xsl:when test="local-name() = 'IssueDate'">
                            <xsl:call-template name="t"><xsl:with-param name="k" select="'p-IssueDate'"/></xsl:call-template>
                            <xsl:text> </xsl:text>
                            <xsl:call-template name="date"><xsl:with-param name="d" select="."/></xsl:call-template>
                          </xsl:when>
                          <xsl:otherwise><xsl:call-template name="id"><xsl:with-param name="s" select="normalize-space(.)"/></xsl:call-template></xsl:otherwise>
                        </xsl:choose>
                      </xsl:for-each>
                    </xsl:with-param>
                  </xsl:call-template>
                  <xsl:call-template name="account"><xsl:with-param name="a" select="$d"/></xsl:call-template>
                  <xsl:call-template name="row">
                    <xsl:with-param name="k" select="'vs'"/>
                    <xsl:with-param name="id" select="true()"/>
                    <xsl:with-param name="v" select="string($d/*[local-name()='VariableSymbol'])"/>
                  </xsl:call-template>
                  <xsl:call-template name="row">
                    <xsl:with-param name="k" select="'ks'"/>
                    <xsl:with-param name="id" select="true()"/>
                    <xsl:with-param name="v" select="string($d/*[local-name()='ConstantSymbol'])"/>
                  </xsl:call-template>
                  <xsl:call-template name="row">
                    <xsl:with-param name="k" select="'ss'"/>
                    <xsl:with-param name="id" select="true()"/>
                    <xsl:with-param name="v" select="string($d/*[local-name()='SpecificSymbol'])"/>
                  </xsl:call-template>
                </table>
              </xsl:for-each>
              <xsl:variable name="alternate" select="$inv/*[local-name()='PaymentMeans']/*[local-name()='AlternateBankAccounts']/*[local-name()='AlternateBankAccount']"/>
              <xsl:if test="$alternate">
                <h2 class="section"><xsl:call-template name="t"><xsl:with-param name="k" select="'alternate'"/></xsl:call-template></h2>
                <xsl:for-each select="$alternate">
                  <table class="kv">
                    <xsl:call-template name="account"><xsl:with-param name="a" select="."/></xsl:call-template>
                  </table>
                </xsl:for-each>
              </xsl:if>
            </div>
            </xsl:if>
          </div>

          <xsl:apply-templates select="$inv/*[local-name()='InvoiceLines']"/>

          <div class="bottom">
            <div class="recap">
              <xsl:apply-templates select="$inv/*[local-name()='TaxTotal']"/>
              <xsl:apply-templates select="$inv/*[local-name()='NonTaxedDeposits'][*]"/>
              <xsl:apply-templates select="$inv/*[local-name()='TaxedDeposits'][*]"/>
            </div>
            <div class="totals">
              <xsl:apply-templates select="$inv/*[local-name()='LegalMonetaryTotal']"/>
            </div>
          </div>

          <xsl:if test="string($inv/*[local-name()='VATApplicable']) = 'false'">
            <p class="section"><xsl:call-template name="t"><xsl:with-param name="k" select="'nonvat'"/></xsl:call-template></p>
          </xsl:if>
          <xsl:for-each select="$inv/*[local-name()='Note'][normalize-space(.) != '']">
            <div class="section">
              <h2><xsl:call-template name="t"><xsl:with-param name="k" select="'note'"/></xsl:call-template></h2>
              <div class="note"><xsl:call-template name="v"><xsl:with-param name="s" select="."/></xsl:call-template></div>
            </div>
          </xsl:for-each>
          <xsl:if test="$inv/*[local-name()='SupplementsList']/*[local-name()='Supplement']">
            <div class="section">
              <h2><xsl:call-template name="t"><xsl:with-param name="k" select="'attachments'"/></xsl:call-template></h2>
              <ul>
                <xsl:for-each select="$inv/*[local-name()='SupplementsList']/*[local-name()='Supplement']">
                  <li><xsl:call-template name="v"><xsl:with-param name="s" select="*[local-name()='Filename']"/></xsl:call-template></li>
                </xsl:for-each>
              </ul>
            </div>
          </xsl:if>
          <div class="foot">
            <xsl:if test="string($inv/*[local-name()='IssuingSystem']) != ''">
              <xsl:call-template name="t"><xsl:with-param name="k" select="'system'"/></xsl:call-template>
              <xsl:text> </xsl:text>
              <xsl:call-template name="v"><xsl:with-param name="s" select="$inv/*[local-name()='IssuingSystem']"/></xsl:call-template>
              <xsl:text> · </xsl:text>
            </xsl:if>
            <xsl:if test="normalize-space($inv/*[local-name()='UUID']) != ''"><xsl:text>UUID </xsl:text><xsl:call-template name="id"><xsl:with-param name="s" select="$inv/*[local-name()='UUID']"/></xsl:call-template></xsl:if>
          </div>
        </div>
      </body>
    </html>
  </xsl:template>

  <!-- A label and value row of a key table; nothing for an empty value. The value is a text of the document, an
       identifier when id is true, or, when marked is true, a text whose values were isolated already (references,
       lists). -->
  <xsl:template name="row">
    <xsl:param name="k"/>
    <xsl:param name="v"/>
    <xsl:param name="id" select="false()"/>
    <xsl:param name="marked" select="false()"/>
    <xsl:if test="normalize-space($v) != ''">
      <tr>
        <td class="k">
          <xsl:choose>
            <xsl:when test="$k = 'IBAN' or $k = 'BIC'"><xsl:value-of select="$k"/></xsl:when>
            <xsl:otherwise><xsl:call-template name="t"><xsl:with-param name="k" select="$k"/></xsl:call-template></xsl:otherwise>
          </xsl:choose>
        </td>
        <td>
          <xsl:choose>
            <xsl:when test="$marked"><xsl:copy-of select="$v"/></xsl:when>
            <xsl:when test="$id"><xsl:call-template name="id"><xsl:with-param name="s" select="string($v)"/></xsl:call-template></xsl:when>
            <xsl:otherwise><xsl:call-template name="v"><xsl:with-param name="s" select="string($v)"/></xsl:call-template></xsl:otherwise>
          </xsl:choose>
        </td>
      </tr>
    </xsl:if>
  </xsl:template>

  <!-- A bank account's rows: number and bank code, bank, IBAN and BIC. A bank code without an account number stands
       in a row of its own rather than as "/0300". -->
  <xsl:template name="account">
    <xsl:param name="a"/>
    <xsl:variable name="no" select="normalize-space($a/*[local-name()='ID'])"/>
    <xsl:variable name="code" select="normalize-space($a/*[local-name()='BankCode'])"/>
    <xsl:call-template name="row">
      <xsl:with-param name="k" select="'account'"/>
      <xsl:with-param name="id" select="true()"/>
      <xsl:with-param name="v" select="concat($no, substring(concat('/', $code), 1, (string-length($code) + 1) * ($no != '' and $code != '')))"/>
    </xsl:call-template>
    <xsl:if test="$no = ''">
      <xsl:call-template name="row">
        <xsl:with-param name="k" select="'bankcode'"/>
        <xsl:with-param name="id" select="true()"/>
        <xsl:with-param name="v" select="$code"/>
      </xsl:call-template>
    </xsl:if>
    <xsl:call-template name="row">
      <xsl:with-param name="k" select="'bank'"/>
      <xsl:with-param name="v" select="string($a/*[local-name()='Name'])"/>
    </xsl:call-template>
    <xsl:call-template name="row">
      <xsl:with-param name="k" select="'IBAN'"/>
      <xsl:with-param name="id" select="true()"/>
      <xsl:with-param name="v" select="string($a/*[local-name()='IBAN'])"/>
    </xsl:call-template>
    <xsl:call-template name="row">
      <xsl:with-param name="k" select="'BIC'"/>
      <xsl:with-param name="id" select="true()"/>
      <xsl:with-param name="v" select="string($a/*[local-name()='BIC'])"/>
    </xsl:call-template>
  </xsl:template>

  <!-- References to other documents: a row for each, with its number and its further values labelled. -->
  <xsl:template name="refs">
    <xsl:param name="k"/>
    <xsl:param name="n"/>
    <xsl:for-each select="$n">
      <xsl:call-template name="row">
        <xsl:with-param name="k" select="$k"/>
        <xsl:with-param name="marked" select="true()"/>
        <xsl:with-param name="v"><xsl:call-template name="refparts"><xsl:with-param name="r" select="."/></xsl:call-template></xsl:with-param>
      </xsl:call-template>
    </xsl:for-each>
  </xsl:template>

  <!-- The values of a reference in the document's order, parted by commas: its numbers (SalesOrderID, ID, DocumentID)
       as they are, every other value after its label; dates in the page's form, a contract of unbounded validity by
       its meaning. -->
  <xsl:template name="refparts">
    <xsl:param name="r"/>
    <xsl:for-each select="$r/*[normalize-space(.) != ''][not(local-name() = 'LastValidDateUnbounded' and normalize-space(.) != 'true')]">
      <xsl:variable name="n" select="local-name()"/>
      <xsl:if test="position() &gt; 1">, </xsl:if>
      <xsl:if test="not($n = 'SalesOrderID' or $n = 'ID' or $n = 'DocumentID')">
        <xsl:call-template name="t"><xsl:with-param name="k" select="concat('p-', $n)"/></xsl:call-template>
        <xsl:if test="$n != 'LastValidDateUnbounded'"><xsl:text> </xsl:text></xsl:if>
      </xsl:if>
      <xsl:choose>
        <xsl:when test="$n = 'LastValidDateUnbounded'"/>
        <xsl:when test="substring($n, string-length($n) - 3) = 'Date'"><xsl:call-template name="v"><xsl:with-param name="s"><xsl:call-template name="date"><xsl:with-param name="d" select="."/></xsl:call-template></xsl:with-param></xsl:call-template></xsl:when>
        <xsl:when test="$n = 'SalesOrderID' or $n = 'ID' or $n = 'DocumentID' or $n = 'ExternalOrderID'"><xsl:call-template name="id"><xsl:with-param name="s" select="normalize-space(.)"/></xsl:call-template></xsl:when>
        <xsl:otherwise><xsl:call-template name="v"><xsl:with-param name="s" select="normalize-space(.)"/></xsl:call-template></xsl:otherwise>
      </xsl:choose>
    </xsl:for-each>
  </xsl:template>

  <!-- One party: name, address, identification and tax numbers, register and contact. -->
  <xsl:template match="*[local-name()='Party']">
    <xsl:param name="k"/>
    <xsl:variable name="a" select="*[local-name()='PostalAddress']"/>
    <xsl:variable name="c" select="*[local-name()='Contact']"/>
    <div class="box">
      <h2><xsl:call-template name="t"><xsl:with-param name="k" select="$k"/></xsl:call-template></h2>
      <div class="name"><xsl:call-template name="v"><xsl:with-param name="s" select="*[local-name()='PartyName']/*[local-name()='Name']"/></xsl:call-template></div>
      <xsl:if test="normalize-space($a/*[local-name()='StreetName']) != ''">
        <div><xsl:call-template name="v"><xsl:with-param name="s" select="normalize-space($a/*[local-name()='StreetName'])"/></xsl:call-template><xsl:if test="normalize-space($a/*[local-name()='BuildingNumber']) != ''"><xsl:text> </xsl:text><xsl:call-template name="v"><xsl:with-param name="s" select="normalize-space($a/*[local-name()='BuildingNumber'])"/></xsl:call-template></xsl:if></div>
      </xsl:if>
      <xsl:if test="normalize-space(concat($a/*[local-name()='PostalZone'], $a/*[local-name()='CityName'])) != ''">
        <div><xsl:call-template name="v"><xsl:with-param name="s" select="normalize-space($a/*[local-name()='PostalZone'])"/></xsl:call-template><xsl:if test="normalize-space($a/*[local-name()='PostalZone']) != '' and normalize-space($a/*[local-name()='CityName']) != ''"><xsl:text> </xsl:text></xsl:if><xsl:call-template name="v"><xsl:with-param name="s" select="normalize-space($a/*[local-name()='CityName'])"/></xsl:call-template></div>
      </xsl:if>
      <xsl:variable name="country" select="normalize-space(concat($a/*[local-name()='Country']/*[local-name()='Name'], ' ', $a/*[local-name()='Country']/*[local-name()='IdentificationCode']))"/>
      <xsl:if test="$country != ''"><div><xsl:call-template name="v"><xsl:with-param name="s" select="$country"/></xsl:call-template></div></xsl:if>
      <table class="kv">
        <xsl:call-template name="row">
          <xsl:with-param name="k" select="'regno'"/>
          <xsl:with-param name="id" select="true()"/>
          <xsl:with-param name="v" select="string(*[local-name()='PartyIdentification']/*[local-name()='ID'])"/>
        </xsl:call-template>
        <!-- Each tax number in a row of its own, labelled by its scheme: VAT the VAT number (DIČ, in Slovakia
             IČ DPH), TIN the tax number (in Slovakia DIČ), any other scheme by its code. -->
        <xsl:for-each select="*[local-name()='PartyTaxScheme'][normalize-space(*[local-name()='CompanyID']) != '']">
          <xsl:variable name="scheme" select="normalize-space(*[local-name()='TaxScheme'])"/>
          <tr>
            <td class="k">
              <xsl:choose>
                <xsl:when test="$scheme = 'VAT'"><xsl:call-template name="t"><xsl:with-param name="k" select="'vatno'"/></xsl:call-template></xsl:when>
                <xsl:when test="$scheme = 'TIN'"><xsl:call-template name="t"><xsl:with-param name="k" select="'tinno'"/></xsl:call-template></xsl:when>
                <xsl:when test="$scheme = ''"><xsl:call-template name="t"><xsl:with-param name="k" select="'taxno'"/></xsl:call-template></xsl:when>
                <xsl:otherwise><xsl:call-template name="v"><xsl:with-param name="s" select="$scheme"/></xsl:call-template></xsl:otherwise>
              </xsl:choose>
            </td>
            <td><xsl:call-template name="id"><xsl:with-param name="s" select="normalize-space(*[local-name()='CompanyID'])"/></xsl:call-template></td>
          </tr>
        </xsl:for-each>
        <xsl:call-template name="row">
          <xsl:with-param name="k" select="'register'"/>
          <xsl:with-param name="marked" select="true()"/>
          <xsl:with-param name="v">
            <xsl:for-each select="*[local-name()='RegisterIdentification']/*[normalize-space(.) != '']">
              <xsl:if test="position() &gt; 1">, </xsl:if>
              <xsl:choose>
                <xsl:when test="local-name() = 'RegisterDate'">
                  <xsl:call-template name="t"><xsl:with-param name="k" select="'p-RegisterDate'"/></xsl:call-template>
                  <xsl:text> </xsl:text>
                  <xsl:call-template name="v"><xsl:with-param name="s"><xsl:call-template name="date"><xsl:with-param name="d" select="."/></xsl:call-template></xsl:with-param></xsl:call-template>
                </xsl:when>
                <xsl:otherwise><xsl:call-template name="v"><xsl:with-param name="s" select="."/></xsl:call-template></xsl:otherwise>
              </xsl:choose>
            </xsl:for-each>
          </xsl:with-param>
        </xsl:call-template>
        <xsl:call-template name="row">
          <xsl:with-param name="k" select="'contact'"/>
          <xsl:with-param name="v" select="string($c/*[local-name()='Name'])"/>
        </xsl:call-template>
        <xsl:call-template name="row">
          <xsl:with-param name="k" select="'phone'"/>
          <xsl:with-param name="v" select="string($c/*[local-name()='Telephone'])"/>
        </xsl:call-template>
        <xsl:call-template name="row">
          <xsl:with-param name="k" select="'mail'"/>
          <xsl:with-param name="v" select="string($c/*[local-name()='ElectronicMail'])"/>
        </xsl:call-template>
      </table>
    </div>
  </xsl:template>

  <!-- The line table. A long one is cut into groups of lines, each a table of its own in a box the browser may
       leave unlaid while it is off screen (content-visibility); the fixed layout and the shared column widths make
       the groups one table to the eye. A single table of tens of thousands of rows would be laid out whole before
       the first screen could be painted. -->
  <xsl:template match="*[local-name()='InvoiceLines']">
    <xsl:variable name="lines" select="i6:InvoiceLine|i5:InvoiceLine"/>
    <h2 class="section"><xsl:call-template name="t"><xsl:with-param name="k" select="'lines'"/></xsl:call-template></h2>
    <xsl:choose>
      <xsl:when test="count($lines) &gt; $rowsPerGroup">
        <div class="lines">
          <xsl:for-each select="$lines[position() mod $rowsPerGroup = 1]">
            <div class="g">
              <table class="lines">
                <xsl:call-template name="line-columns"/>
                <xsl:if test="position() = 1"><xsl:call-template name="line-head"/></xsl:if>
                <tbody><xsl:apply-templates select="." mode="group"/></tbody>
              </table>
            </div>
          </xsl:for-each>
        </div>
      </xsl:when>
      <xsl:otherwise>
        <div class="lines">
          <table class="lines">
            <xsl:call-template name="line-columns"/>
            <xsl:call-template name="line-head"/>
            <tbody><xsl:apply-templates select="$lines" mode="line"/></tbody>
          </table>
        </div>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- A group's lines, one after the other: each step asks only for the next sibling ([1] stops at the first),
       where following-sibling::*[position() &lt; n] would walk to the end of the list for every group. -->
  <xsl:template match="*" mode="group">
    <xsl:param name="n" select="1"/>
    <xsl:apply-templates select="." mode="line"/>
    <xsl:if test="$n &lt; $rowsPerGroup">
      <xsl:apply-templates select="following-sibling::*[1]" mode="group">
        <xsl:with-param name="n" select="$n + 1"/>
      </xsl:apply-templates>
    </xsl:if>
  </xsl:template>

  <!-- The columns of the line table: the description takes the room the others leave; each number column is as wide
       as its longest amount needs, the totals' and the lines' alike, so that no amount runs into its neighbour. The
       second lines of the number cells may break between their label and their number, never inside a number (its
       groups are parted by no-break spaces). -->
  <xsl:template name="line-columns">
    <colgroup>
      <col/><col style="width:calc({$wQty}ch + 8px)"/><col style="width:calc({$wUnit}ch + 8px)"/><col style="width:calc({$wPrice}ch + 8px)"/>
      <col style="width:calc({$wRate}ch + 8px)"/><col style="width:calc({$wBase}ch + 8px)"/><col style="width:calc({$wVat}ch + 8px)"/><col style="width:calc({$wTotal}ch + 8px)"/>
    </colgroup>
  </xsl:template>

  <!-- The width in "0" characters of a number column: w, the room of its first values, or that of the totals n,
       and sub, the room of its second values, or that of the foreign totals c, followed by the currency code suffix
       after a no-break space (a code's capitals are taken at 1.25 "0" each), whichever is the greater, and one "0"
       more, which holds the rounding of the glyphs (the second values' smaller type gives them more); at least min. -->
  <xsl:template name="width">
    <xsl:param name="w" select="0"/>
    <xsl:param name="sub" select="0"/>
    <xsl:param name="n" select="/.."/>
    <xsl:param name="c" select="/.."/>
    <xsl:param name="suffix" select="''"/>
    <xsl:param name="min" select="7"/>
    <xsl:variable name="wTotals"><xsl:call-template name="number-width"><xsl:with-param name="n" select="$n"/></xsl:call-template></xsl:variable>
    <xsl:variable name="cTotals"><xsl:call-template name="number-width"><xsl:with-param name="n" select="$c"/></xsl:call-template></xsl:variable>
    <xsl:variable name="wn" select="(number($w) * (number($w) &gt;= number($wTotals)) + number($wTotals) * (number($wTotals) &gt; number($w)) + 1) * (number($w) + number($wTotals) &gt; 0)"/>
    <xsl:variable name="ws" select="number(concat('0', $sub)) * (number(concat('0', $sub)) &gt;= number($cTotals)) + number($cTotals) * (number($cTotals) &gt; number(concat('0', $sub)))"/>
    <xsl:variable name="wc" select="($ws + 1 + (0.5 + 1.25 * string-length($suffix)) * ($suffix != '')) * ($ws &gt; 0)"/>
    <xsl:choose>
      <xsl:when test="$wn &gt;= $wc and $wn &gt; $min"><xsl:value-of select="$wn"/></xsl:when>
      <xsl:when test="$wc &gt; $min"><xsl:value-of select="$wc"/></xsl:when>
      <xsl:otherwise><xsl:value-of select="$min"/></xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- The room of the numbers at the path name below every line (see number-width): by the processor's own
       vm:number-width where it has one (the viewer), which reads the lines once without XPath, else in XSLT, each
       kind by its own path, as a test of every child's name would cost a string per child. -->
  <xsl:template name="line-width">
    <xsl:param name="name"/>
    <xsl:param name="min" select="2"/>
    <xsl:choose>
      <xsl:when test="$nativeWidth"><xsl:value-of select="vm:number-width($allLines, $name, $min)"/></xsl:when>
      <xsl:when test="$name = 'InvoicedQuantity'"><xsl:call-template name="number-width"><xsl:with-param name="n" select="$lines6/i6:InvoicedQuantity | $lines5/i5:InvoicedQuantity"/><xsl:with-param name="min" select="$min"/></xsl:call-template></xsl:when>
      <xsl:when test="$name = 'UnitPrice'"><xsl:call-template name="number-width"><xsl:with-param name="n" select="$lines6/i6:UnitPrice | $lines5/i5:UnitPrice"/><xsl:with-param name="min" select="$min"/></xsl:call-template></xsl:when>
      <xsl:when test="$name = 'UnitPriceTaxInclusive'"><xsl:call-template name="number-width"><xsl:with-param name="n" select="$lines6/i6:UnitPriceTaxInclusive | $lines5/i5:UnitPriceTaxInclusive"/><xsl:with-param name="min" select="$min"/></xsl:call-template></xsl:when>
      <xsl:when test="$name = 'LineExtensionAmount'"><xsl:call-template name="number-width"><xsl:with-param name="n" select="$lines6/i6:LineExtensionAmount | $lines5/i5:LineExtensionAmount"/><xsl:with-param name="min" select="$min"/></xsl:call-template></xsl:when>
      <xsl:when test="$name = 'LineExtensionAmountCurr'"><xsl:call-template name="number-width"><xsl:with-param name="n" select="$lines6/i6:LineExtensionAmountCurr | $lines5/i5:LineExtensionAmountCurr"/><xsl:with-param name="min" select="$min"/></xsl:call-template></xsl:when>
      <xsl:when test="$name = 'LineExtensionTaxAmount'"><xsl:call-template name="number-width"><xsl:with-param name="n" select="$lines6/i6:LineExtensionTaxAmount | $lines5/i5:LineExtensionTaxAmount"/><xsl:with-param name="min" select="$min"/></xsl:call-template></xsl:when>
      <xsl:when test="$name = 'LineExtensionAmountTaxInclusive'"><xsl:call-template name="number-width"><xsl:with-param name="n" select="$lines6/i6:LineExtensionAmountTaxInclusive | $lines5/i5:LineExtensionAmountTaxInclusive"/><xsl:with-param name="min" select="$min"/></xsl:call-template></xsl:when>
      <xsl:when test="$name = 'LineExtensionAmountTaxInclusiveCurr'"><xsl:call-template name="number-width"><xsl:with-param name="n" select="$lines6/i6:LineExtensionAmountTaxInclusiveCurr | $lines5/i5:LineExtensionAmountTaxInclusiveCurr"/><xsl:with-param name="min" select="$min"/></xsl:call-template></xsl:when>
      <xsl:when test="$name = 'ClassifiedTaxCategory/Percent'"><xsl:call-template name="number-width"><xsl:with-param name="n" select="$lines6/i6:ClassifiedTaxCategory/i6:Percent | $lines5/i5:ClassifiedTaxCategory/i5:Percent"/><xsl:with-param name="min" select="$min"/></xsl:call-template></xsl:when>
    </xsl:choose>
  </xsl:template>

  <!-- The room in "0" characters that the widest of the numbers n takes as the page writes them with at least min
       decimals, 0 for none: the most whole digits, their group spaces and the decimal comma at half a "0" each, the
       most decimals, and half a "0" more when any is negative, as the minus sign, counted among the whole part's
       characters, is wider than a digit. A text is read as it stands, its spaces and sign included, which can only
       add room: what stands before its first point is its whole part. The program's vm:number-width measures the
       same. -->
  <xsl:template name="number-width">
    <xsl:param name="n"/>
    <xsl:param name="min" select="2"/>
    <xsl:choose>
      <xsl:when test="$n">
        <xsl:variable name="whole"><xsl:call-template name="most-whole"><xsl:with-param name="n" select="$n"/></xsl:call-template></xsl:variable>
        <xsl:variable name="decimals"><xsl:call-template name="most-decimals"><xsl:with-param name="n" select="$n"/></xsl:call-template></xsl:variable>
        <xsl:variable name="d" select="number($whole) + (number($whole) &lt; 1)"/>
        <xsl:variable name="shown" select="number($decimals) * (number($decimals) &gt;= $min) + $min * ($min &gt; number($decimals))"/>
        <xsl:value-of select="0.5 * boolean($n[contains(., '-')]) + $d + floor(($d - 1) div 3) * 0.5 + (0.5 + $shown) * ($shown &gt; 0)"/>
      </xsl:when>
      <xsl:otherwise>0</xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- The most characters before the first point among the numbers n, and the most after it: the first node's,
       unless some node has more, and then the search goes on among those alone, so that each pass keeps only
       longer parts and nothing is sorted. -->
  <xsl:template name="most-whole">
    <xsl:param name="n"/>
    <xsl:variable name="l" select="string-length(substring-before(concat($n[1], '.'), '.'))"/>
    <xsl:variable name="longer" select="$n[string-length(substring-before(concat(., '.'), '.')) &gt; $l]"/>
    <xsl:choose>
      <xsl:when test="$longer"><xsl:call-template name="most-whole"><xsl:with-param name="n" select="$longer"/></xsl:call-template></xsl:when>
      <xsl:otherwise><xsl:value-of select="$l"/></xsl:otherwise>
    </xsl:choose>
  </xsl:template>
  <xsl:template name="most-decimals">
    <xsl:param name="n"/>
    <xsl:variable name="l" select="string-length(substring-after($n[1], '.'))"/>
    <xsl:variable name="longer" select="$n[string-length(substring-after(., '.')) &gt; $l]"/>
    <xsl:choose>
      <xsl:when test="$longer"><xsl:call-template name="most-decimals"><xsl:with-param name="n" select="$longer"/></xsl:call-template></xsl:when>
      <xsl:otherwise><xsl:value-of select="$l"/></xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <xsl:template name="line-head">
    <thead>
      <tr>
        <th class="l"><xsl:call-template name="t"><xsl:with-param name="k" select="'desc'"/></xsl:call-template></th>
        <th><xsl:call-template name="t"><xsl:with-param name="k" select="'qty'"/></xsl:call-template></th>
        <th class="l"><xsl:call-template name="t"><xsl:with-param name="k" select="'unit'"/></xsl:call-template></th>
        <th><xsl:call-template name="t"><xsl:with-param name="k" select="'price'"/></xsl:call-template></th>
        <th><xsl:call-template name="t"><xsl:with-param name="k" select="'rate'"/></xsl:call-template></th>
        <th><xsl:call-template name="t"><xsl:with-param name="k" select="'base'"/></xsl:call-template></th>
        <th><xsl:call-template name="t"><xsl:with-param name="k" select="'vat'"/></xsl:call-template></th>
        <th><xsl:call-template name="t"><xsl:with-param name="k" select="'total'"/></xsl:call-template><xsl:value-of select="concat(' ', $cur)"/></th>
      </tr>
    </thead>
  </xsl:template>

  <!-- One line of the table. Kept lean: it runs once per line of invoices with tens of thousands of lines, and each
       XPath evaluation costs. The children are found by their names in the two ISDOC namespaces (name tests, not
       local-name() calls, which cost a new string per node), and the cells take their alignment from the table's
       style. Under the description stand the line's notes, references, amounts before discount, reverse-charge code,
       item identifications and store batches: they are found in one pass over the line's children in the
       document's own namespace, and each kind is written by its own template, which the processor finds by the
       element's name. The numbers are written by the processor's own vm:child-decimal where it has it (the viewer,
       which finds each child in the line's own namespace in one walk), else by the templates below in XSLT
       (xsltproc): the same text either way. Under the values of the reader's currency stand those of the foreign
       one, when the document has them, and under the unit price the price with VAT. -->
  <xsl:template match="*" mode="line">
    <xsl:variable name="q" select="i6:InvoicedQuantity|i5:InvoicedQuantity"/>
    <tr>
      <td>
        <!-- The description stands alone in its cell's first line (what follows it is a block of its own): its
             controls are shown, and xsltproc's fallback sets no isolate, which would cost an element per line. -->
        <vm:text select="i6:Item/i6:Description|i5:Item/i5:Description"><xsl:fallback><xsl:value-of select="translate(i6:Item/i6:Description|i5:Item/i5:Description, $bidi, $bidiShown)"/></xsl:fallback></vm:text>
        <xsl:choose>
          <xsl:when test="$v6"><xsl:apply-templates select="i6:*" mode="desc"/></xsl:when>
          <xsl:otherwise><xsl:apply-templates select="i5:*" mode="desc"/></xsl:otherwise>
        </xsl:choose>
      </td>
      <xsl:choose>
        <xsl:when test="$native">
          <td><xsl:value-of select="vm:decimal($q, 0)"/></td>
          <td><vm:text select="$q/@unitCode"/></td>
          <td>
            <xsl:value-of select="vm:child-decimal('UnitPrice', 2)"/>
            <xsl:for-each select="i6:UnitPriceTaxInclusive|i5:UnitPriceTaxInclusive"><div><xsl:value-of select="concat($withVat, ' ', vm:decimal(., 2))"/></div></xsl:for-each>
          </td>
          <td><xsl:value-of select="vm:child-decimal('ClassifiedTaxCategory/Percent', 0)"/></td>
          <td>
            <xsl:value-of select="vm:child-decimal('LineExtensionAmount', 2)"/>
            <xsl:if test="$foreign != ''"><xsl:apply-templates select="i6:LineExtensionAmountCurr|i5:LineExtensionAmountCurr" mode="sub"/></xsl:if>
          </td>
          <td><xsl:value-of select="vm:child-decimal('LineExtensionTaxAmount', 2)"/></td>
          <td>
            <xsl:value-of select="vm:child-decimal('LineExtensionAmountTaxInclusive', 2)"/>
            <xsl:if test="$foreign != ''"><xsl:apply-templates select="i6:LineExtensionAmountTaxInclusiveCurr|i5:LineExtensionAmountTaxInclusiveCurr" mode="sub"/></xsl:if>
          </td>
        </xsl:when>
        <xsl:otherwise>
          <td><xsl:call-template name="num"><xsl:with-param name="v" select="$q"/></xsl:call-template></td>
          <td><xsl:value-of select="translate($q/@unitCode, $bidi, $bidiShown)"/></td>
          <td>
            <xsl:call-template name="amount"><xsl:with-param name="v" select="normalize-space(i6:UnitPrice|i5:UnitPrice)"/></xsl:call-template>
            <xsl:apply-templates select="i6:UnitPriceTaxInclusive|i5:UnitPriceTaxInclusive" mode="sub"/>
          </td>
          <td><xsl:call-template name="num"><xsl:with-param name="v" select="i6:ClassifiedTaxCategory/i6:Percent|i5:ClassifiedTaxCategory/i5:Percent"/></xsl:call-template></td>
          <td>
            <xsl:call-template name="amount"><xsl:with-param name="v" select="normalize-space(i6:LineExtensionAmount|i5:LineExtensionAmount)"/></xsl:call-template>
            <xsl:if test="$foreign != ''"><xsl:apply-templates select="i6:LineExtensionAmountCurr|i5:LineExtensionAmountCurr" mode="sub"/></xsl:if>
          </td>
          <td><xsl:call-template name="amount"><xsl:with-param name="v" select="normalize-space(i6:LineExtensionTaxAmount|i5:LineExtensionTaxAmount)"/></xsl:call-template></td>
          <td>
            <xsl:call-template name="amount"><xsl:with-param name="v" select="normalize-space(i6:LineExtensionAmountTaxInclusive|i5:LineExtensionAmountTaxInclusive)"/></xsl:call-template>
            <xsl:if test="$foreign != ''"><xsl:apply-templates select="i6:LineExtensionAmountTaxInclusiveCurr|i5:LineExtensionAmountTaxInclusiveCurr" mode="sub"/></xsl:if>
          </td>
        </xsl:otherwise>
      </xsl:choose>
    </tr>
  </xsl:template>

  <!-- The second value of a number cell: an amount in the foreign currency, or the unit price with VAT. -->
  <xsl:template match="*" mode="sub">
    <div><xsl:call-template name="amount"><xsl:with-param name="v" select="normalize-space(.)"/></xsl:call-template><xsl:value-of select="concat('&#160;', $foreign)"/></div>
  </xsl:template>
  <xsl:template match="i6:UnitPriceTaxInclusive|i5:UnitPriceTaxInclusive" mode="sub">
    <div><xsl:value-of select="concat($withVat, ' ')"/><xsl:call-template name="amount"><xsl:with-param name="v" select="normalize-space(.)"/></xsl:call-template></div>
  </xsl:template>

  <!-- What a line's children add under its description, each kind in a line of its own: a note (its line breaks
       kept), the amounts before discount, ... -->
  <!-- Of a line's children (each kind found by its template, in one pass over them), its item and tax category add
       what they hold, and nothing else adds anything. -->
  <xsl:template match="*" mode="desc"/>
  <xsl:template match="i6:Item" mode="desc">
    <xsl:apply-templates select="i6:*[normalize-space(i6:ID) != '']|i6:StoreBatches/i6:StoreBatch" mode="desc"/>
  </xsl:template>
  <xsl:template match="i5:Item" mode="desc">
    <xsl:apply-templates select="i5:*[normalize-space(i5:ID) != '']|i5:StoreBatches/i5:StoreBatch" mode="desc"/>
  </xsl:template>
  <xsl:template match="i6:ClassifiedTaxCategory" mode="desc">
    <xsl:apply-templates select="i6:LocalReverseCharge" mode="desc"/>
  </xsl:template>
  <xsl:template match="i5:ClassifiedTaxCategory" mode="desc">
    <xsl:apply-templates select="i5:LocalReverseCharge" mode="desc"/>
  </xsl:template>

  <xsl:template match="i6:Note[normalize-space(.) != '']|i5:Note[normalize-space(.) != '']|i6:VATNote[normalize-space(.) != '']|i5:VATNote[normalize-space(.) != '']" mode="desc">
    <div class="note"><vm:text select="."><xsl:fallback><bdi><xsl:value-of select="translate(., $bidi, $bidiShown)"/></bdi></xsl:fallback></vm:text></div>
  </xsl:template>

  <xsl:template match="i6:LineExtensionAmountBeforeDiscount|i5:LineExtensionAmountBeforeDiscount" mode="desc">
    <div><xsl:value-of select="concat($lBase, ' ')"/><span class="num"><xsl:call-template name="amount"><xsl:with-param name="v" select="normalize-space(.)"/></xsl:call-template></span></div>
  </xsl:template>

  <xsl:template match="i6:LineExtensionAmountTaxInclusiveBeforeDiscount|i5:LineExtensionAmountTaxInclusiveBeforeDiscount" mode="desc">
    <div><xsl:value-of select="concat($lWith, ' ')"/><span class="num"><xsl:call-template name="amount"><xsl:with-param name="v" select="normalize-space(.)"/></xsl:call-template></span></div>
  </xsl:template>

  <!-- The reverse-charge code of the VAT control statement and its quantity. -->
  <xsl:template match="i6:LocalReverseCharge|i5:LocalReverseCharge" mode="desc">
    <xsl:variable name="rq" select="i6:LocalReverseChargeQuantity|i5:LocalReverseChargeQuantity"/>
    <div>
      <xsl:value-of select="concat($lReverse, ' ')"/>
      <xsl:call-template name="v"><xsl:with-param name="s" select="normalize-space(i6:LocalReverseChargeCode|i5:LocalReverseChargeCode)"/></xsl:call-template>
      <xsl:if test="normalize-space($rq) != ''">
        <xsl:value-of select="concat(', ', $lQty, ' ')"/>
        <span class="num"><xsl:call-template name="num"><xsl:with-param name="v" select="$rq"/></xsl:call-template><xsl:value-of select="concat('&#160;', translate($rq/@unitCode, $bidi, $bidiShown))"/></span>
      </xsl:if>
    </div>
  </xsl:template>

  <!-- An item identification that has a number, labelled by its kind. -->
  <xsl:template match="i6:CatalogueItemIdentification|i5:CatalogueItemIdentification" mode="desc">
    <div><xsl:value-of select="concat($iCatalogue, ' ')"/><vm:identifier select="normalize-space(i6:ID|i5:ID)"><xsl:fallback><xsl:call-template name="id"><xsl:with-param name="s" select="normalize-space(i6:ID|i5:ID)"/></xsl:call-template></xsl:fallback></vm:identifier></div>
  </xsl:template>
  <xsl:template match="i6:SellersItemIdentification|i5:SellersItemIdentification" mode="desc">
    <div><xsl:value-of select="concat($iSellers, ' ')"/><vm:identifier select="normalize-space(i6:ID|i5:ID)"><xsl:fallback><xsl:call-template name="id"><xsl:with-param name="s" select="normalize-space(i6:ID|i5:ID)"/></xsl:call-template></xsl:fallback></vm:identifier></div>
  </xsl:template>
  <xsl:template match="i6:SecondarySellersItemIdentification|i5:SecondarySellersItemIdentification" mode="desc">
    <div><xsl:value-of select="concat($iSecondary, ' ')"/><vm:identifier select="normalize-space(i6:ID|i5:ID)"><xsl:fallback><xsl:call-template name="id"><xsl:with-param name="s" select="normalize-space(i6:ID|i5:ID)"/></xsl:call-template></xsl:fallback></vm:identifier></div>
  </xsl:template>
  <xsl:template match="i6:TertiarySellersItemIdentification|i5:TertiarySellersItemIdentification" mode="desc">
    <div><xsl:value-of select="concat($iTertiary, ' ')"/><vm:identifier select="normalize-space(i6:ID|i5:ID)"><xsl:fallback><xsl:call-template name="id"><xsl:with-param name="s" select="normalize-space(i6:ID|i5:ID)"/></xsl:call-template></xsl:fallback></vm:identifier></div>
  </xsl:template>
  <xsl:template match="i6:BuyersItemIdentification|i5:BuyersItemIdentification" mode="desc">
    <div><xsl:value-of select="concat($iBuyers, ' ')"/><vm:identifier select="normalize-space(i6:ID|i5:ID)"><xsl:fallback><xsl:call-template name="id"><xsl:with-param name="s" select="normalize-space(i6:ID|i5:ID)"/></xsl:call-template></xsl:fallback></vm:identifier></div>
  </xsl:template>

  <xsl:template match="i6:StoreBatch|i5:StoreBatch" mode="desc">
    <div><xsl:call-template name="batch"/></div>
  </xsl:template>

  <!-- A line's reference to an order, delivery note, corrected document or contract, or its classifier, labelled.
       A 6.x reference names the document's own reference of its kind by its id, found by the key of its element's
       name, and adds the line or paragraph; a 5.x one holds the referenced document's values itself. -->
  <xsl:template match="i6:OrderReference|i5:OrderReference|i6:DeliveryNoteReference|i5:DeliveryNoteReference|i6:OriginalDocumentReference|i5:OriginalDocumentReference|i6:ContractReference|i6:EgovClassifier" mode="desc">
    <div>
      <xsl:call-template name="t">
        <xsl:with-param name="k">
          <xsl:choose>
            <xsl:when test="self::i6:OrderReference or self::i5:OrderReference">l-order</xsl:when>
            <xsl:when test="self::i6:DeliveryNoteReference or self::i5:DeliveryNoteReference">l-note</xsl:when>
            <xsl:when test="self::i6:OriginalDocumentReference or self::i5:OriginalDocumentReference">l-original</xsl:when>
            <xsl:when test="self::i6:ContractReference">l-contract</xsl:when>
            <xsl:otherwise>l-egov</xsl:otherwise>
          </xsl:choose>
        </xsl:with-param>
      </xsl:call-template>
      <xsl:text>: </xsl:text>
      <xsl:choose>
        <xsl:when test="self::i6:EgovClassifier"><xsl:call-template name="v"><xsl:with-param name="s" select="normalize-space(.)"/></xsl:call-template></xsl:when>
        <xsl:otherwise><xsl:call-template name="refparts"><xsl:with-param name="r" select="key(local-name(), @ref) | ."/></xsl:call-template></xsl:otherwise>
      </xsl:choose>
    </div>
  </xsl:template>

  <!-- A store batch in one line: batch or serial number by its kind, then each further value labelled. -->
  <xsl:template name="batch">
    <xsl:call-template name="t"><xsl:with-param name="k" select="concat('b-', normalize-space(*[local-name() = 'BatchOrSerialNumber']))"/></xsl:call-template>
    <xsl:text> </xsl:text>
    <xsl:call-template name="v"><xsl:with-param name="s" select="normalize-space(*[local-name() = 'Name'])"/></xsl:call-template>
    <xsl:for-each select="*[local-name() != 'Name' and local-name() != 'BatchOrSerialNumber'][normalize-space(.) != '']">
      <xsl:text> · </xsl:text>
      <xsl:choose>
        <xsl:when test="local-name() = 'Quantity'">
          <xsl:value-of select="concat($lQty, ' ')"/>
          <span class="num"><xsl:call-template name="num"><xsl:with-param name="v" select="."/></xsl:call-template><xsl:value-of select="concat('&#160;', translate(@unitCode, $bidi, $bidiShown))"/></span>
        </xsl:when>
        <xsl:otherwise>
          <xsl:call-template name="t"><xsl:with-param name="k" select="concat('b-', local-name())"/></xsl:call-template>
          <xsl:text> </xsl:text>
          <xsl:choose>
            <xsl:when test="local-name() = 'ExpirationDate'"><xsl:call-template name="v"><xsl:with-param name="s"><xsl:call-template name="date"><xsl:with-param name="d" select="."/></xsl:call-template></xsl:with-param></xsl:call-template></xsl:when>
            <xsl:otherwise><xsl:call-template name="v"><xsl:with-param name="s" select="normalize-space(.)"/></xsl:call-template></xsl:otherwise>
          </xsl:choose>
        </xsl:otherwise>
      </xsl:choose>
    </xsl:for-each>
  </xsl:template>

  <!-- An amount cell of the grids: the amount and, under it, the same in the foreign currency when there is one. -->
  <xsl:template name="cell">
    <xsl:param name="n"/>
    <xsl:param name="c"/>
    <td class="num">
      <xsl:call-template name="num"><xsl:with-param name="min" select="2"/><xsl:with-param name="v" select="$n"/></xsl:call-template>
      <xsl:if test="normalize-space($c) != ''">
        <div class="sub"><xsl:call-template name="num"><xsl:with-param name="min" select="2"/><xsl:with-param name="v" select="$c"/></xsl:call-template><xsl:value-of select="concat('&#160;', $foreign)"/></div>
      </xsl:if>
    </td>
  </xsl:template>

  <!-- Three amount cells of a grid row, named by their element names (their foreign amounts end in "Curr"). -->
  <xsl:template name="cells">
    <xsl:param name="a"/>
    <xsl:param name="b"/>
    <xsl:param name="c"/>
    <xsl:call-template name="cell">
      <xsl:with-param name="n" select="*[local-name() = $a]"/>
      <xsl:with-param name="c" select="*[local-name() = concat($a, 'Curr')]"/>
    </xsl:call-template>
    <xsl:call-template name="cell">
      <xsl:with-param name="n" select="*[local-name() = $b]"/>
      <xsl:with-param name="c" select="*[local-name() = concat($b, 'Curr')]"/>
    </xsl:call-template>
    <xsl:call-template name="cell">
      <xsl:with-param name="n" select="*[local-name() = $c]"/>
      <xsl:with-param name="c" select="*[local-name() = concat($c, 'Curr')]"/>
    </xsl:call-template>
  </xsl:template>

  <!-- Whether the amounts named a (already claimed on deposits) are not all zero, or any of the differences named d
       differs from the amount named t it is computed from, in the local or the foreign currency: then the deposit
       rows show. Without them each difference equals an amount shown. -->
  <xsl:template name="claims">
    <xsl:param name="a"/>
    <xsl:param name="d"/>
    <xsl:param name="t"/>
    <xsl:variable name="claimed" select="*[starts-with(local-name(), $a)]"/>
    <xsl:variable name="digits">
      <xsl:for-each select="$claimed"><xsl:value-of select="translate(normalize-space(.), '0.+-', '')"/></xsl:for-each>
    </xsl:variable>
    <xsl:variable name="differs">
      <xsl:for-each select="*[starts-with(local-name(), $d)]">
        <xsl:variable name="same" select="concat($t, substring-after(local-name(), $d))"/>
        <xsl:if test="normalize-space(.) != normalize-space(../*[local-name() = $same])">1</xsl:if>
      </xsl:for-each>
    </xsl:variable>
    <xsl:if test="$digits != '' or $differs != ''">1</xsl:if>
  </xsl:template>

  <!-- VAT recapitulation by rate; with deposits, each rate's amounts already claimed on them and the differences. -->
  <xsl:template match="*[local-name()='TaxTotal']">
    <h2 class="section"><xsl:call-template name="t"><xsl:with-param name="k" select="'recap'"/></xsl:call-template></h2>
    <table class="grid">
      <tr>
        <th class="l"><xsl:call-template name="t"><xsl:with-param name="k" select="'ratecol'"/></xsl:call-template></th>
        <th><xsl:call-template name="t"><xsl:with-param name="k" select="'base'"/></xsl:call-template></th>
        <th><xsl:call-template name="t"><xsl:with-param name="k" select="'vat'"/></xsl:call-template></th>
        <th><xsl:call-template name="t"><xsl:with-param name="k" select="'withvat'"/></xsl:call-template></th>
      </tr>
      <xsl:for-each select="*[local-name()='TaxSubTotal']">
        <xsl:variable name="cat" select="*[local-name()='TaxCategory']"/>
        <tr>
          <td class="l num">
            <xsl:call-template name="num"><xsl:with-param name="v" select="$cat/*[local-name()='Percent']"/></xsl:call-template>
            <xsl:text>&#160;%</xsl:text>
            <xsl:if test="string($cat/*[local-name()='LocalReverseChargeFlag']) = 'true'">
              <xsl:text> (</xsl:text><xsl:call-template name="t"><xsl:with-param name="k" select="'reverse'"/></xsl:call-template><xsl:text>)</xsl:text>
            </xsl:if>
          </td>
          <xsl:call-template name="cells">
            <xsl:with-param name="a" select="'TaxableAmount'"/>
            <xsl:with-param name="b" select="'TaxAmount'"/>
            <xsl:with-param name="c" select="'TaxInclusiveAmount'"/>
          </xsl:call-template>
        </tr>
        <xsl:variable name="claims">
          <xsl:call-template name="claims">
            <xsl:with-param name="a" select="'AlreadyClaimed'"/>
            <xsl:with-param name="d" select="'Difference'"/>
            <xsl:with-param name="t" select="''"/>
          </xsl:call-template>
        </xsl:variable>
        <xsl:if test="$claims != ''">
          <tr class="sub">
            <td class="l"><xsl:call-template name="t"><xsl:with-param name="k" select="'claimed'"/></xsl:call-template></td>
            <xsl:call-template name="cells">
              <xsl:with-param name="a" select="'AlreadyClaimedTaxableAmount'"/>
              <xsl:with-param name="b" select="'AlreadyClaimedTaxAmount'"/>
              <xsl:with-param name="c" select="'AlreadyClaimedTaxInclusiveAmount'"/>
            </xsl:call-template>
          </tr>
          <tr class="sub">
            <td class="l"><xsl:call-template name="t"><xsl:with-param name="k" select="'diff'"/></xsl:call-template></td>
            <xsl:call-template name="cells">
              <xsl:with-param name="a" select="'DifferenceTaxableAmount'"/>
              <xsl:with-param name="b" select="'DifferenceTaxAmount'"/>
              <xsl:with-param name="c" select="'DifferenceTaxInclusiveAmount'"/>
            </xsl:call-template>
          </tr>
        </xsl:if>
      </xsl:for-each>
    </table>
  </xsl:template>

  <xsl:template match="*[local-name()='NonTaxedDeposits']">
    <h2 class="section"><xsl:call-template name="t"><xsl:with-param name="k" select="'nontaxeddep'"/></xsl:call-template></h2>
    <table class="grid">
      <tr>
        <th class="l"><xsl:call-template name="t"><xsl:with-param name="k" select="'doc'"/></xsl:call-template></th>
        <th class="l"><xsl:call-template name="t"><xsl:with-param name="k" select="'vs'"/></xsl:call-template></th>
        <th><xsl:call-template name="t"><xsl:with-param name="k" select="'amount'"/></xsl:call-template></th>
      </tr>
      <xsl:for-each select="*">
        <tr>
          <td class="l"><xsl:call-template name="id"><xsl:with-param name="s" select="*[local-name()='ID']"/></xsl:call-template></td>
          <td class="l"><xsl:call-template name="id"><xsl:with-param name="s" select="*[local-name()='VariableSymbol']"/></xsl:call-template></td>
          <xsl:call-template name="cell">
            <xsl:with-param name="n" select="*[local-name()='DepositAmount']"/>
            <xsl:with-param name="c" select="*[local-name()='DepositAmountCurr']"/>
          </xsl:call-template>
        </tr>
      </xsl:for-each>
    </table>
  </xsl:template>

  <xsl:template match="*[local-name()='TaxedDeposits']">
    <h2 class="section"><xsl:call-template name="t"><xsl:with-param name="k" select="'taxeddep'"/></xsl:call-template></h2>
    <table class="grid">
      <tr>
        <th class="l"><xsl:call-template name="t"><xsl:with-param name="k" select="'doc'"/></xsl:call-template></th>
        <th class="l"><xsl:call-template name="t"><xsl:with-param name="k" select="'vs'"/></xsl:call-template></th>
        <th><xsl:call-template name="t"><xsl:with-param name="k" select="'ratecol'"/></xsl:call-template></th>
        <th><xsl:call-template name="t"><xsl:with-param name="k" select="'base'"/></xsl:call-template></th>
        <th><xsl:call-template name="t"><xsl:with-param name="k" select="'withvat'"/></xsl:call-template></th>
      </tr>
      <xsl:for-each select="*">
        <tr>
          <td class="l"><xsl:call-template name="id"><xsl:with-param name="s" select="*[local-name()='ID']"/></xsl:call-template></td>
          <td class="l"><xsl:call-template name="id"><xsl:with-param name="s" select="*[local-name()='VariableSymbol']"/></xsl:call-template></td>
          <td class="num">
            <xsl:call-template name="num"><xsl:with-param name="v" select="*[local-name()='ClassifiedTaxCategory']/*[local-name()='Percent']"/></xsl:call-template>
            <xsl:text>&#160;%</xsl:text>
          </td>
          <xsl:call-template name="cell">
            <xsl:with-param name="n" select="*[local-name()='TaxableDepositAmount']"/>
            <xsl:with-param name="c" select="*[local-name()='TaxableDepositAmountCurr']"/>
          </xsl:call-template>
          <xsl:call-template name="cell">
            <xsl:with-param name="n" select="*[local-name()='TaxInclusiveDepositAmount']"/>
            <xsl:with-param name="c" select="*[local-name()='TaxInclusiveDepositAmountCurr']"/>
          </xsl:call-template>
        </tr>
      </xsl:for-each>
    </table>
  </xsl:template>

  <!-- Totals in the order the document computes them: the amounts without and with VAT; with deposits, what was
       already claimed on them, the differences and the VAT of the differences (the document's total VAT); the
       rounding, the paid non-taxed deposits and the payable amount. A foreign currency's amounts stand in a
       column of their own. -->
  <xsl:template match="*[local-name()='LegalMonetaryTotal']">
    <xsl:variable name="claims">
      <xsl:call-template name="claims">
        <xsl:with-param name="a" select="'AlreadyClaimed'"/>
        <xsl:with-param name="d" select="'Difference'"/>
        <xsl:with-param name="t" select="''"/>
      </xsl:call-template>
    </xsl:variable>
    <xsl:variable name="vat" select="../*[local-name()='TaxTotal']"/>
    <table class="sum">
      <xsl:call-template name="sumrow"><xsl:with-param name="k" select="'sumbase'"/><xsl:with-param name="e" select="'TaxExclusiveAmount'"/></xsl:call-template>
      <xsl:if test="$claims = ''">
        <xsl:apply-templates select="$vat" mode="sum"/>
      </xsl:if>
      <xsl:call-template name="sumrow"><xsl:with-param name="k" select="'sumtotal'"/><xsl:with-param name="e" select="'TaxInclusiveAmount'"/></xsl:call-template>
      <xsl:if test="$claims != ''">
        <xsl:call-template name="sumrow"><xsl:with-param name="k" select="'claimedbase'"/><xsl:with-param name="e" select="'AlreadyClaimedTaxExclusiveAmount'"/></xsl:call-template>
        <xsl:call-template name="sumrow"><xsl:with-param name="k" select="'claimedtotal'"/><xsl:with-param name="e" select="'AlreadyClaimedTaxInclusiveAmount'"/></xsl:call-template>
        <xsl:call-template name="sumrow"><xsl:with-param name="k" select="'diffbase'"/><xsl:with-param name="e" select="'DifferenceTaxExclusiveAmount'"/></xsl:call-template>
        <xsl:apply-templates select="$vat" mode="sum"/>
        <xsl:call-template name="sumrow"><xsl:with-param name="k" select="'difftotal'"/><xsl:with-param name="e" select="'DifferenceTaxInclusiveAmount'"/></xsl:call-template>
      </xsl:if>
      <xsl:if test="translate(normalize-space(concat(*[local-name()='PayableRoundingAmount'], *[local-name()='PayableRoundingAmountCurr'])), '0.+-', '') != ''">
        <xsl:call-template name="sumrow"><xsl:with-param name="k" select="'rounding'"/><xsl:with-param name="e" select="'PayableRoundingAmount'"/></xsl:call-template>
      </xsl:if>
      <xsl:if test="translate(normalize-space(concat(*[local-name()='PaidDepositsAmount'], *[local-name()='PaidDepositsAmountCurr'])), '0.+-', '') != ''">
        <xsl:call-template name="sumrow"><xsl:with-param name="k" select="'deposits'"/><xsl:with-param name="e" select="'PaidDepositsAmount'"/></xsl:call-template>
      </xsl:if>
      <xsl:call-template name="sumrow"><xsl:with-param name="k" select="'payable'"/><xsl:with-param name="e" select="'PayableAmount'"/><xsl:with-param name="class" select="'pay'"/></xsl:call-template>
    </table>
  </xsl:template>

  <xsl:template match="*" mode="sum">
    <xsl:call-template name="sumrow"><xsl:with-param name="k" select="'sumvat'"/><xsl:with-param name="e" select="'TaxAmount'"/></xsl:call-template>
  </xsl:template>

  <!-- One row of the totals: the amount of the child named e, and its foreign amount (e + "Curr") when the document
       has a foreign currency. Nothing when the document has neither. -->
  <xsl:template name="sumrow">
    <xsl:param name="k"/>
    <xsl:param name="e"/>
    <xsl:param name="class"/>
    <xsl:variable name="n" select="*[local-name() = $e]"/>
    <xsl:variable name="c" select="*[local-name() = concat($e, 'Curr')]"/>
    <xsl:if test="$n or $c">
      <tr>
        <xsl:if test="$class != ''"><xsl:attribute name="class"><xsl:value-of select="$class"/></xsl:attribute></xsl:if>
        <td class="k"><xsl:call-template name="t"><xsl:with-param name="k" select="$k"/></xsl:call-template></td>
        <td class="num">
          <xsl:if test="$n"><xsl:call-template name="num"><xsl:with-param name="min" select="2"/><xsl:with-param name="v" select="$n"/></xsl:call-template><xsl:value-of select="concat('&#160;', $cur)"/></xsl:if>
        </td>
        <xsl:if test="$foreign != '' or $c">
          <td class="num">
            <xsl:if test="$c"><xsl:call-template name="num"><xsl:with-param name="min" select="2"/><xsl:with-param name="v" select="$c"/></xsl:call-template><xsl:value-of select="concat('&#160;', $foreign)"/></xsl:if>
          </td>
        </xsl:if>
      </tr>
    </xsl:if>
  </xsl:template>
</xsl:stylesheet>
