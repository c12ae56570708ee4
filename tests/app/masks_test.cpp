// The edit validator: registrations, their messages and their end with the edit.
#include "common.masks.h"

#include <gtest/gtest.h>

#include <QWidget>

#include "app_test_support.h"
#include "platform.ui.dbedit.h"

namespace {

using platform::ui::TDBTextEdit;

// The message the edit raises for AText, or "" when it takes the text.
std::string ErrorOf(TDBTextEdit& AEdit, const QString& AText) {
  AEdit.setText(AText);
  try {
    AEdit.ValidateEdit();
    return "";
  } catch (const platform::ui::EcxEditValidationError& e) {
    return e.what();
  }
}

TEST(EditValidator, RegistrationsSetTheMaskAndWordTheError) {
  tly_app_test::StartedProgram();
  TEditValidator validator;
  TDBTextEdit edit;
  validator.Add(&edit, vtADOSZAM);
  EXPECT_EQ(edit.Properties().MaskKind, platform::ui::emkRegExprEx);
  EXPECT_EQ(edit.Properties().EditMask, AdoszamMask);
  EXPECT_EQ(ErrorOf(edit, "12345678-1-12"), "");
  EXPECT_EQ(ErrorOf(edit, "1234567-1-12"),
            "Hibás formátumú adószám (\"1234567-1-12\")! A helyes formátum: 12345678-1-12");

  // Registering again replaces the earlier validator, mask and message alike.
  validator.Add(&edit, "[A-Z]{3}", "Nem kód: %s");
  EXPECT_EQ(edit.Properties().EditMask, "[A-Z]{3}");
  EXPECT_EQ(ErrorOf(edit, "ABC"), "");
  EXPECT_EQ(ErrorOf(edit, "12345678-1-12"), "Nem kód: 12345678-1-12");

  // The handler words only what the edit already refused, and only for its own edits.
  TDBTextEdit stranger;
  std::string display = "x", text = "kept";
  bool error = true;
  validator.DoValidateControl(&stranger, display, text, error);
  EXPECT_EQ(text, "kept");
  error = false;
  validator.DoValidateControl(&edit, display, text, error);
  EXPECT_EQ(text, "kept");

  // Only mask edits can be registered.
  QWidget plain;
  EXPECT_THROW(validator.Add(&plain, vtEMAIL), platform::rtl::EArgumentException);
  EXPECT_FALSE(validator.IsRegistered(&plain));
}

TEST(EditValidator, FreedEditLeavesTheValidator) {
  tly_app_test::StartedProgram();
  TEditValidator validator;
  auto* edit = new TDBTextEdit;
  validator.Add(edit, vtEMAIL);
  EXPECT_TRUE(validator.IsRegistered(edit));
  QObject* const gone = edit;
  delete edit;
  EXPECT_FALSE(validator.IsRegistered(gone));
}

}  // namespace
