#pragma once

#include <QDialog>
#include <QFont>
#include <QIcon>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform.types.datetime.h"
#include "platform.ui.colors.h"

class QLabel;
class QTreeWidget;
class QWidget;

enum TqevTaskDialogIcon { tdiNone, tdiBlank, tdiWarning, tdiQuestion, tdiError, tdiInformation, tdiShield };

enum TqevCommonButton {
  cbOK,
  cbAll,
  cbYes,
  cbYesToAll,
  cbNo,
  cbNotToAll,
  cbCancel,
  cbAbort,
  cbRetry,
  cbIgnore,
  cbClose
};
using TqevCommonButtons = std::set<TqevCommonButton>;

struct TqevCommonButtonInfo {
  const char* Caption;
  int Width;
  int ModalResult;
};
// Caption, width and modal result of a common button; every button is 25 high.
const TqevCommonButtonInfo& CommonButtonInfo(TqevCommonButton AButton);

// Each of red, green and blue loses APercent percent of its value, rounded to nearest.
platform::ui::TColor DarkenColor(platform::ui::TColor AColor, int APercent);

class TqevCustomTaskDialog;
class TqevMessageForm;
class TqevTaskContent;

enum TSysLinkType { sltURL, sltID };

// What a masked edit's validation hands over: the text typed, and whether it is an error (with its text).
using TqevValidateMaskEditEvent = std::function<void(
    const std::string& AContentName, std::string& ADisplayValue, std::string& AErrorText, bool& AError)>;

// The settings of one content and the control built from them; the control belongs to the form.
class TqevContentProperties {
public:
  explicit TqevContentProperties(TqevTaskContent* AOwner) : FOwner(AOwner) {}
  virtual ~TqevContentProperties() = default;
  virtual const char* ClassName() const = 0;

  TqevTaskContent* Owner() const noexcept { return FOwner; }
  QWidget* Control() const { return FControl; }

  // Builds the control on AParent and wires its change notification to the property object.
  virtual QWidget* CreateControl(QWidget* AParent, TqevMessageForm& AForm) = 0;
  // The form closes: a secret held here is wiped.
  virtual void FormClosed() {}

protected:
  const std::string& ContentName() const;
  TqevCustomTaskDialog* Dialog() const;

  TqevTaskContent* FOwner;
  QPointer<QWidget> FControl;
};

class TqevTextContentProperties : public TqevContentProperties {
public:
  using TqevContentProperties::TqevContentProperties;
  const char* ClassName() const override { return "TqevTextContentProperties"; }
  QWidget* CreateControl(QWidget* AParent, TqevMessageForm& AForm) override;
  // Those with a caption label show Text above their control.
  virtual bool HasCaptionLabel() const { return true; }
  // The label itself is the control of the plain text content.
  virtual bool IsLabelOnly() const { return true; }

  QFont Font;
  platform::ui::TColor FontColor = platform::ui::clWindowText;
  std::string Text;
};

class TqevInputContentProperties : public TqevTextContentProperties {
public:
  using TqevTextContentProperties::TqevTextContentProperties;
  const char* ClassName() const override { return "TqevInputContentProperties"; }
  bool IsLabelOnly() const override { return false; }
  QWidget* CreateControl(QWidget* AParent, TqevMessageForm& AForm) override;

  bool NumbersOnly = false;
  std::string Value;
  int Width = 70;
};

class TqevcxMaskEditContentProperties : public TqevTextContentProperties {
public:
  using TqevTextContentProperties::TqevTextContentProperties;
  const char* ClassName() const override { return "TqevcxMaskEditContentProperties"; }
  bool IsLabelOnly() const override { return false; }
  QWidget* CreateControl(QWidget* AParent, TqevMessageForm& AForm) override;

  // The pack's mask kinds: a standard mask is a Qt input mask, the two regular-expression kinds take
  // EditMask as the expression the whole text must match.
  static constexpr int MaskKindStandard = 0;
  static constexpr int MaskKindRegExpr = 1;
  static constexpr int MaskKindRegExprEx = 2;

  // "" = free text.
  std::string EditMask;
  int Maskkind = MaskKindStandard;
  std::string Value;
};

class TqevInputPasswordContentProperties : public TqevTextContentProperties {
public:
  using TqevTextContentProperties::TqevTextContentProperties;
  const char* ClassName() const override { return "TqevInputPasswordContentProperties"; }
  bool IsLabelOnly() const override { return false; }
  QWidget* CreateControl(QWidget* AParent, TqevMessageForm& AForm) override;
  void FormClosed() override;

