#pragma once
// The posting-accounts frame: the nineteen ledger accounts of a posting configuration in two columns of
// group boxes.
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "common.feladas.h"

class QGridLayout;
class TqevLayout;
namespace platform::ui {
class TDBTextEdit;
}

class Tframe_FELADASCONFIG : public QWidget {
public:
  explicit Tframe_FELADASCONFIG(QWidget* AParent = nullptr);

  QWidget* gp_FELADAS;
  TqevLayout* ly_LEFT;
  TqevLayout* ly_RIGHT;
  platform::ui::TDBTextEdit *ed_BFV_HUF, *ed_BFV_DEV, *ed_KFV_HUF, *ed_KFV_DEV;
  platform::ui::TDBTextEdit *ed_BFE_TERMEK, *ed_BFE_SZOLG, *ed_BFSZ_TERMEK, *ed_BFSZ_SZOLG;
  platform::ui::TDBTextEdit *ed_ADOTT, *ed_KAPOTT;
  platform::ui::TDBTextEdit *ed_BFSZ_HUF, *ed_BFSZ_DEV, *ed_KFSZ_HUF, *ed_KFSZ_DEV;
  platform::ui::TDBTextEdit *ed_BFXE_TERMEK, *ed_BFXE_SZOLG;
  platform::ui::TDBTextEdit *ed_FIZETENDO, *ed_FELSZAMOLT, *ed_FORDITOTT;

  TFeladasConfig* Config() const noexcept { return FConfig; }
  // Stores a different configuration (not owned) and fills the edits from it unless it is null.
  void SetConfig(TFeladasConfig* AValue);
  // Each account edit := its member of the configuration.
  void LoadConfig();
  // Each member := its edit's text; only a different text marks the configuration changed.
  void SaveConfig();

  // The account edits in the order of the table above their members.
  std::vector<platform::ui::TDBTextEdit*> AccountEdits() const;
  // Called after each change of an account edit by the user.
  std::function<void(platform::ui::TDBTextEdit*)> OnAccountChange;

private:
  struct TAccount {
    platform::ui::TDBTextEdit* Edit;
    std::function<std::string(const TFeladasConfig&)> Get;
    std::function<void(TFeladasConfig&, const std::string&)> Set;
  };
  platform::ui::TDBTextEdit* AddAccount(QGridLayout* AGrid, int ARow, int AColumn, TAccount AAccount);
  // A box of two rows (domestic, foreign) by two columns (HUF, DEV) of a partner's accounts.
  void AddPartnerBox(TqevLayout* AColumn, const char* ACaption,
                     TFeladasPartnerLocation* (TFeladasPartner::*ALocation)() const,
                     platform::ui::TDBTextEdit*& ABelfoldiHUF, platform::ui::TDBTextEdit*& ABelfoldiDEV,
                     platform::ui::TDBTextEdit*& AKulfoldiHUF, platform::ui::TDBTextEdit*& AKulfoldiDEV);
  // A box of labelled accounts, one a row.
  QGridLayout* AddBox(TqevLayout* AColumn, const char* ACaption);
  platform::ui::TDBTextEdit* AddLabelled(QGridLayout* AGrid, const char* ALabel, TAccount AAccount);

  std::vector<TAccount> FAccounts;
  TFeladasConfig* FConfig = nullptr;
};
