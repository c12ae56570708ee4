#pragma once

// From the invoice data of a queryInvoiceData answer to a filled invoice: decoding, the data version
// from the root element's namespace and the reader registered for it.

#include <string>
#include <string_view>

#include "noi.api.intf.h"
#include "noi.core.validation.h"
#include "noi.core.xml.h"
#include "noi.reader.invoice.h"

// The answer's invoice data as UTF-8 XML text: Base64, gzip inside it when compressed. Malformed
// data raises EConvertError or EZLibError; data larger than the XML parser's limit raises
// EZDecompressionError (compressed) or platform::xml::EXMLError.
std::string DecodeInvoiceData(std::string_view AInvoiceData, bool ACompressed);

// The data version of the document: the part of the root element's namespace URI after "OSA/" up to
// the next "/" ("3.0" for http://schemas.nav.gov.hu/OSA/3.0/data), whatever the prefix; "3.0" when
// the namespace holds no "OSA/".
std::string GetInvoiceDataVersion(TXMLNode ARoot);

// Decodes the data into AXMLDocument and reads it into AInvoice, which already carries the digest's
// values. A version that no reader is registered for leaves the invoice unread and adds a vaLog
// record naming the invoice; lines that could not be read add one vaLog record each. True when the
// invoice was read. Malformed data and XML raise.
bool ReadInvoiceData(TImportInvoice* AInvoice, std::string_view AInvoiceData, bool ACompressed,
                     TXMLDocument* AXMLDocument, TValidationRecords& AWarnings);
bool ReadInvoiceData(TImportInvoice* AInvoice, const INOIInvoiceDataResultType& AResult,
                     TXMLDocument* AXMLDocument, TValidationRecords& AWarnings);

// Registers the readers of the three data versions; start-up calls it.
void InitializeNOIInvoiceReaders();
