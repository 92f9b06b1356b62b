#pragma once
// Input as the game reads it: keys, joystick buttons, the mouse, touches and the
// accelerometer, plus the device axes ("Horizontal", "Vertical", "Jump") that the keyboard
// and gamepads feed on the desktop.
//
// Everything changes only at frame step 1 (InputSystem::pollInput): events that arrive
// between frames are applied then, so a key that goes down is "down" for exactly one frame.
//
// Screen positions are pixels of the drawable, from the lower-left corner, y up.
// On the desktop the left mouse button is touch 0. Pointer events also reach the user
// interface (UiSystem: the mouse as pointer -1, touches by their finger id); touches on a
// widget still show here, and the game asks UiSystem::isPointerOverGameObject when it
// must not react to them.
//
// Key names: "a".."z", "0".."9", "space", "return", "escape", "tab", "backspace",
// "left", "right", "up", "down", "left shift", "right shift", "left ctrl", "right ctrl",
// "left alt", "right alt", "f1".."f12". Joystick buttons: "joystick button N" (any pad)
// and "joystick P button N" (pad P from 1), with the common pad layout: 0 south (A),
// 1 east (B), 2 west (X), 3 north (Y), 4 left shoulder, 5 right shoulder, 6 back, 7 start,
// 8 left stick, 9 right stick, 10 guide, 11..14 d-pad up, down, left, right.
#include "platform/math/Math.h"

#include <string>
#include <string_view>

namespace lj {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;
    Vector2 deltaPosition;  // since the last frame
    float deltaTime = 0.f;  // seconds since the touch last changed
    TouchPhase phase = TouchPhase::Began;
    int tapCount = 1;
};

class Input {
public:
    static bool GetKey(std::string_view name);
    static bool GetKeyDown(std::string_view name);
    static bool GetKeyUp(std::string_view name);
    static bool anyKey();
    static bool anyKeyDown();

    // Buttons 0 left, 1 right, 2 middle.
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static Vector2 mousePosition();

    static int touchCount();
    // The touch at `index` (0..touchCount()-1); out of range gives an empty touch and a warning.
    static Touch GetTouch(int index);

    // In units of gravity, in the device's axes (a phone lying face up reads (0, 0, -1));
    // zero where the device has no accelerometer.
    static Vector3 acceleration();

    // Device axes: "Horizontal" (arrows, A/D, left stick), "Vertical" (arrows, W/S, left
    // stick, right trigger forward and left trigger back), "Jump" (space, pad button 0),
    // "Mouse X"/"Mouse Y" (pointer motion). GetAxis eases keyboard values in and out;
    // GetAxisRaw does not. Unknown names read 0.
    static float GetAxis(std::string_view name);
    static float GetAxisRaw(std::string_view name);
    static bool GetButton(std::string_view name);
    static bool GetButtonDown(std::string_view name);
    static bool GetButtonUp(std::string_view name);
    // True for the names GetAxis knows.
    static bool IsDeviceAxis(std::string_view name);
};

}  // namespace lj
