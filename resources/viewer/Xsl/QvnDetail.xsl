<?xml version="1.0" encoding="UTF-8"?>
<!-- SPDX-License-Identifier: MIT -->
<!-- The detailed invoice page: the usual page, which shows the item identifications and line notes itself. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:import href="QvnReportCore.xsl"/>
  <xsl:param name="detail" select="1"/>
</xsl:stylesheet>
