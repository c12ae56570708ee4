// The main of every test program: the fixed time zone, the off-screen Qt platform and the folders of
// the source tree, whether the test is started by ctest or by hand.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

int main(int argc, char** argv) {
  setenv("TZ", "Europe/Budapest", 1);
  tzset();
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("TLY_SOURCE_DIR", TLY_SOURCE_DIR_DEFAULT, 0);
  testing::InitGoogleMock(&argc, argv);
  return RUN_ALL_TESTS();
}
