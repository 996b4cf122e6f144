// The exit request and the password check, run twice by password.sh: as Wine reports itself (the NT platform)
// and with the Windows 98 setting, with the test double of the password component beside the program or not.
#include "win32/Registry.h"
#include "win32/ScreensaverExit.h"
#include "foundation/Clock.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace kw::wv {
namespace {

bool onNt() {
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof version;
    GetVersionExA(&version);
    return version.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

bool haveDouble() { return GetFileAttributesA("PASSWORD.CPL") != INVALID_FILE_ATTRIBUTES; }

int calls() {
    char text[32] = "0";
    GetEnvironmentVariableA("ZT_PASSWORD_CALLS", text, sizeof text);
    return std::atoi(text);
}

void answer(const char* value) { SetEnvironmentVariableA("ZT_PASSWORD_ANSWER", value); }

void usePassword(bool use) {
    ASSERT_TRUE(writeRegistryBool(HKEY_CURRENT_USER, String("Control Panel\\Desktop"),
                                  String("ScreenSaveUsePassword"), use));
}

HWND const window = reinterpret_cast<HWND>(0x1234);

class ExitRequest : public ::testing::Test {
protected:
    void SetUp() override { Clock::setTestTime(500000); }
    void TearDown() override { Clock::clearTestTime(); }
    bool winMainExit(HWND window) { return _exit.request(window); }
    bool verifyPassword(HWND window) { return _exit.verifyPassword(window); }
    kw::test::LogCapture log;
    // The run's mode and flag, as the program holds them; the guards live as long as the test's exit.
    RunMode mode = RunMode::Screensaver;
    bool quit = false;

private:
    ScreensaverExit _exit{mode, quit};
};

TEST_F(ExitRequest, OutsideTheScreensaverQuitsWithoutAnyCheck) {
    for (RunMode other : {RunMode::Configure, RunMode::Preview, RunMode::InstallArchive}) {
        quit = false;
        mode = other;
        EXPECT_TRUE(winMainExit(window));
        EXPECT_TRUE(quit);
    }
    EXPECT_EQ("", log.text());
}

// One sequence: the guard's limit is the run's. The first request comes on a machine up for more than 24.8
// days, whose tick count reads negative as a signed number.
TEST_F(ExitRequest, OnNtAnyRequestEndsAndTheGuardCountsAcrossTheSignedMaximumAndTheWrap) {
    if (!onNt()) GTEST_SKIP() << "the Windows 98 run";
    usePassword(true);
    struct Case {
        unsigned tick;
        bool ends;
    } cases[] = {
        {0x80000100u, true},             // the first request of the process is never ignored
        {0x80000100u + 1000u, false},    // the window's destruction right after it
        {0x80000100u + 1000001u, true},
        {0xFFFFFF00u, true},
        {0x00000100u, false},            // after the wrap, still within that request's guard
        {0xFFFFFF00u + 1000001u, true},
    };
    for (const Case& c : cases) {
        quit = false;
        Clock::setTestTime(c.tick);
        log.clear();
        EXPECT_EQ(c.ends, winMainExit(window)) << std::hex << c.tick;
        EXPECT_EQ(c.ends, quit);
        EXPECT_EQ(c.ends, log.contains("verifyPassword:: skipping on NT\n")) << log.text();
    }
}

TEST_F(ExitRequest, Windows9xWithoutAPasswordSetEndsAtOnce) {
    if (onNt() || !haveDouble()) GTEST_SKIP() << "needs Windows 98 and the password component";
    usePassword(false);
    int before = calls();
    EXPECT_TRUE(verifyPassword(window));
    EXPECT_EQ(before, calls());
}

// One sequence: the guards hold the run's state (a verified password is remembered for good).
TEST_F(ExitRequest, Windows9xCancelledDialogIgnoresInputFor750MsThenTheRightPasswordEnds) {
    if (onNt() || !haveDouble()) GTEST_SKIP() << "needs Windows 98 and the password component";
    usePassword(true);
    answer("0");
    const int first = calls();
    EXPECT_FALSE(winMainExit(window));
    EXPECT_EQ(first + 1, calls());
    EXPECT_FALSE(quit);

    // Input within 750 ms of the dialog's end (the click that dismissed it) is ignored: no second dialog.
    for (unsigned step : {700u, 49u}) {
        Clock::advanceTestTime(step);
        EXPECT_FALSE(winMainExit(window));
        EXPECT_EQ(first + 1, calls());
        EXPECT_FALSE(quit);
    }

    Clock::advanceTestTime(1);
    answer("1");
    EXPECT_TRUE(winMainExit(window));
    EXPECT_EQ(first + 2, calls());
    EXPECT_TRUE(quit);
    char handle[32] = "";
    GetEnvironmentVariableA("ZT_PASSWORD_WINDOW", handle, sizeof handle);
    EXPECT_STREQ("4660", handle); // the screensaver's window owns the dialog

    // The window's destruction during shutdown asks again: refused without a second dialog, for all of the
    // thousand seconds the shutdown is given after the verified exit.
    Clock::advanceTestTime(5000);
    EXPECT_FALSE(winMainExit(window));
    Clock::advanceTestTime(1000000 - 5000 - 1);
    EXPECT_FALSE(winMainExit(window));
    EXPECT_EQ(first + 2, calls());
    // The password is not asked for again either.
    EXPECT_TRUE(verifyPassword(window));
    EXPECT_EQ(first + 2, calls());
}

TEST_F(ExitRequest, Windows9xWithoutThePasswordComponentEnds) {
    if (onNt() || haveDouble()) GTEST_SKIP() << "needs Windows 98 without the password component";
    usePassword(true);
    EXPECT_TRUE(winMainExit(window));
    EXPECT_TRUE(log.contains("Couldn't verify password Can't load PASSWORD.CPL\n")) << log.text();
}

} // namespace
} // namespace kw::wv
