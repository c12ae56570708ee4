#pragma once

// Corvell's general-ledger import (code CRVQBL): the online invoicing service's general CSV as it is.

#include "converter.quibill.h"

class TCorvellQuibillConverter : public TQuibillConverter {
public:
  using TQuibillConverter::TQuibillConverter;
};

void RegisterCorvellConverter();
