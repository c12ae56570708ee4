/*
 * Fills an RTTI-described option object from command-line arguments and writes its help text.
 * Parse resets its state and collects the class's CLPUsage lines. BuildDefinitions then turns each
 * property that BuildItem keeps into a TqevCommandLineData, checking names for uniqueness and
 * measuring the help column. MatchArgument strips a prefix from each argument, splits name from
 * value, finds the item by name or position, keeps one switch active and writes the value through
 * the property. Switches and Positionals are lazy views over the items that ClearCache resets, and
 * Help reads the state the last Parse left.
 */
#include "qev.core.commandline.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform.rtl.folders.h"
#include "platform.rtti.strconv.h"
#include "platform.text.casing.h"
#include "platform.text.format.h"
#include "platform.text.unicode.h"
#include "qev.core.list.h"
#include "qev.core.rtti.h"
#include "qev.core.str.h"

using platform::rtti::TObject;
using platform::rtti::TRttiProperty;
using platform::rtti::TRttiType;
using platform::rtti::TValue;
using platform::text::Format;
using platform::text::SameText;

namespace {

constexpr char CRLF[] = "\r\n";

[[noreturn]] void Fail(std::string AMessage) {
  throw EqevCommandLineParserException(std::move(AMessage));
}

// Characters, not bytes: descriptions and names may hold accented letters.
int TextLength(const std::string& AText) {
  return static_cast<int>(platform::text::CharCount(AText));
}

bool IsBoolean(const TRttiType* AType) {
  return AType && AType->CppType() == typeid(bool);
}

// A switch's setter decides what its value means: a text that its property type does not take
// (/DEBUG:anything on a Boolean) still calls the setter, with the property's current value.
void WriteSwitchValue(const TRttiProperty* AProperty, TObject* AInstance, const std::string& AText) {
  try {
    TqevRTTI::SetPropertyValue(AInstance, AProperty, AText);
  } catch (const platform::rtl::EConvertError&) {
    // Where the property cannot be read, the zero value of its type is written instead, so the
    // setter still runs.
    AProperty->SetValue(AInstance, AProperty->IsReadable() ? AProperty->GetValue(AInstance)
                                                           : TValue::Zero(AProperty->PropertyType()));
  }
}

// The name with the short name in parentheses where it occurs, else "name, short name".
std::string DisplayName(const TqevCommandLineData& AItem) {
  if (AItem.FShortName.empty()) return AItem.FName;
  // find is case-sensitive: "Verbose" with "V" shows "(V)erbose", "Output" with "f" shows "Output,
  // f", and "verbose" with "V" shows "verbose, V".
  size_t at = AItem.FName.find(AItem.FShortName);
  if (at == std::string::npos) return AItem.FName + ", " + AItem.FShortName;
  return AItem.FName.substr(0, at) + "(" + AItem.FShortName + ")" +
         AItem.FName.substr(at + AItem.FShortName.size());
}

}  // namespace

// ---- TqevCommandLineData ------------------------------------------------------------------------

bool TqevCommandLineData::IsOwner(const std::string& AName) const {
  if (AName.empty()) return FOwnerSwitch.empty();
  return std::any_of(FOwnerSwitch.begin(), FOwnerSwitch.end(),
                     [&](const std::string& owner) { return SameText(owner, AName); });
}

void TqevCommandLineData::SetOwnerSwitch(const std::string& AValue) {
  // Replaces the owner list rather than adding to it; each part is trimmed of white space.
  FOwnerSwitch.clear();
  for (const std::string& owner : TqevArray::FromSeparatedString(AValue, ","))
    FOwnerSwitch.push_back(TrimWhiteSpace(owner));
}

