/*
 * Tests the script language in two layers: the parser alone, then whole scripts run against a
 * small canvas with a real button and label. The fixture gives the runner hooks for input, store
 * values and pictures, so the results show up as recorded calls, a press counter and two text
 * streams. Running a script advances engine frames, so several tests read the frame counter before
 * and after to pin down how long a command lasts. Hooks are copied or referenced when a runner is
 * built, so a test changes them before it calls run.
 */
#include "app/ScriptRunner.h"
#include "platform/store/PersistentStore.h"
#include "platform/ui/Ui.h"
#include "support/Support.h"

#include <fstream>
#include <sstream>
#include <vector>

#include <sys/stat.h>

namespace lj::test {
namespace {

using app::ParseScript;
using app::ScriptCommand;
using K = ScriptCommand::Kind;

// One line of each kind listed below, mixed with what real files contain: a comment, a blank line,
// stray spaces, a carriage return and a last line without a newline.
TEST(ScriptParse, ReadsEveryCommand) {
    std::vector<ScriptCommand> cmds;
    std::string error;
    ASSERT_TRUE(ParseScript("# a replay\n"
                            "\n"
                            "wait 2.5\n"
                            "  tap Tombol Play  \r\n"
                            "hold Left Shift 1.5\n"
                            "axis Vertical -0.8\n"
                            "text Uang\n"
                            "store Currency\n"
                            "shot out/frame.PNG\n"
                            "quit",
                            cmds, error))
        << error;
    struct Want {
        K kind;
        int line;
        const char* name;
        double number;
    } want[] = {{K::Wait, 3, "", 2.5},       {K::Tap, 4, "Tombol Play", 0},   {K::Hold, 5, "Left Shift", 1.5},
                {K::Axis, 6, "Vertical", -0.8}, {K::Text, 7, "Uang", 0},       {K::Store, 8, "Currency", 0},
                {K::Shot, 9, "out/frame.PNG", 0}, {K::Quit, 10, "", 0}};
    // Stops the test on a wrong count, since the loop below indexes want by the size of cmds.
    ASSERT_EQ(cmds.size(), std::size(want));
    for (size_t i = 0; i < cmds.size(); ++i) {
        EXPECT_EQ(cmds[i].kind, want[i].kind) << i;
        EXPECT_EQ(cmds[i].line, want[i].line) << i;
        EXPECT_EQ(cmds[i].name, want[i].name) << i;
        EXPECT_DOUBLE_EQ(cmds[i].number, want[i].number) << i;
    }
}

TEST(ScriptParse, BadLinesNameTheirLine) {
    // A number has to be the whole word and in range: "2s", nan, a negative wait and 1e9 seconds
    // are all refused. Command words are case-sensitive, so "Wait" is unknown.
    struct Case {
        const char* script;
        const char* error;
    } cases[] = {
        {"wait 1\njump 3\n", "line 2: unknown command 'jump'"},
        {"wait\n", "line 1: wait needs"},
        {"wait -1\n", "line 1: wait needs"},
        {"wait 1e9\n", "line 1: wait needs"},
        {"wait nan\n", "line 1: wait needs"},
        {"wait 2s\n", "line 1: wait needs"},
        {"\n\ntap\n", "line 3: tap needs a name"},
        {"dismiss \n", "line 1: dismiss needs a name"},
        {"hold Space\n", "line 1: hold needs a key and a number"},
        {"axis Vertical fast\n", "line 1: axis needs"},
        {"shot frame.jpg\n", "line 1: shot needs a file name ending in .png"},
        {"quit now\n", "line 1: quit takes nothing"},
        {"Wait 1\n", "line 1: unknown command 'Wait'"},
    };
    for (const Case& c : cases) {
        std::vector<ScriptCommand> cmds;
        std::string error;
        EXPECT_FALSE(ParseScript(c.script, cmds, error)) << c.script;
        // Searching backwards from position 0 can match only at the start, so the table may hold
        // just the beginning of each message.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.script << " gave: " << error;
    }
}

// Stands in for the game's input and writes each call down as text, in order, so a test can
// compare whole strings.
class FakeInput : public app::ScriptInput {
public:
    void holdKey(const std::string& name, float seconds) override {
        // The frame number shows when the hold began, not when it ended. std::to_string prints six
        // decimals, so 1.5 seconds reads "1.500000".
        calls.push_back("hold " + name + " " + std::to_string(seconds) + " at frame " + std::to_string(Time::frameCount()));
    }
    void setAxis(const std::string& name, float value) override {
        calls.push_back("axis " + name + " " + std::to_string(value));
    }
    std::vector<std::string> calls;
};

// A menu with a button that counts its presses into a label.
class ScriptRunnerTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A fixed screen size gives the anchored widgets known pixel places before any tap looks
        // for them.
        UiSystem::instance().setScreenSize(1280, 720);
        GameObject& canvas = GameObject::Create("Canvas");
        canvas.AddComponent<Canvas>();
        GameObject& label = CreateWidget("Label", &canvas.transform());
        label.GetComponent<RectTransform>()->Anchor({0.5f, 1.f}, {400.f, 60.f});
        text = &label.AddComponent<Text>();
        text->text = "0";
        GameObject& b = CreateWidget("Tombol Play", &canvas.transform());
        b.GetComponent<RectTransform>()->Anchor({1.f, 0.f}, {200.f, 100.f}, {-20.f, 20.f});
        b.AddComponent<Image>();
        // The caption is stretched over the whole button, so a tap on the button's middle also
        // lies on the caption and must still count as a press. It is also the text that `text
        // Tombol Play` prints.
        GameObject& caption = CreateWidget("Caption", &b.transform());
        caption.GetComponent<RectTransform>()->Stretch();
        caption.AddComponent<Text>().text = "Main";
        // The count goes up before it is written, so the label shows "1" after the first press.
        b.AddComponent<Button>().onClick.AddListener([this] { text->text = std::to_string(++presses); });
        hooks.input = &input;
        // A fixed answer in place of the real store. The test of the default store has to clear
        // this hook first.
        hooks.storeValue = [](const std::string& k) { return k == "Currency" ? std::string("1000") : std::string(); };
        hooks.capture = [this](const std::string& f) {
            shots.push_back(f);
            return true;
        };
    }
    // Each call builds a new runner and so picks up hooks the test has just changed. The two
    // streams are shared and keep growing until a test empties them.
    int run(const std::string& script) {
        app::ScriptRunner r(hooks, out, err);
        return r.run(script);
    }
    Text* text = nullptr;
    int presses = 0;
    FakeInput input;
    std::vector<std::string> shots;
    app::ScriptHooks hooks;
    std::ostringstream out, err;
};

