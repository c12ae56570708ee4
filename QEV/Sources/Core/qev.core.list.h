#pragma once

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

enum TMergeOption { moDisableSomeValue };
using TMergeOptions = std::set<TMergeOption>;

// Helpers over dynamic arrays.
class TqevArray {
public:
  template <typename T>
  using TEqualityComparer = std::function<bool(const T&, const T&)>;

  // AValues split at every ASeparator, empty parts kept; with moDisableSomeValue each part only once.
  static std::vector<std::string> FromSeparatedString(std::string_view AValues, std::string_view ASeparator,
                                                      const TMergeOptions& AOptions = {});

  // The first index whose element equals AValue by AComparer (the element's operator== when it is
  // empty); False and -1 when there is none.
  template <typename T>
  static bool IndexOf(const std::vector<T>& AArray, const std::type_identity_t<T>& AValue,
                      const std::type_identity_t<TEqualityComparer<T>>& AComparer, int& AIndex) {
    for (size_t i = 0; i < AArray.size(); ++i) {
      if (AComparer ? AComparer(AArray[i], AValue) : AArray[i] == AValue) {
        AIndex = static_cast<int>(i);
        return true;
      }
    }
    AIndex = -1;
    return false;
  }

  template <typename T>
  static bool IndexOf(const std::vector<T>& AArray, const std::type_identity_t<T>& AValue, int& AIndex) {
    return IndexOf<T>(AArray, AValue, nullptr, AIndex);
  }

  template <typename T>
  static bool Contains(const std::vector<T>& AArray, const std::type_identity_t<T>& AValue,
                       const std::type_identity_t<TEqualityComparer<T>>& AComparer = nullptr) {
    int index;
    return IndexOf<T>(AArray, AValue, AComparer, index);
  }

  template <typename T>
  static void Add(std::vector<T>& AArray, const std::type_identity_t<T>& AValue) {
    AArray.push_back(AValue);
  }
};
