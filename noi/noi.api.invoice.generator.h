#pragma once

#include <string_view>

#include "noi.api.invoice.types.h"
#include "noi.core.xml.h"

inline constexpr std::string_view NOIDataNamespace = "http://schemas.nav.gov.hu/OSA/3.0/data";
inline constexpr std::string_view NOIBaseNamespace = "http://schemas.nav.gov.hu/OSA/3.0/base";

// Writes an invoice of the submission model as an invoice data document of interface 3.0.
class TNOIInvoiceGenerator {
public:
  explicit TNOIInvoiceGenerator(TXMLDocumentOwner* AOwner) : FOwner(AOwner) {}

  // Recomputes the invoice's summary from its lines and writes the invoice; the document belongs to
  // the owner. A value that does not fit its element raises ENAVXMLInvoiceFormatException naming the
  // element, and no document is left behind.
  TXMLDocument* CreateXML(TNOIInvoice& AInvoice);

private:
  TXMLDocumentOwner* FOwner;
};
