#pragma once

// Ten-Soft's dBase tables made with shapelib, as Ten-Soft keeps them: text fields, values in code
// page 852, language driver 34, file names in any case.

#include <gtest/gtest.h>
#include <shapefil.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform.text.codepage.h"

namespace tly_test {

// A dBase table as Ten-Soft writes it: text fields, values in code page 852, language driver 34.
inline void MakeTable(const std::string& AFileName, const std::vector<std::pair<std::string, int>>& AFields,
                      const std::vector<std::vector<std::string>>& ARows,
                      const std::vector<int>& ADeleted = {}) {
  const std::filesystem::path target(AFileName);
  std::filesystem::create_directories(target.parent_path());
  const std::filesystem::path made = std::filesystem::path(target).replace_extension(".dbf");
  DBFHandle table = DBFCreateEx(made.c_str(), "LDID/34");
  ASSERT_NE(table, nullptr);
  for (const auto& [name, width] : AFields)
    ASSERT_GE(DBFAddField(table, name.c_str(), FTString, width, 0), 0);
  for (size_t row = 0; row < ARows.size(); ++row)
    for (size_t field = 0; field < AFields.size(); ++field)
      DBFWriteStringAttribute(
          table, static_cast<int>(row), static_cast<int>(field),
          platform::text::EncodeCodePage(ARows[row][field], platform::text::CodePage::Cp852).c_str());
  for (const int row : ADeleted) DBFMarkRecordDeleted(table, row, 1);
  DBFClose(table);
  // shapelib names its files ".dbf"; Ten-Soft's may be in any case.
  if (made != target) std::filesystem::rename(made, target);
}

inline const std::vector<std::pair<std::string, int>> PartnerFields = {
    {"UKOD", 5},      {"UNEV", 45},     {"UADOSZ", 13},   {"UIRSZ", 10},  {"UHELY", 38},
    {"UKOZTNEV", 40}, {"UKOZTJEL", 30}, {"UHAZSZAM", 15}, {"UEPULET", 6}, {"ULEPCSOH", 6},
    {"UEMELET", 6},   {"UAJTO", 6},     {"UJEL", 1},      {"VKOD", 4}};

inline std::vector<std::string> PartnerRow(const std::string& ACode, const std::string& AName,
                                           const std::string& ATax, const std::string& AKind,
                                           const std::string& AFirm) {
  return {ACode, AName, ATax, "1111", "Budapest", "Fő", "utca", "1.", "", "", "", "", AKind, AFirm};
}

}  // namespace tly_test
