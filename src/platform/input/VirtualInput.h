#pragma once
// The virtual-axis kit: named axes and buttons that on-screen controls (or the game itself)
// write, read back by name. On the desktop every read also takes the keyboard and gamepad
// (the device axes of Input), so a player can drive without a touch screen: an axis reads
// whichever of the written value and the device value is larger in size.
//
// VirtualInput holds the kit's axes ("Horizontal", "Vertical", "Jump"); TouchControlRig is
// the touch-control rig's own set, read separately ("Horizontal" for steering).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lj {

class VirtualAxis {
public:
    // `matchWithInputManager`: the axis stands for the device axis of the same name, so
    // reads take the keyboard and gamepad too.
    explicit VirtualAxis(std::string name, bool matchWithInputManager = true)
        : matchWithInputManager(matchWithInputManager), name_(std::move(name)) {}
    const std::string& name() const { return name_; }
    bool matchWithInputManager;
    void Update(float value);
    float GetValue() const { return value_; }

private:
    std::string name_;
    float value_ = 0.f;
};

class VirtualButton {
public:
    explicit VirtualButton(std::string name, bool matchWithInputManager = true)
        : matchWithInputManager(matchWithInputManager), name_(std::move(name)) {}
    const std::string& name() const { return name_; }
    bool matchWithInputManager;
    // Presses and releases take effect at the next input poll.
    void Pressed();
    void Released();
    bool GetButton() const { return held_; }
    bool GetButtonDown() const { return downFrame_ >= 0 && downFrame_ == pollFrame(); }
    bool GetButtonUp() const { return upFrame_ >= 0 && upFrame_ == pollFrame(); }

    void applyPending(long frame);  // the kit's poll

private:
    static long pollFrame();
    std::string name_;
    bool held_ = false, pendingDown_ = false, pendingUp_ = false;
    long downFrame_ = -1, upFrame_ = -1;
};

// One set of named axes and buttons.
class AxisSet {
public:
    explicit AxisSet(std::string label) : label_(std::move(label)) {}
    bool AxisExists(std::string_view name) const;
    bool ButtonExists(std::string_view name) const;
    // Registers an axis; a second axis of the same name is refused with an error line.
    bool RegisterVirtualAxis(const std::shared_ptr<VirtualAxis>& axis);
    bool RegisterVirtualButton(const std::shared_ptr<VirtualButton>& button);
    void UnRegisterVirtualAxis(std::string_view name);
    void UnRegisterVirtualButton(std::string_view name);
    std::shared_ptr<VirtualAxis> VirtualAxisReference(std::string_view name) const;

    // The written value combined with the device axis of the same name.
    float GetAxis(std::string_view name) const;
    float GetAxisRaw(std::string_view name) const;
    bool GetButton(std::string_view name) const;
    bool GetButtonDown(std::string_view name) const;
    bool GetButtonUp(std::string_view name) const;

    // For on-screen controls: writes an axis, registering it first if needed.
    void SetAxis(std::string_view name, float value);
    void SetAxisZero(std::string_view name) { SetAxis(name, 0.f); }
    void SetButtonDown(std::string_view name);
    void SetButtonUp(std::string_view name);

    void poll(long frame);
    void clear();

private:
    float read(std::string_view name, bool raw) const;
    std::string label_;
    std::vector<std::shared_ptr<VirtualAxis>> axes_;
    std::vector<std::shared_ptr<VirtualButton>> buttons_;
};

// The virtual-axis kit.
class VirtualInput {
public:
    static AxisSet& axes();
    static bool AxisExists(std::string_view n) { return axes().AxisExists(n); }
    static bool RegisterVirtualAxis(const std::shared_ptr<VirtualAxis>& a) { return axes().RegisterVirtualAxis(a); }
    static bool RegisterVirtualButton(const std::shared_ptr<VirtualButton>& b) { return axes().RegisterVirtualButton(b); }
    static void UnRegisterVirtualAxis(std::string_view n) { axes().UnRegisterVirtualAxis(n); }
    static void UnRegisterVirtualButton(std::string_view n) { axes().UnRegisterVirtualButton(n); }
    static float GetAxis(std::string_view n) { return axes().GetAxis(n); }
    static float GetAxisRaw(std::string_view n) { return axes().GetAxisRaw(n); }
    static bool GetButton(std::string_view n) { return axes().GetButton(n); }
    static bool GetButtonDown(std::string_view n) { return axes().GetButtonDown(n); }
    static bool GetButtonUp(std::string_view n) { return axes().GetButtonUp(n); }
    static void SetAxis(std::string_view n, float v) { axes().SetAxis(n, v); }
    static void SetButtonDown(std::string_view n) { axes().SetButtonDown(n); }
    static void SetButtonUp(std::string_view n) { axes().SetButtonUp(n); }
};

// The touch-control rig's axes.
class TouchControlRig {
public:
    static AxisSet& axes();
    static float GetAxis(std::string_view n) { return axes().GetAxis(n); }
    static void SetAxis(std::string_view n, float v) { axes().SetAxis(n, v); }
    static bool GetButtonDown(std::string_view n) { return axes().GetButtonDown(n); }
    static void SetButtonDown(std::string_view n) { axes().SetButtonDown(n); }
    static void SetButtonUp(std::string_view n) { axes().SetButtonUp(n); }
};

}  // namespace lj
