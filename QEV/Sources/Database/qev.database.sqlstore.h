/*
 * Declares the SQL store: an exception type and its message texts, records that describe store
 * items and search hits, and named items and collections for categories and SQL items.
 * TqevCustomSQLGroupedStore resolves paths and runs SQL through the text and the listing that a
 * subclass supplies. TqevSQLGroupedStore supplies both from its own category collection. Parameter
 * defaults come from an attached TqevSQLParameters, and the controller comes from an assigned
 * pointer that the controller manager checks.
 */
#pragma once

#include "qev.core.collections.h"
#include "qev.core.str.h"
#include "qev.database.controller.h"
#include "qev.database.h"
#include "qev.database.sqlparameters.h"

#include <string>
#include <vector>

// Raised for empty or duplicate names, bad paths, unknown categories or items, and a missing
// controller.
TLY_DECLARE_EXCEPTION(EQEVSQLStoreException, EQEVException);

// Each "%s" is filled by Format in the order of the arguments the callers pass; SSQLItemNotFound
// takes the item name first, then the category.
inline constexpr const char* SSQLPathError = "SQL Path \"%s\" error!";
inline constexpr const char* SSQLCategoryNotFound = "SQL category \"%s\" not found in SQL Store";
inline constexpr const char* SSQLItemNotFound = "SQL item \"%s\" not found in \"%s\" category";
inline constexpr const char* SNamePropertyEmpty = "Name property not be empty!";
inline constexpr const char* SNameExists = "Name \"%s\" is exists!";

// itDir marks a category, and itSQLItem marks an SQL text inside one.
enum TqevSQLItemType { itDir, itSQLItem };

// For a category, Path is empty and ItemName is the category's name; for an SQL item, Path is the
// name of its category.
struct TqevSQLItemRecord {
  std::string Path;
  std::string ItemName;
  TqevSQLItemType ItemType;
  bool operator==(const TqevSQLItemRecord&) const = default;
};

// LineNumber and LinePos start at 1; StringPos is the character position within the whole text.
struct TqevGroupedStoreSearchRecord {
  std::string CategoryName;
  std::string ItemName;
  int LineNumber, LinePos, StringPos;
  bool operator==(const TqevGroupedStoreSearchRecord&) const = default;
};

class TqevSQLGroupedStore;
class TqevSQLCategoryItem;

// An item whose name is unique in its collection, without regard to case.
class TqevSQLNamedItem : public TCollectionItem {
public:
  using TCollectionItem::TCollectionItem;
  const std::string& Name() const noexcept { return FName; }
  // Throws EQEVSQLStoreException when the trimmed name is empty or is already taken without regard
  // to case.
  void SetName(const std::string& AValue);
  // The class name without its first letter, the stem of a new item's name.
  virtual std::string NameStem() const = 0;
  // Virtual, so a copy made through the base also copies each subclass's own data.
  virtual void Assign(const TqevSQLNamedItem& ASource);

private:
  std::string FName;
};

template <typename T, typename TOwner>
class TqevSQLNamedCollection : public TqevOwnedCollection<T, TOwner> {
public:
  using TqevOwnedCollection<T, TOwner>::TqevOwnedCollection;
  // A case-insensitive lookup; callers take nullptr as no match.
  T* GetName(const std::string& AName) const;

protected:
  // Gives each new item a free name built from its NameStem and a number.
  void ItemAdded(T* AItem) override;
};

class TqevSQLItem : public TqevSQLNamedItem {
public:
  using TqevSQLNamedItem::TqevSQLNamedItem;
  std::string NameStem() const override { return "qevSQLItem"; }
  void Assign(const TqevSQLNamedItem& ASource) override;

  // The text as lines, without their breaks.
  const std::vector<std::string>& SQL() const noexcept { return FSQL; }
  // Stores the text trimmed of white space at both ends, as lines.
  void SetSQL(const std::string& AValue);
  // The cache settings travel with Assign, together with the text.
  bool EnableCache = false;
  int MaxCacheItemCount = 0;
  unsigned CacheTimeout = 0;

  // nullptr unless the item sits in a category that in turn sits in a store.
  TqevSQLGroupedStore* SQLStore() const;

private:
  std::vector<std::string> FSQL;
};

using TqevSQLItemCollection = TqevSQLNamedCollection<TqevSQLItem, TqevSQLCategoryItem>;

class TqevSQLCategoryItem : public TqevSQLNamedItem {
public:
  // The category is the owner of its own item collection.
  explicit TqevSQLCategoryItem(TCollection* ACollection);
  std::string NameStem() const override { return "qevSQLCategoryItem"; }
  void Assign(const TqevSQLNamedItem& ASource) override;

  TqevSQLItemCollection& SQLItems() noexcept { return FSQLItems; }
  const TqevSQLItemCollection& SQLItems() const noexcept { return FSQLItems; }
  TqevSQLGroupedStore* SQLStore() const;

private:
  TqevSQLItemCollection FSQLItems;
};

using TqevSQLCategoryCollection = TqevSQLNamedCollection<TqevSQLCategoryItem, TqevSQLGroupedStore>;

