#include "vehicle/PapanTrayek.h"

#include "common/Cities.h"
#include "common/Keys.h"

std::string PapanTrayek::RouteText() {
    auto city = [](std::string_view key, std::string_view fallback) {
        const std::string stored = lj::PersistentStore::GetString(key, fallback);
        return Cities::find(stored) ? stored : std::string(fallback);
    };
    return city(Keys::KotaAsal, Cities::defaultOrigin()) + " - " + city(Keys::KotaTujuan, Cities::defaultDestination());
}

void PapanTrayek::Start() {
    if (lj::TextMesh* t = text.get()) t->text = RouteText();
}
