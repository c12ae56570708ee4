#pragma once

// Niara's import (code NIARACSV): the RLB-60 CSV file as it is.

#include "converter.rlb.h"

class TNIARARLBCSVConverter : public TRLBCSVConverter {
public:
  using TRLBCSVConverter::TRLBCSVConverter;
};

void RegisterNiaraConverter();
