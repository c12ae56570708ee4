#pragma once

// The generic lists and the collection classes, with the members the serializer and the property
// paths rely on: a list keeps its count in the helper record field "FListHelper" (field "FCount"),
// shows its items as the property "List" and takes new items through the method "Add"; an object
// list adds the field "FOwnsObjects" before them.

#include <functional>
#include <string>
#include <vector>

#include "platform.rtti.registry.h"

namespace platform::rtti {

struct TListHelper {
  int32_t FCount = 0;
};

template <typename T>
class TList : public TObject {
public:
  int Count() const { return static_cast<int>(FItems.size()); }
  void SetCount(int count) { FItems.resize(static_cast<size_t>(count < 0 ? 0 : count)); }
  int Add(const T& item) {
    FItems.push_back(item);
    return Count() - 1;
  }
  const T& operator[](int index) const { return FItems.at(static_cast<size_t>(index)); }
  T& operator[](int index) { return FItems.at(static_cast<size_t>(index)); }
  const std::vector<T>& List() const { return FItems; }
  virtual void Clear() { FItems.clear(); }
  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }

protected:
  std::vector<T> FItems;
};

// A list of objects that deletes them when OwnsObjects is set (the default).
template <typename T>
class TObjectList : public TList<T*> {
public:
  explicit TObjectList(bool ownsObjects = true) : FOwnsObjects(ownsObjects) {}
  TObjectList(const TObjectList&) = delete;
  TObjectList& operator=(const TObjectList&) = delete;
  ~TObjectList() override { Clear(); }
  bool OwnsObjects() const { return FOwnsObjects; }
  void SetOwnsObjects(bool value) { FOwnsObjects = value; }
  void Clear() override {
    if (FOwnsObjects) {
      for (T* item : this->FItems) delete item;
    }
    this->FItems.clear();
  }
  void Delete(int index) {
    T* item = (*this)[index];
    this->FItems.erase(this->FItems.begin() + index);
    if (FOwnsObjects) delete item;
  }

private:
  template <typename U>
  friend void RegisterObjectList();
  bool FOwnsObjects;
};

// Registers "TArray<unit.T>" and "TList<unit.T>" for a registered element type T.
template <typename T>
void RegisterList() {
  const std::string element = TypeOf<T>()->QualifiedName();
  if (!TryTypeOf<std::vector<T>>()) RegisterArray<std::vector<T>>("System", "TArray<" + element + ">");
  RegisterClass<TList<T>, TObject>("System.Generics.Collections", "TList<" + element + ">")
      .Constructor()
      .template Field<TListHelper>(
          "FListHelper", [](const TList<T>& l) { return TListHelper{l.Count()}; },
          // The count follows the items: reading adds them through "Add".
          [](TList<T>&, const TListHelper&) {}, mvPrivate)
      .Property("Count", &TList<T>::Count, &TList<T>::SetCount, mvPublic)
      .ReadOnlyProperty("List", &TList<T>::List, mvPublic)
      .Method("Add", 1,
              [](TList<T>& l, std::span<const TValue> args) {
                return TValue::From<int32_t>(l.Add(args[0].template AsType<T>()));
              })
      .Method("Clear", 0, [](TList<T>& l, std::span<const TValue>) {
        l.Clear();
        return TValue();
      });
}

// Registers "TObjectList<unit.T>" (and its TList of T*) for a registered class T.
template <typename T>
void RegisterObjectList() {
  if (!TryTypeOf<TList<T*>>()) RegisterList<T*>();
  const std::string element = TypeOf<T>()->QualifiedName();
  RegisterClass<TObjectList<T>, TList<T*>>("System.Generics.Collections", "TObjectList<" + element + ">")
      .Constructor()
      .Field("FOwnsObjects", &TObjectList<T>::FOwnsObjects, mvPrivate)
      .Property("OwnsObjects", &TObjectList<T>::OwnsObjects, &TObjectList<T>::SetOwnsObjects, mvPublic);
}

class TCollection;

class TCollectionItem : public TObject {
public:
  TCollection* Collection() const { return FCollection; }

private:
  friend class TCollection;
  TCollection* FCollection = nullptr;
};

// An owning collection whose Add makes a new item of its item class.
class TCollection : public TObject {
public:
  explicit TCollection(std::function<TCollectionItem*()> itemFactory)
      : FItemFactory(std::move(itemFactory)) {}
  TCollection(const TCollection&) = delete;
  TCollection& operator=(const TCollection&) = delete;
  ~TCollection() override { Clear(); }
  TCollectionItem* Add();
  int Count() const { return static_cast<int>(FItems.size()); }
  TCollectionItem* GetItem(int index) const;  // EListError "List index out of bounds (%d)"
  void Clear();

private:
  std::function<TCollectionItem*()> FItemFactory;
  std::vector<TCollectionItem*> FItems;
};

class TStrings : public TObject {
public:
  virtual int Add(const std::string& s) = 0;
  virtual int Count() const = 0;
  virtual std::string Get(int index) const = 0;
};

class TStringList : public TStrings {
public:
  int Add(const std::string& s) override {
    FStrings.push_back(s);
    return Count() - 1;
  }
  int Count() const override { return static_cast<int>(FStrings.size()); }
  std::string Get(int index) const override;

private:
  std::vector<std::string> FStrings;
};

}  // namespace platform::rtti