  // Readable while the dialog is open (OnCanCloseDialog, OnButtonClick); wiped when it closes.
  std::string Value;
};

class TqevInputCurrencyContentProperties : public TqevTextContentProperties {
public:
  using TqevTextContentProperties::TqevTextContentProperties;
  const char* ClassName() const override { return "TqevInputCurrencyContentProperties"; }
  bool IsLabelOnly() const override { return false; }
  QWidget* CreateControl(QWidget* AParent, TqevMessageForm& AForm) override;

  int DecmimalPlaces = 2;
  std::string DisplayFormat;
  std::string EditFormat;
  double Value = 0;
};

class TqevComboContentProperties : public TqevTextContentProperties {
public:
  using TqevTextContentProperties::TqevTextContentProperties;
  const char* ClassName() const override { return "TqevComboContentProperties"; }
  bool IsLabelOnly() const override { return false; }
  QWidget* CreateControl(QWidget* AParent, TqevMessageForm& AForm) override;

  std::vector<std::string> Items;
  int ItemIndex = -1;
  bool Sorted = false;
};

class TqevRadioContentProperties : public TqevTextContentProperties {
public:
  using TqevTextContentProperties::TqevTextContentProperties;
  const char* ClassName() const override { return "TqevRadioContentProperties"; }
  bool HasCaptionLabel() const override { return false; }
  bool IsLabelOnly() const override { return false; }
  QWidget* CreateControl(QWidget* AParent, TqevMessageForm& AForm) override;

  int Columns = 1;
  int Height = 60;
  std::vector<std::string> Items;
  int ItemIndex = -1;
  int Width = 200;
};

class TqevDateTimeContentProperties : public TqevTextContentProperties {
public:
  using TqevTextContentProperties::TqevTextContentProperties;
  const char* ClassName() const override { return "TqevDateTimeContentProperties"; }
  bool IsLabelOnly() const override { return false; }
  QWidget* CreateControl(QWidget* AParent, TqevMessageForm& AForm) override;

  platform::types::TDateTime Date;
};

class TqevDateContentProperties : public TqevDateTimeContentProperties {
public:
  using TqevDateTimeContentProperties::TqevDateTimeContentProperties;
  const char* ClassName() const override { return "TqevDateContentProperties"; }
  QWidget* CreateControl(QWidget* AParent, TqevMessageForm& AForm) override;
};

class TqevCalendarContentProperties : public TqevDateTimeContentProperties {
public:
  using TqevDateTimeContentProperties::TqevDateTimeContentProperties;
  const char* ClassName() const override { return "TqevCalendarContentProperties"; }
  QWidget* CreateControl(QWidget* AParent, TqevMessageForm& AForm) override;
};

class TqevButtonContentProperties : public TqevTextContentProperties {
public:
  using TqevTextContentProperties::TqevTextContentProperties;
  const char* ClassName() const override { return "TqevButtonContentProperties"; }
  bool IsLabelOnly() const override { return false; }
  QWidget* CreateControl(QWidget* AParent, TqevMessageForm& AForm) override;

  std::string ButtonCaption = "Click mee";
};

class TqevcxButtonContentProperties : public TqevButtonContentProperties {
public:
  using TqevButtonContentProperties::TqevButtonContentProperties;
  const char* ClassName() const override { return "TqevcxButtonContentProperties"; }
  QWidget* CreateControl(QWidget* AParent, TqevMessageForm& AForm) override;
};

class TqevInputMemoContentProperties : public TqevTextContentProperties {
public:
  using TqevTextContentProperties::TqevTextContentProperties;
  const char* ClassName() const override { return "TqevInputMemoContentProperties"; }
  bool IsLabelOnly() const override { return false; }
  QWidget* CreateControl(QWidget* AParent, TqevMessageForm& AForm) override;

  // All lines, separated by "\n".
  std::string Value;
  bool AutoWidth = false;
};

struct TqevListColumn {
  std::string Caption;
  int Width = 50;
};

class TqevcxListViewContentProperties : public TqevContentProperties {
public:
  using TqevContentProperties::TqevContentProperties;
  const char* ClassName() const override { return "TqevcxListViewContentProperties"; }
  QWidget* CreateControl(QWidget* AParent, TqevMessageForm& AForm) override;

  int Height = 60;
  std::vector<TqevListColumn> ListColumns;
  int Width = 200;
};

class TqevcxCheckBoxContentProperties : public TqevContentProperties {
public:
  using TqevContentProperties::TqevContentProperties;
  const char* ClassName() const override { return "TqevcxCheckBoxContentProperties"; }
  QWidget* CreateControl(QWidget* AParent, TqevMessageForm& AForm) override;

