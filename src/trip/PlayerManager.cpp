/*
 * Uses the stored number as an index into the six slots, so their order in the array decides which
 * vehicle wakes.
 */
#include "trip/PlayerManager.h"

#include "common/Keys.h"
#include "platform/store/PersistentStore.h"

void PlayerManager::Awake() {
    const lj::Ref<lj::GameObject>* slots[] = {&Player1, &Player2, &Player3, &Player4, &Player5, &Player6};
    int id = lj::PersistentStore::GetInt(Keys::CarID);
    if (id < 0 || id > 5) return;
    if (lj::GameObject* g = slots[id]->get()) g->SetActive(true);
}
