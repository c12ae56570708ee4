/*
 * Declares the root exception, which stores a message and reports a class name through the virtual
 * ClassName. A macro stamps out subclasses that answer ClassName with their own name. An aggregate
 * exception holds several captured exceptions in order.
 */
#pragma once

#include <exception>
#include <string>
#include <vector>

namespace platform::rtl {

// Root of every exception the program raises: a UTF-8 message and the class name the user sees.
class Exception : public std::exception {
public:
  explicit Exception(std::string message = {}) : FMessage(std::move(message)) {}
  ~Exception() override = default;

  // The pointer returned here stays valid only until SetMessage replaces the string.
  const char* what() const noexcept override { return FMessage.c_str(); }
  const std::string& Message() const noexcept { return FMessage; }
  void SetMessage(std::string message) { FMessage = std::move(message); }
  // ExceptionClassName calls this through the base class; every subclass made by the macro
  // overrides it.
  virtual std::string ClassName() const { return "Exception"; }

private:
  std::string FMessage;
};

}  // namespace platform::rtl

// Declares an exception class that answers ClassName() with its own name.
#define TLY_DECLARE_EXCEPTION(Name, Parent)                  \
  class Name : public Parent {                               \
    using TlyParent = Parent;                                \
                                                             \
  public:                                                    \
    using TlyParent::TlyParent;                              \
    std::string ClassName() const override { return #Name; } \
  }

namespace platform::rtl {

// Each macro use inherits its parent's constructors, so it takes a message string, and its
// ClassName returns the written name, such as "EArgumentException".
TLY_DECLARE_EXCEPTION(EArgumentException, Exception);
// A handler for EArgumentException also catches the out-of-range and nil variants declared below.
TLY_DECLARE_EXCEPTION(EArgumentOutOfRangeException, EArgumentException);
TLY_DECLARE_EXCEPTION(EArgumentNilException, EArgumentException);
TLY_DECLARE_EXCEPTION(EConvertError, Exception);
TLY_DECLARE_EXCEPTION(EInvalidCast, Exception);
TLY_DECLARE_EXCEPTION(EInvalidOpException, Exception);
TLY_DECLARE_EXCEPTION(EInvalidOperation, Exception);
TLY_DECLARE_EXCEPTION(ENotSupportedException, Exception);
TLY_DECLARE_EXCEPTION(ENotImplemented, Exception);
TLY_DECLARE_EXCEPTION(EAbort, Exception);
TLY_DECLARE_EXCEPTION(EOperationCancelled, Exception);
TLY_DECLARE_EXCEPTION(EInOutError, Exception);
TLY_DECLARE_EXCEPTION(EStreamError, Exception);
// The file-open, file-create, read and write errors all derive from EStreamError, so one handler
// covers them.
TLY_DECLARE_EXCEPTION(EFOpenError, EStreamError);
TLY_DECLARE_EXCEPTION(EFCreateError, EStreamError);
TLY_DECLARE_EXCEPTION(EReadError, EStreamError);
TLY_DECLARE_EXCEPTION(EWriteError, EStreamError);
TLY_DECLARE_EXCEPTION(EListError, Exception);
TLY_DECLARE_EXCEPTION(EIntOverflow, Exception);
TLY_DECLARE_EXCEPTION(EZeroDivide, Exception);
TLY_DECLARE_EXCEPTION(EOverflow, Exception);
TLY_DECLARE_EXCEPTION(EVariantError, Exception);
TLY_DECLARE_EXCEPTION(EOSError, Exception);

// Several exceptions gathered into one, in the order they were raised.
class EAggregateException : public Exception {
public:
  // The inner exceptions are moved in, and the message defaults to a generic text.
  explicit EAggregateException(std::vector<std::exception_ptr> inner,
                               std::string message = "One or more errors occurred");

  std::string ClassName() const override { return "EAggregateException"; }
  // The count is returned as an int, and InnerException checks indices against it.
  int Count() const noexcept { return static_cast<int>(FInner.size()); }
  const std::exception_ptr& InnerException(int index) const;
  const std::vector<std::exception_ptr>& InnerExceptions() const noexcept { return FInner; }

private:
  // The inner exceptions are held in the order given to the constructor.
  std::vector<std::exception_ptr> FInner;
};

// The class name of an exception as the program shows it; "std::..." names for foreign ones.
std::string ExceptionClassName(const std::exception& e);
std::string ExceptionClassName(const std::exception_ptr& e);
std::string ExceptionMessage(const std::exception_ptr& e);

}  // namespace platform::rtl
