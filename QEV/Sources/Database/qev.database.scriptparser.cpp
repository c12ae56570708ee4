/*
 * Runs SQL scripts command by command. In the execute state, Execute walks the script twice: first
 * a counting pass in the prepare state that fills CommandCount and sends no SQL, then the real
 * pass inside one transaction. Each pass goes Scan, Walk, HandleCommand. Walk cuts the text at the
 * separator outside quotes and comments, and HandleCommand strips, matches and dispatches each
 * piece.
 */
#include "qev.database.scriptparser.h"

#include <fstream>
#include <iterator>

#include "platform.rtl.exceptions.h"
#include "platform.text.casing.h"
#include "platform.text.codepage.h"
#include "platform.text.format.h"
#include "qev.core.str.h"
#include "qev.database.scriptdatabase.h"

namespace {

const char* const SNoDatabase = "Nincs megadva adatbázis a(z) %s parancshoz!";
const char* const SScriptNotOpened = "Nem nyitható meg a(z) %s script!";

char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// The text at APos begins with AMarker, letters compared without regard to case; an empty marker never
// matches.
bool BeginsWith(std::string_view AText, size_t APos, const std::string& AMarker) {
  // APos must not be past the end, because the subtraction is unsigned; a marker longer than the
  // rest of the text never matches.
  if (AMarker.empty() || AText.size() - APos < AMarker.size()) return false;
  for (size_t i = 0; i < AMarker.size(); ++i)
    if (LowerAscii(AText[APos + i]) != LowerAscii(AMarker[i])) return false;
  return true;
}

std::string_view TrimCommand(std::string_view AText) {
  const char* const blanks = "\r\n ";
  size_t first = AText.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  size_t last = AText.find_last_not_of(blanks);
  return AText.substr(first, last - first + 1);
}

std::vector<std::string> SplitWords(std::string_view ACommand) {
  std::string line = MakeSingleLine(ACommand);
  std::vector<std::string> words;
  size_t start = 0;
  while (true) {
    // Splits at each single space, so two spaces in a row give an empty word, and an empty command
    // still gives one empty word.
    size_t blank = line.find(' ', start);
    words.push_back(line.substr(start, blank == std::string::npos ? std::string::npos : blank - start));
    if (blank == std::string::npos) break;
    start = blank + 1;
  }
  return words;
}

std::vector<std::string> WordsFrom(std::string_view ACommand, size_t AFirst) {
  std::vector<std::string> words = SplitWords(ACommand);
  // AFirst is 1-based and the command's own words are kept. For "CREATE DATABASE 'x.db'" with
  // AFirst 2 the result is DATABASE and 'x.db'. A command with fewer than AFirst words gives an
  // empty list.
  if (words.size() < AFirst) return {};
  return std::vector<std::string>(words.begin() + long(AFirst - 1), words.end());
}

std::string Unquoted(const std::string& AWord) {
  if (AWord.size() >= 2 && AWord.front() == '\'' && AWord.back() == '\'')
    return AWord.substr(1, AWord.size() - 2);
  return AWord;
}

}  // namespace

IqevScriptDatabase* TqevDatabaseScriptParser::CurrentDatabase() {
  if (FDatabaseController) return FDatabaseController;
  // With no main controller there is nothing to adapt and nullptr comes back. The adapter is made
  // once and kept, so its own transaction lasts across commands and calls.
  if (DatabaseControllerManager().MainController() == nullptr) return nullptr;
  if (!FMainControllerDatabase) FMainControllerDatabase = std::make_unique<TqevControllerScriptDatabase>();
  return FMainControllerDatabase.get();
}

IqevScriptDatabase& TqevDatabaseScriptParser::Database(std::string_view AWhat) {
  IqevScriptDatabase* database = CurrentDatabase();
  if (!database) throw platform::rtl::EInvalidOpException(platform::text::Format(SNoDatabase, {AWhat}));
  return *database;
}

bool TqevDatabaseScriptParser::IsConnected() {
  IqevScriptDatabase* database = CurrentDatabase();
  return database && database->IsConnectionActive();
}

std::string TqevDatabaseScriptParser::GetCommandParam(std::string_view ACommand, int AIndex) {
  std::vector<std::string> words = SplitWords(ACommand);
  if (AIndex < 1 || size_t(AIndex) > words.size()) return {};
  return words[size_t(AIndex) - 1];
}

int TqevDatabaseScriptParser::GetCommandParamCount(std::string_view ACommand) {
  return static_cast<int>(SplitWords(ACommand).size());
}

