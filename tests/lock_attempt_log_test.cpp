/*
 * Checks what the lock panel writes to its attempt log, in what words and at what moment. User
 * actions are played on a headless panel and the logged events are compared as one ordered list,
 * so an extra event fails as surely as a missing one. Another test checks that the wording gives
 * away nothing of a password. The last one replaces the log with one that captures the desktop's
 * state during the write, which shows whether the lock or release was already in force.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "tests/panel_fixture.h"
#include "tests/test_names.h"

namespace kestavo::testing {
namespace {

using enum LockEvent;

// Holds letters, spaces and digits, so the wording test below has parts of different kinds to look
// for.
constexpr std::string_view kPassword = "correct horse 42";

// What a user does to the panel, one step at a time.
struct Step {
    enum Kind { Lock, Try, ExitChord, Escape } kind;
    std::string_view text = {};  // typed before Enter, for Lock and Try
};

// A try erases what a failed one left in the box, as a user must.
void perform(Panel& panel, const Step& step) {
    switch (step.kind) {
    // Types without emptying the box, so a Lock step belongs where the box is already empty: at
    // the start or after an unlock.
    case Step::Lock: panel.typeAndPressEnter(step.text); break;
    case Step::Try:
        while (!panel.form.Text1.Text().empty()) panel.display.pressKey(forms::vbKeyBack);
        panel.typeAndPressEnter(step.text);
        break;
    case Step::ExitChord:
        // On the keys icon Image1, with the left and right buttons held.
        panel.display.moveTo(panel.form.Picture1.Left() + 3300, panel.form.Picture1.Top() + 1400);
        // The order matters: a press reports the button that went down, while a move carries the
        // buttons held. The short move after both presses is what shows the icon the two together.
        panel.display.press(forms::vbLeftButton);
        panel.display.press(forms::vbRightButton);
        panel.display.moveTo(panel.form.Picture1.Left() + 3315, panel.form.Picture1.Top() + 1400);
        break;
    case Step::Escape: panel.display.pressKey(forms::vbKeyEscape); break;
    }
}

// The expected list is the entire record after the last step, so a step that should log nothing is
// tested by its absence.
struct RecordCase {
    const char* name;
    std::vector<Step> steps;
    std::vector<LockEvent> expected;
    friend void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }
};

class AttemptRecord : public ::testing::TestWithParam<RecordCase> {};

TEST_P(AttemptRecord, HoldsEachLockAttemptUnlockAndExitInOrder) {
    // A new panel for each case starts unlocked with an empty record.
    Panel panel;
    for (const Step& step : GetParam().steps) perform(panel, step);
    EXPECT_EQ(panel.attempts.events(), GetParam().expected);
}

// The first Enter locks with whatever was typed, even nothing, and a later one tries to unlock.
// "Correct horse 42" differs from the password in one capital and counts as wrong. The exit chord
// logs a different event depending on whether the panel is locked at that moment, so it is also
// tried after an unlock. Escape logs nothing in either state.
INSTANTIATE_TEST_SUITE_P(
    Steps, AttemptRecord,
    ::testing::Values(
        RecordCase{"a lock", {{Step::Lock, kPassword}}, {Locked}},
        RecordCase{"a wrong attempt", {{Step::Lock, kPassword}, {Step::Try, "wrong"}}, {Locked, WrongPassword}},
        RecordCase{"wrong attempts, then the password",
                   {{Step::Lock, kPassword}, {Step::Try, "x"}, {Step::Try, "Correct horse 42"}, {Step::Try, kPassword}},
                   {Locked, WrongPassword, WrongPassword, Unlocked}},
        RecordCase{"the empty password", {{Step::Lock, ""}, {Step::Try, ""}}, {Locked, Unlocked}},
        RecordCase{"a lock after an unlock",
                   {{Step::Lock, kPassword}, {Step::Try, kPassword}, {Step::Lock, "other"}},
                   {Locked, Unlocked, Locked}},
        RecordCase{"the exit chord while locked",
                   {{Step::Lock, kPassword}, {Step::Try, "wrong"}, {Step::ExitChord}},
                   {Locked, WrongPassword, EmergencyExitLocked}},
        RecordCase{"the exit chord unlocked", {{Step::ExitChord}}, {EmergencyExitUnlocked}},
        RecordCase{"the exit chord after an unlock",
                   {{Step::Lock, kPassword}, {Step::Try, kPassword}, {Step::ExitChord}},
                   {Locked, Unlocked, EmergencyExitUnlocked}},
        RecordCase{"a refused close is no attempt", {{Step::Lock, kPassword}, {Step::Escape}}, {Locked}},
        RecordCase{"closing unlocked is no event", {{Step::Escape}}, {}}),
    caseName<RecordCase>);

// The words every platform writes: none holds a number (the password's
// length could hide in one) or any part of a password.
TEST(AttemptRecordWords, SayWhatHappenedAndNothingOfThePassword) {
    // Pairs an event with its exact wording and with whether it is notable, which holds for a
    // wrong password and for an exit that released the lock.
    struct Row {
        LockEvent event;
        std::string_view words;
        bool notable;
    };
    const Row rows[] = {
        {Locked, "locked", false},
        {WrongPassword, "unlock refused: wrong password", true},
        {Unlocked, "unlocked with the password", false},
        {EmergencyExitLocked, "emergency exit: the lock was released without the password", true},
        {EmergencyExitUnlocked, "emergency exit while unlocked", false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(describe(row.event), row.words);
        EXPECT_EQ(isNotable(row.event), row.notable) << row.words;
        // The cast is needed because isdigit is undefined for negative values other than EOF, and
        // plain char may be signed.
        for (char c : row.words) EXPECT_FALSE(std::isdigit(static_cast<unsigned char>(c))) << row.words;
        // Slides a window of four characters over the password: 16 characters give 13 windows,
        // from "corr" to "e 42". Shorter windows would fail on ordinary words, as "or" is in both
        // "correct" and "password".
        for (std::size_t at = 0; at + 4 <= kPassword.size(); ++at) {
            EXPECT_EQ(row.words.find(kPassword.substr(at, 4)), std::string_view::npos) << row.words;
        }
    }
}

// What the desktop holds at the moment each event is written: the record
// comes after the lock or the release has taken effect, so a slow system
// log never holds up either.
class SnapshotLog : public AttemptLog {
public:
    // Keeps a reference, so the desktop must outlive this log.
    explicit SnapshotLog(const headless::RecordingDesktopServices& desktop) : desktop_(desktop) {}
    void write(LockEvent event) noexcept override {
        // There may be no clip, which is stored as a default rectangle. The values are copied
        // because the desktop goes on changing after the write, and a kept pointer would show a
        // later state.
        const ClipRect* clip = desktop_.currentClip();
        snapshots.push_back({event, desktop_.screenSaverRunning(), clip != nullptr ? *clip : ClipRect{}});
    }
    struct Snapshot {
        LockEvent event;
        bool screenSaverRunning;
        ClipRect clip;
    };
    std::vector<Snapshot> snapshots;

private:
    const headless::RecordingDesktopServices& desktop_;
};

TEST(AttemptRecordTiming, EachEventIsWrittenOnceItHasTakenEffect) {
    // The display is sized in form units, 15 to a pixel, while clip rectangles are in pixels;
    // hence 1920 by 1080 for the full screen below. The objects that follow refer to earlier ones,
    // so their order of declaration must stay.
    headless::HeadlessApp display(1920 * 15.0f, 1080 * 15.0f);
    headless::RecordingDesktopServices desktop(display.clock().source());
    SnapshotLog log(desktop);
    Form1 form(display.app(), desktop, makePasswordSeal(), log);
    display.start(form);
    display.type("pw");
    display.pressKey(forms::vbKeyReturn);
    // Read while the first lock is in force, to compare with the clip captured when that lock was
    // logged.
    const ClipRect panelRect = form.lockState().clipRect;
    display.type("x");
    display.pressKey(forms::vbKeyReturn);
    // One BackSpace is enough, since the failed try left the single character x in the box.
    display.pressKey(forms::vbKeyBack);
    display.type("pw");
    display.pressKey(forms::vbKeyReturn);
    display.type("again");  // locks once more, for the exit
    display.pressKey(forms::vbKeyReturn);
    display.moveTo(form.Picture1.Left() + 3300, form.Picture1.Top() + 1400);
    display.press(forms::vbLeftButton);
    display.press(forms::vbRightButton);
    display.moveTo(form.Picture1.Left() + 3315, form.Picture1.Top() + 1400);

    const ClipRect screen{0, 0, 1920, 1080};
    // An ASSERT, because the checks below index the list and a shorter one would be read past its
    // end.
    ASSERT_EQ(log.snapshots.size(), 5u);
    EXPECT_EQ(log.snapshots[0].event, Locked);
    EXPECT_TRUE(log.snapshots[0].screenSaverRunning);
    EXPECT_EQ(log.snapshots[0].clip, panelRect);
    EXPECT_EQ(log.snapshots[1].event, WrongPassword);
    EXPECT_TRUE(log.snapshots[1].screenSaverRunning);
    // Had the event been written before the release, the snapshot would still show the screen
    // saver flag set and the clip on the panel instead of the whole screen. The emergency exit is
    // held to the same rule.
    EXPECT_EQ(log.snapshots[2].event, Unlocked);
    EXPECT_FALSE(log.snapshots[2].screenSaverRunning);
    EXPECT_EQ(log.snapshots[2].clip, screen);
    EXPECT_EQ(log.snapshots[3].event, Locked);
    EXPECT_EQ(log.snapshots[4].event, EmergencyExitLocked);
    EXPECT_FALSE(log.snapshots[4].screenSaverRunning);
    EXPECT_EQ(log.snapshots[4].clip, screen);
}

}  // namespace
}  // namespace kestavo::testing
