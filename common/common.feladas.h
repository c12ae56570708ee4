#pragma once

// The posting configuration: the ledger accounts the system proposes, with the defaults of a
// Hungarian chart of accounts. Kept as JSON text in a database field.

#include <string>

#include "common.config.h"

// A text account of a node: the setter marks a change only for a different text.
#define FELADAS_ACCOUNT(Name)                 \
  const std::string& Name() const {           \
    return F##Name;                           \
  }                                           \
  void Set##Name(const std::string& AValue) { \
    SetValue(F##Name, AValue);                \
  }

// Accounts of forint and of foreign-currency invoices.
class TFeladasDeviza : public TCustomBaseConfig {
public:
  using TCustomBaseConfig::TCustomBaseConfig;
  void Assign(const TFeladasDeviza& ASource);
  FELADAS_ACCOUNT(HUF)
  FELADAS_ACCOUNT(DEV)

private:
  friend void RegisterFeladasConfigTypes();
  std::string FHUF;
  std::string FDEV;
};

// Foreign and domestic partner.
class TFeladasPartnerLocation : public TCustomBaseConfig {
public:
  explicit TFeladasPartnerLocation(TCustomBaseConfig* AOwner = nullptr);
  bool GetChanged() const override { return FChildren.GetChanged(); }
  void UnChange() override {
    TCustomBaseConfig::UnChange();
    FChildren.UnChange();
  }
  void Assign(const TFeladasPartnerLocation& ASource) { FChildren.Assign(ASource.FChildren); }
  TFeladasDeviza* Kulfoldi() const { return FKulfoldi; }
  TFeladasDeviza* Belfoldi() const { return FBelfoldi; }

private:
  friend void RegisterFeladasConfigTypes();
  TConfigChildren FChildren;  // owns the nodes below, so it comes first
  TFeladasDeviza* FKulfoldi;
  TFeladasDeviza* FBelfoldi;
};

// Customer and supplier accounts.
class TFeladasPartner : public TCustomBaseConfig {
public:
  explicit TFeladasPartner(TCustomBaseConfig* AOwner = nullptr);
  bool GetChanged() const override { return FChildren.GetChanged(); }
  void UnChange() override {
    TCustomBaseConfig::UnChange();
    FChildren.UnChange();
  }
  void Assign(const TFeladasPartner& ASource) { FChildren.Assign(ASource.FChildren); }
  TFeladasPartnerLocation* Vevo() const { return FVevo; }
  TFeladasPartnerLocation* Szallito() const { return FSzallito; }

private:
  friend void RegisterFeladasConfigTypes();
  TConfigChildren FChildren;
  TFeladasPartnerLocation* FVevo;
  TFeladasPartnerLocation* FSzallito;
};

// VAT payable, VAT charged to the firm (reclaimable), reverse-charge VAT.
class TFeladasAfa : public TCustomBaseConfig {
public:
  explicit TFeladasAfa(TCustomBaseConfig* AOwner = nullptr);
  void Assign(const TFeladasAfa& ASource);
  FELADAS_ACCOUNT(Fizetendo)
  FELADAS_ACCOUNT(Felszamitott)
  FELADAS_ACCOUNT(Forditott)

private:
  friend void RegisterFeladasConfigTypes();
  std::string FFizetendo;
  std::string FFelszamitott;
  std::string FForditott;
};

// Advances received and given.
class TFeladasEloleg : public TCustomBaseConfig {
public:
  explicit TFeladasEloleg(TCustomBaseConfig* AOwner = nullptr);
  void Assign(const TFeladasEloleg& ASource);
  FELADAS_ACCOUNT(Kapott)
  FELADAS_ACCOUNT(Adott)

private:
  friend void RegisterFeladasConfigTypes();
  std::string FKapott;
  std::string FAdott;
};

// Accounts of services and of goods.
class TFeladasTermekTipus : public TCustomBaseConfig {
public:
  using TCustomBaseConfig::TCustomBaseConfig;
  void Assign(const TFeladasTermekTipus& ASource);
  FELADAS_ACCOUNT(Szolgaltatas)
  FELADAS_ACCOUNT(Termek)

private:
  friend void RegisterFeladasConfigTypes();
  std::string FSzolgaltatas;
  std::string FTermek;
};

// Domestic sales, export sales, purchases.
class TFeladasTermek : public TCustomBaseConfig {
public:
  explicit TFeladasTermek(TCustomBaseConfig* AOwner = nullptr);
  bool GetChanged() const override { return FChildren.GetChanged(); }
  void UnChange() override {
    TCustomBaseConfig::UnChange();
    FChildren.UnChange();
  }
  void Assign(const TFeladasTermek& ASource) { FChildren.Assign(ASource.FChildren); }
  TFeladasTermekTipus* BelfoldiErtekesites() const { return FBelfoldiErtekesites; }
  TFeladasTermekTipus* ExportErtekesites() const { return FExportErtekesites; }
  TFeladasTermekTipus* Beszerzes() const { return FBeszerzes; }

private:
  friend void RegisterFeladasConfigTypes();
  TConfigChildren FChildren;
  TFeladasTermekTipus* FBelfoldiErtekesites;
  TFeladasTermekTipus* FExportErtekesites;
  TFeladasTermekTipus* FBeszerzes;
};

#undef FELADAS_ACCOUNT

// The whole posting configuration. The defaults go through the setters, so a new configuration
// reports itself changed until it is loaded or unchanged.
class TFeladasConfig : public TCustomDataSetConfig {
public:
  explicit TFeladasConfig(TCustomBaseConfig* AOwner = nullptr);
  bool GetChanged() const override { return FChildren.GetChanged(); }
  void UnChange() override {
    TCustomDataSetConfig::UnChange();
    FChildren.UnChange();
  }
  // Copies every account; marks no change and runs no OnChange.
  void Assign(const TFeladasConfig& ASource) { FChildren.Assign(ASource.FChildren); }
  TFeladasPartner* Partner() const { return FPartner; }
  TFeladasAfa* Afa() const { return FAfa; }
  TFeladasEloleg* Eloleg() const { return FEloleg; }
  TFeladasTermek* Termek() const { return FTermek; }

private:
  friend void RegisterFeladasConfigTypes();
  TConfigChildren FChildren;
  TFeladasPartner* FPartner;
  TFeladasAfa* FAfa;
  TFeladasEloleg* FEloleg;
  TFeladasTermek* FTermek;
};

// The default chart of accounts (kept in the version table) and the current run's working copy (the
// defaults with the chosen firm's own accounts over them). Created by InitializeFeladasConfig in this
// order, freed by FinalizeFeladasConfig in the reverse order.
extern TFeladasConfig* DefaultFeladasConfig;
extern TFeladasConfig* WorkFeladasConfig;

void InitializeFeladasConfig();
void FinalizeFeladasConfig();

// Describes the posting configuration's classes (and the configuration bases) to the type registry.
// Safe to call more than once.
void RegisterFeladasConfigTypes();
