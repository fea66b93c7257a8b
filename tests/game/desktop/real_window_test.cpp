// The game itself in a real window on a virtual display: it must still be running when it is told
// to stop after a few seconds.

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace {

TEST(RealWindow, TheGameKeepsRunningUnderXvfb) {
    const std::filesystem::path game = LUMI_BINARY;
    ASSERT_TRUE(std::filesystem::exists(game)) << "no game program at " << game;
    if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    // The inner timeout stops the game with SIGTERM (a window close for SDL) after 4 s and exits
    // 124 only if the game was still running then.
    std::string command =
        "SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=x11 timeout 90 xvfb-run -a -s '-screen 0 1280x1024x24' "
        "timeout -s TERM 4 '" + game.string() + "' > /dev/null 2>&1";
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << command;
    EXPECT_EQ(WEXITSTATUS(status), 124) << "the game stopped by itself before 4 s: " << command;
}

}  // namespace
