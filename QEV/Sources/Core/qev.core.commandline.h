#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Qev.Core.h"
#include "platform.rtti.types.h"

TLY_DECLARE_EXCEPTION(EqevCommandLineParserException, EQEVException);

// ---- attributes on the properties of an option object (CLPUsage on its class) --------------------

// The property is not a command-line item.
class CLPNoneAttribute : public platform::rtti::TCustomAttribute {};

class CLPCustomNameAttribute : public platform::rtti::TCustomAttribute {
public:
  explicit CLPCustomNameAttribute(std::string AName) : FName(std::move(AName)) {}
  std::string FName;
};

class CLPNameAttribute : public CLPCustomNameAttribute {
public:
  CLPNameAttribute(std::string AName, std::string AShortName)
      : CLPCustomNameAttribute(std::move(AName)), FShortName(std::move(AShortName)) {}
  std::string FShortName;
};

// A switch; the caption names the switch's option group in the help.
class CLPSwitchAttribute : public CLPNameAttribute {
public:
  CLPSwitchAttribute(std::string AName, std::string ACaption, std::string AShortName)
      : CLPNameAttribute(std::move(AName), std::move(AShortName)), FCaption(std::move(ACaption)) {}
  std::string FCaption;
};

// Must follow the switch attribute of its property.
class CLPDefaultSwitchAttribute : public platform::rtti::TCustomAttribute {};

// The option belongs to the switches of a comma-separated list; it does not rename the item.
class CLPOwnerSwitchAttribute : public CLPCustomNameAttribute {
public:
  using CLPCustomNameAttribute::CLPCustomNameAttribute;
};

class CLPDescriptionAttribute : public platform::rtti::TCustomAttribute {
public:
  explicit CLPDescriptionAttribute(std::string ADescription) : FDescription(std::move(ADescription)) {}
  std::string FDescription;
};

// One usage line of the help; may be repeated on a class.
class CLPUsage : public platform::rtti::TCustomAttribute {
public:
  explicit CLPUsage(std::string AUsage) : FUsage(std::move(AUsage)) {}
  std::string FUsage;
};

enum TqevCommandLineAttribute { caUnknown, caSwitch, caPositional, caOption };

// One switch or option: a property of the option object.
class TqevCommandLineData {
public:
  std::string FName;
  std::string FShortName;
  std::string FDescription;
  int FPosition = -1;
  TqevCommandLineAttribute FCommandLineAttribute = caUnknown;
  const platform::rtti::TRttiProperty* FRttiProperty = nullptr;
  std::vector<std::string> FOwnerSwitch;
  bool FHelp = false;
  std::string FValue;
  bool FRequired = false;
  std::string FCaption;

  // An empty AName matches an item without owners; else one of the owner names, ignoring case.
  bool IsOwner(const std::string& AName) const;
  void SetOwnerSwitch(const std::string& AValue);
  // An empty value of a switch becomes "True"; an option that takes a value refuses an empty one.
  // A value equal to the last one written is not written again.
  void SetValue(platform::rtti::TObject* AInstance, const std::string& AValue);
};

class IqevCommandLineParser {
public:
  virtual ~IqevCommandLineParser() = default;
  // Fills AInstance from the process's arguments; True when an argument matched and the switch
  // rules hold. Raises EqevCommandLineParserException.
  virtual bool Parse(platform::rtti::TObject* AInstance) = 0;
  // The help text for the object of the last Parse.
  virtual std::string Help() = 0;
  // Parse over the given arguments (without the program name).
  virtual bool Parse(platform::rtti::TObject* AInstance, const std::vector<std::string>& AArguments) = 0;
};

class TqevCommandLineParser : public IqevCommandLineParser {
public:
  bool Parse(platform::rtti::TObject* AInstance) override;
  std::string Help() override;
  bool Parse(platform::rtti::TObject* AInstance, const std::vector<std::string>& AArguments) override;

private:
  void ClearCache();
  void BuildDefinitions();
  std::unique_ptr<TqevCommandLineData> BuildItem(const platform::rtti::TRttiProperty* AProperty);
  // False when the argument matched no item.
  bool MatchArgument(const std::string& AArgument, int& APositionalIndex);
  TqevCommandLineData* FindItem(const std::string& AName) const;
  const std::vector<TqevCommandLineData*>& Switches();
  const std::vector<TqevCommandLineData*>& Positionals();
  std::string ItemLine(const std::string& ABlanks, const TqevCommandLineData& AItem) const;

  TqevCommandLineData* FActiveSwitch = nullptr;
  std::vector<std::unique_ptr<TqevCommandLineData>> FCommandLineDataList;
  TqevCommandLineData* FDefaultSwitch = nullptr;
  std::vector<TqevCommandLineData*> FSwitches;
  bool FSwitchesBuilt = false;
  std::vector<TqevCommandLineData*> FPositionals;
  bool FPositionalsBuilt = false;
  platform::rtti::TObject* FInstance = nullptr;
  std::vector<std::string> FUsage;
  int FMaxNameLeng = 0;
};

std::shared_ptr<IqevCommandLineParser> CreateCommandLineParser();

// The process's arguments without the program name, as the operating system split them.
std::vector<std::string> CommandLineArguments();
