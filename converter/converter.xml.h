#pragma once

// Writers whose output is one XML document, saved as UTF-8 into the run's target.

#include "converter.h"
#include "converter.params.collapsed.h"
#include "noi.core.xml.h"

class TXMLConverter : public TCustomConverter {
public:
  TXMLConverter(platform::rtti::TObject* AOwner, TCustomConverterParams* AConverterParams);

  TXMLDocument* XMLDocument() const { return FXMLDocument; }

protected:
  // Saves the document into the target once the tree is built; a run that built no tree writes
  // nothing.
  void EndWrite() override;

private:
  TXMLDocumentOwner FXMLDocumentOwner;
  TXMLDocument* FXMLDocument;
};

class TXMLCollapsedConverter : public TXMLConverter {
public:
  using TXMLConverter::TXMLConverter;

  TCollapsedConverterParams* ConverterParams() const;
};
