/*
 * Registers the unchanged RLB CSV writer as a collapsed writer under NIARACSV.
 */
#include "converter.niara.h"

void RegisterNiaraConverter() {
  TCustomConverter::RegisterCollapsedWriter("NIARACSV", "Niara könyvelés (CSV)", "csv", false,
                                            &CreateWriter<TNIARARLBCSVConverter>);
}
