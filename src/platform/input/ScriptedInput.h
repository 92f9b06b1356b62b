#pragma once
// Scripted input for tests and the scripted runner: the same events a player makes, fed
// through the same path, spread over frames where a gesture needs several.
//
// Every step takes effect at a frame's input poll: calls made between two frames act at
// the next one; a tap is down for one frame and up at the next; a drag moves once a frame.
#include "platform/math/Math.h"

#include <string_view>

namespace lj {

class ScriptedInput {
public:
    // Keys by name (Input.h). press holds the key until release; tap is down for one frame.
    static void pressKey(std::string_view name);
    static void releaseKey(std::string_view name);
    static void tapKey(std::string_view name);
    // Holds the key for `seconds` of game time from now, then lets go.
    static void holdKey(std::string_view name, float seconds);
    // Holds a device axis ("Horizontal", "Vertical", "Jump") at a value until cleared.
    static void setAxis(std::string_view name, float value);
    static void clearAxis(std::string_view name);
    // A scripted gamepad (pad from 1): buttons and axes as Input.h numbers them.
    static void pressPadButton(int pad, int button);
    static void releasePadButton(int pad, int button);
    static void setPadAxis(int pad, int axis, float value);
    // The pointer (touch 0 on the desktop, and the mouse's left button).
    static void pointerDown(const Vector2& pos);
    static void pointerMove(const Vector2& pos);
    static void pointerUp();
    static void tap(const Vector2& pos);
    // Down at `from`, `frames` moves to `to` (one per frame), then up.
    static void drag(const Vector2& from, const Vector2& to, int frames = 10);
    // A second finger, for pinches (finger from 1).
    static void fingerDown(int finger, const Vector2& pos);
    static void fingerMove(int finger, const Vector2& pos);
    static void fingerUp(int finger);
    static void setAcceleration(const Vector3& a);
    // Lets go of everything and forgets pending steps.
    static void releaseAll();
    // Steps waiting for later frames.
    static int pendingFrames();
};

}  // namespace lj
