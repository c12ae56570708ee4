/*
 * Adds a firm combo box and an info label to the base panel. When the folder edit names an
 * existing directory that holds the year's firm table, the panel reads the firms into the combo,
 * stores the version table's value in the parameters and preselects the firm whose tax number
 * matches the parameters. Choosing a firm stores its code and reads the partner table into the
 * parameters' partner dictionary, then shows any errors collected while reading. Table paths are
 * the folder plus a year id derived from the parameters' EndDate, which is cached once computed.
 */
#include "converter.tensoft.frame.h"

#include <QVBoxLayout>
#include <filesystem>
#include <system_error>

#include "converter.frames.h"
#include "converter.tensoft.h"
#include "converter.tensoft.tables.h"
#include "qev.core.dialogs.h"
#include "qev.core.str.h"
#include "qevvcl.devexpress.lookandfeel.h"

namespace fs = std::filesystem;

namespace {

QString Q(const std::string& AText) {
  return QString::fromStdString(AText);
}

// Puts CRLF between lines but not after the last one, so {"a","b"} gives "a\r\nb", and an empty
// list gives "".
std::string JoinLines(const std::vector<std::string>& ALines) {
  std::string text;
  for (const std::string& line : ALines) text += (text.empty() ? "" : "\r\n") + line;
  return text;
}

}  // namespace

Tframe_TENSOFTCONVERTERSETTINGS::Tframe_TENSOFTCONVERTERSETTINGS(QWidget* AOwner,
                                                                 TCustomConverterParams* AConverterParams,
                                                                 bool AOnlyDirSelect,
                                                                 const std::string& ADefaultExtension)
    : Tframe_BASECONVERTERSETTINGS(AOwner, AConverterParams, AOnlyDirSelect, ADefaultExtension) {
  setObjectName("frame_TENSOFTCONVERTERSETTINGS");
  lb_TENSOFTFIRM = new QLabel(QStringLiteral("Melyik cégbe importálja"), gr_CONVERTERPARAMS);
  lb_TENSOFTFIRM->setObjectName("lb_TENSOFTFIRM");
  cb_TENSOFTFIRMS = new QComboBox(gr_CONVERTERPARAMS);
  cb_TENSOFTFIRMS->setObjectName("cb_TENSOFTFIRMS");
  cb_TENSOFTFIRMS->setPlaceholderText(QStringLiteral("<NINCS KIVÁLASZTVA>"));
  // With no row selected, the placeholder text is shown until firms are loaded and one is picked.
  cb_TENSOFTFIRMS->setCurrentIndex(-1);
  lb_TENSOFTINFO = new QLabel(QStringLiteral("A TEN-SOFT könyvelő programban lévő ügyfelek azonosítása "
                                             "adószámuk alapján történik. "
                                             "Amennyiben az adószám nincs kitöltve a könyvelő "
                                             "programban vagy a NAV adatszolgáltatásban, "
                                             "akkor nevük és címük teljesen egyezősége alapján "
                                             "történik az azonosítás. Ha nevük és címük "
                                             "alapján sem lehet beazonosítani az ügyfelet, akkor a "
                                             "program, mint új ügyfél adja át a "
                                             "könyvelő program felé az adatokat!"),
                              gr_CONVERTERPARAMS);
  lb_TENSOFTINFO->setObjectName("lb_TENSOFTINFO");
  lb_TENSOFTINFO->setWordWrap(true);
  // The label takes the skin's accent colour only when a skin is active and the palette holds that
  // colour; otherwise it keeps the default text colour.
  if (TqevLookAndFeelUtils::IsSkinActive()) {
    const TColor accent = TqevLookAndFeelUtils::GetSkinColorPaletteColor("Accent Paint");
    if (accent != platform::ui::clNone) {
      QPalette palette = lb_TENSOFTINFO->palette();
      palette.setColor(QPalette::WindowText, platform::ui::ColorFromTColor(accent));
      lb_TENSOFTINFO->setPalette(palette);
    }
  }
  FParamsLayout->addWidget(lb_TENSOFTFIRM);
  FParamsLayout->addWidget(cb_TENSOFTFIRMS);
  FParamsLayout->addWidget(lb_TENSOFTINFO);
  // Connected after the base's own handler, which stores the text in the
  // parameters first.
  connect(be_FILENAMEORPATH, &QLineEdit::textChanged, this, [this] { be_FILENAMEORPATHChanged(); });
  // Programmatic index changes also reach this handler, so the preselection in
  // be_FILENAMEORPATHChanged loads partners just as a user's choice does.
  connect(cb_TENSOFTFIRMS, &QComboBox::currentIndexChanged, this,
          [this] { cb_TENSOFTFIRMSPropertiesEditValueChanged(); });
}

// Adds a trailing slash so that file names can be appended directly: "/data/ts" becomes
// "/data/ts/".
std::string Tframe_TENSOFTCONVERTERSETTINGS::Folder() const {
  std::string folder = be_FILENAMEORPATH->text().toStdString();
  if (!folder.ends_with('/')) folder += '/';
  return folder;
}

// The yearly firm table: with folder "/data/ts/" and year id "24", this gives
// "/data/ts/ts24v.dbf". The partner table below differs only by "u".
std::string Tframe_TENSOFTCONVERTERSETTINGS::FirmTableName() {
  return Folder() + "ts" + YearID() + "v.dbf";
}
std::string Tframe_TENSOFTCONVERTERSETTINGS::PartnerTableName() {
  return Folder() + "ts" + YearID() + "u.dbf";
}
std::string Tframe_TENSOFTCONVERTERSETTINGS::VersionTableName() const {
  return Folder() + TenSoftVersionTable;
}

