#pragma once

#include <QDateEdit>
#include <functional>

#include "platform.types.datetime.h"

// A date-only edit with a calendar pop-up that may also hold no date: its lowest date stands for the
// no-date value and shows as an empty text.
class TqevDateEdit : public QDateEdit {
public:
  explicit TqevDateEdit(QWidget* AParent = nullptr);

  // The date, or the no-date value.
  platform::types::TDate Date() const;
  void SetDate(double AValue);
  bool HasDate() const { return !platform::types::IsNoDate(Date()); }

  // Raised only when the value really changed, by the user or by SetDate.
  std::function<void()> OnEditValueChanged;
};
