/*
 * Implements a date edit whose minimum date, 1900-01-01, doubles as the no-date value. Date maps
 * that minimum, and any invalid date, to the no-date value. SetDate maps the no-date value back to
 * the minimum. Every dateChanged signal is forwarded to OnEditValueChanged.
 */
#include "qevvcl.devexpress.dateedit.h"

namespace {

// Below every date a bookkeeper enters; shown as the empty text.
const QDate NoDateMarker(1900, 1, 1);

}  // namespace

TqevDateEdit::TqevDateEdit(QWidget* AParent) : QDateEdit(AParent) {
  setCalendarPopup(true);
  setDisplayFormat("yyyy.MM.dd.");
  setMinimumDate(NoDateMarker);
  setMaximumDate(QDate(9999, 12, 31));
  // Qt shows this text in place of the date whenever the value equals the minimum date, so the
  // marker displays as blank.
  setSpecialValueText(" ");
  setDate(NoDateMarker);
  connect(this, &QDateEdit::dateChanged, this, [this] {
    if (OnEditValueChanged) OnEditValueChanged();
  });
}

platform::types::TDate TqevDateEdit::Date() const {
  const QDate value = date();
  if (!value.isValid() || value <= NoDateMarker) return platform::types::TDate(platform::types::NoDateValue);
  return platform::types::EncodeDate(value.year(), value.month(), value.day());
}

void TqevDateEdit::SetDate(double AValue) {
  if (platform::types::IsNoDate(AValue)) {
    setDate(NoDateMarker);
    return;
  }
  const platform::types::TDateParts parts = platform::types::DecodeDate(AValue);
  setDate(QDate(parts.Year, parts.Month, parts.Day));
}
