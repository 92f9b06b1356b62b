#pragma once
// Marks the settings' current choices: each button of a row shows whether the stored value
// is the one it writes, so the panel says what is chosen without a tap.
#include "platform/core/Component.h"
#include "platform/math/Math.h"
#include "platform/ui/Graphic.h"

#include <string>
#include <vector>

class ChoiceMarks : public lj::Behaviour {
public:
    struct Mark {
        lj::Ref<lj::Image> button;
        std::string key;       // the store key the row writes
        std::string value;     // what this button writes (an int key: its decimal)
        bool number = false;   // the key holds an int
        bool byDefault = false;  // this choice holds while the key is absent
    };
    std::vector<Mark> marks;
    lj::Color chosen{0.95f, 0.7f, 0.15f, 1.f};
    lj::Color other{0.16f, 0.42f, 0.78f, 1.f};

    // Whether `m` is the stored choice now.
    static bool isChosen(const Mark& m);

    unsigned callbacks() const override { return kUpdate; }
    void Update() override;
};
