/*
 * Splits a text at each separator into strings, passing every part through one filter that can
 * drop repeats.
 */
#include "qev.core.list.h"

std::vector<std::string> TqevArray::FromSeparatedString(std::string_view AValues, std::string_view ASeparator,
                                                        const TMergeOptions& AOptions) {
  const bool once = AOptions.contains(moDisableSomeValue);
  std::vector<std::string> result;
  auto take = [&](std::string_view part) {
    std::string value(part);
    if (once && Contains(result, value)) return;
    result.push_back(std::move(value));
  };
  // An empty separator occurs nowhere: the whole text is the one part.
  if (ASeparator.empty()) {
    take(AValues);
    return result;
  }
  size_t start = 0;
  for (size_t hit = AValues.find(ASeparator); hit != std::string_view::npos;
       hit = AValues.find(ASeparator, start)) {
    take(AValues.substr(start, hit - start));
    start = hit + ASeparator.size();
  }
  // The rest after the last separator always counts, so "a,,b," split at "," gives "a", "", "b",
  // "".
  take(AValues.substr(start));
  return result;
}