// Two taps in a row must count as two presses, not one long one: the label goes from 0 to 2.
TEST_F(ScriptRunnerTest, TapsWidgetsAndPrintsTheirTexts) {
    EXPECT_EQ(run("text Label\ntap Tombol Play\ntap Tombol Play\ntext Label\ntext Tombol Play\nstore Currency\n"), 0)
        << err.str();
    EXPECT_EQ(out.str(), "0\n2\nMain\n1000\n");
    EXPECT_EQ(presses, 2);
    EXPECT_EQ(err.str(), "");
}

// A button that acts while a finger stays on it (the driver's head turns): press and
// release hold it across the commands between them.
TEST_F(ScriptRunnerTest, PressKeepsAFingerOnAWidgetUntilItsRelease) {
    GameObject& look = CreateWidget("Tengok", &GameObject::Find("Canvas")->transform());
    look.GetComponent<RectTransform>()->Anchor({0.f, 0.f}, {100.f, 100.f}, {20.f, 20.f});
    look.AddComponent<Image>();
    std::vector<std::string> events;
    auto& t = look.AddComponent<EventTrigger>();
    t.AddListener(EventTriggerType::PointerDown, [&](PointerEventData&) { events.push_back("down " + std::to_string(Time::frameCount())); });
    t.AddListener(EventTriggerType::PointerUp, [&](PointerEventData&) { events.push_back("up " + std::to_string(Time::frameCount())); });
    const long f0 = Time::frameCount();
    ASSERT_EQ(run("press Tengok\ntap Tombol Play\nwait 0.5\nrelease Tengok\n"), 0) << err.str();
    ASSERT_EQ(events.size(), 2u);
    // The finger goes down before the first frame of the script has been counted.
    EXPECT_EQ(events[0], "down " + std::to_string(f0));
    // The press takes 1 frame, the tap 2 and the half-second wait 30, so the release comes 33
    // frames after the start.
    EXPECT_EQ(events[1], "up " + std::to_string(f0 + 1 + 2 + 30)) << "held through the tap and the wait";
    EXPECT_EQ(presses, 1) << "another finger taps meanwhile";

    struct Case {
        const char* script;
        const char* error;
    } cases[] = {
        {"release Tengok\n", "line 1: 'Tengok' was not pressed\n"},
        {"press Tengok\npress Tengok\n", "line 2: 'Tengok' is pressed already\n"},
        {"press Nowhere\n", "line 1: no active widget named 'Nowhere'\n"},
    };
    for (const Case& c : cases) {
        // The stream still holds the last case's message, and the comparison below is for the
        // whole text.
        err.str("");
        EXPECT_NE(run(c.script), 0) << c.script;
        EXPECT_EQ(err.str(), c.error);
    }
}

