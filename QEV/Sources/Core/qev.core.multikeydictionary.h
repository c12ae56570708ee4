#pragma once

// A value store reachable by either of two keys. Values live under a running id; each key index maps
// its key to that id.

#include <map>
#include <unordered_map>
#include <vector>

#include "platform.rtl.exceptions.h"

template <typename K1, typename K2, typename V>
class TqevMultiKeyDictionary {
public:
  TqevMultiKeyDictionary() { CreateKeyIndexes(); }
  virtual ~TqevMultiKeyDictionary() = default;
  TqevMultiKeyDictionary(const TqevMultiKeyDictionary&) = delete;
  TqevMultiKeyDictionary& operator=(const TqevMultiKeyDictionary&) = delete;

  // EListError "Duplicates not allowed" when either key is already present; nothing is stored then.
  virtual void Add(const K1& AKey1, const K2& AKey2, const V& AValue) {
    if (FKeys1.contains(AKey1) || FKeys2.contains(AKey2))
      throw platform::rtl::EListError("Duplicates not allowed");
    const int id = ++FBaseDictionaryID;
    FBaseDictionary.emplace(id, AValue);
    FKeys1.emplace(AKey1, id);
    FKeys2.emplace(AKey2, id);
  }

  // The last id is kept, so ids are never given twice.
  virtual void Clear() {
    FBaseDictionary.clear();
    FKeys1.clear();
    FKeys2.clear();
  }

  void Remove(const K1& AKey1) {
    const auto key = FKeys1.find(AKey1);
    if (key == FKeys1.end()) return;
    const int id = key->second;
    FBaseDictionary.erase(id);
    FKeys1.erase(key);
    RemoveKey2ByID(id);
  }

  bool TryGetValue1(const K1& AKey, V& AValue) const { return TryGetByID(FKeys1, AKey, AValue); }
  bool TryGetValue2(const K2& AKey, V& AValue) const { return TryGetByID(FKeys2, AKey, AValue); }
  bool ContainsKey1(const K1& AKey) const { return FKeys1.contains(AKey); }
  bool ContainsKey2(const K2& AKey) const { return FKeys2.contains(AKey); }
  bool ContainsValue(const V& AValue) const {
    for (const auto& [id, value] : FBaseDictionary)
      if (value == AValue) return true;
    return false;
  }

  int Count() const { return static_cast<int>(FBaseDictionary.size()); }
  // In the order the values were added.
  std::vector<V> Values() const {
    std::vector<V> result;
    result.reserve(FBaseDictionary.size());
    for (const auto& [id, value] : FBaseDictionary) result.push_back(value);
    return result;
  }
  std::vector<K1> Keys1() const { return KeysInIDOrder(FKeys1); }
  std::vector<K2> Keys2() const { return KeysInIDOrder(FKeys2); }

protected:
  // Both indexes are members, so there is nothing to make; a descendant may prepare its own here.
  virtual void CreateKeyIndexes() {}

  virtual void RemoveKey2ByID(int AID) {
    for (auto it = FKeys2.begin(); it != FKeys2.end(); ++it) {
      if (it->second == AID) {
        FKeys2.erase(it);
        return;
      }
    }
  }

private:
  template <typename K>
  bool TryGetByID(const std::unordered_map<K, int>& AIndex, const K& AKey, V& AValue) const {
    const auto key = AIndex.find(AKey);
    if (key != AIndex.end()) {
      const auto value = FBaseDictionary.find(key->second);
      if (value != FBaseDictionary.end()) {
        AValue = value->second;
        return true;
      }
    }
    AValue = V{};
    return false;
  }

  template <typename K>
  static std::vector<K> KeysInIDOrder(const std::unordered_map<K, int>& AIndex) {
    std::map<int, const K*> byID;
    for (const auto& [key, id] : AIndex) byID.emplace(id, &key);
    std::vector<K> result;
    result.reserve(byID.size());
    for (const auto& [id, key] : byID) result.push_back(*key);
    return result;
  }

  int FBaseDictionaryID = 0;
  std::map<int, V> FBaseDictionary;
  std::unordered_map<K1, int> FKeys1;
  std::unordered_map<K2, int> FKeys2;
};
