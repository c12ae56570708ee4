#include "qev.core.guard.h"
#include "test_exceptions.h"

#include <gtest/gtest.h>

#include <vector>

using tly_test::MessageOf;

TEST(Guard, CheckRangeTable) {
  const std::vector<uint8_t> five(5), empty;
  struct Case {
    const std::vector<uint8_t>* bytes;
    int index, count;
    const char* failing;  // "" when the range is fine
  } cases[] = {
      {&empty, 0, 0, "index"}, {&five, 2, 3, ""},       {&five, 2, 4, "count"}, {&five, -1, 1, "index"},
      {&five, 5, 0, "index"},  {&five, 0, -1, "count"}, {&five, 4, 1, ""},      {&five, 0, 5, ""},
  };
  for (const auto& c : cases) {
    const std::string msg = MessageOf<platform::rtl::EArgumentOutOfRangeException>(
        [&] { CheckRange(*c.bytes, c.index, c.count); });
    const std::string expected =
        *c.failing ? std::string("Specified argument was out of the range of valid values: ") + c.failing
                   : "";
    EXPECT_EQ(expected, msg) << c.index << "," << c.count;
  }
  const std::u16string chars = u"abc";
  EXPECT_NO_THROW(CheckRange(std::span<const char16_t>(chars.data(), chars.size()), 1, 2));
  EXPECT_THROW(CheckRange(std::span<const char16_t>(chars.data(), chars.size()), 1, 3),
               platform::rtl::EArgumentOutOfRangeException);
}

TEST(Guard, RaiseArgumentNull) {
  EXPECT_EQ("Specified argument cannot be nil: AStream",
            MessageOf<EQEVArgumentNullException>([] { RaiseArgumentNullException("AStream"); }));
  try {
    RaiseArgumentNullException("x");
  } catch (const EQEVException& e) {
    EXPECT_EQ("EQEVArgumentNullException", e.ClassName());
  }
}
