// The desktop's answers to the host operations and its platform services, in headless mode
// (recorded only: no browser is started and no box is shown).

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "desktop/desktop_host.h"
#include "desktop/host_entries.h"
#include "game/app/app_fixture.h"
#include "support/temp_folder.h"

namespace app_test {
namespace {

// Runs each test against a newly installed desktop host. The platform log and quit request live
// outside the fixture, so they are cleared on both sides of a test to keep one test's records out
// of the next.
class DesktopHostTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        desktop_host::clearPlatformLog();
        desktop_host::clearQuitRequest();
        // Must follow AppTest::SetUp, which unregisters every host and clears the platform
        // services; installed earlier, the desktop's answers would be wiped before the test began.
        desktop_host::install(true);
    }
    void TearDown() override {
        desktop_host::uninstall();
        desktop_host::clearPlatformLog();
        desktop_host::clearQuitRequest();
        AppTest::TearDown();
    }
};

TEST_F(DesktopHostTest, EveryOperationFindsItsMethod) {
    demoClass::My_LanguageCodeIs(4);
    demoClass::ZEPPromotion_ShowMoreButton();
    demoClass::ZEPPromotion_HideMoreButton();
    demoClass::ZEPPromotion_ShowHomeScreenPopup(true);
    demoClass::ZEPPromotion_ShowHomeScreenPopup(false);
    demoClass::Show_Banner();
    demoClass::Hide_Small_Ad();
    demoClass::ShowFullScreenAd();
    demoClass::Open_Share_Sheet();
    for (const HostCallRecord& call : HostRegistry::instance().callLog())
        EXPECT_TRUE(call.found) << call.method;
    // Nine calls give nine records: the home screen popup counts twice, once for true and once for
    // false.
    EXPECT_EQ(HostRegistry::instance().callLog().size(), 9u);
    // The language number is kept as text, so 4 is logged as "4".
    EXPECT_EQ(desktop_host::platformLog().language, "4");
    EXPECT_FALSE(desktop_host::quitRequested());  // ads and promotion do nothing here
}

TEST_F(DesktopHostTest, TheTitlesBackKeyAsksTheDesktopToQuit) {
    demoClass::getInstance();
    EXPECT_TRUE(desktop_host::quitRequested());
}

TEST_F(DesktopHostTest, SharingReportsWhereThePictureWasSaved) {
    lumi::testing::TempFolder dir;
    engine::FileUtils::instance().setWritablePath(dir.path + "/");
    // Read back from FileUtils so that the expected path has the same form as the one the host
    // reports.
    std::string folder = engine::FileUtils::instance().writablePath();
    { std::ofstream(folder + "Image_Save.png") << "png"; }
    demoClass::Open_Share_Sheet();
    EXPECT_EQ(desktop_host::platformLog().saved_pictures,
              std::vector<std::string>{folder + "Image_Save.png"});

    // A name that reaches out of the folder is not reported.
    HostRegistry::instance().call(HostRole::Bridge, "SaveImageAndroidJNI", "(Ljava/lang/String;)V",
                                  {"../x.png"});
    // Still the one entry from the share above; the "../x.png" call added nothing.
    EXPECT_EQ(desktop_host::platformLog().saved_pictures.size(), 1u);
}

TEST_F(DesktopHostTest, WebAddressesAndMessageBoxesAreRecorded) {
    platformOpenUrl("https://example.org/privacy");
    platformOpenUrl("file:///etc/passwd");
    platformOpenUrl("https://example.org/\n--evil");
    lumi::callHostEntry("isAdColonyAdAvailable", {});
    // Comparing the whole list also proves that the file: address and the one with a line break
    // left no entry.
    EXPECT_EQ(desktop_host::platformLog().opened_urls,
              std::vector<std::string>{"https://example.org/privacy"});
    EXPECT_EQ(desktop_host::platformLog().message_boxes, std::vector<std::string>{"AdColony ad Available"});

    nlohmann::json out;
    desktop_host::describePlatformLog(out);
    EXPECT_EQ(out["opened_urls"], nlohmann::json::array({"https://example.org/privacy"}));
    EXPECT_EQ(out["message_boxes"], nlohmann::json::array({"AdColony ad Available"}));
    // An empty log must still write the key as an array; a missing key would read as null and fail
    // here.
    EXPECT_EQ(out["saved_pictures"], nlohmann::json::array());
}

TEST_F(DesktopHostTest, UninstallLeavesEveryOperationANoOp) {
    // TearDown uninstalls again after this, so uninstall has to tolerate a second call.
    desktop_host::uninstall();
    demoClass::getInstance();
    EXPECT_FALSE(desktop_host::quitRequested());
    // A call with no host behind it is still logged, with found set to false.
    EXPECT_FALSE(HostRegistry::instance().callLog().back().found);
    platformOpenUrl("https://example.org/");
    EXPECT_TRUE(desktop_host::platformLog().opened_urls.empty());
}

}  // namespace
}  // namespace app_test
