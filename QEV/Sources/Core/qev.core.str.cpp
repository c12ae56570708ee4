/*
 * Search, filtering, replacement and trimming of UTF-8 text. FindText, FilterChars and
 * ReplaceChars decode to UTF-32, so positions and membership tests work on characters rather than
 * bytes, and they encode any text result back. MakeSingleLine, TrimWhiteSpace and Trim work on
 * bytes. FindTextPositions calls FindText repeatedly, starting each search after the previous hit.
 */
#include "qev.core.str.h"

#include "platform.text.casing.h"
#include "platform.text.unicode.h"

using platform::text::DecodeUtf8;
using platform::text::EncodeUtf8;

namespace {

bool IsWordSeparator(char32_t c) {
  // Word boundaries are the control characters from code 1, the blank, the ASCII punctuation from
  // '!' to '/', and : ; { | }. Letters, digits and other punctuation such as '<' or '[' belong to
  // a word.
  return (c >= 1 && c <= '/') || c == ':' || c == ';' || c == '{' || c == '|' || c == '}';
}

std::string ReplaceCharsIn(std::string_view AText, std::span<const char32_t> AChars,
                           std::string_view ANewText) {
  std::u32string text = DecodeUtf8(AText);
  const std::u32string replacement = DecodeUtf8(ANewText);
  // Each character gets its own pass over the result of the previous pass, so replacement text can
  // be replaced again: with AChars {'a','b'} and ANewText "ab", the text "a" becomes "ab" after
  // the first pass and "aab" after the second.
  for (char32_t c : AChars) {
    std::u32string next;
    next.reserve(text.size());
    for (char32_t t : text) {
      if (t == c)
        next += replacement;
      else
        next += t;
    }
    text = std::move(next);
  }
  return EncodeUtf8(text);
}

}  // namespace

TqevCharSet CharSetOf(std::string_view AChars) {
  TqevCharSet set;
  for (unsigned char c : AChars) set.set(c);
  return set;
}

int FindText(std::string_view ASubText, std::string_view AText, int AStartPos,
             const TqevSearchOptions& AOptions) {
  const bool caseInsensitive = AOptions.contains(soCaseInSensitive);
  const std::u32string sub =
      DecodeUtf8(caseInsensitive ? platform::text::UpperCase(ASubText) : std::string(ASubText));
  const std::u32string text =
      DecodeUtf8(caseInsensitive ? platform::text::UpperCase(AText) : std::string(AText));
  // An empty search text or a start below 1 finds nothing, and a start past the end skips the
  // loop.
  if (sub.empty() || AStartPos < 1) return 0;

  // A hit that is not a whole word moves the search on by one character: searching "ab" in "xab
  // ab" from 1 rejects position 2 because 'x' precedes it, then returns 5.
  for (size_t from = static_cast<size_t>(AStartPos) - 1; from < text.size();) {
    const size_t hit = text.find(sub, from);
    if (hit == std::u32string::npos) return 0;
    const int pos = static_cast<int>(hit) + 1;
    if (AOptions.contains(soPartial)) return pos;
    const size_t end = hit + sub.size();
    const bool startsWord = hit == 0 || IsWordSeparator(text[hit - 1]);
    const bool endsWord = end == text.size() || IsWordSeparator(text[end]);
    if (startsWord && endsWord) return pos;
    from = hit + 1;
  }
  return 0;
}

void FindTextPositions(std::string_view ASubText, std::string_view AText, int AStartPos,
                       std::vector<int>& APositions, const TqevSearchOptions& AOptions) {
  if (AStartPos <= 0) return;
  // The next search starts just past the previous hit, so hits never overlap: "aa" in "aaaa" with
  // soPartial gives 1 and 3.
  const int subLength = static_cast<int>(platform::text::CharCount(ASubText));
  for (int pos = FindText(ASubText, AText, AStartPos, AOptions); pos > 0;
       pos = FindText(ASubText, AText, pos + subLength, AOptions)) {
    APositions.push_back(pos);
  }
}

std::string FilterChars(std::string_view AText, const TqevCharSet& ACharSet, bool AInclude) {
  std::u32string kept;
  for (char32_t c : DecodeUtf8(AText)) {
    // Characters above 255 are never members, so AInclude true drops them and false keeps them.
    const bool member = c < ACharSet.size() && ACharSet.test(c);
    if (member == AInclude) kept += c;
  }
  return EncodeUtf8(kept);
}

std::string ReplaceChars(std::string_view AText, std::initializer_list<char32_t> AChars,
                         std::string_view ANewText) {
  return ReplaceCharsIn(AText, std::span<const char32_t>(AChars.begin(), AChars.size()), ANewText);
}

std::string ReplaceChars(std::string_view AText, const std::vector<char32_t>& AChars,
                         std::string_view ANewText) {
  return ReplaceCharsIn(AText, AChars, ANewText);
}

std::string MakeSingleLine(std::string_view AText) {
  std::string result;
  result.reserve(AText.size());
  for (char c : AText) {
    // Dropping CR turns a CR LF pair into a single blank.
    if (c == '\r') continue;
    result += (c == '\b' || c == '\n') ? ' ' : c;
  }
  return result;
}

std::string TrimWhiteSpace(std::string_view AText) {
  constexpr std::string_view white = " \r\n\b";
  const size_t first = AText.find_first_not_of(white);
  if (first == std::string_view::npos) return {};
  const size_t last = AText.find_last_not_of(white);
  return std::string(AText.substr(first, last - first + 1));
}

// Bytes of multi-byte UTF-8 characters are above 127, so they are never trimmed.
std::string Trim(std::string_view AText) {
  size_t first = 0, last = AText.size();
  while (first < last && static_cast<unsigned char>(AText[first]) <= ' ') ++first;
  while (last > first && static_cast<unsigned char>(AText[last - 1]) <= ' ') --last;
  return std::string(AText.substr(first, last - first));
}
