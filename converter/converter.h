#pragma once

// The base of every output writer, the process-wide writer registry and the routines that several
// writers share.

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "common.feladas.h"
#include "common.output.h"
#include "common.types.h"
#include "converter.params.h"
#include "noi.core.validation.h"
#include "noi.reader.invoice.h"
#include "platform.rtti.lists.h"

class TCustomConverter;

// The progress callback a caller hands to a writer.
using TShowInfoProcedure = std::function<void(const std::string&)>;
// The class reference of a writer class: makes one through its constructor.
using TWriterClass = std::unique_ptr<TCustomConverter> (*)(platform::rtti::TObject* AOwner,
                                                           TCustomConverterParams* AConverterParams);
// The settings panels are widgets, which this layer does not link: a panel class is named here and
// converter/frames makes it.
using TConverterFrameSettingClass = std::string;

inline constexpr const char* BaseConverterSettingsFrame = "Tframe_BASECONVERTERSETTINGS";
inline constexpr const char* CollapsedConverterSettingsFrame = "Tframe_COLLAPSEDCONVERTERSETTINGS";

template <typename TWriter>
std::unique_ptr<TCustomConverter> CreateWriter(platform::rtti::TObject* AOwner,
                                               TCustomConverterParams* AConverterParams) {
  return std::make_unique<TWriter>(AOwner, AConverterParams);
}

// One registry entry.
struct TWriterInfoRecord {
  std::string Caption;
  TWriterClass WriterClass = nullptr;
  // The default extension of the target, a fixed file name, or empty.
  std::string FileNameOrExtension;
  // The target is a folder.
  bool OnlyDirSelect = false;
  TConverterParamsClass ConverterParametersClass = nullptr;
  TConverterFrameSettingClass ConverterSettingFrameClass;

  TWriterInfoRecord() = default;
  TWriterInfoRecord(const std::string& ACaption, const std::string& AFileNameOrExtension, bool AOnlyDirSelect,
                    TWriterClass AWriterClass, const TConverterFrameSettingClass& AConverterSettingFrameClass,
                    TConverterParamsClass AConverterParametersClass);
};

struct TWriterNamePair {
  std::string Name;  // the converter code
  std::string Caption;
  bool operator==(const TWriterNamePair&) const = default;
};

// A partner's master data, as the Ten-Soft writer keys it.
struct TPartnerRecord {
  std::string ID;
  std::string Nev;
  std::string Adoszam;
  std::string Irsz;
  std::string Helyseg;
  std::string Utca;
  std::string Kozterjelleg;
  std::string Hazszam;
  std::string Epulet;
  std::string Lepcsohaz;
  std::string Emelet;
  std::string Ajto;

  // ID as given; every other field trimmed and upper-cased.
  static TPartnerRecord Create(const std::string& AID, const std::string& ANev, const std::string& AAdoszam,
                               const std::string& AIrsz, const std::string& AHelyseg,
                               const std::string& AUtca, const std::string& AKozterjelleg,
                               const std::string& AHazszam, const std::string& AEpulet,
                               const std::string& ALepcsohaz, const std::string& AEmelet,
                               const std::string& AAjto);
  std::string GetIDMain() const { return Adoszam; }
  // Name and the nine address parts joined by "|".
  std::string GetIDSecondary() const;
  bool operator==(const TPartnerRecord&) const = default;
};

using TImportInvoiceList = platform::rtti::TObjectList<TImportInvoice>;

class TCustomConverter : public platform::rtti::TObject {
public:
  // Makes the target folder (with its parents) when it is missing; a folder that cannot be made
  // shows when the writer opens its file.
  TCustomConverter(platform::rtti::TObject* AOwner, TCustomConverterParams* AConverterParams);
  ~TCustomConverter() override;
  TCustomConverter(const TCustomConverter&) = delete;
  TCustomConverter& operator=(const TCustomConverter&) = delete;

