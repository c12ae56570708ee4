#pragma once

// The parameters of one conversion run: the firm and period of the request and the run's target.

#include <memory>
#include <string>

#include "noi.api.invoice.simpletypes.h"
#include "platform.rtti.types.h"
#include "platform.types.datetime.h"

// Whether the target of a run is a folder or a file.
enum TFileNameOrPathMode : int { npmPath, npmFileName };

class TCustomConverterParams : public platform::rtti::TObject {
public:
  TCustomConverterParams(const std::string& AFirmName, const std::string& AFirmTaxNumber, bool AAlanyiMentes,
                         TInvoiceDirection ADirection, platform::types::TDate ABeginDate,
                         platform::types::TDate AEndDate);

  // The Hungarian message when the target is missing or its folder does not exist.
  virtual bool IsParametersValid(std::string& AErrorMessages) const;
  // In file mode whether the file exists, in folder mode whether the folder exists.
  bool FileNameOrPathExists() const;

  const std::string& FileNameOrPath() const { return FFileNameOrPath; }
  void SetFileNameOrPath(const std::string& AValue) { FFileNameOrPath = AValue; }
  TFileNameOrPathMode FileNameOrPathMode() const { return FFileNameOrPathMode; }
  void SetFileNameOrPathMode(TFileNameOrPathMode AValue) { FFileNameOrPathMode = AValue; }
  const std::string& FirmTaxNumber() const { return FFirmTaxNumber; }
  const std::string& FirmName() const { return FFirmName; }
  bool AlanyiMentes() const { return FAlanyiMentes; }
  platform::types::TDate BeginDate() const { return FBeginDate; }
  platform::types::TDate EndDate() const { return FEndDate; }
  TInvoiceDirection Direction() const { return FDirection; }

private:
  std::string FFileNameOrPath;
  TFileNameOrPathMode FFileNameOrPathMode = npmFileName;
  platform::types::TDate FEndDate;
  platform::types::TDate FBeginDate;
  std::string FFirmTaxNumber;
  TInvoiceDirection FDirection;
  std::string FFirmName;
  bool FAlanyiMentes;
};

// The class reference of a parameters class: makes one through its constructor.
using TConverterParamsClass = std::unique_ptr<TCustomConverterParams> (*)(
    const std::string& AFirmName, const std::string& AFirmTaxNumber, bool AAlanyiMentes,
    TInvoiceDirection ADirection, platform::types::TDate ABeginDate, platform::types::TDate AEndDate);

template <typename TParams>
std::unique_ptr<TCustomConverterParams> CreateConverterParams(
    const std::string& AFirmName, const std::string& AFirmTaxNumber, bool AAlanyiMentes,
    TInvoiceDirection ADirection, platform::types::TDate ABeginDate, platform::types::TDate AEndDate) {
  return std::make_unique<TParams>(AFirmName, AFirmTaxNumber, AAlanyiMentes, ADirection, ABeginDate,
                                   AEndDate);
}
