/*
 * Checks the runtime exception classes: class name, message and base class survive a catch by the
 * common base. Foreign standard exceptions map to class names, and an aggregate holds its inner
 * exceptions by index.
 */
#include "platform.rtl.exceptions.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace platform::rtl;

TEST(Exceptions, ClassNameAndMessageSurviveCatchingByBase) {
  try {
    throw EArgumentOutOfRangeException("out of range");
  } catch (const Exception& e) {
    EXPECT_EQ("EArgumentOutOfRangeException", e.ClassName());
    EXPECT_EQ("out of range", e.Message());
    EXPECT_STREQ("out of range", e.what());
    // The out-of-range class derives from the argument class.
    EXPECT_NE(nullptr, dynamic_cast<const EArgumentException*>(&e));
  }
}

TEST(Exceptions, ClassNameOfForeignExceptions) {
  EXPECT_EQ("EConvertError", ExceptionClassName(std::make_exception_ptr(EConvertError("x"))));
  // bad_alloc is named EOutOfMemory, and other standard exceptions fall back to Exception while
  // their what() text still serves as the message.
  EXPECT_EQ("EOutOfMemory", ExceptionClassName(std::make_exception_ptr(std::bad_alloc())));
  EXPECT_EQ("Exception", ExceptionClassName(std::make_exception_ptr(std::runtime_error("y"))));
  EXPECT_EQ("y", ExceptionMessage(std::make_exception_ptr(std::runtime_error("y"))));
}

TEST(Exceptions, AggregateKeepsInnerExceptionsInOrder) {
  EAggregateException agg(
      {std::make_exception_ptr(EConvertError("first")), std::make_exception_ptr(EInvalidCast("second"))});
  ASSERT_EQ(2, agg.Count());
  EXPECT_EQ("first", ExceptionMessage(agg.InnerException(0)));
  EXPECT_EQ("EInvalidCast", ExceptionClassName(agg.InnerException(1)));
  // Index 2 is past the two inner exceptions.
  EXPECT_THROW(agg.InnerException(2), EArgumentOutOfRangeException);
}
