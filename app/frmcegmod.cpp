/*
 * Builds and runs the firm dialog. The constructor lays out one form of bound edits, the
 * credential rows with a test button, and the posting-accounts frame; FormCreate then applies the
 * main firm's rules and loads the firm's posting configuration over a copy of the default one. Two
 * flags steer saving: FNAVAuthetication is set by a passing test, cleared by a real change of a
 * credential edit or by a new test, and must be true before a main firm is saved; FIsDefault is
 * cleared by an account edit, set by the default button, and decides the caption and whether
 * saving clears the stored configuration. The credential test runs on a worker with values read
 * beforehand.
 */
#include "frmcegmod.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "common.masks.h"
#include "common.tly.h"
#include "framefeladasconfig.h"
#include "onlineszamlautils.h"
#include "platform.text.format.h"
#include "platform.ui.dbedit.h"
#include "qev.core.dialogs.h"
#include "qevvcl.devexpress.layout.h"
#include "qevvcl.devexpress.required.h"
#include "qevvcl.devexpress.task.h"

using platform::ui::TDBTextEdit;

namespace {

// Made required only for the main firm and made optional again when the dialog is destroyed, so
// the setting does not stay on the data set.
constexpr const char* CredentialFields[] = {"NOI_USER", "NOI_PASSWORD", "NOI_SIGNKEY", "NOI_EXCHANGEKEY",
                                            "FIRM_EMAIL"};
// %s is filled by UpdateConfigCaption with one of two words, chosen by FIsDefault.
constexpr const char* SConfigCaption = "SZÁMLATÜKÖR ADATOK A FELADÁSHOZ (%s)";

// A bold heading between two lines, with AButton (if any) at its right end; ALabel receives the label.
QWidget* Heading(const char* AText, QWidget* AParent, QLabel*& ALabel, QPushButton* AButton = nullptr) {
  auto* heading = new QWidget(AParent);
  auto* layout = new QVBoxLayout(heading);
  layout->setContentsMargins(0, 6, 0, 2);
  layout->setSpacing(2);
  const auto line = [heading] {
    auto* frame = new QFrame(heading);
    frame->setFrameShape(QFrame::HLine);
    frame->setFrameShadow(QFrame::Sunken);
    return frame;
  };
  ALabel = new QLabel(QString::fromUtf8(AText), heading);
  QFont font = ALabel->font();
  font.setBold(true);
  ALabel->setFont(font);
  auto* row = new QHBoxLayout();
  row->addWidget(ALabel, 1);
  if (AButton != nullptr) {
    // Reparenting the button into the heading shows it inside the heading and deletes it with the
    // heading.
    AButton->setParent(heading);
    row->addWidget(AButton);
  }
  layout->addWidget(line());
  layout->addLayout(row);
  layout->addWidget(line());
  return heading;
}

// A labelled row of the form with an edit of the field.
TDBTextEdit* BoundRow(QFormLayout* AForm, const char* ALabel, platform::sqlite::TDataSet* ADataSet,
                      const char* AField, QWidget* AParent) {
  auto* edit = new TDBTextEdit(AParent);
  edit->SetDataBinding(ADataSet, AField);
  AForm->addRow(QString::fromUtf8(ALabel), edit);
  return edit;
}

// The first eight characters: the taxpayer's number of a full tax number.
std::string TaxPayerNumber(const QString& ATaxNumber) {
  // A text shorter than eight characters is returned whole; left does not pad.
  return ATaxNumber.left(8).toStdString();
}

}  // namespace

Tfrm_CEGMOD::Tfrm_CEGMOD(platform::sqlite::TDataSet* ADataSet, QWidget* AOwner)
    : Tfrm_BASEDBDIALOG(ADataSet, AOwner), FConfigBinding(*ADataSet) {
  // Set before the controls exist; the member may be replaced any time before the test button is
  // pressed.
  FRegistrationTest = [](const TRestParams& AParams, std::string& AErrorLog) {
    return TNAVTestClient::TestNAVRegistration(AParams, TNAVTestClient::tkQueryInvoiceDigest, AErrorLog);
  };
  // Controls come first because FormCreate enables, focuses and validates them.
  BuildControls();
  FormCreate();
}

Tfrm_CEGMOD::~Tfrm_CEGMOD() {
  FormDestroy();
}

