#pragma once

#include "platform.sqlite.command.h"
#include "qev.database.controller.h"

// The controller over the SQLite layer; its connection says which driver it is ("DriverID").
class TqevFireDACController : public TqevDatabaseController {
public:
  TqevFireDACController();

  int GetDatabaseKind() const override;
  std::unique_ptr<TqevTransaction> CreateTransaction(int AKind) override;
  void SetConnectionActive(bool AActive) override;
  void SetConnectionParam(const std::string& AParamName, const std::string& AParamValue) override;
  void CreateDatabase(const std::vector<std::string>& AParams) override;
  void DropDatabase(const std::vector<std::string>& AParams) override;
  void DefineWaitTransaction(TqevTransaction* ATransaction) override;
  bool IsConnectionActive(const TqevTransaction* ATransaction) const override;
  bool IsConnectionActive() const override;
  std::unique_ptr<TqevConnection> CloneConnection(const TqevConnection& ASourceConnection) override;
  void ConnectDatabase(const std::vector<std::string>& AParams) override;
  bool IsTransactionActive(const TqevTransaction* ATransaction) const override;
  bool StartTransaction(TqevTransaction* ATransaction, bool AEnabledNested) override;
  void StopTransaction(TqevTransaction* ATransaction, TqevTransactionEnd ATransactionEnd) override;
  bool CheckSQL(const std::string& ASQL, std::string& AErrorMsg) override;
  std::int64_t GetGeneratorValue(const std::string& AName) override;
  std::int64_t GetNextGeneratorValue(const std::string& AName) override;
  void GetObjectNames(TqevDBContainer AContainer, std::vector<std::string>& ANames) override;
  void GetFieldNames(const std::string& ATableOrViewName, std::vector<std::string>& ANames) override;
  std::vector<std::string> GetFieldNames(const std::string& ATableOrViewName) override;
  platform::types::TDate GetServerDate() override;
  platform::types::TTime GetServerTime() override;
  platform::types::TDateTime GetServerTimeStamp() override;
  int GetConnectedUserCount() override;
  std::unique_ptr<TqevDataSet> CreateQuery(TqevTransaction* ATransaction) override;
  void RefreshRecord(TqevDataSet* AQuery) override;
  TqevTransaction* GetTransaction(TqevDataSet* AQuery, bool AUpdate) override;
  TqevConnection* GetQueryConnection(TqevDataSet* AQuery) override;
  std::string GetSQL(TqevDataSet* AQuery, TqevSQLType ASQLType) override;
  void SetSQL(TqevDataSet* AQuery, TqevSQLType ASQLType, const std::string& ASQL) override;
  void SetIndexFieldNames(TqevDataSet* AQuery, const std::string& AIndexFieldNames) override;

  bool CheckValueIsExistsInMemTable(TqevDataSet* AMemTable, const std::string& AFieldName,
                                    const Variant& AValue) override;
  void SetParamValue(TqevDataSet* AQuery, const std::string& AName, const Variant& AValue) override;
  Variant GetParamValue(TqevDataSet* AQuery, const std::string& AName) override;
  bool GetParamNamesAndValues(TqevDataSet* AQuery, std::unique_ptr<IqevParameters>& AValues) override;
  void CascadeDelete(TqevDataSet* ADataSet) override;
  std::unique_ptr<TqevCustomEventAlerter> CreateAllerter() override;

protected:
  int ExecuteSQL(const std::string& ASQL, const TqevParamNames& AParamNames,
                 const TqevParamValues& AParamValues, TqevTransaction* ATransaction) override;
  std::unique_ptr<TqevDataSet> OpenQuery(const std::string& ASQL, const TqevParamNames& AParamNames,
                                         const TqevParamValues& AParamValues,
                                         TqevTransaction* ATransaction) override;
  void PostDatabaseEvent(const std::string& AEventName, TqevTransaction* ATransaction) override;

private:
  TqevConnection& CheckedConnection() const;
  std::int64_t InternalGetGeneratorValue(const std::string& AName, int AStep);
  // One value of a Firebird query in a transaction of its own; on another driver AOperation is not defined.
  platform::sqlite::TValue ServerValue(const char* AOperation, const std::string& ASQL, const char* AColumn);
};

// The event listener of the controller. The SQLite layer has no database events, so it only keeps
// its list and flag; a server driver would route its events to OnEvent.
class TqevFireDACEventAlerter : public TqevCustomEventAlerter {
public:
  using TqevCustomEventAlerter::TqevCustomEventAlerter;

protected:
  void EventsChanged() override {}
  void ActiveChanged() override {}
};

// The statement parameters of parallel name and value arrays; a file blob is read here.
platform::sqlite::TParams BindParameters(const TqevParamNames& AParamNames,
                                         const TqevParamValues& AParamValues);

inline constexpr const char* SKeyFieldsNotSet = "KeyFields is not set in UpdateUptions %s";

inline constexpr int dkFirebird = 12;
inline constexpr int dkSQLite = 14;

// The kind of a driver identifier ("SQLite" is 14), letters compared without regard to case; 0 when unknown.
int DatabaseKindOfDriverID(const std::string& ADriverID);
// SQL-style ordering words as index field names: "name desc,id" gives "NAME:D;ID".
std::string IndexFieldNamesOf(const std::string& AIndexFieldNames);
// The value of a connection keyword in the words of a script command: the word after it, its
// surrounding single quotes removed (doubled inner quotes made single); "" when it is the last
// word; `found` tells whether the keyword is there at all.
std::string KeywordValue(const std::vector<std::string>& AWords, const std::string& AKeyword,
                         bool* found = nullptr);
