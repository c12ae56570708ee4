#pragma once

#include <string>
#include <vector>

// One script of the schema-update file: its version and the UTF-8 script file it comes from.
struct TSqlUpdScript {
  std::string Version;
  std::string FileName;
};

// The version a script file stands for when none is given: its name without the folder and ".sql".
std::string VersionOfScriptFile(const std::string& AFileName);

// What is wrong with one version's script, one line per fault, empty when nothing:
// - text the ANSI code page cannot hold (the file stores it in that code page);
// - a separator other than ";" in force at the end (the next version's script would be split with it);
// - a COMMIT whose next command is not SET INTERNALVERSION (a failure after it could not resume there).
std::vector<std::string> LintScript(const std::string& AUtf8Script);

// Lints every script, then writes the multi-script file (in the scripts' ANSI bytes) beside the target and
// renames it into place. Returns the faults, "<file>: <fault>"; nothing is written when there are any.
std::vector<std::string> BuildSqlUpdFile(const std::string& AOutputFile,
                                         const std::vector<TSqlUpdScript>& AScripts);