void Tfrm_CEGMOD::BuildControls() {
  setWindowTitle(QString::fromUtf8("Cég adatok szerkesztése"));
  auto* client = new QVBoxLayout(ClientArea());
  client->setContentsMargins(0, 0, 0, 0);
  ly_CEGMOD = new TqevLayout(ClientArea());
  ly_CEGMOD->SetAlign(alClient);
  client->addWidget(ly_CEGMOD);
  auto* layout = new QVBoxLayout(ly_CEGMOD);
  layout->setContentsMargins(8, 8, 8, 4);

  // One form for both groups of edits, so that their labels share a column.
  auto* form = new QFormLayout();
  ed_CEGNEV = BoundRow(form, "Cég elnevezése", FDataSet, "FIRM_NAME", ly_CEGMOD);
  me_ADOSZAM = BoundRow(form, "Adószám", FDataSet, "FIRM_TAXNUMBER", ly_CEGMOD);
  me_CSOPORTOSADOSZAM = BoundRow(form, "Csoportos adószám", FDataSet, "FIRM_GROUPTAXNUMBER", ly_CEGMOD);
  me_EMAIL = BoundRow(form, "E-mail", FDataSet, "FIRM_EMAIL", ly_CEGMOD);

  form->addRow(
      Heading("REGISZTRÁCIÓS ADATOK A NAV ONLINE SZÁMLA ELÉRÉSHEZ", ly_CEGMOD, lb_IDOSZAK_SEPARATOR));
  ed_NOI_USER = BoundRow(form, "Felhasználó", FDataSet, "NOI_USER", ly_CEGMOD);
  ed_NOI_PASSWORD = BoundRow(form, "Jelszó", FDataSet, "NOI_PASSWORD", ly_CEGMOD);
  ed_NOI_SIGNKEY = BoundRow(form, "Aláíró kulcs", FDataSet, "NOI_SIGNKEY", ly_CEGMOD);
  ed_NOI_EXCHANGEKEY = BoundRow(form, "Csere kulcs", FDataSet, "NOI_EXCHANGEKEY", ly_CEGMOD);
  // The three secrets are masked; the user name stays readable.
  for (TDBTextEdit* edit : {ed_NOI_PASSWORD, ed_NOI_SIGNKEY, ed_NOI_EXCHANGEKEY})
    edit->setEchoMode(QLineEdit::Password);
  // A change of any of these four edits can clear the passed-test flag.
  for (TDBTextEdit* edit : {ed_NOI_USER, ed_NOI_PASSWORD, ed_NOI_SIGNKEY, ed_NOI_EXCHANGEKEY})
    edit->OnChange = [this](TDBTextEdit* AEdit) { NavRegDataChange(AEdit); };
  btn_CHECKNAV = new QPushButton(QString::fromUtf8("Regisztrációs adatok tesztelése"), ly_CEGMOD);
  btn_CHECKNAV->setToolTip(QString::fromUtf8("NAV regisztrációs adatok tesztelése"));
  // NoFocus leaves the focus in the edit the user was typing in.
  btn_CHECKNAV->setFocusPolicy(Qt::NoFocus);
  btn_CHECKNAV->setAutoDefault(false);
  connect(btn_CHECKNAV, &QPushButton::clicked, this, [this] { oc_CHECKNAV(); });
  form->addRow(QString(), btn_CHECKNAV);

  btn_LOADDEFAULTS = new QPushButton(QString::fromUtf8("Alapértelmezett"), ly_CEGMOD);
  btn_LOADDEFAULTS->setToolTip(QString::fromUtf8("Alapértelemezett számlatükör visszaállítás"));
  btn_LOADDEFAULTS->setFocusPolicy(Qt::NoFocus);
  btn_LOADDEFAULTS->setAutoDefault(false);
  connect(btn_LOADDEFAULTS, &QPushButton::clicked, this, [this] { oc_LOADDEFAULTS(); });
  // The heading starts empty; UpdateConfigCaption fills lb_FELADASCONFIG during FormCreate.
  form->addRow(Heading("", ly_CEGMOD, lb_FELADASCONFIG, btn_LOADDEFAULTS));
  layout->addLayout(form);

  frame_PFELADASCONFIG = new Tframe_FELADASCONFIG(ly_CEGMOD);
  frame_PFELADASCONFIG->OnAccountChange = [this](TDBTextEdit* AEdit) { ed_FKVSZChanged(AEdit); };
  // Stretch factor 1 gives the accounts frame the spare height.
  layout->addWidget(frame_PFELADASCONFIG, 1);

  chk_ALANYIMENTES = new QCheckBox(QString::fromUtf8("Alanyi mentes"), ly_CEGMOD);
  chk_ALANYIMENTES->hide();
}