// A full-screen ad may or may not be up when a script comes to it: `dismiss` taps its
// close button when it shows and goes on when it does not, in the same two frames, so
// what follows keeps its timing either way.
TEST_F(ScriptRunnerTest, DismissTapsOnlyWhatIsShowing) {
    struct Case {
        bool showing;
        int presses;
    } cases[] = {{true, 1}, {false, 0}};
    for (const Case& c : cases) {
        GameObject::Find("Tombol Play")->SetActive(c.showing);
        presses = 0;
        text->text = "0";
        err.str("");
        out.str("");
        LogCapture log;
        const long f0 = Time::frameCount();
        EXPECT_EQ(run("dismiss Tombol Play\ntext Label\n"), 0) << err.str();
        EXPECT_EQ(presses, c.presses) << c.showing;
        // The frame count is the same in both cases, which is what keeps the later commands of a
        // script in step.
        EXPECT_EQ(Time::frameCount() - f0, 2) << c.showing;
        EXPECT_EQ(err.str(), "") << "a missing button is not an error";
        EXPECT_EQ(out.str(), c.showing ? "1\n" : "0\n") << "the script went on";
        EXPECT_EQ(log.contains("'Tombol Play' is not showing; going on"), !c.showing);
    }
}

TEST_F(ScriptRunnerTest, WaitAndHoldRunFramesOfGameTime) {
    long f0 = Time::frameCount();
    EXPECT_EQ(run("wait 2.5\naxis Vertical 0.8\nhold W 1.5\n"), 0) << err.str();
    // At 60 frames a second the wait takes 2.5 * 60 = 150 frames and the hold 1.5 * 60 = 90.
    // Setting an axis takes none, and the 240 frames make 4 seconds of game time.
    EXPECT_EQ(Time::frameCount() - f0, 150 + 90);
    EXPECT_NEAR(Time::time(), 4.0, 1e-3);
    ASSERT_EQ(input.calls.size(), 2u);
    EXPECT_EQ(input.calls[0], "axis Vertical 0.800000");
    // The hold reaches the input at the start of its own span, right after the 150 frames of the
    // wait.
    EXPECT_EQ(input.calls[1], "hold W 1.500000 at frame " + std::to_string(f0 + 150));
}

