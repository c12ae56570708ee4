/*
 * Declares what the database layer shares: the SQL statement kinds, the ways a transaction ends
 * and the schema container kinds, the database exception type, message formats, and helpers that
 * name a database kind and raise the error for an operation a driver does not define.
 */
#pragma once

#include "Qev.Core.h"

#include <string>

enum TqevSQLType { stSelect, stInsert, stUpdate, stDelete, stLock, stUnlock, stFetchRow };
enum TqevTransactionEnd { teNone, teRollback, teRollbackRetaining, teCommit, teCommitRetaining };
enum TqevDBContainer { dcException, dcGenerators, dcUDFs, dcTables, dcViews, dcProcedures };

TLY_DECLARE_EXCEPTION(EQEVDatabaseException, EQEVException);

inline constexpr const char* SNotDefinedInDriver = "This functions %s is not defined in current driver (%s)!";
inline constexpr const char* SExecSQLResultProcIsNil = "A visszatérési eljárás nem lehet nil";
inline constexpr const char* STransactionRequired = "A tranzakció komponenst meg kell adni!";

inline constexpr int DatabaseKindCount = 20;
// The name of a database kind in messages; "" for 0 and for a kind outside the table.
std::string DatabaseKindName(int AKind);

// Declared noreturn, so a caller needs no return value after calling it.
[[noreturn]] void RaiseNotDefinedInDriver(const std::string& AOperationName, int AKind);
