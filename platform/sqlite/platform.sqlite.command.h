#pragma once

#include "platform.sqlite.connection.h"
#include "platform.sqlite.dataset.h"
#include "platform.sqlite.value.h"

#include <memory>
#include <string>
#include <vector>

struct sqlite3_stmt;

namespace platform::sqlite {

// A named parameter value; the name is written without its ":", "@" or "$".
struct TParam {
  std::string Name;
  TValue Value;
};
using TParams = std::vector<TParam>;

// Binds each parameter of a statement from the list by name, letters compared without regard
// to case; a statement parameter without a value stays NULL, a value without a parameter is unused.
void BindParams(sqlite3_stmt* stmt, const TParams& params);

// The parameter names of a text of one or more statements, in order of first use, without prefix.
std::vector<std::string> ParamNames(TSQLiteConnection& connection, const std::string& sql);

// Runs a text of one or more statements with the named parameters; rows affected, summed.
int Execute(TSQLiteConnection& connection, const std::string& sql, const TParams& params = {});

// Prepares every statement of the text without running it; raises the engine's error.
void Prepare(TSQLiteConnection& connection, const std::string& sql);

// Runs a query and fetches every row into a data set.
std::unique_ptr<TDataSet> OpenQuery(TSQLiteConnection& connection, const std::string& sql,
                                    const TParams& params = {});

}  // namespace platform::sqlite
