#include "menu/HomeTexts.h"

#include "common/Cities.h"
#include "common/Keys.h"
#include "platform/store/PersistentStore.h"

void HomeTexts::Update() {
    using lj::PersistentStore;
    if (lj::Text* t = rute.get())
        t->text = PersistentStore::GetString(Keys::KotaAsal, Cities::defaultOrigin()) + "  >  " +
                  PersistentStore::GetString(Keys::KotaTujuan, Cities::defaultDestination());
    if (lj::Text* t = bus.get()) {
        // The stored id may name a bus this catalogue no longer has: show nothing then.
        const int id = PersistentStore::GetInt(Keys::CarID, 0);
        t->text = id >= 0 && id < static_cast<int>(names.size()) ? names[static_cast<size_t>(id)] : std::string();
    }
    if (lj::Text* t = iklan.get())
        t->text = PersistentStore::GetInt(Keys::Iklan, 1) != 0 ? "IKLAN: TAMPIL" : "IKLAN: MATI";
}
