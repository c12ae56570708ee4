// tly_sqlupd: builds the schema-update file.
//   tly_sqlupd -o tly_sqlupd.dat [VERSION=]SCRIPT.sql ...
// A script without VERSION= stands for the version its file name gives (2024.4.0.0.sql is 2024.4.0.0).
// Scripts are UTF-8; the file stores them in the ANSI code page. Every script is linted first.
#include <cstring>
#include <iostream>

#include "sqlupd.builder.h"

int main(int argc, char** argv) {
  std::string output;
  std::vector<TSqlUpdScript> scripts;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "-o" && i + 1 < argc) {
      output = argv[++i];
    } else if (arg == "-h" || arg == "--help") {
      std::cout << "usage: tly_sqlupd -o OUTPUT [VERSION=]SCRIPT.sql ...\n";
      return 0;
    } else {
      size_t eq = arg.find('=');
      if (eq != std::string::npos)
        scripts.push_back({arg.substr(0, eq), arg.substr(eq + 1)});
      else
        scripts.push_back({VersionOfScriptFile(arg), arg});
    }
  }
  if (output.empty()) {
    std::cerr << "usage: tly_sqlupd -o OUTPUT [VERSION=]SCRIPT.sql ...\n";
    return 2;
  }
  std::vector<std::string> faults = BuildSqlUpdFile(output, scripts);
  for (const std::string& fault : faults) std::cerr << fault << '\n';
  return faults.empty() ? 0 : 1;
}
