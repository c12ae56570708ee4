/*
 * Tests the scripted dialog service: answers given at construction and through Answer are used in
 * the order given, dialogs with only an OK button need no answer, and every request is kept. Also
 * tests the rules that choose a default and a cancel button from a button set.
 */
#include <gtest/gtest.h>

#include "platform.rtl.exceptions.h"
#include "qev.core.dialogs.h"

namespace {

TEST(ScriptedDialogService, AnswersInOrderAndKeepsEveryRequest) {
  auto service = std::make_shared<TqevScriptedDialogService>(std::initializer_list<TModalResult>{mrNo});
  // The service is installed process-wide and removed again with nullptr at the end; after that,
  // any dialog throws EInvalidOpException.
  SetDialogService(service);
  service->Answer(mrYes);
  EXPECT_EQ(ShowMessageDialog("Első?", mtConfirmation, {mbYes, mbNo}), mrNo);
  EXPECT_EQ(ShowMessageDialog("Második?", mtConfirmation, {mbYes, mbNo}), mrYes);
  // A dialog with OK alone needs no scripted answer.
  EXPECT_EQ(ShowPlainMessage("Nincs cég", "Hiba"), mrOk);
  EXPECT_EQ(ShowInformation("Kész"), mrOk);
  // Any other question without an answer left is a fault of the test.
  EXPECT_THROW(ShowMessageDialog("Harmadik?", mtConfirmation, {mbYes, mbNo}),
               platform::rtl::EInvalidOpException);

  const auto requests = service->Requests();
  // Five requests, counting the third question that threw.
  ASSERT_EQ(requests.size(), 5u);
  EXPECT_EQ(requests[2].DlgType, mtCustom);
  EXPECT_EQ(requests[2].Caption, "Hiba");
  EXPECT_EQ(requests[2].Buttons, (TMsgDlgButtons{mbOK}));
  EXPECT_EQ(requests[3].DlgType, mtInformation);
  EXPECT_EQ(requests[3].X, -1);
  EXPECT_EQ(requests[4].Text, "Harmadik?");
  SetDialogService(nullptr);
  EXPECT_THROW(ShowInformation("x"), platform::rtl::EInvalidOpException);
}

// The fallbacks can be buttons outside the set: mbRetry for Abort and Ignore, and mbOK when
// nothing cancels. ToVector does not keep the given order: mbYes comes before mbClose.
TEST(DialogButtons, DefaultAndCancelRules) {
  EXPECT_EQ(DefaultButtonOf({mbYes, mbNo}), mbYes);
  EXPECT_EQ(DefaultButtonOf({mbYes, mbOK}), mbOK);
  EXPECT_EQ(DefaultButtonOf({mbAbort, mbIgnore}), mbRetry);
  EXPECT_EQ(CancelButtonOf({mbYes, mbNo}), mbNo);
  EXPECT_EQ(CancelButtonOf({mbYes, mbNo, mbCancel}), mbCancel);
  EXPECT_EQ(CancelButtonOf({mbAbort}), mbOK);
  EXPECT_EQ((TMsgDlgButtons{mbClose, mbYes}.ToVector()), (std::vector<TMsgDlgBtn>{mbYes, mbClose}));
}

}  // namespace
