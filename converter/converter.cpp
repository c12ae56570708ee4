/*
 * Keeps the registry that maps writer codes to their caption, factory, settings frame and
 * parameter class, and implements the run shared by every writer. Write chooses an output-file
 * set, calls BeginWrite, DoWrite and EndWrite in that order, and commits the files only when all
 * of them succeed. OpenFile is valid only during that run. The remaining helpers give subclasses
 * partner keys and virtual IDs, address text, a VAT exemption kind and payment-method names.
 */
#include "converter.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "converter.kontirutil.h"
#include "converter.params.collapsed.h"
#include "platform.text.casing.h"
#include "platform.text.unicode.h"
#include "qev.core.str.h"

namespace {

struct TRegistryEntry {
  std::string Name;
  TWriterInfoRecord Info;
};

// Written only while the modules start, read afterwards.
std::vector<TRegistryEntry>& Registry() {
  // A function-local static is constructed on first use, so modules can register in any start-up
  // order.
  static std::vector<TRegistryEntry> registry;
  return registry;
}

TRegistryEntry* FindEntry(const std::string& AName) {
  // Returns the first match. Duplicates never occur because RegisterWriter overwrites an existing
  // code.
  for (TRegistryEntry& entry : Registry())
    if (entry.Name == AName) return &entry;
  return nullptr;
}

// The writer with this code is listed first in GetWriterNamesAndValues.
constexpr const char* CorvellCode = "CRVQBL";

}  // namespace

TWriterInfoRecord::TWriterInfoRecord(const std::string& ACaption, const std::string& AFileNameOrExtension,
                                     bool AOnlyDirSelect, TWriterClass AWriterClass,
                                     const TConverterFrameSettingClass& AConverterSettingFrameClass,
                                     TConverterParamsClass AConverterParametersClass)
    : Caption(ACaption),
      WriterClass(AWriterClass),
      FileNameOrExtension(AFileNameOrExtension),
      OnlyDirSelect(AOnlyDirSelect),
      ConverterParametersClass(AConverterParametersClass),
      ConverterSettingFrameClass(AConverterSettingFrameClass) {}

// ---- TPartnerRecord ----

TPartnerRecord TPartnerRecord::Create(const std::string& AID, const std::string& ANev,
                                      const std::string& AAdoszam, const std::string& AIrsz,
                                      const std::string& AHelyseg, const std::string& AUtca,
                                      const std::string& AKozterjelleg, const std::string& AHazszam,
                                      const std::string& AEpulet, const std::string& ALepcsohaz,
                                      const std::string& AEmelet, const std::string& AAjto) {
  // Every field except the ID is trimmed and upper-cased, so keys built from them ignore case and
  // surrounding spaces.
  auto norm = [](const std::string& AText) { return platform::text::UpperCase(Trim(AText)); };
  return TPartnerRecord{AID,           norm(ANev),          norm(AAdoszam), norm(AIrsz),   norm(AHelyseg),
                        norm(AUtca),   norm(AKozterjelleg), norm(AHazszam), norm(AEpulet), norm(ALepcsohaz),
                        norm(AEmelet), norm(AAjto)};
}

std::string TPartnerRecord::GetIDSecondary() const {
  // Leaves out the ID and the tax number, so two partners with the same name and address share
  // this key.
  return Nev + "|" + Irsz + "|" + Helyseg + "|" + Utca + "|" + Kozterjelleg + "|" + Hazszam + "|" + Epulet +
         "|" + Lepcsohaz + "|" + Emelet + "|" + Ajto;
}

// ---- registry ----

void TCustomConverter::RegisterWriter(const std::string& AName, const std::string& ACaption,
                                      const std::string& AFileNameOrExtension, bool AOnlyDirSelect,
                                      TWriterClass AWriterClass) {
  // Plain writers get the base settings frame and TCustomConverterParams.
  RegisterWriter(AName, ACaption, AFileNameOrExtension, AOnlyDirSelect, AWriterClass,
                 BaseConverterSettingsFrame, &CreateConverterParams<TCustomConverterParams>);
}

void TCustomConverter::RegisterCollapsedWriter(const std::string& AName, const std::string& ACaption,
                                               const std::string& AFileNameOrExtension, bool AOnlyDirSelect,
                                               TWriterClass AWriterClass) {
  RegisterWriter(AName, ACaption, AFileNameOrExtension, AOnlyDirSelect, AWriterClass,
                 CollapsedConverterSettingsFrame, &CreateConverterParams<TCollapsedConverterParams>);
}

