#include "common/Keuangan.h"

#include "common/Keys.h"
#include "platform/core/Engine.h"
#include "platform/core/NumberFormat.h"
#include "platform/store/PersistentStore.h"

#include <algorithm>
#include <cstdint>
#include <limits>

using lj::PersistentStore;

namespace {

int saturate(std::int64_t v) {
    return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

const bool kResetHooked = [] {
    lj::Engine::addResetHook([] {
        Keuangan::currency = 0;
        Keuangan::startingCurrency = 1000;
    });
    return true;
}();

}  // namespace

void Keuangan::LoadCurrency() {
    if (!PersistentStore::HasKey(Keys::Currency)) {
        ClearData();
        return;
    }
    currency = PersistentStore::GetInt(Keys::Currency, currency);
}

void Keuangan::SaveCurrency() { PersistentStore::SetInt(Keys::Currency, currency); }

void Keuangan::AddCurrency(int amount) {
    currency = saturate(std::int64_t{PersistentStore::GetInt(Keys::Currency, currency)} + amount);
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
