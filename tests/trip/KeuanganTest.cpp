/*
 * Checks the player's balance as two values that must agree: the static one in memory and the
 * "Currency" entry in the persistent store. Each fixture test opens a store in a new temporary
 * directory, so its first load finds no balance and takes the reset path, which writes 1000. The
 * tests then load, add, deduct or clear and read both sides back, in places after closing and
 * reopening the store to see what was really saved. Display is checked under two cultures, and key
 * names are checked without a store.
 */
#include "common/Keuangan.h"
#include "common/Keys.h"
#include "platform/core/Core.h"
#include "platform/core/NumberFormat.h"
#include "platform/store/PersistentStore.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using lj::PersistentStore;
namespace fs = std::filesystem;

namespace {

class KeuanganTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The balance and its starting value are static and outlive a test. The reset puts them
        // back to 0 and 1000, so a starting value changed by one test does not reach the next.
        lj::Engine::instance().reset();
        const char* base = std::getenv("LJ_TEST_TMP");
        // An empty LJ_TEST_TMP counts as unset. mkdtemp replaces the six X characters in place, so
        // it needs this writable buffer, and the finished name is copied to dir afterwards.
        std::string tmpl = std::string(base && base[0] ? base : "/tmp") + "/lj-uang-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        ASSERT_TRUE(PersistentStore::Open(dir));
    }
    void TearDown() override {
        lj::Engine::instance().reset();
        // The error_code overload keeps a failed removal from throwing during teardown.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    void reopen() {
        PersistentStore::Close();
        ASSERT_TRUE(PersistentStore::Open(dir));
    }
    std::string dir;
};

TEST_F(KeuanganTest, AFreshStoreStartsAt1000AndSaysSo) {
    lj::LogCapture log;
    Keuangan::LoadCurrency();
    EXPECT_EQ(Keuangan::currency, 1000);
    EXPECT_EQ(PersistentStore::GetInt(Keys::Currency), 1000);
    EXPECT_EQ(log.count("Uang Di reset"), 1);
    // Every frame reloads the balance; only the first read resets.
    for (int frame = 0; frame < 3; ++frame) Keuangan::LoadCurrency();
    EXPECT_EQ(log.count("Uang Di reset"), 1);
    reopen();
    EXPECT_EQ(PersistentStore::GetInt(Keys::Currency), 1000);
}

TEST_F(KeuanganTest, LosingOnlyTheBalanceClearsEveryOtherKey) {
    Keuangan::LoadCurrency();
    PersistentStore::SetString(Keys::KotaAsal, "Solo");
    PersistentStore::SetInt(Keys::Car(0), 3);
    PersistentStore::SetInt(Keys::Car(4), 3);
    PersistentStore::SetInt(Keys::FirstRun, 3);
    PersistentStore::SetInt(Keys::Hora, 17);
    PersistentStore::SetString(Keys::Gambar(2), "/home/pemain/bus.png");
    PersistentStore::SetString(Keys::Setir, "Tilt");
    // Puts the other keys through a save and reload first, so the wipe has to remove entries that
    // came from disk.
    reopen();

    PersistentStore::DeleteKey(Keys::Currency);
    // The first load logged a reset of its own; capturing from here counts the second one alone.
    lj::LogCapture log;
    Keuangan::LoadCurrency();
    EXPECT_EQ(log.count("Uang Di reset"), 1);
    EXPECT_EQ(PersistentStore::keys(), (std::vector<std::string>{"Currency"}));
    reopen();
    EXPECT_EQ(PersistentStore::keys(), (std::vector<std::string>{"Currency"}));
    EXPECT_EQ(PersistentStore::GetInt(Keys::Currency), 1000);
}

TEST_F(KeuanganTest, AddingGoesOnTheStoredBalanceAndShowsGrouped) {
    Keuangan::LoadCurrency();
    Keuangan::AddCurrency(300);
    EXPECT_EQ(Keuangan::currency, 1300);
    EXPECT_EQ(PersistentStore::GetInt(Keys::Currency), 1300);
    lj::NumberFormat::setCulture("en-US");
    EXPECT_EQ(Keuangan::formatted(Keuangan::currency), "1,300");
    lj::NumberFormat::setCulture("id-ID");
    EXPECT_EQ(Keuangan::formatted(Keuangan::currency), "1.300");
}