bool Tfrm_CEGMOD::IsMainFirm() const {
  const platform::sqlite::TField* field = FDataSet->FindField("FIRM_MAIN");
  // A missing or NULL FIRM_MAIN counts as not the main firm.
  return field != nullptr && !field->IsNull() && field->AsBoolean();
}

void Tfrm_CEGMOD::SetCredentialFieldsRequired(bool ARequired) {
  for (const char* name : CredentialFields)
    if (platform::sqlite::TField* field = FDataSet->FindField(name)) field->SetRequired(ARequired);
}

void Tfrm_CEGMOD::FormCreate() {
  FNAVAuthetication = false;
  if (IsMainFirm()) {
    setWindowTitle(QString::fromUtf8("Program felhasználó cég adatainak szerkesztése"));
    SetCredentialFieldsRequired(true);
    // A stored main firm keeps its name and tax number; the first firm gets them here.
    const bool stored = FDataSet->State() != platform::sqlite::TDataSetState::dsInsert;
    ed_CEGNEV->setEnabled(!stored);
    me_ADOSZAM->setEnabled(!stored);
    // A stored user name counts as tested, so a main firm whose credentials are left unchanged can
    // be saved without a new test.
    FNAVAuthetication = !FDataSet->FieldByName("NOI_USER").IsNull();
    me_CSOPORTOSADOSZAM->setFocus();
  }
  FConfig = std::make_unique<TFeladasConfig>();
  if (DefaultFeladasConfig != nullptr) FConfig->Assign(*DefaultFeladasConfig);
  FConfig->SetDataSet(&FConfigBinding);
  FConfig->SetFieldName("FIRM_ACCOUNT_CFG");
  // Load's false marks the configuration as the default one for the caption and for saving.
  FIsDefault = !FConfig->Load();
  frame_PFELADASCONFIG->SetConfig(FConfig.get());
  UpdateConfigCaption();
  RequiredController().Scan(this);
  EditValidator().Add(me_ADOSZAM, vtADOSZAM);
  EditValidator().Add(me_CSOPORTOSADOSZAM, vtCSOPORTOSADOSZAM);
  EditValidator().Add(me_EMAIL, vtEMAIL);
}

void Tfrm_CEGMOD::FormDestroy() {
  SetCredentialFieldsRequired(false);
  // The frame lets go of the configuration before it is freed.
  frame_PFELADASCONFIG->SetConfig(nullptr);
  FConfig.reset();
}

void Tfrm_CEGMOD::UpdateConfigCaption() {
  lb_FELADASCONFIG->setText(QString::fromStdString(
      platform::text::Format(SConfigCaption, {FIsDefault ? "Alapértelmezett" : "Egyéni"})));
}

void Tfrm_CEGMOD::NavRegDataChange(QWidget* Sender) {
  // Only a real change of value clears the flag.
  if (IsEditValueModified(Sender)) FNAVAuthetication = false;
}

void Tfrm_CEGMOD::ed_FKVSZChanged(QWidget* Sender) {
  // Only the first real change switches the caption; later ones find FIsDefault already false.
  if (IsEditValueModified(Sender) && FIsDefault) {
    FIsDefault = false;
    UpdateConfigCaption();
  }
}

void Tfrm_CEGMOD::oc_LOADDEFAULTS() {
  FIsDefault = true;
  if (DefaultFeladasConfig != nullptr) FConfig->Assign(*DefaultFeladasConfig);
  // Clearing the changed mark means that a save with no account edited afterwards clears the
  // firm's field instead of storing the defaults.
  FConfig->UnChange();
  frame_PFELADASCONFIG->LoadConfig();
  UpdateConfigCaption();
}

void Tfrm_CEGMOD::CancelDialog() {
  // While the check task is set, the cancel button, Esc and the close box all return without
  // closing.
  if (FCheckTask) return;
  Tfrm_BASEDBDIALOG::CancelDialog();
}

