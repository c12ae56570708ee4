/*
 * Maps each button kind to its name and modal result, and routes every message routine through one
 * process-wide dialog service held under a lock. The Show routines build a TqevDialogRequest and
 * pass it to whichever service SetDialogService installed last, so a service must be set before
 * the first message. TqevScriptedDialogService records each request and answers from a queue,
 * guarded by its own mutex.
 */
#include "qev.core.dialogs.h"

#include <array>

#include "platform.rtl.exceptions.h"

namespace {

struct TButtonKind {
  const char* Name;
  TModalResult Result;
};

// Indexed by the TMsgDlgBtn value, so the entries must stay in the enum's order. at() raises
// std::out_of_range for a value of 12 or more, and Help maps to mrNone.
constexpr std::array<TButtonKind, MsgDlgBtnCount> ButtonKinds{{
    {"Yes", mrYes},
    {"No", mrNo},
    {"OK", mrOk},
    {"Cancel", mrCancel},
    {"Abort", mrAbort},
    {"Retry", mrRetry},
    {"Ignore", mrIgnore},
    {"All", mrAll},
    {"NoToAll", mrNoToAll},
    {"YesToAll", mrYesToAll},
    {"Help", mrNone},
    {"Close", mrClose},
}};

std::mutex gServiceLock;
std::shared_ptr<IqevDialogService> gService;

}  // namespace

// Tests the twelve bits in enum order, so {mbCancel, mbYes} comes back as Yes, Cancel.
std::vector<TMsgDlgBtn> TMsgDlgButtons::ToVector() const {
  std::vector<TMsgDlgBtn> result;
  for (int k = 0; k < MsgDlgBtnCount; ++k)
    if (Contains(static_cast<TMsgDlgBtn>(k))) result.push_back(static_cast<TMsgDlgBtn>(k));
  return result;
}

TModalResult ModalResultOf(TMsgDlgBtn AButton) {
  return ButtonKinds.at(AButton).Result;
}

const char* ButtonNameOf(TMsgDlgBtn AButton) {
  return ButtonKinds.at(AButton).Name;
}

TMsgDlgBtn DefaultButtonOf(TMsgDlgButtons AButtons) {
  if (AButtons.Contains(mbOK)) return mbOK;
  if (AButtons.Contains(mbYes)) return mbYes;
  return mbRetry;
}

TMsgDlgBtn CancelButtonOf(TMsgDlgButtons AButtons) {
  if (AButtons.Contains(mbCancel)) return mbCancel;
  if (AButtons.Contains(mbNo)) return mbNo;
  return mbOK;
}

void SetDialogService(std::shared_ptr<IqevDialogService> AService) {
  std::lock_guard lock(gServiceLock);
  gService = std::move(AService);
}

std::shared_ptr<IqevDialogService> GetDialogService() {
  std::lock_guard lock(gServiceLock);
  // A copy of the pointer is returned. A service that is replaced or removed meanwhile therefore
  // stays alive until the caller's dialog returns, and the lock is not held while the dialog is
  // shown.
  if (!gService) throw platform::rtl::EInvalidOpException("No dialog service is installed");
  return gService;
}

TModalResult ShowMessageDialog(const std::string& AText, TMsgDlgType ADlgType, TMsgDlgButtons AButtons,
                               int AHelpCtx, int X, int Y, const std::string& AHelpFileName,
                               const std::string& ACaption) {
  return GetDialogService()->MessageDialog(
      {AText, ADlgType, AButtons, AHelpCtx, X, Y, AHelpFileName, ACaption});
}

TModalResult ShowPlainMessageAt(const std::string& AText, int X, int Y, const std::string& ACaption) {
  return ShowMessageDialog(AText, mtCustom, {mbOK}, 0, X, Y, {}, ACaption);
}

TModalResult ShowPlainMessage(const std::string& AText, const std::string& ACaption) {
  return ShowPlainMessageAt(AText, -1, -1, ACaption);
}

TModalResult ShowInformation(const std::string& AText) {
  return ShowMessageOfType(AText, mtInformation);
}

TModalResult ShowMessageOfType(const std::string& AText, TMsgDlgType ADlgType) {
  return ShowMessageDialog(AText, ADlgType, {mbOK});
}

void TqevScriptedDialogService::Answer(TModalResult AResult) {
  std::lock_guard lock(FLock);
  FAnswers.push_back(AResult);
}

std::vector<TqevDialogRequest> TqevScriptedDialogService::Requests() const {
  std::lock_guard lock(FLock);
  return FRequests;
}

int TqevScriptedDialogService::PendingAnswerCount() const {
  std::lock_guard lock(FLock);
  return static_cast<int>(FAnswers.size());
}

TModalResult TqevScriptedDialogService::MessageDialog(const TqevDialogRequest& ARequest) {
  std::lock_guard lock(FLock);
  // The request is recorded before it is answered, so a question that raises still appears in
  // Requests().
  FRequests.push_back(ARequest);
  if (!FAnswers.empty()) {
    TModalResult result = FAnswers.front();
    FAnswers.pop_front();
    return result;
  }
  // This is exact set equality: {mbOK, mbHelp} is not OK alone and still needs a scripted answer.
  if (ARequest.Buttons == TMsgDlgButtons{mbOK}) return mrOk;
  throw platform::rtl::EInvalidOpException("Unscripted question: " + ARequest.Text);
}
