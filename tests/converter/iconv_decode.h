#pragma once

// Code-page bytes to UTF-8 by the C library's iconv, an independent decoder for the files we write.

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

namespace tly_test {

// Fails the test on a byte that is not of the code page.
inline std::string DecodeWithIconv(const std::string& ABytes, const char* ACodePage) {
  iconv_t cd = iconv_open("UTF-8", ACodePage);
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
  std::string out(ABytes.size() * 4, '\0');
  char* in = const_cast<char*>(ABytes.data());
  size_t inLeft = ABytes.size();
  char* outPtr = out.data();
  size_t outLeft = out.size();
  const size_t result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  EXPECT_NE(result, static_cast<size_t>(-1)) << "not " << ACodePage;
  out.resize(out.size() - outLeft);
  return out;
}

}  // namespace tly_test
