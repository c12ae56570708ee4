/*
 * Builds the account settings frame: two equal columns of group boxes, each box holding edits for
 * accounts of a TFeladasConfig. Every edit is stored in FAccounts with a getter and a setter
 * lambda that reach its value in the configuration. LoadConfig and SaveConfig therefore walk one
 * list instead of naming each edit. The partner boxes lay out four edits in a HUF/DEV by
 * domestic/foreign grid, while the other boxes stack labelled rows. Every edit reports its changes
 * through OnAccountChange.
 */
#include "framefeladasconfig.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "platform.ui.dbedit.h"
#include "qevvcl.devexpress.groupbox.h"
#include "qevvcl.devexpress.layout.h"

using platform::ui::TDBTextEdit;

namespace {

QLabel* BoldLabel(const char* AText, QWidget* AParent) {
  auto* label = new QLabel(QString::fromUtf8(AText), AParent);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  return label;
}

}  // namespace

Tframe_FELADASCONFIG::Tframe_FELADASCONFIG(QWidget* AParent) : QWidget(AParent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  gp_FELADAS = new QWidget(this);
  auto* columns = new QHBoxLayout(gp_FELADAS);
  columns->setContentsMargins(0, 0, 0, 0);
  ly_LEFT = new TqevLayout(gp_FELADAS);
  ly_RIGHT = new TqevLayout(gp_FELADAS);
  // Each column gets its own vertical layout, and stretch factor 1 on both keeps them the same
  // width.
  for (TqevLayout* column : {ly_LEFT, ly_RIGHT}) {
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(2, 2, 2, 2);
    columns->addWidget(column, 1);  // two equal columns
  }
  layout->addWidget(gp_FELADAS);

  using C = TFeladasConfig;
  // The customer box heads the left column and the supplier box heads the right one; the edits
  // enter FAccounts in the order they are added here.
  AddPartnerBox(ly_LEFT, "Vevő", &TFeladasPartner::Vevo, ed_BFV_HUF, ed_BFV_DEV, ed_KFV_HUF, ed_KFV_DEV);
  QGridLayout* box = AddBox(ly_LEFT, "Belföldi értékesítés");
  ed_BFE_TERMEK =
      AddLabelled(box, "Termék értékesítés",
                  {nullptr, [](const C& c) { return c.Termek()->BelfoldiErtekesites()->Termek(); },
                   [](C& c, const std::string& v) { c.Termek()->BelfoldiErtekesites()->SetTermek(v); }});
  ed_BFE_SZOLG = AddLabelled(
      box, "Szolgáltatás nyújtás",
      {nullptr, [](const C& c) { return c.Termek()->BelfoldiErtekesites()->Szolgaltatas(); },
       [](C& c, const std::string& v) { c.Termek()->BelfoldiErtekesites()->SetSzolgaltatas(v); }});
  box = AddBox(ly_LEFT, "Beszerzés");
  ed_BFSZ_TERMEK = AddLabelled(box, "Termék vásárlás",
                               {nullptr, [](const C& c) { return c.Termek()->Beszerzes()->Termek(); },
                                [](C& c, const std::string& v) { c.Termek()->Beszerzes()->SetTermek(v); }});
  ed_BFSZ_SZOLG =
      AddLabelled(box, "Szolgáltatás igénybevétele",
                  {nullptr, [](const C& c) { return c.Termek()->Beszerzes()->Szolgaltatas(); },
                   [](C& c, const std::string& v) { c.Termek()->Beszerzes()->SetSzolgaltatas(v); }});
  box = AddBox(ly_LEFT, "Előleg");
  ed_ADOTT = AddLabelled(box, "Adott előleg",
                         {nullptr, [](const C& c) { return c.Eloleg()->Adott(); },
                          [](C& c, const std::string& v) { c.Eloleg()->SetAdott(v); }});
  ed_KAPOTT = AddLabelled(box, "Kapott előleg",
                          {nullptr, [](const C& c) { return c.Eloleg()->Kapott(); },
                           [](C& c, const std::string& v) { c.Eloleg()->SetKapott(v); }});

  AddPartnerBox(ly_RIGHT, "Szállító", &TFeladasPartner::Szallito, ed_BFSZ_HUF, ed_BFSZ_DEV, ed_KFSZ_HUF,
                ed_KFSZ_DEV);
  box = AddBox(ly_RIGHT, "Export értékesítés");
  ed_BFXE_TERMEK =
      AddLabelled(box, "Export termék értékesítés",
                  {nullptr, [](const C& c) { return c.Termek()->ExportErtekesites()->Termek(); },
                   [](C& c, const std::string& v) { c.Termek()->ExportErtekesites()->SetTermek(v); }});
  ed_BFXE_SZOLG =
      AddLabelled(box, "Export szolgáltatás nyújtás",
                  {nullptr, [](const C& c) { return c.Termek()->ExportErtekesites()->Szolgaltatas(); },
                   [](C& c, const std::string& v) { c.Termek()->ExportErtekesites()->SetSzolgaltatas(v); }});
  box = AddBox(ly_RIGHT, "ÁFA");
  ed_FIZETENDO = AddLabelled(box, "Fizetendő",
                             {nullptr, [](const C& c) { return c.Afa()->Fizetendo(); },
                              [](C& c, const std::string& v) { c.Afa()->SetFizetendo(v); }});
  ed_FELSZAMOLT = AddLabelled(box, "Előzetesen felszámolt",
                              {nullptr, [](const C& c) { return c.Afa()->Felszamitott(); },
                               [](C& c, const std::string& v) { c.Afa()->SetFelszamitott(v); }});
  ed_FORDITOTT = AddLabelled(box, "Fordított",
                             {nullptr, [](const C& c) { return c.Afa()->Forditott(); },
                              [](C& c, const std::string& v) { c.Afa()->SetForditott(v); }});
  // A trailing stretch keeps the boxes at the top of each column; column->layout() is the
  // QVBoxLayout made in the first loop, so the cast holds.
  for (TqevLayout* column : {ly_LEFT, ly_RIGHT}) static_cast<QVBoxLayout*>(column->layout())->addStretch(1);
}

