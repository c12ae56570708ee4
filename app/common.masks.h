#pragma once
// Regular-expression validators of edits: a registered edit gets its mask and a handler that words the
// error of a value that does not match it.
#include <QObject>
#include <map>
#include <memory>
#include <string>

#include "platform.rtl.resourcestring.h"
#include "platform.ui.freenotification.h"

class QWidget;

enum TValidatorType { vtCUSTOM, vtEMAIL, vtADOSZAM, vtCSOPORTOSADOSZAM };

inline constexpr const char* EmailMask = "[0-9a-zA-Z\\.\\-_]+@([0-9a-zA-Z-]+\\.)+[a-zA-Z]{2,}";
inline constexpr const char* AdoszamMask = "\\d{8}-\\d-\\d{2}";

inline platform::rtl::TResourceString SEmailError{"Hibás formátumú e-mail cím!"};
inline platform::rtl::TResourceString SAdoszamError{
    "Hibás formátumú adószám (\"%s\")! A helyes formátum: 12345678-1-12"};
inline platform::rtl::TResourceString SCsoportosAdoszamError{
    "Hibás formátumú csoport adószám (\"%s\")! A helyes formátum: 12345678-1-12"};

struct TValidatorRecord {
  std::string ErrorMessage;
  TValidatorType ValidatorType = vtCUSTOM;
};

class TEditValidator {
public:
  TEditValidator();
  TEditValidator(const TEditValidator&) = delete;
  TEditValidator& operator=(const TEditValidator&) = delete;

  // Registers a built-in validator; the edit's mask and handler are replaced. AComponent must be a mask
  // edit (platform::ui::TDBTextEdit), else EArgumentException.
  void Add(QWidget* AComponent, TValidatorType AValidatorType);
  // Registers a custom validator with its mask and message ("%s" receives the rejected value).
  void Add(QWidget* AComponent, const std::string& AEditMask, const std::string& AErrorMessage);

  // The edit's handler: words the error of a registered edit that found its value invalid.
  void DoValidateControl(QObject* Sender, std::string& DisplayValue, std::string& ErrorText, bool& Error);

  bool IsRegistered(QObject* AComponent) const { return FComponents.count(AComponent) != 0; }

private:
  void Register(QWidget* AComponent, const TValidatorRecord& ARecord, const std::string& AEditMask);

  platform::ui::TqevFreeNotification FFreeNotification;
  std::map<QObject*, TValidatorRecord> FComponents;
};

// The one validator, created on first use.
TEditValidator& EditValidator();
// Frees it; called when the program ends.
void FreeEditValidator();