void Tfrm_CEGMOD::oc_CHECKNAV() {
  // A second press while a test runs is ignored.
  if (FCheckTask) return;
  // Cleared before the test, so a failed or unfinished test leaves a main firm unsaveable.
  FNAVAuthetication = false;
  const QPoint button = btn_CHECKNAV->mapTo(this, QPoint(0, 0));
  // In dialog coordinates, a strip as wide as the button and 40 high, 10 pixels below it, holds
  // the activity indicator.
  const QRect bounds(button.x(), button.y() + btn_CHECKNAV->height() + 10, btn_CHECKNAV->width(), 40);
  FCheckTask = CreateActivityIndicatorTaskManager(1, this, bounds, isHorizontalDots, 1);

  // The worker touches no control: it gets the values read here and hands back a text.
  struct TRun {
    TRestParams Params;
    std::string Result;
    std::vector<QPointer<QWidget>> Disabled;
  };
  // Each of the three steps keeps a copy of this pointer, so the shared state lives until the last
  // of them is done.
  auto run = std::make_shared<TRun>();
  // The test is copied so the worker never reads the dialog's member.
  const TRegistrationTest test = FRegistrationTest;
  // The end step checks self because the dialog may be gone by then.
  QPointer<Tfrm_CEGMOD> self(this);
  FCheckTask
      ->OnBegin([this, run](std::shared_ptr<IqevActivityIndicatorTaskManager> AManager) {
        for (QWidget* window : QApplication::topLevelWidgets())
          if (window->isEnabled()) {
            run->Disabled.emplace_back(window);
            window->setEnabled(false);
          }
        AManager->ShowInfo("Kérem várjon...");
        run->Params.UserName = ed_NOI_USER->text().toStdString();
        run->Params.UserPassword = ed_NOI_PASSWORD->text().toStdString();
        // A filled group tax number wins over the tax number; e.g. "12345678-5-44" gives
        // "12345678".
        run->Params.UserTAXNumber = me_CSOPORTOSADOSZAM->text().isEmpty()
                                        ? TaxPayerNumber(me_ADOSZAM->text())
                                        : TaxPayerNumber(me_CSOPORTOSADOSZAM->text());
        run->Params.UserSignKey = ed_NOI_SIGNKEY->text().toStdString();
        run->Params.UserExchangeKey = ed_NOI_EXCHANGEKEY->text().toStdString();
      })
      ->OnEnd([self, run](std::shared_ptr<IqevActivityIndicatorTaskManager>,
                          const platform::rtl::EAggregateException* AException) {
        // The windows come back before the answer is shown, so that its box is not disabled with them.
        for (const QPointer<QWidget>& window : run->Disabled)
          if (window) window->setEnabled(true);
        // A result already written by the worker is kept; otherwise the exception's text follows
        // the failure message.
        if (AException != nullptr && run->Result.empty())
          run->Result = std::string(SCheckNavFailed) + "\r\n" + AException->what();
        // The task is released only while the dialog exists, and the flag is set there only when
        // no result text was written.
        if (self) {
          self->FCheckTask.reset();
          if (run->Result.empty()) self->FNAVAuthetication = true;
        }
        // The message is shown even when the dialog is gone.
        if (run->Result.empty())
          ShowInformation(SCheckNavPassed);
        else
          ShowMessageOfType(run->Result, mtError);
      })
      ->Start([run, test](std::shared_ptr<IqevActivityIndicatorTaskManager>,
                          std::shared_ptr<platform::threading::Task>, int) {
        std::string missing;
        // Missing parameters end the step before any request, with the list IsValid gave.
        if (!run->Params.IsValid(missing)) {
          run->Result = std::string(SCheckNavMissing) + "\r\n" + missing;
          return;
        }
        std::string errorLog;
        // A failed test writes the failure and the error log; a pass leaves Result empty, which
        // the end step reads as success.
        if (!test(run->Params, errorLog)) run->Result = std::string(SCheckNavFailed) + "\r\n" + errorLog;
      });
}

void Tfrm_CEGMOD::BeforePost() {
  // A main firm is saved only after a passing test in this dialog, or with a stored user name
  // whose credentials were not changed.
  if (IsMainFirm() && !FNAVAuthetication) throw ETLYException(SMainFirmNeedsTest);
  // SaveConfig marks the configuration changed only for differing texts; a changed one is saved,
  // an unchanged default one clears FIRM_ACCOUNT_CFG, and an unchanged own one leaves the field as
  // it is.
  frame_PFELADASCONFIG->SaveConfig();
  if (FConfig->Changed())
    FConfig->Save();
  else if (FIsDefault)
    FDataSet->FieldByName("FIRM_ACCOUNT_CFG").Clear();
}