// Adding reads the store; deducting starts from memory. Both leave the two equal.
TEST_F(KeuanganTest, AddReadsTheStoreDeductReadsMemory) {
    struct Case {
        const char* name;
        bool stored;  // whether "Currency" is present
        int storedValue, inMemory;
        bool add;
        int amount;
        int expected;
    };
    // Expected values are clamped to the int range. INT_MAX - 10 plus 100 stops at INT_MAX.
    // Deducting INT_MIN from 0 would give 2147483648, one more than an int holds, so it stops at
    // INT_MAX too.
    const Case cases[] = {
        {"add to stored", true, 5000, 1000, true, 5, 5005},
        {"add with no stored value uses memory", false, 0, 700, true, 500, 1200},
        {"deduct from memory", true, 400, 1000, false, 200, 800},
        {"deduct below zero", true, 100, 100, false, 200, -100},
        {"add saturates high", true, INT_MAX - 10, 0, true, 100, INT_MAX},
        {"add saturates low", true, -5, 0, true, INT_MIN, INT_MIN},
        {"deduct saturates low", true, 0, INT_MIN + 5, false, 10, INT_MIN},
        {"deduct of the lowest amount saturates high", true, 0, 0, false, INT_MIN, INT_MAX},
        {"deduct of a negative amount adds", true, 0, INT_MAX - 1, false, -7, INT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the balance left by the previous row, which the row without a stored value
        // depends on.
        PersistentStore::DeleteAll();
        if (c.stored) PersistentStore::SetInt(Keys::Currency, c.storedValue);
        Keuangan::currency = c.inMemory;
        if (c.add) Keuangan::AddCurrency(c.amount);
        else Keuangan::DeductCurrency(c.amount);
        EXPECT_EQ(Keuangan::currency, c.expected);
        // The default 12345 appears in no row, so a missing key cannot pass for a correct balance.
        EXPECT_EQ(PersistentStore::GetInt(Keys::Currency, 12345), c.expected);
    }
}

TEST_F(KeuanganTest, ANegativeBalanceShowsWithALeadingMinus) {
    Keuangan::LoadCurrency();
    // 1000 - 2500 leaves -1500, long enough to need a group separator after the minus.
    Keuangan::DeductCurrency(2500);
    lj::NumberFormat::setCulture("en-US");
    EXPECT_EQ(Keuangan::formatted(Keuangan::currency), "-1,500");
    lj::NumberFormat::setCulture("id-ID");
    EXPECT_EQ(Keuangan::formatted(Keuangan::currency), "-1.500");
}

TEST_F(KeuanganTest, ClearDataStartsAgainAtTheStartingBalance) {
    Keuangan::LoadCurrency();
    Keuangan::AddCurrency(4000);
    PersistentStore::SetInt(Keys::Car(1), 3);
    // A value other than 1000 shows that the reset reads this field instead of a fixed number.
    Keuangan::startingCurrency = 250;
    lj::LogCapture log;
    Keuangan::ClearData();
    EXPECT_EQ(Keuangan::currency, 250);
    EXPECT_EQ(PersistentStore::keys(), (std::vector<std::string>{"Currency"}));
    EXPECT_EQ(PersistentStore::GetInt(Keys::Currency), 250);
    EXPECT_EQ(log.count("Uang Di reset"), 1);

    lj::Engine::instance().reset();
    EXPECT_EQ(Keuangan::currency, 0);
    EXPECT_EQ(Keuangan::startingCurrency, 1000);
}

TEST(KeysTest, PerVehicleKeysAreThePrefixAndThePlainDecimalIndex) {
    EXPECT_EQ(Keys::Car(0), "Car0");
    EXPECT_EQ(Keys::Car(12), "Car12");
    EXPECT_EQ(Keys::Gambar(3), "Gambar3");
    // Every name of the table is distinct.
    for (size_t i = 0; i < std::size(Keys::all); ++i)
        for (size_t k = i + 1; k < std::size(Keys::all); ++k) EXPECT_NE(Keys::all[i].name, Keys::all[k].name);
}

}  // namespace
