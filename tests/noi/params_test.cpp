/*
 * Tests the process-wide NOI parameter object: its empty default state, how a marker file beside
 * the test program switches the automatic server choice to the test address, and that finalizing
 * releases the stored values. Each test runs between InitializeNOICoreParams and
 * FinalizeNOICoreParams, so every case starts from a fresh parameter object.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "noi.core.params.h"
#include "platform.rtl.folders.h"

namespace {

// The marker file in the test program's own folder, removed again at the end.
class TestMarker {
public:
  // The marker has a fixed name in the program folder; the destructor removes it so a failing test
  // does not leave later runs on the test server.
  TestMarker() : FPath(std::filesystem::path(platform::rtl::ProgramFolder()) / "onlineszamla.teszt") {}
  ~TestMarker() { Remove(); }
  void Create() { std::ofstream(FPath).put('\n'); }
  void Remove() {
    // The error_code overload keeps removing a missing file from throwing, so Remove may be called
    // before Create.
    std::error_code ec;
    std::filesystem::remove(FPath, ec);
  }

private:
  std::filesystem::path FPath;
};

class NOIParamsTest : public ::testing::Test {
protected:
  void SetUp() override { InitializeNOICoreParams(); }
  void TearDown() override { FinalizeNOICoreParams(); }
};

}  // namespace

TEST_F(NOIParamsTest, StartsEmptyOnAutomaticServer) {
  TNOIParams& params = NOIParams();
  // NOIParams hands back the same object on each call.
  EXPECT_EQ(&params, &NOIParams());
  EXPECT_EQ(params.SoftwareID(), "");
  EXPECT_EQ(params.Server(), nsAuto);
  params.SetSoftwareID("HU12345678-0001");
  EXPECT_EQ(NOIParams().SoftwareID(), "HU12345678-0001");
}

TEST_F(NOIParamsTest, MarkerFileChoosesTheTestServerOnlyForAuto) {
  const std::string live = "https://api.onlineszamla.nav.gov.hu/invoiceService/v3";
  const std::string test = "https://api-test.onlineszamla.nav.gov.hu/invoiceService/v3";
  TestMarker marker;
  // Clears any leftover marker so the automatic choice starts on the live address.
  marker.Remove();
  TNOIParams& params = NOIParams();

  params.SetServer(nsAuto);
  EXPECT_FALSE(params.IsTestServer());
  EXPECT_EQ(params.URL(), live);
  marker.Create();
  EXPECT_TRUE(params.IsTestServer());
  EXPECT_EQ(params.URL(), test);

  // An explicit server ignores the marker: it still exists here yet the live address is reported,
  // and nsTest reports the test address after it is gone.
  params.SetServer(nsLive);
  EXPECT_FALSE(params.IsTestServer());
  EXPECT_EQ(params.URL(), live);
  marker.Remove();
  params.SetServer(nsTest);
  EXPECT_TRUE(params.IsTestServer());
  EXPECT_EQ(params.URL(), test);
}

TEST_F(NOIParamsTest, FinalizationFreesTheParameters) {
  NOIParams().SetSoftwareName("Tallyra");
  // Finalizing and initializing again replaces the object, so the name set before is gone.
  FinalizeNOICoreParams();
  InitializeNOICoreParams();
  EXPECT_EQ(NOIParams().SoftwareName(), "");
}