void TqevCommandLineData::SetValue(TObject* AInstance, const std::string& AValue) {
  std::string value = AValue;
  // For example, /Verbose on a Boolean option or a bare switch writes "True", while /Output on a
  // text option raises.
  if (value.empty()) {
    // "True" makes sense only for a flag: a file name of "True" helps nobody.
    if (FCommandLineAttribute == caOption && !IsBoolean(FRttiProperty->PropertyType()))
      Fail(Format("Parameter \"%s\" needs a value!", {FName}));
    value = "True";
  }
  // From here on the value is never empty and FValue starts empty, so a first call always writes;
  // "/X:1 /X:1" writes once.
  if (value == FValue) return;
  FValue = value;
  // Only switches get the conversion fallback; an option's conversion error reaches the caller of
  // Parse.
  if (FCommandLineAttribute == caSwitch)
    WriteSwitchValue(FRttiProperty, AInstance, value);
  else
    TqevRTTI::SetPropertyValue(AInstance, FRttiProperty, value);
}

// ---- TqevCommandLineParser ----------------------------------------------------------------------

bool TqevCommandLineParser::Parse(TObject* AInstance) {
  return Parse(AInstance, CommandLineArguments());
}

bool TqevCommandLineParser::Parse(TObject* AInstance, const std::vector<std::string>& AArguments) {
  // Clears what an earlier Parse left; the cached switch and positional lists must be emptied
  // before BuildDefinitions replaces the items they point into.
  ClearCache();
  FActiveSwitch = nullptr;
  FInstance = AInstance;
  FUsage.clear();
  const TRttiType* type = AInstance->ClassType();
  if (!type) throw platform::rtl::EInvalidOpException("The option object's class is not registered");
  for (const auto& attribute : type->GetAttributes())
    if (auto usage = dynamic_cast<const CLPUsage*>(attribute.get())) FUsage.push_back(usage->FUsage);

  BuildDefinitions();

  // matched turns true once any argument finds an item; an empty list, or one made only of bare
  // prefixes such as "-", returns false before the switch rules are checked.
  bool matched = false;
  int positionalIndex = 0;
  for (const std::string& argument : AArguments)
    if (MatchArgument(argument, positionalIndex)) matched = true;
  if (!matched) return false;

  // The default switch applies only when no switch appeared; with switches defined and neither
  // present, parsing fails.
  if (!Switches().empty() && !FActiveSwitch && FDefaultSwitch) FActiveSwitch = FDefaultSwitch;
  if (!Switches().empty() && !FActiveSwitch) Fail("expected switch error!");
  return !AArguments.empty();
}

void TqevCommandLineParser::ClearCache() {
  FSwitches.clear();
  FSwitchesBuilt = false;
  FPositionals.clear();
  FPositionalsBuilt = false;
}

void TqevCommandLineParser::BuildDefinitions() {
  FCommandLineDataList.clear();
  FDefaultSwitch = nullptr;
  FMaxNameLeng = 0;
  for (const TRttiProperty* property : TqevRTTI::GetProperties(FInstance)) {
    std::unique_ptr<TqevCommandLineData> item = BuildItem(property);
    if (!item) continue;
    // Names are compared with names and short names with short names, each ignoring case.
    for (const auto& other : FCommandLineDataList) {
      if (!item->FShortName.empty() && SameText(item->FShortName, other->FShortName))
        Fail(Format("Short name \"%s\" must be unique!", {item->FShortName}));
      if (SameText(item->FName, other->FName))
        Fail(Format("Short name \"%s\" must be unique!", {item->FName}));
    }
    // Help column width: "Verbose"/"V" gives 7 + 2 for the parentheses, "Output"/"f" gives 6 + 1 +
    // 2 for ", f"; an empty short name is found at position 0, so it also adds 2.
    int width = TextLength(item->FName);
    width += item->FName.find(item->FShortName) != std::string::npos ? 2 : TextLength(item->FShortName) + 2;
    FMaxNameLeng = std::max(FMaxNameLeng, width);
    FCommandLineDataList.push_back(std::move(item));
  }
}