QGridLayout* Tframe_FELADASCONFIG::AddBox(TqevLayout* AColumn, const char* ACaption) {
  auto* box = new TqevGroupBox(AColumn);
  box->SetCaption(QString::fromUtf8(ACaption));
  auto* grid = new QGridLayout(box);
  // Column 1, the edits, takes the spare width while the label column keeps its natural size.
  grid->setColumnStretch(1, 1);
  AColumn->layout()->addWidget(box);
  return grid;
}

TDBTextEdit* Tframe_FELADASCONFIG::AddAccount(QGridLayout* AGrid, int ARow, int AColumn, TAccount AAccount) {
  // Parented to the box that owns the grid, so Qt deletes the edit with the box.
  auto* edit = new TDBTextEdit(AGrid->parentWidget());
  // OnAccountChange is read when the change happens, so a handler set after construction still
  // receives it; with none set the change is ignored.
  edit->OnChange = [this](TDBTextEdit* AEdit) {
    if (OnAccountChange) OnAccountChange(AEdit);
  };
  AGrid->addWidget(edit, ARow, AColumn);
  AAccount.Edit = edit;
  // FAccounts keeps the creation order, which LoadConfig, SaveConfig and AccountEdits follow.
  FAccounts.push_back(std::move(AAccount));
  return edit;
}

TDBTextEdit* Tframe_FELADASCONFIG::AddLabelled(QGridLayout* AGrid, const char* ALabel, TAccount AAccount) {
  // Each call adds its label and edit on a new row after the rows already in the grid.
  const int row = AGrid->rowCount();
  AGrid->addWidget(new QLabel(QString::fromUtf8(ALabel), AGrid->parentWidget()), row, 0);
  return AddAccount(AGrid, row, 1, std::move(AAccount));
}