std::string TqevDatabaseScriptParser::CommentlessCommand(std::string_view ACommand) {
  return Walk(ACommand, false);
}

void TqevDatabaseScriptParser::Scan(std::string_view AScript) {
  FCounted = 0;
  Walk(AScript, true);
  if (FParserState == psPrepare) FCommandCount = FCounted;
}

// One walk with the quote and comment rules. ASplit: each command ended by the separator in force (and the
// rest at the end) is handled, comments kept. Otherwise the text comes back without its comments: their
// text, their markers and the line end that closes a line comment.
std::string TqevDatabaseScriptParser::Walk(std::string_view AText, bool ASplit) {
  std::string text;
  char quote = 0;
  bool inBlock = false, inLine = false;
  size_t i = 0;
  while (i < AText.size()) {
    char c = AText[i];
    // A quote opens only outside comments and closes only on the same character. An apostrophe in
    // a comment, or a double quote inside single quotes, changes nothing.
    if (!inBlock && !inLine && (c == '\'' || c == '"')) {
      if (!quote)
        quote = c;
      else if (quote == c)
        quote = 0;
      text += c;
      ++i;
      continue;
    }
    if (!quote) {
      const std::string* marker = nullptr;
      if (!inBlock && !inLine && BeginsWith(AText, i, FCommentBegin)) {
        inBlock = true;
        marker = &FCommentBegin;
      } else if (inBlock && BeginsWith(AText, i, FCommentEnd)) {
        inBlock = false;
        marker = &FCommentEnd;
      } else if (!inBlock && !inLine && BeginsWith(AText, i, FLineComment)) {
        inLine = true;
        marker = &FLineComment;
      }
      if (marker) {
        // When splitting, markers stay in the command so that HandleCommand can strip them later;
        // when stripping, they are dropped.
        if (ASplit) text.append(AText.substr(i, marker->size()));
        i += marker->size();
        continue;
      }
      const bool inComment = inBlock || inLine;
      // The newline that ends a line comment is never tested as a separator. When stripping, it is
      // dropped with the comment, because inComment was taken before the line comment ended.
      if (inLine && c == '\n') {
        inLine = false;
      } else if (ASplit && !inComment && BeginsWith(AText, i, FCommandSeparator)) {
        i += FCommandSeparator.size();
        HandleCommand(text);
        text.clear();
        continue;
      }
      if (inComment && !ASplit) {
        ++i;
        continue;
      }
    }
    text += c;
    ++i;
  }
  if (ASplit) HandleCommand(text);
  return text;
}

void TqevDatabaseScriptParser::HandleCommand(std::string_view ACollected) {
  // text keeps comments and case, and it is what gets executed and reported. bare is what gets
  // matched and handed to the client commands, so their parameters keep their case. A command of
  // only comments and blanks is neither counted nor run.
  std::string text(TrimCommand(ACollected));
  std::string bare(TrimCommand(CommentlessCommand(text)));
  if (bare.empty()) return;
  std::string upper = platform::text::UpperCase(bare);
  std::string word1 = GetCommandParam(upper, 1);
  bool runAsSQL = true;
  // SET is examined even while commands are being skipped, so the matching SET INTERNALVERSION can
  // end the skipping.
  if (word1 == "SET") DoSetCommand(upper, FCounted + 1, runAsSQL);
  // Until the marker is met, every command is skipped uncounted. SET commands the parser handles
  // itself are never counted.
  if (!FInternalVersion.empty() || !runAsSQL) return;
  const int index = ++FCounted;
  if (FParserState == psPrepare) return;

  if (FOnBeforeCommand) FOnBeforeCommand(this, text, index);
  std::string word2 = GetCommandParam(upper, 2);
  if (word1 == "CREATE" && word2 == "DATABASE")
    DoCreateDatabase(bare, index, runAsSQL);
  else if (word1 == "DROP" && word2 == "DATABASE")
    DoDropDatabase(bare, index, runAsSQL);
  else if (word1 == "CONNECT")
    DoConnect(bare, index, runAsSQL);
  else if (word1 == "COMMIT")
    DoCommit(bare, index, runAsSQL);
  // A Do method that leaves ARunAsSQL true also sends the command as SQL, and an unknown SET, such
  // as SET GENERATOR, arrives here as SQL. OnAfterCommand is skipped when anything before it
  // raised.
  if (runAsSQL) ExecuteCommand(text, index);
  if (FOnAFterCommand) FOnAFterCommand(this, text, index);
}

