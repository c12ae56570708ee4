/*
 * Registers the Corvell ledger writer under code CRVQBL, which writes through the Quibill
 * converter unchanged.
 */
#include "converter.corvell.h"

void RegisterCorvellConverter() {
  TCustomConverter::RegisterWriter("CRVQBL", "Corvell főkönyv (Quibill)", "csv", false,
                                   &CreateWriter<TCorvellQuibillConverter>);
}
