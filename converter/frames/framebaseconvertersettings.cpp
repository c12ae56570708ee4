/*
 * Builds the common settings panel: a group box with a label, a line edit with a browse button,
 * and an empty FParamsLayout where subclasses add their controls. Each change to the edit text is
 * written straight into the parameters' FileNameOrPath. The button opens a folder or file dialog
 * depending on FOnlyDirSelect and puts the choice back into the edit, which then updates the
 * parameters.
 */
#include "framebaseconvertersettings.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "qevvcl.filedialogs.h"

namespace {

QString Q(const std::string& AText) {
  return QString::fromStdString(AText);
}

}  // namespace

Tframe_BASECONVERTERSETTINGS::Tframe_BASECONVERTERSETTINGS(QWidget* AOwner,
                                                           TCustomConverterParams* AConverterParams,
                                                           bool AOnlyDirSelect,
                                                           const std::string& ADefaultExtension)
    : QWidget(AOwner),
      FOnlyDirSelect(AOnlyDirSelect),
      FDefaultExtension(ADefaultExtension),
      FConverterParams(AConverterParams) {
  setObjectName("frame_BASECONVERTERSETTINGS");
  resize(537, 240);
  auto* frameLayout = new QVBoxLayout(this);
  frameLayout->setContentsMargins(2, 2, 2, 2);

  gr_CONVERTERPARAMS = new TqevGroupBox(this);
  gr_CONVERTERPARAMS->setObjectName("gr_CONVERTERPARAMS");
  gr_CONVERTERPARAMS->SetCaption("INFO");
  gr_CONVERTERPARAMS->SetAlign(alClient);
  frameLayout->addWidget(gr_CONVERTERPARAMS);

  auto* boxLayout = new QVBoxLayout(gr_CONVERTERPARAMS);
  boxLayout->setContentsMargins(12, 10, 12, 10);
  boxLayout->setSpacing(4);
  lb_FILENAMEORPATH = new QLabel(QStringLiteral("Export fájl neve"), gr_CONVERTERPARAMS);
  lb_FILENAMEORPATH->setObjectName("lb_FILENAMEORPATH");
  boxLayout->addWidget(lb_FILENAMEORPATH);

  auto* editRow = new QHBoxLayout;
  editRow->setSpacing(0);
  be_FILENAMEORPATH = new QLineEdit(gr_CONVERTERPARAMS);
  be_FILENAMEORPATH->setObjectName("be_FILENAMEORPATH");
  lb_FILENAMEORPATH->setBuddy(be_FILENAMEORPATH);
  be_FILENAMEORPATHButton = new QToolButton(gr_CONVERTERPARAMS);
  be_FILENAMEORPATHButton->setObjectName("be_FILENAMEORPATHButton");
  be_FILENAMEORPATHButton->setText(QStringLiteral("…"));
  be_FILENAMEORPATHButton->setFocusPolicy(Qt::NoFocus);
  be_FILENAMEORPATHButton->setFixedHeight(be_FILENAMEORPATH->sizeHint().height());
  editRow->addWidget(be_FILENAMEORPATH, 1);
  editRow->addWidget(be_FILENAMEORPATHButton);
  boxLayout->addLayout(editRow);

  // Created empty and inserted below the edit, so controls that subclasses add after this
  // constructor appear between the edit and the stretch.
  FParamsLayout = new QVBoxLayout;
  FParamsLayout->setContentsMargins(0, 6, 0, 0);
  boxLayout->addLayout(FParamsLayout);
  // The stretch takes the spare height, which keeps the controls at the top of the group box.
  boxLayout->addStretch(1);

  // Connected in the base constructor, so it is connected before any subclass handler and, in
  // connection order, stores the text in the parameters first.
  connect(be_FILENAMEORPATH, &QLineEdit::textChanged, this, [this] { be_FILENAMEORPATHPropertiesChange(); });
  connect(be_FILENAMEORPATHButton, &QToolButton::clicked, this,
          [this] { be_FILENAMEORPATHPropertiesButtonClick(); });
}

void Tframe_BASECONVERTERSETTINGS::SetFileNameOrPath(const std::string& AFileNameOrPath) {
  be_FILENAMEORPATH->setText(Q(AFileNameOrPath));
}

void Tframe_BASECONVERTERSETTINGS::be_FILENAMEORPATHPropertiesChange() {
  // Does nothing without parameters; the edit still keeps its text.
  if (FConverterParams) FConverterParams->SetFileNameOrPath(be_FILENAMEORPATH->text().toStdString());
}

void Tframe_BASECONVERTERSETTINGS::be_FILENAMEORPATHPropertiesButtonClick() {
  // The current text is both the dialog's starting point and, on success, the dialog's result.
  std::string target = be_FILENAMEORPATH->text().toStdString();
  bool chosen;
  if (FOnlyDirSelect) {
    chosen = SelectFolder(target, "Válasszon könyvtárat");
  } else {
    // The start folder is everything up to the last '/': "/out/a.csv" gives "/out/", and a name
    // without a slash gives "".
    const size_t separator = target.find_last_of('/');
    const std::string folder =
        separator == std::string::npos ? std::string() : target.substr(0, separator + 1);
    // With extension "csv" this gives "csv fájlok (*.csv)|*.csv".
    const std::string filter =
        FDefaultExtension + " fájlok (*." + FDefaultExtension + ")|*." + FDefaultExtension;
    chosen =
        ExecuteFileDialog(target, true, false, "Válasszon fájl", folder, "." + FDefaultExtension, filter);
  }
  // A cancelled dialog leaves the edit, and so the parameters, unchanged.
  if (chosen) be_FILENAMEORPATH->setText(Q(target));
}
