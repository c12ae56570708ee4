<?xml version="1.0" encoding="UTF-8"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="UTF-8" indent="yes"/>
  <xsl:template match="/changelog">
    <html>
      <head><title><xsl:value-of select="@application"/> verzió történet</title></head>
      <body>
        <h2><xsl:value-of select="@application"/> verzió történet</h2>
        <xsl:for-each select="version">
          <h3><xsl:value-of select="@number"/> (<xsl:value-of select="@date"/>)</h3>
          <ul>
            <xsl:for-each select="change">
              <li><xsl:value-of select="."/></li>
            </xsl:for-each>
          </ul>
        </xsl:for-each>
      </body>
    </html>
  </xsl:template>
</xsl:stylesheet>
