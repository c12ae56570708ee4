/*
 * Answers the record and edit questions from the data set's state and RecNo.
 */
#include "common.configdataset.h"

using platform::sqlite::TDataSetState;

// Edit or insert state counts as standing on a record, whatever RecNo returns.
bool TConfigDataSetBinding::HasCurrentRecord() const {
  return Editing() || FDataSet.RecNo() >= 0;
}

bool TConfigDataSetBinding::Editing() const {
  return FDataSet.State() == TDataSetState::dsEdit || FDataSet.State() == TDataSetState::dsInsert;
}
