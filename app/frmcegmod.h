#pragma once
// The firm dialog: name, tax numbers, e-mail, the credentials of the tax authority's online invoice
// interface with a live test of them, and the firm's own posting accounts.
#include <functional>
#include <memory>
#include <string>

#include "common.configdataset.h"
#include "common.feladas.h"
#include "frmbasedbdialog.h"

class QCheckBox;
class QLabel;
class QPushButton;
class TqevLayout;
class Tframe_FELADASCONFIG;
class IqevActivityIndicatorTaskManager;
struct TRestParams;
namespace platform::ui {
class TDBTextEdit;
}

inline constexpr const char* SMainFirmNeedsTest =
    "A saját cég adatainak rögzítéséhez végezze el a \"Regisztrációs adatok tesztelése\" funkciót!";
inline constexpr const char* SCheckNavMissing = "Nem töltött ki minden paramétert!";
inline constexpr const char* SCheckNavFailed = "Sikertelen teszt!";
inline constexpr const char* SCheckNavPassed = "Sikeres teszt!";

class Tfrm_CEGMOD : public Tfrm_BASEDBDIALOG {
public:
  // ADataSet is the firm table, standing on the record to edit.
  explicit Tfrm_CEGMOD(platform::sqlite::TDataSet* ADataSet, QWidget* AOwner = nullptr);
  ~Tfrm_CEGMOD() override;

  static bool Execute(platform::sqlite::TDataSet* ADataSet) { return ExecuteDialog<Tfrm_CEGMOD>(ADataSet); }

  platform::ui::TDBTextEdit* ed_CEGNEV;
  platform::ui::TDBTextEdit* me_ADOSZAM;
  platform::ui::TDBTextEdit* me_CSOPORTOSADOSZAM;
  platform::ui::TDBTextEdit* me_EMAIL;
  QLabel* lb_IDOSZAK_SEPARATOR;
  platform::ui::TDBTextEdit* ed_NOI_USER;
  platform::ui::TDBTextEdit* ed_NOI_PASSWORD;
  platform::ui::TDBTextEdit* ed_NOI_SIGNKEY;
  platform::ui::TDBTextEdit* ed_NOI_EXCHANGEKEY;
  QPushButton* btn_CHECKNAV;
  QLabel* lb_FELADASCONFIG;
  QPushButton* btn_LOADDEFAULTS;
  Tframe_FELADASCONFIG* frame_PFELADASCONFIG;
  QCheckBox* chk_ALANYIMENTES;
  TqevLayout* ly_CEGMOD;

  void BeforePost() override;

  bool IsMainFirm() const;
  void NavRegDataChange(QWidget* Sender);
  void ed_FKVSZChanged(QWidget* Sender);
  void oc_LOADDEFAULTS();
  void oc_CHECKNAV();
  void UpdateConfigCaption();

  bool NAVAuthetication() const noexcept { return FNAVAuthetication; }
  bool IsDefault() const noexcept { return FIsDefault; }
  TFeladasConfig* Config() const noexcept { return FConfig.get(); }
  // The running credential test, or null.
  std::shared_ptr<IqevActivityIndicatorTaskManager> CheckTask() const { return FCheckTask; }

  // Runs on the worker: the test against the tax authority; true when it passed, else AErrorLog says
  // why. The invoice-digest query of the online invoice client unless replaced.
  using TRegistrationTest = std::function<bool(const TRestParams& AParams, std::string& AErrorLog)>;
  TRegistrationTest FRegistrationTest;

  // Not while the credential test runs: its end step needs the dialog.
  void CancelDialog() override;

private:
  void FormCreate();
  void FormDestroy();
  void BuildControls();
  void SetCredentialFieldsRequired(bool ARequired);

  std::unique_ptr<TFeladasConfig> FConfig;
  TConfigDataSetBinding FConfigBinding;
  bool FIsDefault = false;
  bool FNAVAuthetication = false;
  std::shared_ptr<IqevActivityIndicatorTaskManager> FCheckTask;
};
