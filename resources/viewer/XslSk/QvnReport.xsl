<?xml version="1.0" encoding="UTF-8"?>
<!-- SPDX-License-Identifier: MIT -->
<!-- The invoice page: language "sk", amounts in the reader's own currency. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:import href="../Xsl/QvnReportCore.xsl"/>
  <xsl:param name="lang" select="'sk'"/>
  <xsl:param name="form" select="'home'"/>
</xsl:stylesheet>