// A chunk's build that holds the game (its workers still busy) must not eat a script's
// frames: the tap still lands and the wait still lasts its game time.
TEST_F(ScriptRunnerTest, FramesALoadHoldsDoNotCountAsTheScriptsFrames) {
    // A static can be read in the lambda without a capture. That matters for a coroutine, whose
    // captures live in the lambda object and not in the coroutine's own frame.
    static int holds = 0;
    SceneManager::RegisterSceneSteps("Held", [](Scene&) -> BuildTask {
        co_yield 0.f;
        for (int i = 0; i < holds; ++i) co_yield BuildTask::HoldTheGame{0.3f};
    });
    // The run without held frames is the baseline; the one with twenty must give the same frame
    // count, time and output.
    for (int h : {0, 20}) {
        holds = h;
        presses = 0;
        text->text = "0";
        out.str("");
        auto op = SceneManager::LoadSceneAsync("Held", LoadSceneMode::Additive);
        const long f0 = Time::frameCount();
        const double t0 = Time::timeAsDouble();
        EXPECT_EQ(run("tap Tombol Play\nwait 0.5\ntext Label\n"), 0) << err.str();
        // Two frames for the tap and thirty for the wait, which is also the 32/60 of a second
        // checked next.
        EXPECT_EQ(Time::frameCount() - f0, 2 + 30) << h << " held frames";
        EXPECT_NEAR(Time::timeAsDouble() - t0, 32.0 / 60.0, 1e-6) << h;
        EXPECT_EQ(out.str(), "1\n") << h;
        EXPECT_TRUE(op->isDone()) << h;
        // The scene is unloaded and one more frame runs before the next pass loads the same name
        // again.
        SceneManager::UnloadSceneAsync("Held");
        Engine::instance().frame(1.f / 60.f);
    }
}

// The whole script is parsed before its first command runs, so a bad third line means no press and
// not a single frame.
TEST_F(ScriptRunnerTest, NothingRunsWhenALineIsBad) {
    EXPECT_NE(run("tap Tombol Play\nwait 1\nfly away\n"), 0);
    EXPECT_EQ(err.str(), "line 3: unknown command 'fly'\n");
    EXPECT_EQ(presses, 0);
    EXPECT_EQ(Time::frameCount(), 0);
}

TEST_F(ScriptRunnerTest, QuitStopsAndMissingThingsAreErrors) {
    // Quitting early is a success: the result is 0 and the second tap is not carried out.
    EXPECT_EQ(run("tap Tombol Play\nquit\ntap Tombol Play\n"), 0);
    EXPECT_EQ(presses, 1);

    struct Case {
        const char* script;
        const char* error;
    } cases[] = {
        {"wait 0\ntap Nowhere\n", "line 2: no active widget or visible object named 'Nowhere'\n"},
        {"text Canvas2\n", "line 1: no active widget named 'Canvas2'\n"},
    };
    for (const Case& c : cases) {
        err.str("");
        EXPECT_NE(run(c.script), 0);
        EXPECT_EQ(err.str(), c.error);
    }
    GameObject::Find("Tombol Play")->SetActive(false);
    err.str("");
    EXPECT_NE(run("tap Tombol Play\n"), 0) << "an inactive widget cannot be tapped";

}

TEST_F(ScriptRunnerTest, StorePrintsTheSaveStoreByDefault) {
    // With no hook set, the runner reads PersistentStore itself.
    hooks.storeValue = nullptr;
    PersistentStore::SetInt("Currency", 12500);
    PersistentStore::SetString("KotaAsal", "Semarang");
    PersistentStore::SetFloat("Volume", 0.25f);
    EXPECT_EQ(run("store Currency\nstore KotaAsal\nstore Volume\nstore CarID\n"), 0) << err.str();
    // Each value prints in the form of its own type, and a key that was not set prints "(absent)"
    // without failing the script.
    EXPECT_EQ(out.str(), "12500\nSemarang\n0.25\n(absent)\n");
}

TEST_F(ScriptRunnerTest, ReadsScriptFiles) {
    TempDir dir;
    std::string path = dir.str() + "/replay.txt";
    {
        // The inner block closes the stream, so the text is written out before the runner opens
        // the file.
        std::ofstream f(path);
        f << "# two presses\ntap Tombol Play\ntap Tombol Play\ntext Label\n";
    }
    app::ScriptRunner r(hooks, out, err);
    EXPECT_EQ(r.runFile(path), 0) << err.str();
    EXPECT_EQ(out.str(), "2\n");
    EXPECT_NE(r.runFile(dir.str() + "/missing.txt"), 0);
    EXPECT_NE(err.str().find("cannot read the script"), std::string::npos);
}

