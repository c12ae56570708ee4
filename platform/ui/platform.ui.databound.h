#pragma once

#include <QColor>
#include <string>

#include "platform.rtti.variant.h"
#include "platform.sqlite.dataset.h"

namespace platform::ui {

enum class TEditKind { Edit, CheckBox, CheckListBox };
enum class TRequiredBorder { Edit, Container };

// What the toolkit's helpers need of a data-bound editor; the editors are QWidgets that implement it.
class IDataBoundEdit {
public:
  virtual ~IDataBoundEdit() = default;

  virtual TEditKind EditKind() const = 0;
  virtual std::string DataField() const = 0;
  // The data set of the editor's data source; nullptr while no data source is assigned.
  virtual platform::sqlite::TDataSet* DataSet() const = 0;

  // A single border of AColor in the given style, drawn by the toolkit rather than the native style.
  virtual void SetRequiredBorder(const QColor& AColor, TRequiredBorder AStyle) = 0;
  // The border style returns to its defaults.
  virtual void ClearRequiredBorder() = 0;

  virtual platform::rtti::Variant EditValue() const = 0;
  // The value from before the user's change.
  virtual platform::rtti::Variant PrevEditValue() const = 0;
  virtual void SetPrevEditValue(const platform::rtti::Variant& AValue) = 0;
  // Set when the user changed the value since it was last taken.
  virtual bool ModifiedAfterEnter() const = 0;
  virtual void SetModifiedAfterEnter(bool AValue) = 0;
  // Writes the pending value to the bound field.
  virtual void PostEditValue() = 0;
};

}  // namespace platform::ui
