/*
 * Writes the product name in capitals into three title texts, then applies the stored frame
 * choice.
 */
#include "media/TemplateManager.h"

#include "common/Keys.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/store/PersistentStore.h"

#include <cctype>

void TemplateManager::Start() {
    std::string title = lj::Application::productName();
    // The cast to unsigned char is needed because toupper is undefined for negative values.
    for (char& c : title) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (lj::Ref<lj::Text>* t : {&DataJudul1, &DataJudul2, &DataJudul3})
        if (lj::Text* p = t->get()) p->text = title;
    Apply(lj::PersistentStore::GetInt(Keys::Template, 0));
}

// 0 hides all three frames; 2 activates frames[1], Template2; values outside 0 to 3 change
// nothing.
void TemplateManager::Apply(int value) {
    lj::Ref<lj::GameObject>* frames[] = {&Template1, &Template2, &Template3};
    if (value == 0) {
        for (auto* f : frames)
            if (lj::GameObject* g = f->get()) g->SetActive(false);
        return;
    }
    if (value < 1 || value > 3) return;
    if (lj::GameObject* g = frames[value - 1]->get()) g->SetActive(true);
}
