/*
 * Tests CheckTypeKind with a single kind and with a set of kinds: a nil type must raise the
 * nil-argument error naming the argument before any kind is compared, and a wrong kind raises an
 * argument error naming the actual kind and the argument.
 */
#include <gtest/gtest.h>

#include "qev.core.guard.h"
#include "rtti_fixture.h"

using platform::rtti::TypeOf;
namespace rtti = platform::rtti;

namespace {

class TypeKindGuardTest : public ::testing::Test {
protected:
  void SetUp() override { rtti_test::RegisterTypes(); }
};

TEST_F(TypeKindGuardTest, NilTypeRaisesTheNilArgumentErrorNotTheKindError) {
  struct Case {
    const rtti::TRttiType* type;
    std::function<void(const rtti::TRttiType*)> check;
    // Each row pairs the type with the call to make and the expected "class name: message" text.
    std::string expected;  // "" when it passes
  } cases[] = {
      {nullptr, [](auto t) { CheckTypeKind(t, rtti::tkClass, "AType"); },
       "EQEVArgumentNullException: Specified argument cannot be nil: AType"},
      {nullptr, [](auto t) { CheckTypeKind(t, rtti::TTypeKinds{rtti::tkClass}, "AType"); },
       "EQEVArgumentNullException: Specified argument cannot be nil: AType"},
      {TypeOf<int32_t>(), [](auto t) { CheckTypeKind(t, rtti::tkClass, "AType"); },
       "EArgumentException: Unexpected type kind Integer for the argument AType."},
      {TypeOf<int32_t>(),
       [](auto t) {
         CheckTypeKind(t, rtti::TTypeKinds{rtti::tkClass, rtti::tkRecord}, "AType");
       },
       "EArgumentException: Unexpected type kind Integer for the argument AType."},
      {TypeOf<int32_t>(), [](auto t) { CheckTypeKind(t, rtti::tkInteger, "AType"); }, ""},
      {TypeOf<rtti_test::TPanel>(),
       [](auto t) {
         CheckTypeKind(t, rtti::TTypeKinds{rtti::tkClass, rtti::tkRecord}, "AType");
       },
       ""},
  };
  for (const auto& c : cases) {
    std::string got;
    try {
      c.check(c.type);
    } catch (const std::exception& e) {
      // Class name and message are joined so that both the kind of error and its text are
      // compared; got stays empty when the check passes.
      got = platform::rtl::ExceptionClassName(e) + ": " + e.what();
    }
    EXPECT_EQ(got, c.expected);
  }
}

}  // namespace
