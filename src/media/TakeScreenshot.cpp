/*
 * A key press or the TakeAShot operation starts CaptureIt, which picks an unused file name, asks
 * for the capture and creates the `blink` prefab once the frame has ended. ScreenFlash fades its
 * group and then destroys its own object.
 */
#include "media/TakeScreenshot.h"

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/media/ScreenCapture.h"
#include "platform/services/UserFolders.h"

#include <filesystem>

namespace {
// Gives two digits: 7 becomes "07", 123 becomes "23", and a negative value "00".
std::string two(int v) {
    v = v < 0 ? 0 : v % 100;
    return std::string{static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
}
}  // namespace

// std::tm counts months from 0 and years from 1900, so month 2 and year 124 give "03-2024".
std::string TakeScreenshot::FileNameFor(const std::tm& t) {
    return "Screenshot" + two(t.tm_mday) + "-" + two(t.tm_mon + 1) + "-" + std::to_string(t.tm_year + 1900) + "-" +
           two(t.tm_hour) + "-" + two(t.tm_min) + "-" + two(t.tm_sec) + ".png";
}

void TakeScreenshot::Update() {
    if (lj::Input::GetKeyDown("f12")) TakeAShot();
}

void TakeScreenshot::TakeAShot() { startRoutine(CaptureIt()); }

lj::Routine TakeScreenshot::CaptureIt() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::string dir = folder.empty() ? lj::UserFolders::Pictures() : folder;
    std::string path = dir + "/" + FileNameFor(local);
    // Two captures in one second keep both.
    std::error_code ec;
    // "Screenshot" has 10 characters and the date and time 19, so position 29 is just before
    // ".png". The second file ends in "_2.png"; numbers stop at 999.
    for (int n = 2; std::filesystem::exists(path, ec) && n < 1000; ++n)
        path = dir + "/" + FileNameFor(local).insert(29, "_" + std::to_string(n));
    last_ = path;
    lj::ScreenCapture::CaptureScreenshot(path, 1, [](const std::string& written) {
        if (written.empty()) lj::Debug::LogWarning("Screenshot: the capture could not be written");
        else lj::Debug::Log("Screenshot: saved {}", written);
    });
    co_await lj::EndOfFrame{};
    // The flash comes after the capture, so it is not in the picture.
    if (blink.build) lj::Instantiate(blink, lj::Vector3{0.f, 0.f, 0.f}, lj::Quaternion::identity());
}

std::span<const lj::Operation> TakeScreenshot::operations() const {
    static constexpr lj::Operation ops[] = {lj::operation<&TakeScreenshot::TakeAShot>("TakeAShot")};
    return ops;
}

void ScreenFlash::Update() {
    age_ += lj::Time::unscaledDeltaTime();
    // At 0.175 of 0.35 seconds the alpha is 0.5.
    if (lj::CanvasGroup* g = group.get()) g->setAlpha(1.f - age_ / duration);
    if (age_ >= duration) lj::Destroy(&gameObject());
}
