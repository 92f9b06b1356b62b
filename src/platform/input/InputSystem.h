#pragma once
// The input backend: the display (SDL events) and scripted input feed events in; the
// engine applies them at frame step 1.
#include "platform/core/Engine.h"
#include "platform/input/Input.h"

#include <string>
#include <vector>

namespace lj {

class InputSystem : public EngineSystem {
public:
    // The one input system; created and added to the engine on first use.
    static InputSystem& instance();

    // Events, applied at the next poll in the order given.
    void keyDown(std::string_view name);
    void keyUp(std::string_view name);
    void mouseButton(int button, bool down, const Vector2& pos);
    void mouseMove(const Vector2& pos);
    // Wheel notches (away from the player positive).
    void mouseWheel(float notches);
    void touchDown(long long device, long long finger, const Vector2& pos);
    void touchMove(long long device, long long finger, const Vector2& pos);
    void touchUp(long long device, long long finger, const Vector2& pos);
    // pad from 1; button in the layout of Input.h.
    void padButton(int pad, int button, bool down);
    // axis 0 left x, 1 left y (up positive), 2 right x, 3 right y, 4 left trigger, 5 right trigger.
    void padAxis(int pad, int axis, float value);
    void padRemoved(int pad);
    void setAcceleration(const Vector3& a);
    // A value that a script holds on a device axis until cleared (NaN clears it).
    void setScriptedAxis(std::string_view name, float value);
    // Lets go of everything (focus lost, pause).
    void releaseAll();

    void pollInput() override;
    void onReset() override;

    // Runs once per poll after the device state is updated (the virtual axes use it).
    void addPollListener(void (*fn)()) { listeners_.push_back(fn); }

private:
    InputSystem() = default;
    std::vector<void (*)()> listeners_;
};

}  // namespace lj
