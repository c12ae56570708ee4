/*
 * Checks and packs versioned SQL scripts into one multi-script file. LintScript makes a round trip
 * through the ANSI code page to find characters it cannot hold. It then runs the script through
 * TLintParser, which records each command's kind instead of running it. From that record it checks
 * the final separator and that each COMMIT is followed by SET INTERNALVERSION. BuildSqlUpdFile
 * reads and lints every script and collects all faults. Only when there are none does it write
 * "<target>.build" and rename it into place.
 */
#include "sqlupd.builder.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform.text.casing.h"
#include "platform.text.codepage.h"
#include "qev.database.multiscript.h"
#include "qev.database.scriptparser.h"

namespace {

// Runs a script without a database and writes down the kinds of its commands in order.
class TLintParser : public TqevDatabaseScriptParser {
public:
  // Holds the kinds in run order: "SQL", "INTERNALVERSION", "CREATE DATABASE", "DROP DATABASE",
  // "CONNECT" or "COMMIT".
  std::vector<std::string> Kinds;

protected:
  void ExecuteCommand(const std::string&, int) override { Kinds.push_back("SQL"); }
  void DoSetCommand(const std::string& ACommand, int AIndex, bool& ARunAsSQL) override {
    // This is read before the base call, which may change the state, so a SET INTERNALVERSION
    // handled while the parser was searching is not recorded.
    bool searching = IsFindInternalVersion();
    TqevDatabaseScriptParser::DoSetCommand(ACommand, AIndex, ARunAsSQL);
    if (State() == psExecute && !searching && GetCommandParam(ACommand, 2) == "INTERNALVERSION")
      Kinds.push_back("INTERNALVERSION");
  }
  void DoCreateDatabase(const std::string&, int, bool& ARunAsSQL) override {
    Client(ARunAsSQL, "CREATE DATABASE");
  }
  void DoDropDatabase(const std::string&, int, bool& ARunAsSQL) override {
    Client(ARunAsSQL, "DROP DATABASE");
  }
  void DoConnect(const std::string&, int, bool& ARunAsSQL) override { Client(ARunAsSQL, "CONNECT"); }
  void DoCommit(const std::string&, int, bool& ARunAsSQL) override { Client(ARunAsSQL, "COMMIT"); }

private:
  // Records the client-side command and clears ARunAsSQL, the parser's flag for handling the
  // command as SQL.
  void Client(bool& ARunAsSQL, const char* AKind) {
    Kinds.push_back(AKind);
    ARunAsSQL = false;
  }
};

std::string ReadFile(const std::string& AFileName) {
  std::ifstream in(AFileName, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + AFileName);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

std::string VersionOfScriptFile(const std::string& AFileName) {
  std::filesystem::path path(AFileName);
  std::string name = path.filename().string();
  // The size check keeps a bare ".sql" unchanged. "2024.4.0.0.SQL" becomes "2024.4.0.0", and
  // "four.sql" becomes "four".
  if (name.size() > 4 && platform::text::SameText(name.substr(name.size() - 4), ".sql"))
    name.resize(name.size() - 4);
  return name;
}

std::vector<std::string> LintScript(const std::string& AUtf8Script) {
  std::vector<std::string> faults;
  // Invalid UTF-8, or a character the code page lacks, does not come back equal after the round
  // trip.
  if (platform::text::AnsiToUtf8(platform::text::Utf8ToAnsi(AUtf8Script)) != AUtf8Script)
    faults.push_back("the text has characters outside the ANSI code page (Windows-1250), or is not UTF-8");
  TLintParser parser;
  try {
    // A parse error ends the lint early and returns only the faults found so far.
    parser.Execute(AUtf8Script);
  } catch (const std::exception& e) {
    faults.push_back(std::string("the script cannot be read: ") + e.what());
    return faults;
  }
  if (parser.CommandSeparator() != ";")
    faults.push_back("the script ends with the separator \"" + parser.CommandSeparator() +
                     "\" in force; end it with SET TERM ; " + parser.CommandSeparator());
  // The number in the message is the command's 1-based position among all recorded kinds. For
  // example, the kinds SQL, COMMIT, SQL give "COMMIT 2".
  for (size_t i = 0; i < parser.Kinds.size(); ++i)
    if (parser.Kinds[i] == "COMMIT" &&
        (i + 1 == parser.Kinds.size() || parser.Kinds[i + 1] != "INTERNALVERSION"))
      faults.push_back("COMMIT " + std::to_string(i + 1) +
                       " is not followed by SET INTERNALVERSION, so a failure after it cannot resume there");
  return faults;
}

std::vector<std::string> BuildSqlUpdFile(const std::string& AOutputFile,
                                         const std::vector<TSqlUpdScript>& AScripts) {
  std::vector<std::string> faults;
  std::vector<std::string> texts;
  for (const TSqlUpdScript& script : AScripts) {
    std::string text;
    try {
      text = ReadFile(script.FileName);
    } catch (const std::exception& e) {
      faults.push_back(script.FileName + ": " + e.what());
      // A file that cannot be read adds no entry to texts, so texts no longer lines up with
      // AScripts. The return below happens before that matters.
      continue;
    }
    if (script.Version.empty() || script.Version.size() > TVersionString::MaxLength)
      faults.push_back(script.FileName + ": the version \"" + script.Version +
                       "\" is empty or longer than 15");
    // Linting still runs after a version fault, so one pass reports every fault in the file.
    for (const std::string& fault : LintScript(text)) faults.push_back(script.FileName + ": " + fault);
    texts.push_back(platform::text::Utf8ToAnsi(text));
  }
  if (!faults.empty()) return faults;

  const std::string building = AOutputFile + ".build";
  // Clears a build file left over from an earlier run before AddScript writes into it.
  std::remove(building.c_str());
  {
    // The block scope ends the multi-script object's life before the rename.
    TqevDatabaseMultiScript multiScript;
    multiScript.SetFileName(building);
    try {
      for (size_t i = 0; i < AScripts.size(); ++i) {
        std::istringstream in(texts[i]);
        multiScript.AddScript(in, AScripts[i].Version);
      }
    } catch (const std::exception& e) {
      std::remove(building.c_str());
      return {e.what()};
    }
  }
  // With no scripts AddScript never ran, so the 15 header bytes, "MultiScript" and four NULs, are
  // written directly.
  if (AScripts.empty()) {
    // No script: a file of the header alone.
    std::ofstream out(building, std::ios::binary | std::ios::trunc);
    out.write("MultiScript\0\0\0\0", 15);
  }
  // The target is replaced only after a complete build. If the rename fails, the partial file is
  // removed.
  if (std::rename(building.c_str(), AOutputFile.c_str()) != 0) {
    std::remove(building.c_str());
    return {"cannot write " + AOutputFile};
  }
  return {};
}
