#pragma once

// Names the database file.

#include <string>

class TDBConfig {
public:
  // The set name, else tly.db in the program's folder.
  std::string DBName() const;
  void SetDBName(const std::string& AValue) { FDBName = AValue; }

private:
  std::string FDBName;
};

// Created by InitializeDBConfig and freed by FinalizeDBConfig.
extern TDBConfig* DBConfig;

void InitializeDBConfig();
void FinalizeDBConfig();