void TCustomConverter::RegisterWriter(const std::string& AName, const std::string& ACaption,
                                      const std::string& AFileNameOrExtension, bool AOnlyDirSelect,
                                      TWriterClass AWriterClass,
                                      const TConverterFrameSettingClass& AConverterSettingFrameClass,
                                      TConverterParamsClass AConverterParametersClass) {
  TWriterInfoRecord info(ACaption, AFileNameOrExtension, AOnlyDirSelect, AWriterClass,
                         AConverterSettingFrameClass, AConverterParametersClass);
  // Registering an existing code again replaces its info and keeps its place in the list.
  if (TRegistryEntry* entry = FindEntry(AName))
    entry->Info = std::move(info);
  else
    Registry().push_back({AName, std::move(info)});
}

bool TCustomConverter::GetWriterInfo(const std::string& AName, TWriterInfoRecord& AWriterInfo) {
  const TRegistryEntry* entry = FindEntry(AName);
  if (!entry) return false;
  AWriterInfo = entry->Info;
  return true;
}

std::vector<std::string> TCustomConverter::GetWriterNames() {
  std::vector<std::string> names;
  // Names come back in registration order.
  for (const TRegistryEntry& entry : Registry()) names.push_back(entry.Name);
  return names;
}

std::vector<TWriterNamePair> TCustomConverter::GetWriterNamesAndValues() {
  struct TSortItem {
    TWriterNamePair Pair;
    std::u16string Key;  // the caption in code units
  };
  std::vector<TSortItem> items;
  for (const TRegistryEntry& entry : Registry())
    items.push_back({{entry.Name, entry.Info.Caption}, platform::text::Utf8ToUtf16(entry.Info.Caption)});
  // The stable sort puts CorvellCode first, then orders by caption; equal captions keep their
  // registration order.
  std::stable_sort(items.begin(), items.end(), [](const TSortItem& ALeft, const TSortItem& ARight) {
    const bool leftFirst = ALeft.Pair.Name == CorvellCode;
    const bool rightFirst = ARight.Pair.Name == CorvellCode;
    if (leftFirst != rightFirst) return leftFirst;
    // This compares UTF-16 code units, not locale collation. For example, any caption starting
    // with "Z" (0x5A) sorts before one starting with "a" (0x61).
    return ALeft.Key < ARight.Key;
  });
  std::vector<TWriterNamePair> result;
  for (TSortItem& item : items) result.push_back(std::move(item.Pair));
  return result;
}

std::unique_ptr<TCustomConverter> TCustomConverter::CreateWrite(const std::string& AName,
                                                                TCustomConverterParams* AConverterParams,
                                                                platform::rtti::TObject* AOwner) {
  const TRegistryEntry* entry = FindEntry(AName);
  // An unknown code, or one without a factory, yields null rather than an exception.
  if (!entry || !entry->Info.WriterClass) return nullptr;
  return entry->Info.WriterClass(AOwner, AConverterParams);
}

void TCustomConverter::ClearWriters() {
  Registry().clear();
}

// ---- the writer ----

TCustomConverter::TCustomConverter(platform::rtti::TObject* AOwner, TCustomConverterParams* AConverterParams)
    : FOwner(AOwner), FConverterParams(AConverterParams) {
  FImportParams.Clear();
  if (!FConverterParams || FConverterParams->FileNameOrPath().empty()) return;
  namespace fs = std::filesystem;
  const fs::path target(FConverterParams->FileNameOrPath());
  // In file-name mode the folder is the path's parent, so "out/a.csv" creates "out". Otherwise the
  // path itself is the folder.
  const fs::path folder =
      FConverterParams->FileNameOrPathMode() == npmFileName ? target.parent_path() : target;
  std::error_code error;
  // Failure is kept in error and ignored here; it surfaces later when the file cannot be created.
  if (!folder.empty()) fs::create_directories(folder, error);
}

TCustomConverter::~TCustomConverter() = default;

void TCustomConverter::Write(TImportInvoiceList* AInvoices, TShowInfoProcedure AShowInfoProcedure) {
  FShowInfoPrpcedure = std::move(AShowInfoProcedure);
  FInvoices = AInvoices;
  // Without parameters or a path, Write neither opens nor writes anything.
  if (!FConverterParams || FConverterParams->FileNameOrPath().empty()) return;
  std::unique_ptr<TFileOutputFiles> files;
  // An injected store such as TMemoryOutputFiles is used if one is set. Otherwise a file store
  // local to this call is created, and its destruction removes uncommitted temporary files when an
  // exception unwinds.
  FRunOutput = FOutputFiles;
  if (!FRunOutput) {
    files = std::make_unique<TFileOutputFiles>();
    FRunOutput = files.get();
  }
  try {
    BeginWrite();
    // With a null or empty list DoWrite is skipped, but BeginWrite and EndWrite still run, so the
    // output file is still produced.
    if (FInvoices && FInvoices->Count() > 0) DoWrite();
    EndWrite();
    FRunOutput->Commit();
  } catch (...) {
    // Cleared before rethrowing so that OpenFile fails after the run instead of using a store that
    // may be destroyed.
    FRunOutput = nullptr;
    throw;
  }
  FRunOutput = nullptr;
}

