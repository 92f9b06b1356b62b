/*
 * Recolours the buttons every frame from the stored values. Ints are compared as decimal text, so
 * a stored 2 matches "2" but not "02".
 */
#include "menu/ChoiceMarks.h"

#include "platform/store/PersistentStore.h"

bool ChoiceMarks::isChosen(const Mark& m) {
    using lj::PersistentStore;
    if (!PersistentStore::HasKey(m.key)) return m.byDefault;
    if (m.number) return std::to_string(PersistentStore::GetInt(m.key, 0)) == m.value;
    return PersistentStore::GetString(m.key) == m.value;
}

void ChoiceMarks::Update() {
    for (const Mark& m : marks)
        if (lj::Image* i = m.button.get()) i->color = isChosen(m) ? chosen : other;
}