// Attribute order matters: CLPSwitchAttribute derives from CLPNameAttribute and
// CLPCustomNameAttribute, so one switch attribute sets name, short name, kind and caption, and
// CLPDefaultSwitchAttribute checks the kind set so far. CLPNoneAttribute drops the item wherever
// it appears.
std::unique_ptr<TqevCommandLineData> TqevCommandLineParser::BuildItem(const TRttiProperty* AProperty) {
  auto item = std::make_unique<TqevCommandLineData>();
  item->FRttiProperty = AProperty;
  bool isDefault = false;
  for (const auto& attribute : AProperty->GetAttributes()) {
    const platform::rtti::TCustomAttribute* a = attribute.get();
    if (dynamic_cast<const CLPNoneAttribute*>(a)) return nullptr;
    // Tested before the name branch because CLPOwnerSwitchAttribute is also a
    // CLPCustomNameAttribute and must not rename the item.
    if (auto owner = dynamic_cast<const CLPOwnerSwitchAttribute*>(a))
      item->SetOwnerSwitch(owner->FName);
    else if (auto named = dynamic_cast<const CLPCustomNameAttribute*>(a))
      item->FName = named->FName;
    if (auto named = dynamic_cast<const CLPNameAttribute*>(a)) item->FShortName = named->FShortName;
    if (auto description = dynamic_cast<const CLPDescriptionAttribute*>(a))
      item->FDescription = description->FDescription;
    if (auto aSwitch = dynamic_cast<const CLPSwitchAttribute*>(a)) {
      item->FCommandLineAttribute = caSwitch;
      item->FCaption = aSwitch->FCaption;
    }
    if (dynamic_cast<const CLPDefaultSwitchAttribute*>(a)) {
      // FDefaultSwitch catches a default from an earlier property, isDefault a repeat on this one.
      if (FDefaultSwitch || isDefault) Fail("Only one default switch expected!");
      if (item->FCommandLineAttribute != caSwitch) Fail("DefaultSwitch attribute not used here!");
      isDefault = true;
    }
  }
  // A property with no kind attribute becomes an option, named after the property unless an
  // attribute named it.
  if (item->FCommandLineAttribute == caUnknown) item->FCommandLineAttribute = caOption;
  if (item->FName.empty()) item->FName = AProperty->Name();
  if (isDefault) FDefaultSwitch = item.get();
  return item;
}

bool TqevCommandLineParser::MatchArgument(const std::string& AArgument, int& APositionalIndex) {
  std::string text = AArgument;
  // At most one prefix is stripped, and "--" is tried before "-" so "--out" loses both dashes; an
  // argument without a prefix is read the same way.
  for (const char* prefix : {"/", "--", "-"})
    if (text.starts_with(prefix)) {
      text.erase(0, std::char_traits<char>::length(prefix));
      break;
    }
  std::string name = text, value;
  // ':' wins over '=': "/out:a=b" gives name "out" and value "a=b", but "--out=x:y" gives name
  // "out=x" and value "y".
  size_t separator = text.find(':');
  if (separator == std::string::npos) separator = text.find('=');
  if (separator != std::string::npos) {
    name = text.substr(0, separator);
    value = text.substr(separator + 1);
  }

  TqevCommandLineData* item = nullptr;
  // An argument with a value but no name, such as ":file", takes the next positional item across
  // the whole Parse; anything else is looked up by name.
  if (!name.empty() || value.empty()) {
    item = FindItem(name);
  } else {
    int k = APositionalIndex++;
    if (k >= static_cast<int>(Positionals().size())) Fail(Format("Unkown param in position %d !", {k}));
    item = Positionals()[k];
  }
  // An empty name finds no item unless some item's name is empty, so a bare prefix is skipped
  // without error.
  if (!item) {
    if (!name.empty()) Fail(Format("Unknown parameter \"%s\" !", {name}));
    return false;  // only a prefix
  }
  // Only one switch may be active per Parse; repeating the same switch is allowed.
  if (item->FCommandLineAttribute == caSwitch) {
    if (FActiveSwitch && FActiveSwitch != item)
      Fail(Format("%s switch error. Active switch %s already defined!", {item->FName, FActiveSwitch->FName}));
    FActiveSwitch = item;
  }
  item->SetValue(FInstance, value);
  return true;
}

