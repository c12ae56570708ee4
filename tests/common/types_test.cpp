/*
 * Tests validation and clearing of TPreloadParams. ValidRequest fills every field that IsValid
 * checks, so each case can break just one of them. IsValid joins its messages with CRLF in a fixed
 * order and overwrites the caller's text, here "stale", even when it succeeds.
 */
#include "common.types.h"

#include <gtest/gtest.h>

#include <string>

using platform::types::EncodeDate;

namespace {

// Cleared first, so fields not set here start from their empty state.
TPreloadParams ValidRequest() {
  TPreloadParams params;
  params.Clear();
  params.FirmName = "Minta Kft.";
  params.RestParams.UserName = "user";
  params.RestParams.UserPassword = "secret";
  params.RestParams.UserTAXNumber = "12345678";
  params.RestParams.UserSignKey = "sign";
  params.RestParams.UserExchangeKey = "exchange";
  params.BeginDate = EncodeDate(2024, 1, 1);
  params.EndDate = EncodeDate(2024, 1, 31);
  return params;
}

// With nothing set, all eight messages appear, separated by CRLF with none after the last.
TEST(PreloadParamsTest, AnEmptyRequestListsEveryMissingPieceInOrder) {
  TPreloadParams params;
  params.Clear();
  std::string errors;
  EXPECT_FALSE(params.IsValid(errors));
  EXPECT_EQ(errors,
            "A cég adószáma hiányzik!\r\nA NAV felhasználó nincs megadva!\r\nA NAV jeleszó nincs megadva!\r\n"
            "A NAV aláírókulcs nincs megadva!\r\nA NAV cserekulcs nincs megadva!\r\n"
            "Nem adta meg az időszak kezdetét!\r\nNem adta meg az időszak végét!\r\nNem választott céget");
}

// The end may lie at most 34 days after the begin: 1 Jan to 4 Feb passes, 1 Jan to 5 Feb fails. A
// reversed pair gets its own message, and a single-day period is valid.
TEST(PreloadParamsTest, ThePeriodHoldsAtMostThirtyFiveDays) {
  const struct {
    int BeginMonth, BeginDay, EndMonth, EndDay;
    const char* Errors;
  } cases[] = {
      {1, 1, 2, 4, ""},
      {1, 1, 2, 5, "A dátum intervallum nem lehet 35 napnál nagyobb!"},
      {2, 5, 1, 1, "A kezdő dátumnak kisebbnek kell lennie, mint a vége dátumnak!"},
      {3, 3, 3, 3, ""},
  };
  for (const auto& c : cases) {
    TPreloadParams params = ValidRequest();
    params.BeginDate = EncodeDate(2024, c.BeginMonth, c.BeginDay);
    params.EndDate = EncodeDate(2024, c.EndMonth, c.EndDay);
    std::string errors = "stale";
    EXPECT_EQ(params.IsValid(errors), std::string(c.Errors).empty()) << c.Errors;
    EXPECT_EQ(errors, c.Errors);
  }
}

// Clear resets both dates to the no-date value and the direction to outbound, whatever they held
// before.
TEST(PreloadParamsTest, ClearEmptiesTheRequest) {
  TPreloadParams params = ValidRequest();
  params.Direction = idInBound;
  params.Clear();
  EXPECT_TRUE(platform::types::IsNoDate(params.BeginDate));
  EXPECT_TRUE(platform::types::IsNoDate(params.EndDate));
  EXPECT_EQ(params.FirmName, "");
  EXPECT_EQ(params.Direction, idOutbound);
  EXPECT_TRUE(params.RestParams.IsEmpty());
}

}  // namespace
