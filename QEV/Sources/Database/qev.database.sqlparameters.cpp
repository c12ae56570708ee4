#include "qev.database.sqlparameters.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <memory>

bool IsValidParamName(std::string_view AParamName) {
  auto isAlpha = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (AParamName.empty() || !isAlpha(AParamName[0])) return false;
  for (char c : AParamName)
    if (!isAlpha(c) && !(c >= '0' && c <= '9')) return false;
  return true;
}

bool SQLUsesParameter(std::string_view ASQL, std::string_view AParamName) {
  if (!IsValidParamName(AParamName))
    throw EQEVDatabaseException("Invalid parameter name \"" + std::string(AParamName) + "\"");
  const std::string pattern = "\\b(?<=:)" + std::string(AParamName) + "\\b";
  int error = 0;
  PCRE2_SIZE errorOffset = 0;
  std::unique_ptr<pcre2_code, decltype(&pcre2_code_free)> code(
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                    PCRE2_CASELESS | PCRE2_UTF | PCRE2_MATCH_INVALID_UTF, &error, &errorOffset, nullptr),
      &pcre2_code_free);
  if (!code) throw EQEVDatabaseException("Invalid parameter name \"" + std::string(AParamName) + "\"");
  std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> match(
      pcre2_match_data_create_from_pattern(code.get(), nullptr), &pcre2_match_data_free);
  const int rc = pcre2_match(code.get(), reinterpret_cast<PCRE2_SPTR>(ASQL.data()), ASQL.size(), 0, 0,
                             match.get(), nullptr);
  return rc > 0;
}