  // ---- the registry (filled at start-up, read afterwards) ----
  // Default parameters and panel.
  static void RegisterWriter(const std::string& AName, const std::string& ACaption,
                             const std::string& AFileNameOrExtension, bool AOnlyDirSelect,
                             TWriterClass AWriterClass);
  // Collapsed parameters and panel.
  static void RegisterCollapsedWriter(const std::string& AName, const std::string& ACaption,
                                      const std::string& AFileNameOrExtension, bool AOnlyDirSelect,
                                      TWriterClass AWriterClass);
  static void RegisterWriter(const std::string& AName, const std::string& ACaption,
                             const std::string& AFileNameOrExtension, bool AOnlyDirSelect,
                             TWriterClass AWriterClass,
                             const TConverterFrameSettingClass& AConverterSettingFrameClass,
                             TConverterParamsClass AConverterParametersClass);
  static bool GetWriterInfo(const std::string& AName, TWriterInfoRecord& AWriterInfo);
  // The codes in the order they were first registered.
  static std::vector<std::string> GetWriterNames();
  // Corvell's own format first, then by caption, code unit by code unit.
  static std::vector<TWriterNamePair> GetWriterNamesAndValues();
  // nullptr for an unknown code; the caller owns the writer and keeps the parameters alive.
  static std::unique_ptr<TCustomConverter> CreateWrite(const std::string& AName,
                                                       TCustomConverterParams* AConverterParams,
                                                       platform::rtti::TObject* AOwner);
  // Empties the registry (module finalisation, tests).
  static void ClearWriters();

  // Writes the run's files, which appear whole when it returns and not at all when it raises.
  // Nothing is written without a target; DoWrite runs only for a list holding invoices.
  void Write(TImportInvoiceList* AInvoices, TShowInfoProcedure AShowInfoProcedure);
  void AddWarning(const std::string& AResultCode, const std::string& AErrorCode,
                  const std::string& AErrorMessage);

  // Where Write puts its files; nullptr (the default) writes real files beside their targets and
  // renames them over the targets at the end. The object must outlive Write.
  void SetOutputFiles(IOutputFiles* AOutputFiles) { FOutputFiles = AOutputFiles; }

  platform::rtti::TObject* Owner() const { return FOwner; }
  TImportInvoiceList* Invoices() const { return FInvoices; }
  const TPreloadParams& ImportParams() const { return FImportParams; }
  void SetImportParams(const TPreloadParams& AValue) { FImportParams = AValue; }
  TCustomConverterParams* ConverterParams() const { return FConverterParams; }
  TFeladasConfig* FeladasConfig() const { return WorkFeladasConfig; }
  const TValidationRecords& Warnings() const { return FWarnings; }

protected:
  // Each writer writes its file or files here.
  virtual void DoWrite() = 0;
  // Around DoWrite, also for an empty list: a writer opens and closes here what always exists.
  virtual void BeginWrite() {}
  virtual void EndWrite() {}

  // The sink of one file of the current Write.
  IByteSink& OpenFile(const std::string& AFileName);

  void ShowInfo(const std::string& AText) const;
  // The partner's number in this run (from 1, in the order first met); True for a new partner.
  bool GetVirtualPartnerID(const TImportInvoicePartner& APartner, int& AID);
  bool GetInvoiceVirtualPartnerID(const TImportInvoice& AInvoice, int& AID);
  void GetPartnerAddress(const TImportInvoicePartner& APartner, bool AWithCity, std::string& AAddress) const;
  // 0 reverse charge, 1 out of scope, 2 margin scheme, 3 subjective, 4 objective, 5 other exemption.
  int GetVatExemptionKind(const TCustomImportInvoiceLine& ALine) const;
  void GetPaymentMethodText(TPaymentMethod APaymentMethod, std::string& AText) const;
  void GetPartnerAccount(const TImportInvoice& AInvoice, std::string& AAccount) const;
  // The warning for an invoice that gave no row, so it does not vanish from the import unseen.
  void WarnInvoiceWithoutRows(const TImportInvoice& AInvoice);

private:
  platform::rtti::TObject* FOwner;
  TImportInvoiceList* FInvoices = nullptr;
  std::unordered_map<std::string, int> FVirtualPartner;
  int FLastVirtualPartnerID = 0;
  TPreloadParams FImportParams;
  TShowInfoProcedure FShowInfoPrpcedure;
  TCustomConverterParams* FConverterParams;
  TValidationRecords FWarnings;
  IOutputFiles* FOutputFiles = nullptr;
  IOutputFiles* FRunOutput = nullptr;
};
