/*
 * Splits URLs as plain text, without validating them. The user part is the text between "://" and
 * the first "@" after it; when there is no "://", it starts at the beginning of the text. The
 * path, host and credential functions find or remove that part through the two helpers below.
 */
#include "qev.core.url.h"

namespace {

constexpr std::string_view Delimiters = "/\\?";
constexpr std::string_view SchemeMark = "://";

// Where the user part may start: after "://", or at the start.
size_t AuthorityStart(std::string_view url) {
  size_t p = url.find(SchemeMark);
  return p == std::string_view::npos ? 0 : p + SchemeMark.size();
}

// The user part between "://" (or the start) and the first "@"; npos when there is no "@".
size_t UserPartEnd(std::string_view url) {
  size_t at = url.find('@', AuthorityStart(url));
  return at;
}

}  // namespace

std::string TqevUrl::ExtractFileName(std::string_view AUrl) {
  size_t p = AUrl.find_last_of(Delimiters);
  return std::string(p == std::string_view::npos ? AUrl : AUrl.substr(p + 1));
}

std::string TqevUrl::ExtractFilePath(std::string_view AUrl, bool AKeepHost) {
  std::string s = RemoveUserNameAndPassword(AUrl);
  if (!AKeepHost) {
    if (size_t p = s.find(SchemeMark); p != std::string::npos) s.erase(0, p + SchemeMark.size());
    size_t first = s.find_first_of(Delimiters);
    s.erase(0, first == std::string::npos ? s.size() : first + 1);
  }
  size_t last = s.find_last_of(Delimiters);
  // The path keeps its trailing delimiter, so "a/f.txt" gives "a/". The result is empty when no
  // delimiter remains or the last one follows a '/'.
  if (last == std::string::npos || (last > 0 && s[last - 1] == '/')) return {};
  return s.substr(0, last + 1);
}

std::string TqevUrl::ExtractHost(std::string_view AUrl) {
  std::string s = RemoveUserNameAndPassword(AUrl);
  size_t p = s.find(SchemeMark);
  size_t start = (p != std::string::npos && p > 0) ? p + SchemeMark.size() : 0;
  size_t end = s.find_first_of(Delimiters, start);
  std::string host = s.substr(start, end == std::string::npos ? std::string::npos : end - start);
  return host.find('.') == std::string::npos ? std::string() : host;
}

std::string TqevUrl::ExtractProtocol(std::string_view AUrl) {
  size_t p = AUrl.find(SchemeMark);
  if (p == std::string_view::npos) return {};
  std::string_view scheme = AUrl.substr(0, p);
  // Text up to an "@" in front of "://" is cut from the scheme.
  if (size_t at = scheme.find('@'); at != std::string_view::npos) scheme.remove_prefix(at + 1);
  return std::string(scheme);
}

void TqevUrl::ExtractUserNameAnsPassword(std::string_view AUrl, std::string& AUserName,
                                         std::string& APassword) {
  AUserName.clear();
  APassword.clear();
  size_t end = UserPartEnd(AUrl);
  if (end == std::string_view::npos) return;
  size_t start = AuthorityStart(AUrl);
  std::string_view user = AUrl.substr(start, end - start);
  // The first colon splits the name from the password, so "u:p:q" gives "u" and "p:q". Without a
  // colon the whole part is the name.
  size_t colon = user.find(':');
  AUserName = std::string(user.substr(0, colon));
  if (colon != std::string_view::npos) APassword = std::string(user.substr(colon + 1));
}

std::string TqevUrl::ExtractUserName(std::string_view AUrl) {
  std::string user, password;
  ExtractUserNameAnsPassword(AUrl, user, password);
  return user;
}

std::string TqevUrl::ExtractPassword(std::string_view AUrl) {
  std::string user, password;
  ExtractUserNameAnsPassword(AUrl, user, password);
  return password;
}

std::string TqevUrl::RemoveUserNameAndPassword(std::string_view AUrl) {
  size_t end = UserPartEnd(AUrl);
  std::string s(AUrl);
  if (end != std::string_view::npos) {
    size_t start = AuthorityStart(AUrl);
    s.erase(start, end + 1 - start);
  }
  return s;
}

std::string TqevUrl::ReplaceUserNameAndPassword(std::string_view AUrl, std::string_view AUserName,
                                                std::string_view APassword) {
  // An empty user name leaves the URL unchanged, including any credentials it already has. An
  // empty password writes the name alone.
  if (AUserName.empty()) return std::string(AUrl);
  std::string s = RemoveUserNameAndPassword(AUrl);
  std::string user(AUserName);
  if (!APassword.empty()) user += ":" + std::string(APassword);
  s.insert(AuthorityStart(s), user + "@");
  return s;
}
