<?xml version="1.0" encoding="UTF-8"?>
<!-- SPDX-License-Identifier: MIT -->
<!-- The document's XML as it is, for the source page (the program escapes and colours it). One deep copy: templates
     applied to every node would have libxml2 put each node list in document order, which it finds for a comment or
     processing instruction by walking back over its siblings to an element, so that a run of them costs its square. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="xml" encoding="UTF-8" indent="yes"/>
  <xsl:template match="/">
    <xsl:copy-of select="node()"/>
  </xsl:template>
</xsl:stylesheet>