void Tframe_FELADASCONFIG::AddPartnerBox(TqevLayout* AColumn, const char* ACaption,
                                         TFeladasPartnerLocation* (TFeladasPartner::*ALocation)() const,
                                         TDBTextEdit*& ABelfoldiHUF, TDBTextEdit*& ABelfoldiDEV,
                                         TDBTextEdit*& AKulfoldiHUF, TDBTextEdit*& AKulfoldiDEV) {
  QGridLayout* grid = AddBox(AColumn, ACaption);
  QWidget* box = grid->parentWidget();
  // Columns 1 and 2 both stretch by 1, so the HUF and DEV edits share the spare width equally.
  grid->setColumnStretch(2, 1);
  // Row 0 heads the currency columns and rows 1 and 2 are domestic and foreign; e.g. AKulfoldiDEV
  // sits at row 2, column 2.
  grid->addWidget(BoldLabel("HUF", box), 0, 1, Qt::AlignHCenter);
  grid->addWidget(BoldLabel("DEV", box), 0, 2, Qt::AlignHCenter);
  grid->addWidget(new QLabel(QString::fromUtf8("Belföldi"), box), 1, 0);
  grid->addWidget(new QLabel(QString::fromUtf8("Külföldi"), box), 2, 0);
  using C = TFeladasConfig;
  using D = TFeladasDeviza;
  // One account of the location: the domestic or foreign node, then its HUF or DEV text.
  const auto account = [ALocation](D* (TFeladasPartnerLocation::*ANode)() const,
                                   const std::string& (D::*AGet)() const,
                                   void (D::*ASet)(const std::string&)) {
    // For the customer box with Kulfoldi and DEV, the getter reads
    // c.Partner()->Vevo()->Kulfoldi()->DEV(); the lambdas copy the member pointers, so they stay
    // usable after AddPartnerBox returns.
    return TAccount{nullptr, [=](const C& c) { return (((c.Partner()->*ALocation)()->*ANode)()->*AGet)(); },
                    [=](C& c, const std::string& v) { (((c.Partner()->*ALocation)()->*ANode)()->*ASet)(v); }};
  };
  ABelfoldiHUF = AddAccount(grid, 1, 1, account(&TFeladasPartnerLocation::Belfoldi, &D::HUF, &D::SetHUF));
  ABelfoldiDEV = AddAccount(grid, 1, 2, account(&TFeladasPartnerLocation::Belfoldi, &D::DEV, &D::SetDEV));
  AKulfoldiHUF = AddAccount(grid, 2, 1, account(&TFeladasPartnerLocation::Kulfoldi, &D::HUF, &D::SetHUF));
  AKulfoldiDEV = AddAccount(grid, 2, 2, account(&TFeladasPartnerLocation::Kulfoldi, &D::DEV, &D::SetDEV));
}

void Tframe_FELADASCONFIG::SetConfig(TFeladasConfig* AValue) {
  // Setting the same configuration again does not reload, so unsaved edits remain; setting null
  // leaves the edits' text as it is.
  if (AValue == FConfig) return;
  FConfig = AValue;
  if (FConfig != nullptr) LoadConfig();
}

void Tframe_FELADASCONFIG::LoadConfig() {
  if (FConfig == nullptr) return;
  for (const TAccount& account : FAccounts) {
    account.Edit->setText(QString::fromStdString(account.Get(*FConfig)));
    // The loaded text becomes the edit's previous value and is not marked modified.
    account.Edit->SetPrevEditValue(account.Edit->EditValue());
    account.Edit->SetModifiedAfterEnter(false);
  }
}

void Tframe_FELADASCONFIG::SaveConfig() {
  if (FConfig == nullptr) return;
  // Every edit is written back, changed or not; with no configuration nothing happens.
  for (const TAccount& account : FAccounts) account.Set(*FConfig, account.Edit->text().toStdString());
}

// A copy of the edits in creation order.
std::vector<TDBTextEdit*> Tframe_FELADASCONFIG::AccountEdits() const {
  std::vector<TDBTextEdit*> edits;
  for (const TAccount& account : FAccounts) edits.push_back(account.Edit);
  return edits;
}
