// The game itself in a real window on a virtual display: it must still be running when it is told
// to stop after a few seconds.

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace {

// Every run takes a lock first: two `xvfb-run -a` started at once can pick the same display number,
// and one of them then fails (seen when ctest runs these tests side by side on a busy machine).
// The lock stays with flock itself (-o): an X server a killed run leaves behind must not hold it
// for every later run, and a run that cannot have it within five minutes fails instead of hanging.
TEST(RealWindow, TheGameKeepsRunningUnderXvfb) {
    const std::filesystem::path game = LUMI_BINARY;
    ASSERT_TRUE(std::filesystem::exists(game)) << "no game program at " << game;
    if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    // The inner timeout stops the game with SIGTERM (a window close for SDL) after 4 s and exits
    // 124 only if the game was still running then.
    std::string command =
        "SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=x11 flock -o -w 300 /tmp/lumi-xvfb-run.lock timeout 90 "
        "xvfb-run -a -s "
        "'-screen 0 1280x1024x24' "
        "timeout -s TERM 4 '" +
        game.string() + "' > /dev/null 2>&1";
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << command;
    EXPECT_EQ(WEXITSTATUS(status), 124) << "the game stopped by itself before 4 s: " << command;
}

// With a display there, a video driver that shows no window is still refused: one line, status 1.
TEST(RealWindow, AnInvisibleVideoDriverIsRefusedEvenWithADisplay) {
    const std::filesystem::path game = LUMI_BINARY;
    ASSERT_TRUE(std::filesystem::exists(game)) << "no game program at " << game;
    if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    lumi::testing::TempFolder tmp;
    const std::string log = tmp.file("log.txt");
    const std::string exitStatus = tmp.file("status.txt");
    // The game's own status and error output are kept inside xvfb-run: xvfb-run now and then fails
    // to remove its temporary folder on a loaded machine, and then reports its own status and line.
    std::string command =
        "SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=offscreen flock -o -w 300 /tmp/lumi-xvfb-run.lock timeout 90 "
        "xvfb-run -a -s '-screen 0 1280x1024x24' "
        "sh -c 'timeout -s TERM 20 \"$0\" > /dev/null 2> \"$1\"; echo $? > \"$2\"' '" +
        game.string() + "' '" + log + "' '" + exitStatus + "' > /dev/null 2>&1";
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << command;
    std::ifstream statusIn(exitStatus);
    int gameStatus = -1;
    statusIn >> gameStatus;
    EXPECT_EQ(gameStatus, 1) << command;
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "lumi: SDL_VIDEODRIVER=offscreen opens no window: unset it, or use --headless\n");
}

// On a 1280 x 1024 screen the first window is 4:3 at 90% of the width (the side that binds here).
// Without an OpenGL driver the window still opens, drawn by SDL's software renderer, with one
// warning saying so.
TEST(RealWindow, FitsTheScreenAndFallsBackToSoftwareWithoutOpenGL) {
    const std::filesystem::path game = LUMI_BINARY;
    ASSERT_TRUE(std::filesystem::exists(game)) << "no game program at " << game;
    if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    lumi::testing::TempFolder tmp;
    struct Case {
        const char* env;
        const char* renderer;
        int warnings;
    };
    for (const Case& c :
         {Case{"", "renderer opengl", 0}, Case{"LIBGL_DRIVERS_PATH=/nonexistent ", "renderer software", 1}}) {
        SCOPED_TRACE(c.env);
        const std::string log = tmp.file("log.txt");
        std::string command = std::string("SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=x11 ") + c.env +
                              "flock -o -w 300 /tmp/lumi-xvfb-run.lock timeout 90 xvfb-run -a -s '-screen 0 "
                              "1280x1024x24' timeout -s TERM 8 '" +
                              game.string() + "' > /dev/null 2> '" + log + "'";
        int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << command;
        // 8 s: on a busy machine the window and its log line can take several seconds to come.
        EXPECT_EQ(WEXITSTATUS(status), 124) << "the game stopped by itself before 8 s: " << command;
        std::ifstream in(log);
        std::stringstream text;
        text << in.rdbuf();
        const std::string err = text.str();
        EXPECT_NE(err.find("application: window 1152 x 864"), std::string::npos) << err;
        EXPECT_NE(err.find(c.renderer), std::string::npos) << err;
        int warnings = 0;
        for (size_t at = err.find("software renderer instead"); at != std::string::npos;
             at = err.find("software renderer instead", at + 1))
            ++warnings;
        EXPECT_EQ(warnings, c.warnings) << err;
    }
}

}  // namespace
