/*
 * Declares static helpers that take URLs apart as text: file name, path, host, scheme, and the
 * user name and password before an "@". It also declares helpers that remove or replace those
 * credentials.
 */
#pragma once

#include <string>
#include <string_view>

// Text operations on URLs; the delimiters are "/", "\" and "?".
class TqevUrl {
public:
  static std::string ExtractFileName(std::string_view AUrl);
  static std::string ExtractFilePath(std::string_view AUrl, bool AKeepHost);
  static std::string ExtractHost(std::string_view AUrl);
  static std::string ExtractProtocol(std::string_view AUrl);
  static std::string ExtractUserName(std::string_view AUrl);
  static std::string ExtractPassword(std::string_view AUrl);
  // Both outputs are cleared first, so they come back empty when the URL has no "@".
  static void ExtractUserNameAnsPassword(std::string_view AUrl, std::string& AUserName,
                                         std::string& APassword);
  static std::string RemoveUserNameAndPassword(std::string_view AUrl);
  static std::string ReplaceUserNameAndPassword(std::string_view AUrl, std::string_view AUserName,
                                                std::string_view APassword);
};