TEST(ScriptParse, AxisValuesAreClampedAndOverlongLinesRefused) {
    std::vector<ScriptCommand> cmds;
    std::string error;
    LogCapture log;
    // 1e308 is a valid finite number, so the line is accepted and the value brought back to the
    // range. Only the two out-of-range lines are logged, not the 0.5.
    ASSERT_TRUE(ParseScript("axis Vertical 1e308\naxis Horizontal -1e308\naxis Vertical 0.5\n", cmds, error)) << error;
    ASSERT_EQ(cmds.size(), 3u);
    EXPECT_EQ(cmds[0].number, 1.0);
    EXPECT_EQ(cmds[1].number, -1.0);
    EXPECT_EQ(cmds[2].number, 0.5);
    EXPECT_EQ(log.count("beyond -1..1"), 2);

    EXPECT_FALSE(ParseScript("wait 1\ntap " + std::string(app::kMaxScriptLine, 'x') + "\n", cmds, error));
    EXPECT_NE(error.find("line 2: longer than"), std::string::npos) << error;
}

TEST_F(ScriptRunnerTest, AStopRequestEndsALongWaitAtTheNextFrame) {
    long f0 = Time::frameCount();
    // The runner asks this while it waits. The start frame is captured by value, and the answer
    // turns true after three frames of a wait that would last a day.
    hooks.stopRequested = [f0] { return Time::frameCount() - f0 >= 3; };
    EXPECT_EQ(run("wait 86400\ntap Tombol Play\n"), 1);
    EXPECT_EQ(Time::frameCount() - f0, 3);
    EXPECT_EQ(presses, 0);
    EXPECT_NE(err.str().find("stopped by a signal at line 1"), std::string::npos) << err.str();
}

// A script named at a folder, a device or a pipe is refused with the reason, at once.
TEST_F(ScriptRunnerTest, ScriptFilesMustBeRegularFiles) {
    TempDir dir;
    const std::string fifo = dir.str() + "/pipe";
    // Opening a pipe for reading blocks until someone writes to it, and /dev/zero has no end. The
    // kind of file therefore has to be checked before reading, or this test would hang.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::pair<std::string, const char*> cases[] = {
        {dir.str(), "a folder, not a regular file"},
        {"/dev/zero", "a device, not a regular file"},
        {fifo, "a pipe, not a regular file"},
    };
    for (const auto& [path, why] : cases) {
        err.str("");
        app::ScriptRunner r(hooks, out, err);
        EXPECT_EQ(r.runFile(path), 1) << path;
        EXPECT_NE(err.str().find("cannot read the script '" + path + "': " + why), std::string::npos) << err.str();
    }
    EXPECT_EQ(Time::frameCount(), 0);
}

TEST_F(ScriptRunnerTest, ShotsGoToTheCaptureHook) {
    EXPECT_EQ(run("shot a.png\nshot b.png\n"), 0) << err.str();
    EXPECT_EQ(shots, (std::vector<std::string>{"a.png", "b.png"}));
    // A capture that reports failure must fail the script too.
    hooks.capture = [](const std::string&) { return false; };
    EXPECT_NE(run("shot c.png\n"), 0);
}

TEST_F(ScriptRunnerTest, WithoutAnInputSystemHoldsAreLogged) {
    // A missing input system is no error: the commands are logged and the script still returns 0.
    hooks.input = nullptr;
    LogCapture log;
    EXPECT_EQ(run("hold Space 0.5\naxis Horizontal -1\n"), 0);
    EXPECT_TRUE(log.contains("would hold 'Space'"));
    EXPECT_TRUE(log.contains("would set axis 'Horizontal'"));
}

}  // namespace
}  // namespace lj::test