// The first item in definition order whose short name or name equals AName, ignoring case; an
// empty short name never matches.
TqevCommandLineData* TqevCommandLineParser::FindItem(const std::string& AName) const {
  for (const auto& item : FCommandLineDataList)
    if ((!item->FShortName.empty() && SameText(item->FShortName, AName)) || SameText(item->FName, AName))
      return item.get();
  return nullptr;
}

const std::vector<TqevCommandLineData*>& TqevCommandLineParser::Switches() {
  if (!FSwitchesBuilt) {
    for (const auto& item : FCommandLineDataList)
      if (item->FCommandLineAttribute == caSwitch) FSwitches.push_back(item.get());
    FSwitchesBuilt = true;
  }
  return FSwitches;
}

const std::vector<TqevCommandLineData*>& TqevCommandLineParser::Positionals() {
  if (!FPositionalsBuilt) {
    for (const auto& item : FCommandLineDataList)
      if (item->FCommandLineAttribute == caPositional) FPositionals.push_back(item.get());
    std::stable_sort(FPositionals.begin(), FPositionals.end(),
                     [](const TqevCommandLineData* a, const TqevCommandLineData* b) {
                       return a->FPosition < b->FPosition;
                     });
    FPositionalsBuilt = true;
  }
  return FPositionals;
}

std::string TqevCommandLineParser::ItemLine(const std::string& ABlanks,
                                            const TqevCommandLineData& AItem) const {
  std::string name = DisplayName(AItem);
  // Pads the name to FMaxNameLeng + 2 characters so descriptions line up: with a widest width of
  // 9, "(V)erbose" gets 2 spaces. std::max keeps the count from going negative.
  name.append(std::max(0, FMaxNameLeng + 2 - TextLength(name)), ' ');
  return ABlanks + "-" + name + AItem.FDescription;
}

std::string TqevCommandLineParser::Help() {
  // blanks is as wide as the program name: for "tool" each item line starts with four spaces,
  // putting its "-" under the colon of "tool:".
  const std::string exe = std::filesystem::path(platform::rtl::ProgramName()).stem().string();
  const std::string blanks(TextLength(exe), ' ');
  std::string text, options;

  // Lists the options whose owners include AOwner under one heading; a group without options adds
  // nothing, and groups are separated by one CRLF.
  auto addOptionBlock = [&](const std::string& ACaption, const std::string& AOwner) {
    std::string lines;
    for (const auto& item : FCommandLineDataList)
      if (item->FCommandLineAttribute == caOption && item->IsOwner(AOwner))
        lines += CRLF + ItemLine(blanks, *item);
    if (lines.empty()) return;
    if (!options.empty()) options += CRLF;
    options += exe + ":" + ACaption + " options are:" + lines;
  };

  if (!FUsage.empty()) {
    text = exe + ":Usage:";
    for (const std::string& usage : FUsage) text += CRLF + blanks + usage;
  }
  if (!Switches().empty()) {
    if (!text.empty()) text += CRLF;
    text += exe + ":legal switches are:";
    for (const TqevCommandLineData* aSwitch : Switches()) {
      text += CRLF + ItemLine(blanks, *aSwitch);
      // Options are tied to a switch through its full name, not its short name.
      addOptionBlock(aSwitch->FCaption, aSwitch->FName);
    }
  }
  addOptionBlock("general", "");
  if (!options.empty()) text += CRLF + options;
  return text;
}

std::shared_ptr<IqevCommandLineParser> CreateCommandLineParser() {
  return std::make_shared<TqevCommandLineParser>();
}

std::vector<std::string> CommandLineArguments() {
  // Reads Linux's /proc/self/cmdline, where each argument ends in a NUL byte; when it cannot be
  // read, the result is empty.
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string all{std::istreambuf_iterator<char>(in), {}};
  std::vector<std::string> arguments;
  size_t start = 0;
  while (start < all.size()) {
    size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    arguments.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  if (!arguments.empty()) arguments.erase(arguments.begin());  // the program
  return arguments;
}