IByteSink& TCustomConverter::OpenFile(const std::string& AFileName) {
  if (!FRunOutput) throw platform::rtl::EInvalidOpException("A writer opens its files only while it writes");
  return FRunOutput->Open(AFileName);
}

void TCustomConverter::AddWarning(const std::string& AResultCode, const std::string& AErrorCode,
                                  const std::string& AErrorMessage) {
  TNOIValidation::Add(vaLog, Variant(AResultCode), Variant(AErrorCode), AErrorMessage, FWarnings);
}

void TCustomConverter::ShowInfo(const std::string& AText) const {
  if (FShowInfoPrpcedure) FShowInfoPrpcedure(AText);
}

bool TCustomConverter::GetVirtualPartnerID(const TImportInvoicePartner& APartner, int& AID) {
  // The tax number is the key; a partner without one is keyed by name.
  const std::string& key = APartner.TaxNumber().empty() ? APartner.Name() : APartner.TaxNumber();
  const auto known = FVirtualPartner.find(key);
  if (known != FVirtualPartner.end()) {
    AID = known->second;
    // Returns false for a known key along with its stored ID. A new key gets the next number after
    // the last one handed out and returns true.
    return false;
  }
  AID = ++FLastVirtualPartnerID;
  FVirtualPartner.emplace(key, AID);
  return true;
}

bool TCustomConverter::GetInvoiceVirtualPartnerID(const TImportInvoice& AInvoice, int& AID) {
  return GetVirtualPartnerID(*GetInvoicePartner(AInvoice), AID);
}

void TCustomConverter::GetPartnerAddress(const TImportInvoicePartner& APartner, bool AWithCity,
                                         std::string& AAddress) const {
  std::string address;
  if (APartner.LotNumber().empty()) {
    for (const std::string* part :
         {&APartner.StreetName(), &APartner.PublicPlaceCategory(), &APartner.Number(), &APartner.Building(),
          &APartner.Staircase(), &APartner.Floor(), &APartner.Door()})
      if (!part->empty()) address += " " + *part;
  } else {
    address = APartner.LotNumber();
  }
  AAddress = AWithCity ? APartner.PostalCode() + " " + APartner.City() + address : address;
}

int TCustomConverter::GetVatExemptionKind(const TCustomImportInvoiceLine& ALine) const {
  // The tests run in this order and the first match wins: reverse charge 0, out of scope 1, margin
  // scheme 2, AAM 3, TAM 4, otherwise 5.
  if (ALine.VatDomesticReverseCharge()) return 0;
  if (ALine.VatOutofScope_Case() != vosNONE) return 1;
  if (ALine.MarginsSchemeVAT() || ALine.MarginsSchemeNoVAT()) return 2;
  // Data version 3 carries the exemption's case code ("AAM", "TAM") instead of a text.
  const std::string text = platform::text::UpperCase(ALine.VatExemption());
  if (text.find("ALANYI") != std::string::npos || ALine.VatExemption_Case() == veAAM) return 3;
  if (text.find("TÁRGYI") != std::string::npos || ALine.VatExemption_Case() == veTAM) return 4;
  return 5;
}

void TCustomConverter::GetPaymentMethodText(TPaymentMethod APaymentMethod, std::string& AText) const {
  switch (APaymentMethod) {
    case pmTransfer:
      AText = "Átutalás";
      break;
    case pmCash:
      AText = "Készpénz";
      break;
    case pmCard:
      AText = "Bankkártya";
      break;
    case pmVoucher:
      AText = "Utalvány";
      break;
    case pmOther:
      AText = "Egyéb";
      break;
    // Any other method leaves the text empty.
    default:
      AText.clear();
      break;
  }
}

void TCustomConverter::GetPartnerAccount(const TImportInvoice& AInvoice, std::string& AAccount) const {
  GetInvoicePartnerAccount(AInvoice, AAccount);
}

void TCustomConverter::WarnInvoiceWithoutRows(const TImportInvoice& AInvoice) {
  // The warning is logged through AddWarning into FWarnings.
  AddWarning("FIGYELEM", "Nincs tétel",
             "A(z) " + AInvoice.InvoiceNumber() +
                 " számú számlának nincs tétele, ezért nem került az import fájlba!");
}