// The id is computed once, when the parameters are of the Ten-Soft class, and then stays as first
// computed; it is empty while the parameters are of another class.
const std::string& Tframe_TENSOFTCONVERTERSETTINGS::YearID() {
  if (FYearID.empty() && ConverterParams()) FYearID = TenSoftYearID(ConverterParams()->EndDate());
  return FYearID;
}

// Reloads only when the trimmed text names an existing directory, the parameters are of the
// Ten-Soft class and the firm table is found there. The error_code overload keeps is_directory
// from throwing on a bad path.
void Tframe_TENSOFTCONVERTERSETTINGS::be_FILENAMEORPATHChanged() {
  const std::string folder = Trim(be_FILENAMEORPATH->text().toStdString());
  std::error_code error;
  if (folder.empty() || !fs::is_directory(folder, error) || !ConverterParams()) return;
  const fs::path firmTable(FirmTableName());
  if (FindTenSoftTable(firmTable.parent_path().string(), firmTable.filename().string()).empty()) return;
  // Only platform::rtl::Exception is turned into an error message here; the firms loaded before a
  // failure stay in the combo.
  try {
    LoadFirms();
    ReadVersion();
    // FCurrentFirmIndex is an index into FFirmCodes and is stored as item data, and the combo has
    // been sorted, so findData maps it back to the row.
    if (FCurrentFirmIndex != -1)
      cb_TENSOFTFIRMS->setCurrentIndex(cb_TENSOFTFIRMS->findData(FCurrentFirmIndex));
  } catch (const platform::rtl::Exception& e) {
    ShowMessageOfType(e.Message(), mtError);
  }
}

// Rebuilds the firm list from scratch and records which firm matches the parameters' tax number;
// it selects nothing itself.
void Tframe_TENSOFTCONVERTERSETTINGS::LoadFirms() {
  FCurrentFirmIndex = -1;
  FFirmCodes.clear();
  // A firm of another folder must not stay chosen.
  ConverterParams()->SetFirmCode("");
  // Blocked so that clear() and the reset to -1 don't run the firm handler and reload partners for
  // a firm that has just been dropped.
  const QSignalBlocker quiet(cb_TENSOFTFIRMS);
  cb_TENSOFTFIRMS->clear();
  std::string taxNumber;
  // The hyphens are removed before the exact comparison: "12345678-2-42" becomes "12345678242". If
  // several firms match, the last one wins.
  for (const char c : ConverterParams()->FirmTaxNumber())
    if (c != '-') taxNumber += c;
  for (const TTenSoftFirm& firm : ReadTenSoftFirms(FirmTableName())) {
    // The item data is the position in FFirmCodes, so it still points to the right code after the
    // sort reorders the rows.
    const int index = static_cast<int>(FFirmCodes.size());
    FFirmCodes.push_back(firm.Code);
    cb_TENSOFTFIRMS->addItem(Q(firm.Name), index);
    if (firm.TaxNumber == taxNumber) FCurrentFirmIndex = index;
  }
  // Sorts the rows by firm name, for display only.
  cb_TENSOFTFIRMS->model()->sort(0);
  cb_TENSOFTFIRMS->setCurrentIndex(-1);
}

void Tframe_TENSOFTCONVERTERSETTINGS::cb_TENSOFTFIRMSPropertiesEditValueChanged() {
  // Returns when no row is selected, when the parameters are of another class, or when the item
  // data doesn't index FFirmCodes.
  if (cb_TENSOFTFIRMS->currentIndex() < 0 || !ConverterParams()) return;
  const int index = cb_TENSOFTFIRMS->currentData().toInt();
  if (index < 0 || index >= static_cast<int>(FFirmCodes.size())) return;
  ConverterParams()->SetFirmCode(FFirmCodes[static_cast<size_t>(index)]);
  // Cleared on each selection, so the information box lists only the errors of this partner load.
  FErrors.clear();
  try {
    LoadPartners();
  } catch (const platform::rtl::Exception& e) {
    ShowMessageOfType(e.Message(), mtError);
    return;
  }
  // Skipped when the load threw, because the error message has already been shown.
  if (!FErrors.empty()) ShowInformation(JoinLines(FErrors));
}

void Tframe_TENSOFTCONVERTERSETTINGS::LoadPartners() {
  // Reads the selected firm's partners, in the parameters' direction, into their partner
  // dictionary; problems are appended to FErrors.
  ReadTenSoftPartners(PartnerTableName(), ConverterParams()->FirmCode(), ConverterParams()->Direction(),
                      ConverterParams()->PartnerDictionary(), FErrors);
}

void Tframe_TENSOFTCONVERTERSETTINGS::ReadVersion() {
  ConverterParams()->SetVersion(ReadTenSoftVersion(VersionTableName()));
}

// Registers under TenSoftConverterSettingsFrame, so CreateConverterSettingFrame builds this panel
// for writer entries that name that class.
void RegisterTenSoftConverterSettingFrame() {
  RegisterConverterSettingFrame(
      TenSoftConverterSettingsFrame,
      [](QWidget* AOwner, TCustomConverterParams* AConverterParams, bool AOnlyDirSelect,
         const std::string& ADefaultExtension) -> Tframe_BASECONVERTERSETTINGS* {
        return new Tframe_TENSOFTCONVERTERSETTINGS(AOwner, AConverterParams, AOnlyDirSelect,
                                                   ADefaultExtension);
      });
}
