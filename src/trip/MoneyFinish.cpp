#include "trip/MoneyFinish.h"

#include "common/Cities.h"
#include "common/Keuangan.h"
#include "common/Keys.h"
#include "platform/store/PersistentStore.h"

#include <string>

std::optional<int> MoneyFinish::Fare(std::string_view origin, std::string_view destination) {
    return Cities::fare(origin, destination);
}

void MoneyFinish::Start() {
    const std::string asal = lj::PersistentStore::GetString(Keys::KotaAsal);
    const std::string tujuan = lj::PersistentStore::GetString(Keys::KotaTujuan);
    const std::optional<int> fare = Fare(asal, tujuan);
    if (!fare) return;
    Keuangan::AddCurrency(*fare);
    // The trip's pay goes to the disk now, off the frame, not with the next second's flush.
    lj::PersistentStore::SaveSoon();
    if (lj::Text* t = Money.get()) t->text = std::to_string(*fare);
}
