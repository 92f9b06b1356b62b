#pragma once
// The money account: the player's one balance, kept under Keys::Currency. Every change
// of the balance goes through here; state and operations are class-wide.
//
// The arithmetic saturates at the limits of a 32-bit signed integer instead of
// wrapping, so no sum can overflow.
#include <string>

class Keuangan {
public:
    Keuangan() = delete;

    static inline int currency = 0;            // the balance in memory
    static inline int startingCurrency = 1000;  // the balance after a reset

    // Reads the stored balance; a missing balance resets the whole store. A balance
    // stored as another kind is read when it is a whole number in range (and written
    // back as an int); one that cannot be read counts as startingCurrency, with one
    // error line, and nothing else is touched.
    static void LoadCurrency();
    // The balance as stored now (an unreadable one counts as the starting balance), or the
    // one in memory when none is stored.
    static int StoredBalance();
    static void SaveCurrency();
    // Adds to the stored balance (the one in memory when none is stored), then saves.
    static void AddCurrency(int amount);
    // Subtracts from the balance in memory, then saves. Callers check the balance first.
    static void DeductCurrency(int amount);
    // Deletes every key of the store and starts again at startingCurrency.
    static void ClearData();

    // The balance as the displays show it: "1,300".
    static std::string formatted(int amount);
};
