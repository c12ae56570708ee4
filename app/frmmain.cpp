#include "frmmain.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "common.appconfig.h"
#include "noi.core.params.h"
#include "platform.text.format.h"

Tfrm_MAIN* frm_MAIN = nullptr;

namespace {

const char* const PageTitleProperty = "tlyPageTitle";
const char* const PageDescriptionProperty = "tlyPageDescription";
const char* const ButtonMaskProperty = "tlyButtonMask";

}  // namespace

Tfrm_MAIN::Tfrm_MAIN() {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  auto* header = new QFrame(this);
  header->setAutoFillBackground(true);
  header->setBackgroundRole(QPalette::Base);
  auto* headerLayout = new QVBoxLayout(header);
  headerLayout->setContentsMargins(16, 12, 16, 12);
  FTitle = new QLabel(header);
  QFont titleFont = FTitle->font();
  titleFont.setBold(true);
  titleFont.setPointSizeF(titleFont.pointSizeF() * 1.2);
  FTitle->setFont(titleFont);
  FDescription = new QLabel(header);
  FDescription->setWordWrap(true);
  headerLayout->addWidget(FTitle);
  headerLayout->addWidget(FDescription);
  layout->addWidget(header);

  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  layout->addWidget(line);

  wc_MAIN = new QStackedWidget(this);
  layout->addWidget(wc_MAIN, 1);
  wcp_WELCOME = AddPage("ÜDVÖZLET", "Üdvözlöm az Tallyra alkalmazásban");
  wcp_PRELOADSET = AddPage("LEKÉRDEZÉSI PARAMÉTEREK", "Kérem adja meg a számlák lekérdezésének paramétereit");
  wcp_PRELOAD = AddPage("SZÁMLÁK ELŐZETES ÁTTEKINTÉSE",
                        "Kérem válassza ki azokat a számlákat, melyeket importálni szeretne");
  wcp_IMPORT = AddPage("SZÁMLÁK LEKÉRDEZÉSE", "A számlák tételes lekérdezése a NAV adatbázisból");
  wcp_CONVERTSET = AddPage("SZÁMLÁK KONVERTÁLÁSÁNAK BEÁLLÍTÁSA",
                           "Kérem adja meg, hogy milyen formátumba szeretné a számlákat konvertálni");
  wcp_CONVERT = AddPage("SZÁMLÁK KONVERTÁLÁSA", "Számlák konvertálása a megadott formátumban");
  wcp_ERRORS = AddPage("HIBA", "A számlák lekérdezése során az alábbi problémák jelentkeztek");
  wcp_FINISH = AddPage("BEFEJEZÉS", "A számlák letöltésének és konvertálásának befejezése");
  const std::pair<QWidget*, int> masks[] = {{wcp_WELCOME, 2}, {wcp_PRELOADSET, 3}, {wcp_PRELOAD, 4},
                                            {wcp_IMPORT, 4},  {wcp_CONVERTSET, 3}, {wcp_CONVERT, 4},
                                            {wcp_ERRORS, 17}, {wcp_FINISH, 17}};
  for (const auto& [page, mask] : masks) page->setProperty(ButtonMaskProperty, mask);

  auto* bottomLine = new QFrame(this);
  bottomLine->setFrameShape(QFrame::HLine);
  layout->addWidget(bottomLine);
  auto* buttonBar = new QHBoxLayout();
  buttonBar->setContentsMargins(12, 10, 12, 10);
  buttonBar->addStretch(1);
  const char* const captions[] = {"Vissza", "Következő", "Megszakít", "Segítség", "Be&fejez"};
  for (int kind = wbBack; kind <= wbFinish; ++kind) {
    FButtons[kind] = new QPushButton(QString::fromUtf8(captions[kind]), this);
    FButtons[kind]->setMinimumWidth(96);
    buttonBar->addWidget(FButtons[kind]);
  }
  layout->addLayout(buttonBar);
  connect(FButtons[wbFinish], &QPushButton::clicked, this, &QWidget::close);
  connect(wc_MAIN, &QStackedWidget::currentChanged, this, [this] {
    ShowPageHeader();
    UpdateWizardButtons();
  });

  resize(800, 560);
  FormCreate();
}

QWidget* Tfrm_MAIN::AddPage(const char* ATitle, const char* ADescription) {
  auto* page = new QWidget(wc_MAIN);
  page->setProperty(PageTitleProperty, QString::fromUtf8(ATitle));
  page->setProperty(PageDescriptionProperty, QString::fromUtf8(ADescription));
  wc_MAIN->addWidget(page);
  return page;
}

void Tfrm_MAIN::FormCreate() {
  SetFormCaption();
  wc_MAIN->setCurrentWidget(wcp_WELCOME);
  ShowPageHeader();
  UpdateWizardButtons();
}

void Tfrm_MAIN::SetFormCaption() {
  std::string caption =
      platform::text::Format("Tallyra - %s", {AppConfig ? AppConfig->AppVersion : std::string()});
  if (NOIParams().IsTestServer()) caption += " (NAV teszt szerver)";
  setWindowTitle(QString::fromStdString(caption));
}

void Tfrm_MAIN::ShowPageHeader() {
  QWidget* page = GetActivePage();
  FTitle->setText(page->property(PageTitleProperty).toString());
  FDescription->setText(page->property(PageDescriptionProperty).toString());
}

QWidget* Tfrm_MAIN::GetActivePage() const {
  return wc_MAIN->currentWidget();
}

QPushButton* Tfrm_MAIN::GetWizardButton(int AKind) const {
  return AKind >= wbBack && AKind <= wbFinish ? FButtons[AKind] : nullptr;
}

void Tfrm_MAIN::SetWizardButtons(int AMask) {
  for (int kind = wbBack; kind <= wbFinish; ++kind) FButtons[kind]->setVisible((AMask & (1 << kind)) != 0);
}

void Tfrm_MAIN::UpdateWizardButtons() {
  const QVariant mask = GetActivePage()->property(ButtonMaskProperty);
  if (mask.isValid()) SetWizardButtons(mask.toInt());
}
