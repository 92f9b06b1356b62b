#include "common/Keuangan.h"

#include "common/Keys.h"
#include "platform/core/Engine.h"
#include "platform/core/NumberFormat.h"
#include "platform/store/PersistentStore.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

using lj::PersistentStore;

namespace {

int saturate(std::int64_t v) {
    return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

// The balance is read every frame; its error is worth one line, not sixty a second.
bool reportedUnreadable = false;

const bool kResetHooked = [] {
    lj::Engine::addResetHook([] {
        Keuangan::currency = 0;
        Keuangan::startingCurrency = 1000;
        reportedUnreadable = false;
    });
    return true;
}();

// The stored balance; nullopt when there is none. A balance that is there but cannot be
// read (a blob, text that is no number, infinity) counts as the starting balance: the
// rest of the store is the player's and stays.
std::optional<int> storedBalance() {
    const auto read = PersistentStore::ReadWholeNumber(Keys::Currency);
    switch (read.state) {
        case PersistentStore::WholeNumber::State::Absent: return std::nullopt;
        case PersistentStore::WholeNumber::State::Number:
            reportedUnreadable = false;
            // Written back as an int, so every other reader of the balance agrees.
            if (PersistentStore::kindOf(Keys::Currency) != lj::StoreKind::Int)
                PersistentStore::SetInt(Keys::Currency, read.value);
            return read.value;
        case PersistentStore::WholeNumber::State::Unreadable: break;
    }
    if (!reportedUnreadable)
        lj::Debug::LogError("Keuangan: the stored balance '{}' cannot be read ({}); counting it as {} and keeping "
                            "everything else",
                            Keys::Currency, read.problem, Keuangan::startingCurrency);
    reportedUnreadable = true;
    return Keuangan::startingCurrency;
}

}  // namespace

void Keuangan::LoadCurrency() {
    const std::optional<int> stored = storedBalance();
    if (!stored) {
        ClearData();
        return;
    }
    currency = *stored;
}

int Keuangan::StoredBalance() { return storedBalance().value_or(currency); }

void Keuangan::SaveCurrency() {
    PersistentStore::SetInt(Keys::Currency, currency);
    reportedUnreadable = false;  // what is stored now reads; a later bad value gets its own line
}

void Keuangan::AddCurrency(int amount) {
    currency = saturate(std::int64_t{storedBalance().value_or(currency)} + amount);
    SaveCurrency();
}

void Keuangan::DeductCurrency(int amount) {
    currency = saturate(std::int64_t{currency} - amount);
    SaveCurrency();
}

void Keuangan::ClearData() {
    PersistentStore::DeleteAll();
    currency = startingCurrency;
    SaveCurrency();
    lj::Debug::Log("Uang Di reset");
}

std::string Keuangan::formatted(int amount) { return lj::NumberFormat::N0(amount); }
