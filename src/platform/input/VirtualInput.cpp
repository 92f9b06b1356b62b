/*
 * Keeps named axes and buttons that code writes, and merges them with device input when they are
 * read. Axis writes show at once, while button presses and releases wait as pending flags until
 * the input poll applies them. The poll is hooked up on the first registration or axis read, and
 * it stamps the frame number that the down and up tests compare against. VirtualInput and
 * TouchControlRig hold separate sets, so one name can exist in both.
 */
#include "platform/input/VirtualInput.h"

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"

#include <algorithm>
#include <cmath>

namespace lj {

namespace {
// Frame of the latest poll, shared by the buttons of both sets; -1 before the first poll and after
// a reset.
long g_pollFrame = -1;

void pollAll() {
    g_pollFrame = Time::frameCount();
    VirtualInput::axes().poll(g_pollFrame);
    TouchControlRig::axes().poll(g_pollFrame);
}

// Both kits hook into the input poll and are emptied when the engine resets.
void hookOnce() {
    // The static's initializer runs once, so repeated calls add no second listener.
    static bool done = [] {
        InputSystem::instance().addPollListener(&pollAll);
        Engine::addResetHook([] {
            VirtualInput::axes().clear();
            TouchControlRig::axes().clear();
            g_pollFrame = -1;
        });
        return true;
    }();
    (void)done;
}

// Compares by size but keeps the sign: -1 and 0.6 give -1. On a tie `a` wins, which is the written
// value in read().
float larger(float a, float b) { return std::fabs(b) > std::fabs(a) ? b : a; }
}  // namespace

// A stored NaN would beat the device value in larger(), since comparisons with NaN are false;
// non-finite values therefore become 0.
void VirtualAxis::Update(float value) { value_ = std::isfinite(value) ? value : 0.f; }

long VirtualButton::pollFrame() { return g_pollFrame; }
void VirtualButton::Pressed() { pendingDown_ = true; }
void VirtualButton::Released() { pendingUp_ = true; }
// Down is handled before up, so a press and release between two polls still register: at frame 42
// both downFrame_ and upFrame_ become 42, while held_ ends false. A press while held changes
// nothing, so downFrame_ keeps the first press.
void VirtualButton::applyPending(long frame) {
    if (pendingDown_) {
        pendingDown_ = false;
        if (!held_) {
            held_ = true;
            downFrame_ = frame;
        }
    }
    if (pendingUp_) {
        pendingUp_ = false;
        if (held_) {
            held_ = false;
            upFrame_ = frame;
        }
    }
}

bool AxisSet::AxisExists(std::string_view n) const {
    return std::any_of(axes_.begin(), axes_.end(), [&](auto& a) { return a->name() == n; });
}
bool AxisSet::ButtonExists(std::string_view n) const {
    return std::any_of(buttons_.begin(), buttons_.end(), [&](auto& b) { return b->name() == n; });
}

bool AxisSet::RegisterVirtualAxis(const std::shared_ptr<VirtualAxis>& a) {
    hookOnce();
    if (!a) return false;
    if (AxisExists(a->name())) {
        Debug::LogError("There is already a virtual axis named {} registered.", a->name());
        return false;
    }
    axes_.push_back(a);
    return true;
}

bool AxisSet::RegisterVirtualButton(const std::shared_ptr<VirtualButton>& b) {
    hookOnce();
    if (!b) return false;
    if (ButtonExists(b->name())) {
        Debug::LogError("There is already a virtual button named {} registered.", b->name());
        return false;
    }
    buttons_.push_back(b);
    return true;
}

void AxisSet::UnRegisterVirtualAxis(std::string_view n) {
    axes_.erase(std::remove_if(axes_.begin(), axes_.end(), [&](auto& a) { return a->name() == n; }), axes_.end());
}
void AxisSet::UnRegisterVirtualButton(std::string_view n) {
    buttons_.erase(std::remove_if(buttons_.begin(), buttons_.end(), [&](auto& b) { return b->name() == n; }), buttons_.end());
}

std::shared_ptr<VirtualAxis> AxisSet::VirtualAxisReference(std::string_view n) const {
    for (auto& a : axes_)
        if (a->name() == n) return a;
    return nullptr;
}

// A name with no registered axis still reads the device, and a held virtual button of that name
// counts as 1. An axis whose matchWithInputManager is false shuts the device out: written 0.2 with
// a key at 1 reads 0.2.
float AxisSet::read(std::string_view n, bool raw) const {
    hookOnce();
    float written = 0.f;
    bool device = true;
    for (auto& a : axes_)
        if (a->name() == n) {
            written = a->GetValue();
            device = a->matchWithInputManager;
        }
    for (auto& b : buttons_)
        if (b->name() == n && b->GetButton()) written = larger(written, 1.f);
    if (!device || !Input::IsDeviceAxis(n)) return written;
    return larger(written, raw ? Input::GetAxisRaw(n) : Input::GetAxis(n));
}

float AxisSet::GetAxis(std::string_view n) const { return read(n, false); }
float AxisSet::GetAxisRaw(std::string_view n) const { return read(n, true); }

bool AxisSet::GetButton(std::string_view n) const {
    for (auto& b : buttons_)
        if (b->name() == n && b->GetButton()) return true;
    return Input::GetButton(n);
}
bool AxisSet::GetButtonDown(std::string_view n) const {
    for (auto& b : buttons_)
        if (b->name() == n && b->GetButtonDown()) return true;
    return Input::GetButtonDown(n);
}
bool AxisSet::GetButtonUp(std::string_view n) const {
    for (auto& b : buttons_)
        if (b->name() == n && b->GetButtonUp()) return true;
    return Input::GetButtonUp(n);
}

void AxisSet::SetAxis(std::string_view n, float v) {
    auto a = VirtualAxisReference(n);
    if (!a) {
        a = std::make_shared<VirtualAxis>(std::string(n));
        RegisterVirtualAxis(a);
    }
    a->Update(v);
}

void AxisSet::SetButtonDown(std::string_view n) {
    for (auto& b : buttons_)
        if (b->name() == n) {
            b->Pressed();
            return;
        }
    auto b = std::make_shared<VirtualButton>(std::string(n));
    RegisterVirtualButton(b);
    b->Pressed();
}

// Unlike SetButtonDown, this ignores a name that is not registered.
void AxisSet::SetButtonUp(std::string_view n) {
    for (auto& b : buttons_)
        if (b->name() == n) b->Released();
}

void AxisSet::poll(long frame) {
    for (auto& b : buttons_) b->applyPending(frame);
}

// An axis object that a control still holds stays alive after this, but the set does not read it
// until it is registered again.
void AxisSet::clear() {
    axes_.clear();
    buttons_.clear();
}

AxisSet& VirtualInput::axes() {
    static AxisSet s("virtual input");
    return s;
}

AxisSet& TouchControlRig::axes() {
    static AxisSet s("touch controls");
    return s;
}

}  // namespace lj
