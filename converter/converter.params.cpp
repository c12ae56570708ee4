/*
 * Holds the firm and period of a conversion request and checks the run's target path.
 * IsParametersValid rejects a target that is empty, relative, or whose folder is missing.
 * FileNameOrPathExists tests the target itself, as a file or a folder depending on the mode.
 */
#include "converter.params.h"

#include <filesystem>
#include <system_error>

#include "platform.text.format.h"

namespace fs = std::filesystem;

TCustomConverterParams::TCustomConverterParams(const std::string& AFirmName,
                                               const std::string& AFirmTaxNumber, bool AAlanyiMentes,
                                               TInvoiceDirection ADirection,
                                               platform::types::TDate ABeginDate,
                                               platform::types::TDate AEndDate)
    : FEndDate(AEndDate),
      FBeginDate(ABeginDate),
      FFirmTaxNumber(AFirmTaxNumber),
      FDirection(ADirection),
      FFirmName(AFirmName),
      FAlanyiMentes(AAlanyiMentes) {}

bool TCustomConverterParams::IsParametersValid(std::string& AErrorMessages) const {
  AErrorMessages.clear();
  if (FFileNameOrPath.empty()) {
    // The message names a file or a folder depending on the mode, and the path is not checked any
    // further.
    AErrorMessages = FFileNameOrPathMode == npmFileName ? "A fájl nevet meg kell adni!"
                                                        : "A könyvtár nevét meg kell adni!";
    return false;
  }
  // The folder part (up to the last "/") must be an existing folder of an absolute path; the writer
  // makes only what lies below it.
  const fs::path target(FFileNameOrPath);
  bool valid = target.is_absolute();
  if (valid) {
    // Everything through the last slash is kept, so for "/home/u/out.csv" the folder checked is
    // "/home/u/".
    const std::string folder = FFileNameOrPath.substr(0, FFileNameOrPath.rfind('/') + 1);
    // The error_code overload keeps a filesystem error from throwing; such an error then reads as
    // a missing folder.
    std::error_code error;
    valid = fs::is_directory(folder, error);
  }
  if (!valid) AErrorMessages = platform::text::Format("Nem létező meghajtó \"%s\"!", {FFileNameOrPath});
  return valid;
}

bool TCustomConverterParams::FileNameOrPathExists() const {
  std::error_code error;
  if (FFileNameOrPathMode == npmFileName) return fs::is_regular_file(FFileNameOrPath, error);
  return fs::is_directory(FFileNameOrPath, error);
}