// A store of named SQL texts reached by a path "category\item".
class TqevCustomSQLGroupedStore {
public:
  // Virtual, so a store can be deleted through this base.
  virtual ~TqevCustomSQLGroupedStore() = default;
  // Appears in the error raised when no controller can be found.
  std::string Name;

  // Implementations raise an error when the category or the item is missing; the grouped store
  // ends each line with "\r\n".
  virtual std::string GetSQLText(const std::string& ACategoryName, const std::string& AItemName) const = 0;
  virtual void GetItems(std::vector<TqevSQLItemRecord>& AItems) const = 0;

  // Accepts only paths of exactly two parts split at "\", "/" or ":".
  std::string GetItemSQL(const std::string& AItemPath) const;

  // The assigned controller, or the manager's main controller when none is (not while designing).
  TqevDatabaseController* DatabaseController() const;
  void SetDatabaseController(TqevDatabaseController* AValue) noexcept { FDatabaseController = AValue; }
  TqevSQLParameters* SQLParameters() const noexcept { return FSQLParameters; }
  void SetSQLParameters(TqevSQLParameters* AValue) noexcept { FSQLParameters = AValue; }
  // While set, DatabaseController skips the manager's check.
  bool Designing = false;

  // The default values of the parameter component that the text uses and the caller does not
  // give, followed by the caller's own.
  void MergeParameters(const std::string& ASQL, const TqevParamNames& AParamNames,
                       const TqevParamValues& AParamValues, TqevParamNames& AMergedNames,
                       TqevParamValues& AMergedValues) const;

  // Each ExecSQL and ExecSQLResult overload resolves the path, merges the parameters, then calls
  // the controller's overload of the same shape; the overloads taking ATransaction pass it
  // through.
  int ExecSQL(const std::string& AItemPath, const TqevParamNames& AParamNames,
              const TqevParamValues& AParamValues);
  int ExecSQL(const std::string& AItemPath, const TqevParamNames& AParamNames,
              const TqevParamValues& AParamValues, TqevTransaction* ATransaction);
  std::unique_ptr<TqevDataSet> ExecSQLResult(const std::string& AItemPath, const TqevParamNames& AParamNames,
                                             const TqevParamValues& AParamValues);
  std::unique_ptr<TqevDataSet> ExecSQLResult(const std::string& AItemPath, const TqevParamNames& AParamNames,
                                             const TqevParamValues& AParamValues,
                                             TqevTransaction* ATransaction);
  void ExecSQLResult(const std::string& AItemPath, const TqevParamNames& AParamNames,
                     const TqevParamValues& AParamValues, const TqevExecSQLResult& AExecSQLResult);
  void ExecSQLResult(const std::string& AItemPath, const TqevParamNames& AParamNames,
                     const TqevParamValues& AParamValues, TqevTransaction* ATransaction,
                     const TqevExecSQLResult& AExecSQLResult);
  void ExecSQLResult(const std::string& AItemPath, const TqevParamNames& AParamNames,
                     const TqevParamValues& AParamValues, std::unique_ptr<IqevSQLResult>& AResult);
  void ExecSQLResult(const std::string& AItemPath, const TqevParamNames& AParamNames,
                     const TqevParamValues& AParamValues, TqevTransaction* ATransaction,
                     std::unique_ptr<IqevSQLResult>& AResult);
  Variant ExecSQLResult(const std::string& AItemPath, const std::string& AResultFieldName,
                        const TqevParamNames& AParamNames, const TqevParamValues& AParamValues);
  Variant ExecSQLResult(const std::string& AItemPath, const std::string& AResultFieldName,
                        const TqevParamNames& AParamNames, const TqevParamValues& AParamValues,
                        TqevTransaction* ATransaction);

  // Clears ASearchResult, fills it with every hit in every SQL item and returns whether there was
  // any.
  bool SearchText(const std::string& AText, const TqevSearchOptions& AOptions,
                  std::vector<TqevGroupedStoreSearchRecord>& ASearchResult) const;

private:
  // The controller, the SQL and the merged parameters of one execution.
  template <typename F>
  auto Run(const std::string& AItemPath, const TqevParamNames& AParamNames,
           const TqevParamValues& AParamValues, F AWork);

  // The default destructor deletes neither pointer, so the store does not own them.
  TqevDatabaseController* FDatabaseController = nullptr;
  TqevSQLParameters* FSQLParameters = nullptr;
};

class TqevSQLGroupedStore : public TqevCustomSQLGroupedStore {
public:
  // The category collection is created with the store as its owner.
  TqevSQLGroupedStore();
  TqevSQLCategoryCollection& SQLCategories() noexcept { return FSQLCategories; }

  std::string GetSQLText(const std::string& ACategoryName, const std::string& AItemName) const override;
  void GetItems(std::vector<TqevSQLItemRecord>& AItems) const override;

  TqevSQLCategoryItem* GetCategoryItem(const std::string& AName) const;
  // Returns true only when both parts resolve; the category is set as soon as the first part
  // matches.
  bool GetCategoryAndSQLItem(const std::string& ANamePath, TqevSQLCategoryItem*& ACategoryItem,
                             TqevSQLItem*& ASQLItem) const;

private:
  TqevSQLCategoryCollection FSQLCategories;
};

// The parts of an item path split at "\", "/" and ":".
std::vector<std::string> SplitItemPath(const std::string& AItemPath);
