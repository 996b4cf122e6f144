// The registry helpers and the settings against the real registry of the Wine prefix, under a key of the test's own.
#include "library/Library.h"
#include "win32/Registry.h"
#include "library/Settings.h"
#include "win32/Win32Services.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <shlwapi.h>

#include <string>

using namespace kw;
using namespace kw::wv;

namespace {

const char* const TestKey = "Software\\Orbenta\\ZintaroRegistryTest";

class RegistryTest : public ::testing::Test {
protected:
    // SHDeleteKeyA takes the subkeys along, which matters because one test creates a key two
    // levels below TestKey. The result goes unchecked since the key is normally absent here.
    void SetUp() override { SHDeleteKeyA(HKEY_CURRENT_USER, TestKey); }
    void TearDown() override { SHDeleteKeyA(HKEY_CURRENT_USER, TestKey); }

    // Stores a value behind the helpers' back, as another program (or an older version) would.
    static void store(const char* name, DWORD type, const void* bytes, DWORD size) {
        HKEY key;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, TestKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(bytes), size), ERROR_SUCCESS);
        RegCloseKey(key);
    }

    // The stored type and bytes of a value.
    static bool query(const char* name, DWORD& type, std::string& bytes, const char* keyName = TestKey) {
        HKEY key;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, keyName, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
            return false;
        }
        // Must hold the largest value a test reads back, 4096 bytes for the 4095-character string
        // with its NUL; a value over 8192 bytes makes the query fail and return false.
        char buffer[8192];
        DWORD size = sizeof buffer;
        bool ok = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) == ERROR_SUCCESS;
        RegCloseKey(key);
        if (ok) {
            // On success size holds the stored byte count, so zero bytes inside a DWORD and a
            // string's final NUL are kept.
            bytes.assign(buffer, size);
        }
        return ok;
    }
};

TEST_F(RegistryTest, AnyNonZeroNumberReadsAsTrueAndBoolsAreWrittenAsOneOrZero) {
    DWORD seven = 7;
    store("showHelp", REG_DWORD, &seven, sizeof seven);
    bool value = false;
    ASSERT_TRUE(readRegistryBool(HKEY_CURRENT_USER, String(TestKey), String("showHelp"), value));
    EXPECT_TRUE(value);

    // Writing false first replaces the 7 stored above, and true then replaces that 0, so each pass
    // shows a real change.
    for (bool written : {false, true}) {
        ASSERT_TRUE(writeRegistryBool(HKEY_CURRENT_USER, String(TestKey), String("showHelp"), written));
        DWORD type = 0;
        std::string bytes;
        ASSERT_TRUE(query("showHelp", type, bytes));
        EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
        // The explicit length 4 is needed because the literals contain NULs; the low byte of the
        // DWORD comes first.
        EXPECT_EQ(bytes, std::string(written ? "\1\0\0\0" : "\0\0\0\0", 4));
    }
}

TEST_F(RegistryTest, StringsUpTo4095CharactersReadAndLongerOnesDoNot) {
    const std::string fits(4095, 'x');
    const std::string tooLong(4096, 'y');
    ASSERT_TRUE(writeRegistryString(HKEY_CURRENT_USER, String(TestKey), String("fits"), String(fits.c_str())));
    // With the NUL this is 4097 bytes, one more than the longest string that reads.
    store("tooLong", REG_SZ, tooLong.c_str(), static_cast<DWORD>(tooLong.size() + 1));

    String out("unchanged");
    ASSERT_TRUE(readRegistryString(HKEY_CURRENT_USER, String(TestKey), String("fits"), out));
    EXPECT_EQ(std::string(out.getText()), fits);
    // Reset so that the check below shows the failed read left the string alone, instead of still
    // seeing the 4095 characters.
    out.setText("unchanged");
    EXPECT_FALSE(readRegistryString(HKEY_CURRENT_USER, String(TestKey), String("tooLong"), out));
    EXPECT_EQ(out, "unchanged");

    DWORD type = 0;
    std::string bytes;
    ASSERT_TRUE(query("fits", type, bytes));
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(bytes.size(), fits.size() + 1);
}

TEST_F(RegistryTest, MissingValueLeavesTheDefaultAndReadingCreatesTheKey) {
    const String key((std::string(TestKey) + "\\Instances\\inst0003").c_str());
    uint32_t number = 50;
    EXPECT_FALSE(readRegistryDword(HKEY_CURRENT_USER, key, String("frequency"), number));
    EXPECT_EQ(number, 50u);
    HKEY opened;
    // RegOpenKeyExA never creates a key, so its success proves that the failed read above made the
    // whole path.
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, key.getText(), 0, KEY_READ, &opened), ERROR_SUCCESS);
    RegCloseKey(opened);

    // A number above the signed maximum shows that the full 32 bits survive the round trip.
    ASSERT_TRUE(writeRegistryDword(HKEY_CURRENT_USER, key, String("frequency"), 0xfffffffeu));
    EXPECT_TRUE(readRegistryDword(HKEY_CURRENT_USER, key, String("frequency"), number));
    EXPECT_EQ(number, 0xfffffffeu);
}

TEST_F(RegistryTest, SavedSettingsAreDwordsUnderTheProgramsKey) {
    Library library;
    library.currentIndex = 2;
    library.customColors[3] = 0x00123456;
    Win32Services system;
    saveSettings(library, system);
    DWORD type = 0;
    std::string bytes;
    // Settings are saved under SettingsKey, so the query's default key is overridden.
    ASSERT_TRUE(query("color3", type, bytes, SettingsKey));
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    // 0x00123456 is stored low byte first as 56 34 12 00; the length keeps the final zero.
    EXPECT_EQ(bytes, std::string("\x56\x34\x12\0", 4));

    // A fresh object, so the values checked below can't be left over from the one that was saved.
    Library loaded;
    loadSettings(loaded, system);
    EXPECT_EQ(loaded.currentIndex, 2);
    EXPECT_EQ(loaded.customColors[3], 0x00123456u);
    // The fixture clears only TestKey, so this key is removed here, with everything under it.
    SHDeleteKeyA(HKEY_CURRENT_USER, SettingsKey);
}

} // namespace
