#pragma once

#include <functional>
#include <istream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// What the script runner needs of a database: one connection and the one transaction every command runs in.
// The program hands it the database controller; a test hands it a recorder.
class IqevScriptDatabase {
public:
  virtual ~IqevScriptDatabase() = default;
  virtual bool IsConnectionActive() = 0;
  virtual bool IsTransactionActive() = 0;
  virtual bool StartTransaction(bool AEnabledNested) = 0;
  // AClose false: commit (or roll back) and go on in a new transaction.
  virtual void CommitTransaction(bool AClose) = 0;
  virtual void RollbackTransaction(bool AClose) = 0;
  virtual void ExecSQL(const std::string& ASQL) = 0;
  virtual void CreateDatabase(const std::vector<std::string>& AParams) = 0;
  virtual void DropDatabase(const std::vector<std::string>& AParams) = 0;
  virtual void ConnectDatabase(const std::vector<std::string>& AParams) = 0;
  // SET NAMES: the connection's "CHARSET" parameter, the connection left as connected as it was.
  virtual void SetCharset(const std::string& ACharset) = 0;
};

enum TqevParserState { psPrepare = 0, psExecute = 1 };

using TOnCommandEvent = std::function<void(void* Sender, const std::string& ACommand, int ACommandIndex)>;

// Splits an SQL script into commands at the separator in force (outside quotes and comments), handles the
// client commands itself and hands the rest to the database. A first pass only counts, for progress.
class TqevDatabaseScriptParser {
public:
  TqevDatabaseScriptParser() = default;
  virtual ~TqevDatabaseScriptParser() = default;

  bool AutoCommitOnEnd() const { return FAutoCommitOnEnd; }
  void SetAutoCommitOnEnd(bool AValue) { FAutoCommitOnEnd = AValue; }
  const std::string& CommandSeparator() const { return FCommandSeparator; }
  void SetCommandSeparator(std::string AValue) { FCommandSeparator = std::move(AValue); }
  const std::string& CommentBegin() const { return FCommentBegin; }
  void SetCommentBegin(std::string AValue) { FCommentBegin = std::move(AValue); }
  const std::string& CommentEnd() const { return FCommentEnd; }
  void SetCommentEnd(std::string AValue) { FCommentEnd = std::move(AValue); }
  const std::string& LineComment() const { return FLineComment; }
  void SetLineComment(std::string AValue) { FLineComment = std::move(AValue); }
  // Without one, the commands go to the database controller manager's main controller.
  IqevScriptDatabase* DatabaseController() const { return FDatabaseController; }
  void SetDatabaseController(IqevScriptDatabase* AValue) { FDatabaseController = AValue; }
  const TOnCommandEvent& OnBeforeCommand() const { return FOnBeforeCommand; }
  void SetOnBeforeCommand(TOnCommandEvent AValue) { FOnBeforeCommand = std::move(AValue); }
  const TOnCommandEvent& OnAfterCommand() const { return FOnAFterCommand; }
  void SetOnAfterCommand(TOnCommandEvent AValue) { FOnAFterCommand = std::move(AValue); }

  int CommandCount() const { return FCommandCount; }
  const std::string& InternalVersion() const { return FInternalVersion; }
  void SetInternalVersion(std::string AValue) { FInternalVersion = std::move(AValue); }
  bool IsFindInternalVersion() const { return !FInternalVersion.empty(); }
  TqevParserState State() const { return FParserState; }

  // The script as UTF-8 text.
  void Execute(std::string_view AScript);
  // The whole stream from its start, as bytes in the ANSI code page.
  void Execute(std::istream& AStream);
  void ExecuteFile(const std::string& AFileName);

  std::string CommentlessCommand(std::string_view ACommand);
  static std::string GetCommandParam(std::string_view ACommand, int AIndex);
  static int GetCommandParamCount(std::string_view ACommand);

protected:
  virtual void ExecuteCommand(const std::string& ACommand, int ACommandIndex);
  virtual void DoSetCommand(const std::string& ACommand, int ACommandIndex, bool& ARunAsSQL);
  virtual void DoCreateDatabase(const std::string& ACommand, int ACommandIndex, bool& ARunAsSQL);
  virtual void DoDropDatabase(const std::string& ACommand, int ACommandIndex, bool& ARunAsSQL);
  virtual void DoConnect(const std::string& ACommand, int ACommandIndex, bool& ARunAsSQL);
  virtual void DoCommit(const std::string& ACommand, int ACommandIndex, bool& ARunAsSQL);

private:
  IqevScriptDatabase* CurrentDatabase();
  IqevScriptDatabase& Database(std::string_view AWhat);
  bool IsConnected();
  void Scan(std::string_view AScript);
  std::string Walk(std::string_view AText, bool ASplit);
  void HandleCommand(std::string_view ACollected);
  void StartAfterConnect();

  std::string FCommentEnd = "*/";
  std::string FCommentBegin = "/*";
  std::string FCommandSeparator = ";";
  std::string FLineComment = "--";
  TqevParserState FParserState = psExecute;
  int FCommandCount = 0;
  int FCounted = 0;
  std::string FInternalVersion;
  TOnCommandEvent FOnBeforeCommand;
  TOnCommandEvent FOnAFterCommand;
  IqevScriptDatabase* FDatabaseController = nullptr;
  std::unique_ptr<IqevScriptDatabase> FMainControllerDatabase;
  bool FAutoCommitOnEnd = true;
};
