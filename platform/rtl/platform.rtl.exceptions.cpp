/*
 * Supplies the aggregate exception's bounds-checked access and helpers that get an exception's
 * class name and message. An exception_ptr is rethrown so that its object can be examined.
 */
#include "platform.rtl.exceptions.h"

#include <new>
#include <stdexcept>

namespace platform::rtl {

EAggregateException::EAggregateException(std::vector<std::exception_ptr> inner, std::string message)
    : Exception(std::move(message)), FInner(std::move(inner)) {}

// Valid indices run from 0 to Count()-1; with two inner exceptions, index 2 throws.
const std::exception_ptr& EAggregateException::InnerException(int index) const {
  if (index < 0 || index >= Count())
    throw EArgumentOutOfRangeException("Specified argument was out of the range of valid values: index");
  return FInner[static_cast<size_t>(index)];
}

std::string ExceptionClassName(const std::exception& e) {
  if (auto* own = dynamic_cast<const Exception*>(&e)) return own->ClassName();
  if (dynamic_cast<const std::bad_alloc*>(&e)) return "EOutOfMemory";
  return "Exception";
}

// A null pointer gives ""; a thrown value that is not a std::exception gives "Exception".
std::string ExceptionClassName(const std::exception_ptr& e) {
  if (!e) return {};
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    return ExceptionClassName(ex);
  } catch (...) {
    return "Exception";
  }
}

// A null pointer gives ""; a thrown value that is not a std::exception gives "Unknown exception".
std::string ExceptionMessage(const std::exception_ptr& e) {
  if (!e) return {};
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    return ex.what();
  } catch (...) {
    return "Unknown exception";
  }
}

}  // namespace platform::rtl