  std::string Caption;
  bool Checked = false;
  int Width = 0;
};

class TqevLinkContentProperties : public TqevContentProperties {
public:
  using TqevContentProperties::TqevContentProperties;
  const char* ClassName() const override { return "TqevLinkContentProperties"; }
  QWidget* CreateControl(QWidget* AParent, TqevMessageForm& AForm) override;

  QFont Font;
  platform::ui::TColor FontColor = platform::ui::clWindowText;
  // May hold <a href="...">links</a>.
  std::string Text;
  int Width = 200;
  int Height = 30;
};

// The content-property classes by name; filled by RegisterTaskDialogContents at start-up.
using TqevContentPropertiesFactory = std::unique_ptr<TqevContentProperties> (*)(TqevTaskContent*);
void RegisterTaskDialogContents();
void UnregisterTaskDialogContents();
bool IsTaskDialogContentClass(const std::string& AClassName);

class TqevTaskContent {
public:
  explicit TqevTaskContent(TqevCustomTaskDialog* ADialog) : FDialog(ADialog) {}

  std::string Name;
  bool Visible = true;

  std::string ContentPropertiesClassName() const;
  // An unknown class leaves the item without a property object.
  void SetContentPropertiesClassName(const std::string& AClassName);
  TqevContentProperties* ContentProperties() const { return FProperties.get(); }
  // The property object as the given class, or none.
  template <typename T>
  T* Properties() const {
    return dynamic_cast<T*>(FProperties.get());
  }
  TqevCustomTaskDialog* Dialog() const noexcept { return FDialog; }

private:
  TqevCustomTaskDialog* FDialog;
  std::unique_ptr<TqevContentProperties> FProperties;
};

class TqevTaskContents {
public:
  explicit TqevTaskContents(TqevCustomTaskDialog* ADialog) : FDialog(ADialog) {}
  TqevTaskContent& Add();
  // Adds an item of that name and content class.
  TqevTaskContent& Add(const std::string& AName, const std::string& AClassName);
  int Count() const { return static_cast<int>(FItems.size()); }
  TqevTaskContent& operator[](int AIndex) const { return *FItems.at(static_cast<std::size_t>(AIndex)); }
  // The first item of that name in any case, or none.
  TqevTaskContent* ByName(const std::string& AName) const;

private:
  TqevCustomTaskDialog* FDialog;
  std::vector<std::unique_ptr<TqevTaskContent>> FItems;
};

// Colours and fonts of the dialog's bands. One that no dialog owns is a global appearance: the last one
// created gives every other appearance its colours and fonts.
class TqevTaskDialogAppearance {
public:
  explicit TqevTaskDialogAppearance(TqevCustomTaskDialog* AOwnerDialog = nullptr, bool ADesigning = false);
  ~TqevTaskDialogAppearance();
  TqevTaskDialogAppearance(const TqevTaskDialogAppearance&) = delete;
  TqevTaskDialogAppearance& operator=(const TqevTaskDialogAppearance&) = delete;

  std::string Name = "Appearance";
  platform::ui::TColor HeaderColor = 0x000080;
  QFont HeaderFont;
  platform::ui::TColor HeaderFontColor = platform::ui::clWhite;
  platform::ui::TColor InstructionColor = platform::ui::clNone;
  QFont InstructionFont;
  platform::ui::TColor InstructionFontColor = 0xC45300;
  platform::ui::TColor FooterColor;
  QFont FooterFont;
  platform::ui::TColor FooterFontColor = platform::ui::clBlack;
  int ContentVerSpacing = 20;

  static TqevTaskDialogAppearance* Global();

  platform::ui::TColor GetHeaderColor() const;
  QFont GetHeaderFont() const;
  platform::ui::TColor GetHeaderFontColor() const;
  platform::ui::TColor GetInstructionColor() const;
  QFont GetInstructionFont() const;
  platform::ui::TColor GetInstructionFontColor() const;
  platform::ui::TColor GetFooterColor() const;
  QFont GetFooterFont() const;
  platform::ui::TColor GetFooterFontColor() const;
  platform::ui::TColor GetContentCaptionColor(platform::ui::TColor AOwnColor) const;
  platform::ui::TColor GetDefaultContentColor() const;

private:
  // The appearance whose values the look-ups give: the global one unless this is it or is being designed.
  const TqevTaskDialogAppearance& Source() const;

  bool FDesigning;
  bool FGlobalCandidate;
};

