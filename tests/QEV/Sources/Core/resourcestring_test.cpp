#include "qev.core.resourcestring.h"

#include <gtest/gtest.h>

namespace {
TResourceString SMsgDlgYes("&Yes");
TResourceString SMsgDlgNo("&No");
TResourceString SMsgDlgOK("OK");
}  // namespace

TEST(ResourceString, HookTwiceThenRestoreGivesTheTextBeforeTheFirstHook) {
  EXPECT_EQ("&Yes", LoadResString(SMsgDlgYes));
  TqevResourceString::Hook(SMsgDlgYes, "&Igen");
  TqevResourceString::Hook(SMsgDlgYes, "I&gen");
  TqevResourceString::Hook(SMsgDlgNo, "&Nem");
  EXPECT_EQ("I&gen", LoadResString(SMsgDlgYes));
  EXPECT_EQ("&Nem", LoadResString(SMsgDlgNo));
  TqevResourceString::RestoreOriginal();
  EXPECT_EQ("&Yes", LoadResString(SMsgDlgYes));
  EXPECT_EQ("&No", LoadResString(SMsgDlgNo));
  // The table was emptied: a new hook starts from the restored text.
  TqevResourceString::Hook(SMsgDlgNo, "N&em");
  TqevResourceString::RestoreOriginal();
  EXPECT_EQ("&No", LoadResString(SMsgDlgNo));
  TqevResourceString::RestoreOriginal();  // nothing hooked: no change
  EXPECT_EQ("&No", LoadResString(SMsgDlgNo));
}

TEST(ResourceString, DeinitKeepsTheReplacementsInForce) {
  TqevResourceString::Hook(SMsgDlgOK, "Rendben");
  TqevResourceString::Deinit();
  EXPECT_EQ("Rendben", LoadResString(SMsgDlgOK));
  // Without the table the old original is forgotten; restoring has nothing to do.
  TqevResourceString::RestoreOriginal();
  EXPECT_EQ("Rendben", LoadResString(SMsgDlgOK));
  TqevResourceString::Hook(SMsgDlgOK, "OK");
  TqevResourceString::RestoreOriginal();
  EXPECT_EQ("Rendben", LoadResString(SMsgDlgOK));
}