void TqevDatabaseScriptParser::ExecuteCommand(const std::string& ACommand, int) {
  Database(ACommand).ExecSQL(ACommand);
}

void TqevDatabaseScriptParser::DoSetCommand(const std::string& ACommand, int, bool& ARunAsSQL) {
  std::string word2 = GetCommandParam(ACommand, 2);
  std::string word3 = GetCommandParam(ACommand, 3);
  if (word2 == "INTERNALVERSION") {
    // The version word comes from the upper-cased command, so a sought version with lower-case
    // letters never matches. Seeking 2.1, the line SET INTERNALVERSION '2.1' ends the skipping,
    // and the commands after it run.
    if (!FInternalVersion.empty() && Unquoted(word3) == FInternalVersion) FInternalVersion.clear();
    ARunAsSQL = false;
  } else if (word2 == "TERM") {
    FCommandSeparator = word3;
    ARunAsSQL = false;
  } else if (word2 == "NAMES") {
    // Without a database, SET NAMES is dropped quietly. This call happens in the counting pass
    // too.
    if (IqevScriptDatabase* database = CurrentDatabase()) database->SetCharset(word3);
    ARunAsSQL = false;
  }
}

void TqevDatabaseScriptParser::StartAfterConnect() {
  if (IsConnected()) CurrentDatabase()->StartTransaction(false);
}

void TqevDatabaseScriptParser::DoCreateDatabase(const std::string& ACommand, int, bool& ARunAsSQL) {
  Database(ACommand).CreateDatabase(WordsFrom(ACommand, 2));
  StartAfterConnect();
  ARunAsSQL = false;
}

void TqevDatabaseScriptParser::DoDropDatabase(const std::string& ACommand, int, bool& ARunAsSQL) {
  Database(ACommand).DropDatabase(WordsFrom(ACommand, 2));
  ARunAsSQL = false;
}

void TqevDatabaseScriptParser::DoConnect(const std::string& ACommand, int, bool& ARunAsSQL) {
  Database(ACommand).ConnectDatabase(WordsFrom(ACommand, 1));
  StartAfterConnect();
  ARunAsSQL = false;
}

void TqevDatabaseScriptParser::DoCommit(const std::string& ACommand, int, bool& ARunAsSQL) {
  Database(ACommand).CommitTransaction(false);
  ARunAsSQL = false;
}

void TqevDatabaseScriptParser::Execute(std::string_view AScript) {
  if (FParserState == psExecute) {
    // The counting pass clears FInternalVersion when it meets the marker. It is put back
    // afterwards, on failure as well, so the real pass skips the same commands.
    const std::string remembered = FInternalVersion;
    FCommandCount = 0;
    FParserState = psPrepare;
    try {
      Scan(AScript);
    } catch (...) {
      FParserState = psExecute;
      FInternalVersion = remembered;
      throw;
    }
    FParserState = psExecute;
    FInternalVersion = remembered;
  } else {
    // When called during a counting pass, Execute only counts and touches no transaction.
    Scan(AScript);
    return;
  }

  try {
    // A transaction is started here only if already connected; a script that connects itself gets
    // one through StartAfterConnect.
    if (IsConnected()) CurrentDatabase()->StartTransaction(false);
    Scan(AScript);
    if (IsConnected() && CurrentDatabase()->IsTransactionActive() && FAutoCommitOnEnd)
      CurrentDatabase()->CommitTransaction(true);
  } catch (...) {
    // Any failure rolls back the open transaction, and the exception goes on to the caller.
    if (IsConnected() && CurrentDatabase()->IsTransactionActive())
      CurrentDatabase()->RollbackTransaction(true);
    throw;
  }
}

void TqevDatabaseScriptParser::Execute(std::istream& AStream) {
  // Clearing the error flags first lets seekg(0) work on a stream that failed or was read to its
  // end.
  AStream.clear();
  AStream.seekg(0);
  std::string bytes((std::istreambuf_iterator<char>(AStream)), std::istreambuf_iterator<char>());
  Execute(platform::text::AnsiToUtf8(bytes));
}

void TqevDatabaseScriptParser::ExecuteFile(const std::string& AFileName) {
  std::ifstream in(AFileName, std::ios::binary);
  if (!in) throw platform::rtl::EFOpenError(platform::text::Format(SScriptNotOpened, {AFileName}));
  Execute(in);
}