class TqevCustomTaskDialog {
public:
  explicit TqevCustomTaskDialog(QWidget* AOwner = nullptr);
  virtual ~TqevCustomTaskDialog();
  TqevCustomTaskDialog(const TqevCustomTaskDialog&) = delete;
  TqevCustomTaskDialog& operator=(const TqevCustomTaskDialog&) = delete;

  std::string Title;
  std::string Header;
  TqevTaskDialogIcon HeaderIcon = tdiNone;
  std::string Instruction;
  TqevTaskDialogIcon InstructionIcon = tdiNone;
  std::string Footer;
  TqevTaskDialogIcon FooterIcon = tdiNone;
  std::string Details;
  std::string Verification;
  bool VerificationValue = false;
  TqevCommonButtons CommonButtons{cbOK};
  bool ApplicationIsParent = false;
  bool EnterToNextControl = false;
  bool Designing = false;

  // Empty follows the default Hungarian text; setting the default stores nothing.
  std::string CollapsedControlText() const;
  void SetCollapsedControlText(const std::string& AValue);
  std::string ExpandedControlText() const;
  void SetExpandedControlText(const std::string& AValue);
  const std::string& StoredCollapsedControlText() const noexcept { return FCollapsedControlText; }
  const std::string& StoredExpandedControlText() const noexcept { return FExpandedControlText; }

  TqevTaskContents& Contents() noexcept { return FContents; }
  TqevTaskDialogAppearance& Appearance() noexcept { return *FAppearance; }
  const QIcon& MainIcon() const noexcept { return FMainIcon; }
  void SetMainIcon(const QIcon& AIcon) { FMainIcon = AIcon; }
  QWidget* Owner() const { return FOwner; }

  std::function<void(const std::string& AContentName)> OnButtonClick;
  std::function<void(TqevCustomTaskDialog& ASender, bool& ACanClose)> OnCanCloseDialog;
  std::function<void(const std::string& AContentName, const std::string& ALink, TSysLinkType ALinkType)>
      OnLinkContentClick;
  std::function<void(const std::string& AContentName, QTreeWidget* AListView)> OnAddListViewItems;
  TqevValidateMaskEditEvent OnValidateMaskEdit;

  // Builds the form, shows it modally and answers its modal result.
  int Execute();
  // The modal result of the form while one is shown, else 0.
  int ModalResult() const;
  TqevMessageForm* Form() const { return FForm; }

private:
  QPointer<QWidget> FOwner;
  std::string FCollapsedControlText;
  std::string FExpandedControlText;
  TqevTaskContents FContents{this};
  std::unique_ptr<TqevTaskDialogAppearance> FAppearance;
  QIcon FMainIcon;
  TqevMessageForm* FForm = nullptr;
};

class TqevTaskDialog : public TqevCustomTaskDialog {
public:
  using TqevCustomTaskDialog::TqevCustomTaskDialog;
};

// The form a task dialog builds: bands stacked from the top, the form's size following them.
class TqevMessageForm : public QDialog {
public:
  explicit TqevMessageForm(QWidget* AOwner);
  ~TqevMessageForm() override;

  void BuildDialog(TqevCustomTaskDialog& ATaskDialog);
  // The dialog's OnCanCloseDialog (default: may close).
  bool CloseQuery();
  void done(int AResult) override;

  // Widens the client area to at least AWidth.
  void GrowClientWidth(int AWidth);
  QWidget* ButtonBand() const { return FButtonBand; }
  QLabel* ExpanderLabel() const { return FExpanderLabel; }
  QLabel* DetailsLabel() const { return FDetailsLabel; }
  bool DetailsExpanded() const noexcept { return FExpanded; }
  void ToggleDetails();
  int ClientWidth() const { return FClientWidth; }

protected:
  bool eventFilter(QObject* AObject, QEvent* AEvent) override;

private:
  QWidget* AddBand(platform::ui::TColor AColor);
  void AddTextBand(const std::string& AText, TqevTaskDialogIcon AIcon, int AIconSize,
                   platform::ui::TColor ABandColor, const QFont& AFont, platform::ui::TColor AFontColor);
  void AddContentsBand();
  void AddButtonBand();
  void Relayout();

  TqevCustomTaskDialog* FDialog = nullptr;
  std::vector<QWidget*> FBands;
  int FClientWidth = 20;
  QWidget* FButtonBand = nullptr;
  std::vector<QWidget*> FButtons;
  QLabel* FExpanderImage = nullptr;
  QLabel* FExpanderLabel = nullptr;
  QLabel* FDetailsLabel = nullptr;
  bool FExpanded = false;
  int FCollapsedBandHeight = 0;
};
