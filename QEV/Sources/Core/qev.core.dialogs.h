#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The kinds of message dialogs and their buttons, and the service through which code below the widgets
// asks the user something. The program installs the service of its UI toolkit at start-up; a test installs
// a TqevScriptedDialogService.

enum TMsgDlgType : std::uint8_t { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// The fixed order in which a dialog shows its buttons.
enum TMsgDlgBtn : std::uint8_t {
  mbYes,
  mbNo,
  mbOK,
  mbCancel,
  mbAbort,
  mbRetry,
  mbIgnore,
  mbAll,
  mbNoToAll,
  mbYesToAll,
  mbHelp,
  mbClose
};
inline constexpr int MsgDlgBtnCount = 12;

class TMsgDlgButtons {
public:
  constexpr TMsgDlgButtons() = default;
  constexpr TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> AButtons) {
    for (TMsgDlgBtn button : AButtons) FBits |= Bit(button);
  }
  constexpr bool Contains(TMsgDlgBtn AButton) const { return (FBits & Bit(AButton)) != 0; }
  constexpr bool IsEmpty() const { return FBits == 0; }
  constexpr int Count() const {
    int count = 0;
    for (int k = 0; k < MsgDlgBtnCount; ++k) count += (FBits >> k) & 1;
    return count;
  }
  // The kinds of the set in the fixed order.
  std::vector<TMsgDlgBtn> ToVector() const;
  constexpr bool operator==(const TMsgDlgButtons&) const = default;

private:
  static constexpr std::uint16_t Bit(TMsgDlgBtn AButton) { return static_cast<std::uint16_t>(1u << AButton); }
  std::uint16_t FBits = 0;
};

// The platform's modal-result numbers.
using TModalResult = int;
inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = 1;
inline constexpr TModalResult mrCancel = 2;
inline constexpr TModalResult mrAbort = 3;
inline constexpr TModalResult mrRetry = 4;
inline constexpr TModalResult mrIgnore = 5;
inline constexpr TModalResult mrYes = 6;
inline constexpr TModalResult mrNo = 7;
inline constexpr TModalResult mrClose = 8;
inline constexpr TModalResult mrAll = 12;
inline constexpr TModalResult mrNoToAll = 13;
inline constexpr TModalResult mrYesToAll = 14;

// The result a button of that kind closes its dialog with; 0 for Help, which does not close it.
TModalResult ModalResultOf(TMsgDlgBtn AButton);
// The button component's name: "Yes", "NoToAll" ...
const char* ButtonNameOf(TMsgDlgBtn AButton);
// OK when in the set, else Yes when in the set, else Retry.
TMsgDlgBtn DefaultButtonOf(TMsgDlgButtons AButtons);
// Cancel when in the set, else No when in the set, else OK (which may not be in the set).
TMsgDlgBtn CancelButtonOf(TMsgDlgButtons AButtons);

// One question as the caller put it: x or y below 0 leaves that edge to the centring, an empty caption of
// a custom dialog shows the application's title.
struct TqevDialogRequest {
  std::string Text;
  TMsgDlgType DlgType = mtCustom;
  TMsgDlgButtons Buttons;
  int HelpCtx = 0;
  int X = -1;
  int Y = -1;
  std::string HelpFileName;
  std::string Caption;
};

class IqevDialogService {
public:
  virtual ~IqevDialogService() = default;
  // Shows the modal message dialog and returns its modal result. Main thread only.
  virtual TModalResult MessageDialog(const TqevDialogRequest& ARequest) = 0;
};

// Installs the service the message routines use (nullptr removes it); called from start-up.
void SetDialogService(std::shared_ptr<IqevDialogService> AService);
// The installed service; EInvalidOpException "No dialog service is installed" when none is.
std::shared_ptr<IqevDialogService> GetDialogService();

// The message routines: each returns the modal result of the dialog.
TModalResult ShowMessageDialog(const std::string& AText, TMsgDlgType ADlgType, TMsgDlgButtons AButtons,
                               int AHelpCtx = 0, int X = -1, int Y = -1,
                               const std::string& AHelpFileName = {}, const std::string& ACaption = {});
// A custom dialog with the OK button alone at (X, Y); an empty caption shows the application's title.
TModalResult ShowPlainMessageAt(const std::string& AText, int X, int Y, const std::string& ACaption = {});
TModalResult ShowPlainMessage(const std::string& AText, const std::string& ACaption = {});
TModalResult ShowInformation(const std::string& AText);
// A dialog of that type with the OK button alone, centred, with the type's caption.
TModalResult ShowMessageOfType(const std::string& AText, TMsgDlgType ADlgType);

// Answers questions from a script, for tests and headless runs: the answers are taken in the order given
// and every request is kept. A dialog whose only button is OK needs no scripted answer (it gets 1); any
// other question without an answer left raises EInvalidOpException naming its text.
class TqevScriptedDialogService : public IqevDialogService {
public:
  TqevScriptedDialogService() = default;
  TqevScriptedDialogService(std::initializer_list<TModalResult> AAnswers) : FAnswers(AAnswers) {}

  void Answer(TModalResult AResult);
  std::vector<TqevDialogRequest> Requests() const;
  int PendingAnswerCount() const;

  TModalResult MessageDialog(const TqevDialogRequest& ARequest) override;

private:
  mutable std::mutex FLock;
  std::deque<TModalResult> FAnswers;
  std::vector<TqevDialogRequest> FRequests;
};
