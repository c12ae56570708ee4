#pragma once

#include <QWidget>
#include <vector>

#include "platform.rtti.variant.h"
#include "platform.ui.colors.h"
#include "platform.ui.databound.h"
#include "platform.ui.freenotification.h"

// The colour that marks the edits of required fields.
inline constexpr platform::ui::TColor DefaultRequiredColor = platform::ui::clRed;

// Marks every data-bound edit whose field is required with a border of the controller's colour.
class TQevdxRequiredController {
public:
  TQevdxRequiredController();
  TQevdxRequiredController(const TQevdxRequiredController&) = delete;
  TQevdxRequiredController& operator=(const TQevdxRequiredController&) = delete;

  // Checks AControl and, recursively, every child widget that is not itself a data-bound edit. A field
  // name that is not in its data set raises the data set's field-not-found error.
  void Scan(QWidget* AControl);
  void AddRequiredControl(QWidget* AControl);
  void RemoveRequiredControl(QWidget* AControl);

  // The marked controls; destroyed controls leave the list.
  const std::vector<QWidget*>& Controls() const noexcept { return FControls; }
  platform::ui::TColor Color() const noexcept { return FColor; }

private:
  // True when AControl is a data-bound edit of a field, which Scan does not descend into.
  bool CheckControl(QWidget* AControl);

  std::vector<QWidget*> FControls;
  platform::ui::TqevFreeNotification FNotification;
  platform::ui::TColor FColor = DefaultRequiredColor;
};

// The one controller, created on first use.
TQevdxRequiredController& RequiredController();
// Frees the controller; called at shutdown.
void FreeRequiredController();

// Posts the edit's pending value when APost is set (not while its data set is only browsing) and reports
// whether the user changed the value since it was last taken; APrevValue receives the value from before
// the change. The flag is cleared, so a second call right after gives false.
bool IsEditValueModified(QWidget* AEdit, platform::rtti::Variant& APrevValue, bool APost = true);
bool IsEditValueModified(QWidget* AEdit, bool APost = true);
