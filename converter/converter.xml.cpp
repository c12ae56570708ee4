/*
 * Creates an XML document with its header when the converter is built and saves the tree to the
 * params' target path at the end of a run, but only when the document is active and has a root.
 * The collapsed variant throws when its params are of another type.
 */
#include "converter.xml.h"

#include "platform.rtl.exceptions.h"

TXMLConverter::TXMLConverter(platform::rtti::TObject* AOwner, TCustomConverterParams* AConverterParams)
    : TCustomConverter(AOwner, AConverterParams),
      FXMLDocument(TNOIXML::CreateXMLDocument(&FXMLDocumentOwner)) {
  TNOIXML::AddXMLHeader(FXMLDocument);
}

void TXMLConverter::EndWrite() {
  if (!FXMLDocument->Active() || !FXMLDocument->Document().Root()) return;
  OpenFile(TCustomConverter::ConverterParams()->FileNameOrPath())
      .Write(FXMLDocument->Document().Serialize(true));
}

TCollapsedConverterParams* TXMLCollapsedConverter::ConverterParams() const {
  auto* params = dynamic_cast<TCollapsedConverterParams*>(TCustomConverter::ConverterParams());
  if (!params) throw platform::rtl::EInvalidCast("Invalid class typecast");
  return params;
}
