<?xml version="1.0" encoding="UTF-8"?>
<!-- SPDX-License-Identifier: MIT -->
<!-- The detailed invoice page in Slovak: the usual page, which shows the item identifications and line notes itself. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:import href="../Xsl/QvnReportCore.xsl"/>
  <xsl:param name="lang" select="'sk'"/>
  <xsl:param name="detail" select="1"/>
</xsl:stylesheet>
