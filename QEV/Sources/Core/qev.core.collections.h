/*
 * Index-ordered collections that own their items through unique_ptr, so deleting or clearing
 * destroys them, while each item keeps a raw pointer back to its collection. TqevCollection<T>
 * creates every item it inserts by passing itself to T's constructor, then calls the ItemAdded
 * hook. Its Iterator reads the collection live by index. TqevOwnedCollection adds a pointer to an
 * owner that it does not own.
 */
#pragma once

#include <functional>
#include <memory>
#include <vector>

class TCollection;

// An item that lives in a collection, which owns it.
class TCollectionItem {
public:
  explicit TCollectionItem(TCollection* ACollection) : FCollection(ACollection) {}
  virtual ~TCollectionItem() = default;
  TCollectionItem(const TCollectionItem&) = delete;
  TCollectionItem& operator=(const TCollectionItem&) = delete;

  TCollection* Collection() const noexcept { return FCollection; }
  inline int Index() const;

private:
  TCollection* FCollection;
};

// Owns its items in index order.
class TCollection {
public:
  virtual ~TCollection() = default;
  int Count() const noexcept { return static_cast<int>(FItems.size()); }
  // at() raises std::out_of_range outside 0..Count()-1; a negative index converts to a huge size_t
  // and fails too.
  TCollectionItem* GetItem(int Index) const { return FItems.at(static_cast<std::size_t>(Index)).get(); }
  // No range check here; erasing destroys the item and shifts later items down by one.
  void Delete(int Index) { FItems.erase(FItems.begin() + Index); }
  void Clear() { FItems.clear(); }
  int IndexOf(const TCollectionItem* AItem) const {
    for (int i = 0; i < Count(); ++i)
      if (FItems[static_cast<std::size_t>(i)].get() == AItem) return i;
    return -1;
  }

protected:
  std::vector<std::unique_ptr<TCollectionItem>> FItems;
};

// A linear search, so it costs O(Count); an item made with a null collection gets -1.
int TCollectionItem::Index() const {
  return FCollection ? FCollection->IndexOf(this) : -1;
}

// A collection of items of class T (constructed from the collection).
template <typename T>
class TqevCollection : public TCollection {
public:
  using TqevItemCheckFunction = std::function<bool(T*)>;

  // The cast is unchecked, so it relies on every stored item being a T.
  T* Items(int Index) const { return static_cast<T*>(GetItem(Index)); }
  T* Add() { return Insert(Count()); }
  T* Insert(int Index) {
    // Index may range over 0..Count(), with Add passing Count() to append; the hook runs once the
    // item sits at its final index.
    FItems.insert(FItems.begin() + Index, std::make_unique<T>(this));
    T* item = Items(Index);
    ItemAdded(item);
    return item;
  }
  T* GetItemByFunc(const TqevItemCheckFunction& AFunc) const {
    for (int i = 0; i < Count(); ++i)
      if (AFunc(Items(i))) return Items(i);
    return nullptr;
  }

  class Iterator {
  public:
    Iterator(const TqevCollection* c, int i) : FCollection(c), FIndex(i) {}
    T* operator*() const { return FCollection->Items(FIndex); }
    Iterator& operator++() {
      ++FIndex;
      return *this;
    }
    bool operator!=(const Iterator& o) const { return FIndex != o.FIndex; }

  private:
    const TqevCollection* FCollection;
    int FIndex;
  };
  Iterator begin() const { return Iterator(this, 0); }
  Iterator end() const { return Iterator(this, Count()); }

protected:
  virtual void ItemAdded(T*) {}
};

// A collection that answers the object it belongs to.
template <typename T, typename TOwner>
class TqevOwnedCollection : public TqevCollection<T> {
public:
  explicit TqevOwnedCollection(TOwner* AOwner) : FOwner(AOwner) {}
  TOwner* Owner() const noexcept { return FOwner; }

private:
  TOwner* FOwner;
};
