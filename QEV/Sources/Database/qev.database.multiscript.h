#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "Qev.Core.h"

TLY_DECLARE_EXCEPTION(EqevMultiScriptException, EQEVException);

// A length-prefixed version text of at most 15 characters, kept in the ANSI code page.
struct TVersionString {
  static constexpr size_t MaxLength = 15;
  uint8_t Length = 0;
  char Chars[MaxLength] = {};

  static TVersionString FromText(std::string_view AUtf8);
  std::string ToText() const;
  std::string_view Bytes() const { return std::string_view(Chars, Length); }
  bool operator==(const TVersionString& AOther) const { return Bytes() == AOther.Bytes(); }
};

struct TScriptHeader {
  static constexpr size_t Size = 15;
  char Sign[11] = {'M', 'u', 'l', 't', 'i', 'S', 'c', 'r', 'i', 'p', 't'};
  int32_t VersionHeaderCount = 0;
};

struct TVersionHeader {
  static constexpr size_t Size = 32;
  TVersionString Version;
  int64_t ScriptPos = 0;
  int64_t ScriptLen = 0;
};

// The schema-update file: a table of versions, each with one zlib stream holding its SQL script in the
// ANSI code page. The file comes from outside, so every number in it is checked against the file's size
// before it is followed, and inflating is capped.
class TqevDatabaseMultiScript {
public:
  // Above this many bytes of script text an extraction stops with an error.
  static constexpr size_t MaxScriptSize = size_t(64) << 20;

  TqevDatabaseMultiScript() = default;
  TqevDatabaseMultiScript(const TqevDatabaseMultiScript&) = delete;
  TqevDatabaseMultiScript& operator=(const TqevDatabaseMultiScript&) = delete;
  ~TqevDatabaseMultiScript();

  const std::string& FileName() const { return FFileName; }
  void SetFileName(std::string AFileName) { FFileName = std::move(AFileName); }
  bool AddCommit() const { return FAddCommit; }
  void SetAddCommit(bool AValue) { FAddCommit = AValue; }

  bool Active() const { return FMultiScrpt >= 0; }
  // Opens the file for reading whatever the value, as assigning the property always did.
  void SetActive(bool AValue);
  int Count() const { return FHeader.VersionHeaderCount; }
  std::string FirstVersion() const;
  std::string LastVersion() const;
  // The open file's descriptor, -1 when closed.
  int MultiScript() const { return FMultiScrpt; }

  void OpenMultiScript(bool AWriteable);
  void CreateMultiScript();
  void CloseMultiScript();

  void ExtractScript(std::ostream& AStream, const std::string& AFromVersion, const std::string& AToVersion);
  void ExtractScript(const std::string& AFileName, const std::string& AFromVersion,
                     const std::string& AToVersion);
  void AddScript(std::istream& AStream, const std::string& AVersion);
  void AddScript(const std::string& AFileName, const std::string& AVersion);

  std::string GetNextVersion(const std::string& AVersion) const;

  // The table as read, for callers that list it.
  const std::vector<TVersionHeader>& VersionHeaders() const { return FVersionHeaders; }

private:
  void OpenFile(bool AWriteable, bool ACreate);
  void ReadTable();
  void WriteWithScript(std::istream& AStream, const std::string& AVersion);
  int IndexOfVersion(const std::string& AVersion) const;
  std::vector<uint8_t> ReadChunk(const TVersionHeader& AHeader) const;
  std::string MissingVersionMessage(const std::string& AVersion) const;
  [[noreturn]] void RaiseBadFile(std::string_view AReason) const;

  TScriptHeader FHeader;
  std::vector<TVersionHeader> FVersionHeaders;
  std::string FFileName;
  int FMultiScrpt = -1;
  bool FWriteable = false;
  int64_t FFileSize = 0;
  bool FAddCommit = false;
};
