#include "trip/MoneyFinish.h"

#include "platform/store/PersistentStore.h"
#include "trip/Keuangan.h"
#include "trip/Keys.h"

#include <array>
#include <string>

namespace {

constexpr std::array<std::string_view, 8> kCities = {"Jakarta", "Bandung", "Semarang", "Solo",
                                                     "Yogyakarta", "Surabaya", "Malang", "Banyuwangi"};

// Origin in rows, destination in columns, in the order above; 0 on the diagonal. The
// table is not symmetric: the long way back from Banyuwangi pays more.
constexpr int kFares[8][8] = {
    {0, 300, 400, 400, 400, 600, 600, 700},
    {300, 0, 300, 300, 300, 500, 500, 600},
    {400, 300, 0, 200, 200, 400, 500, 600},
    {400, 300, 200, 0, 200, 400, 400, 600},
    {400, 300, 200, 200, 0, 400, 500, 600},
    {600, 500, 400, 400, 400, 0, 200, 300},
    {600, 500, 400, 400, 400, 200, 0, 300},
    {1200, 600, 400, 400, 400, 300, 300, 0},
};

int cityIndex(std::string_view name) {
    for (size_t i = 0; i < kCities.size(); ++i)
        if (kCities[i] == name) return static_cast<int>(i);
    return -1;
}

}  // namespace

std::optional<int> MoneyFinish::Fare(std::string_view origin, std::string_view destination) {
    const int a = cityIndex(origin), b = cityIndex(destination);
    if (a < 0 || b < 0 || a == b) return std::nullopt;
    return kFares[a][b];
}

void MoneyFinish::Start() {
    const std::string asal = lj::PersistentStore::GetString(Keys::KotaAsal);
    const std::string tujuan = lj::PersistentStore::GetString(Keys::KotaTujuan);
    const std::optional<int> fare = Fare(asal, tujuan);
    if (!fare) return;
    Keuangan::AddCurrency(*fare);
    if (lj::Text* t = Money.get()) t->text = std::to_string(*fare);
}
