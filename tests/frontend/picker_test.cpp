// The picker driven through the desktop layer: scripted presses on the virtual clock against a
// temporary card folder, the console's text checked after every move.
#include "frontend/picker.h"
#include "platform/desktop/testing.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kNoFiles = "Couldn't find any files in that folder!";
const std::string kFailed = "Failed to open dir!";

std::string g_romDir; // the card's ROM folder, for the folder changes made at a vertical sync
struct Change {
    std::int64_t frame;
    void (*apply)();
};
std::vector<Change> g_changes;

void applyChanges(std::int64_t frame) {
    for (const Change& c : g_changes) {
        if (c.frame == frame) {
            c.apply();
        }
    }
}

void touch(const std::string& name) {
    std::ofstream(g_romDir + "/" + name) << "rom";
}
void makeThree() {
    fs::create_directories(g_romDir);
    for (const char* name : {"alpha.ch8", "beta.ch8", "gamma.ch8"}) {
        touch(name);
    }
}
void addLate() {
    touch("late.ch8");
}
void removeAllButOne() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(g_romDir)) {
        names.push_back(e.path().string());
    }
    for (std::size_t i = 1; i < names.size(); ++i) {
        fs::remove(names[i]);
    }
}

// The folder's entries in listing order, as the picker counts them.
std::vector<std::string> listing() {
    std::vector<std::string> names;
    if (DIR* dir = opendir(g_romDir.c_str())) {
        while (const dirent* e = readdir(dir)) {
            const std::string name = e->d_name;
            if (name != "." && name != ".." && g_romDir.size() + 1 + name.size() <= 254) {
                names.push_back(g_romDir + "/" + name);
            }
        }
        closedir(dir);
    }
    return names;
}

// The screen the picker shows for a selection text: the two header lines and the text at row 18,
// column 10, wrapping at the console's right edge.
std::string screen(const std::string& selection) {
    std::vector<std::string> rows(45);
    rows[15] = "         Select a file using the up and down keys.";
    rows[16] = "         Press start to run the rom.";
    std::string line = "         " + selection;
    for (std::size_t row = 17; !line.empty(); ++row) {
        rows[row] = line.substr(0, 80);
        line = line.size() > 80 ? line.substr(80) : "";
    }
    std::string text;
    for (const std::string& r : rows) {
        text += r + "\n";
    }
    return text;
}

const std::string kBlank(45, '\n');

class Picker : public ::testing::Test {
protected:
    void SetUp() override {
        g_romDir = card + "/switch/roms/chip8";
        g_changes.clear();
        desktopSetSdCardRoot(card.c_str());
        desktopUseVirtualClock(true);
        desktopCaptureText(true);
        desktopSetFrameHook(applyChanges);
    }

    // Runs the picker on presses made 20 frames apart and held for 4; returns the text it chose.
    std::string pick(const std::vector<std::string>& presses) {
        std::string script;
        for (std::size_t i = 0; i < presses.size(); ++i) {
            const std::size_t frame = 20 * (i + 1);
            script += std::to_string(frame) + " " + presses[i] + "\n" + std::to_string(frame + 4) + "\n";
        }
        return pickScripted(script);
    }

    // Runs the picker on an input script; returns the text it chose, checked not to have run past
    // the ROM path buffer.
    std::string pickScripted(const std::string& script) {
        EXPECT_TRUE(desktopSetInputScript(script.c_str()));
        struct {
            char curFile[kRomPathSize];
            char guard[16];
        } buffer;
        std::fill(std::begin(buffer.guard), std::end(buffer.guard), '#');
        getFile(buffer.curFile);
        EXPECT_EQ(std::string(buffer.guard, 16), std::string(16, '#'));
        return buffer.curFile;
    }

    // The screens shown between the blank ones that each move and the end begin with.
    std::vector<std::string> screens() {
        std::vector<std::string> shown;
        for (const TextCapture& s : desktopTextCaptures()) {
            if (s.text != kBlank) {
                shown.push_back(s.text);
            }
        }
        return shown;
    }

    TempFolder folder{"picker"};
    std::string card = folder.path().string();
};

struct Scenario {
    const char* name;
    void (*before)();                 // the folder at the start; null: missing
    std::vector<std::string> presses; // the last one ends the picker
    std::vector<Change> changes;
    std::vector<std::string> shown; // "@N": entry N of the listing at the end
    std::string chosen;
};

void PrintTo(const Scenario& s, std::ostream* os) {
    *os << s.name;
}

std::string resolve(const std::string& token, const std::vector<std::string>& entries) {
    return token[0] == '@' ? entries.at(std::stoul(token.substr(1))) : token;
}

const Scenario kScenarios[] = {
    {"every entry, then past both ends",
     makeThree,
     {"DDOWN", "DDOWN", "DDOWN", "DUP", "DUP", "DUP", "A"},
     {},
     {"@0", "@1", "@2", "@2", "@1", "@0", "@0"},
     "@0"},
    {"either stick moves like the D-pad",
     makeThree,
     {"LSTICK_DOWN", "RSTICK_DOWN", "LSTICK_UP", "RSTICK_UP", "PLUS"},
     {},
     {"@0", "@1", "@2", "@1", "@0"},
     "@0"},
    {"down then up in one pass, down first",
     makeThree,
     {"DDOWN DUP", "DDOWN", "A"},
     {},
     {"@0", "@0", "@1"},
     "@1"},
    {"a choice together with a move takes the moved-to entry unseen",
     makeThree,
     {"DDOWN A"},
     {},
     {"@0"},
     "@1"},
    {"the loop check ending the picker keeps the last text",
     makeThree,
     {"DDOWN", "QUIT"},
     {},
     {"@0", "@1"},
     "@1"},
    {"empty folder, then a file appears",
     [] { fs::create_directories(g_romDir); },
     {"DDOWN", "DUP", "DDOWN", "DUP", "A"},
     {{50, addLate}},
     {kNoFiles, kNoFiles, kNoFiles, "@0", "@0"},
     "@0"},
    {"missing folder, then it appears: down tries the position after",
     nullptr,
     {"DDOWN", "DDOWN", "DUP", "A"},
     {{30, makeThree}},
     {kFailed, kFailed, "@2", "@1"},
     "@1"},
    {"missing folder, then it appears: up tries the position before",
     nullptr,
     {"DDOWN", "DUP", "A"},
     {{30, makeThree}},
     {kFailed, kFailed, "@0"},
     "@0"},
    {"missing folder chosen hands its message on", nullptr, {"A"}, {}, {kFailed}, kFailed},
    {"a sub-folder is offered and chosen like a file",
     [] { fs::create_directories(g_romDir + "/games"); },
     {"A"},
     {},
     {"@0"},
     "@0"},
};

class PickerScenario : public Picker, public ::testing::WithParamInterface<Scenario> {};

TEST_P(PickerScenario, ShowsEachMoveAndChooses) {
    const Scenario& s = GetParam();
    if (s.before != nullptr) {
        s.before();
    }
    g_changes = s.changes;
    const std::string chosen = pick(s.presses);
    const std::vector<std::string> entries = listing();
    std::vector<std::string> expected;
    for (const std::string& token : s.shown) {
        expected.push_back(screen(resolve(token, entries)));
    }
    EXPECT_EQ(screens(), expected);
    EXPECT_EQ(chosen, resolve(s.chosen, entries));
    EXPECT_EQ(desktopTextCaptures().back().text, kBlank) << "the picker ends on a cleared console";
}

INSTANTIATE_TEST_SUITE_P(Table, PickerScenario, ::testing::ValuesIn(kScenarios));

// Up to a position the shrunk folder no longer has: nothing is found, the old path stays shown.
TEST_F(Picker, ShrunkFolderKeepsTheOldPath) {
    makeThree();
    const std::vector<std::string> before = listing();
    g_changes = {{50, removeAllButOne}};
    EXPECT_EQ(pick({"DDOWN", "DDOWN", "DUP", "DUP", "A"}), before[0]);
    EXPECT_EQ(screens(), (std::vector<std::string>{screen(before[0]), screen(before[1]), screen(before[2]),
                                                   screen(before[2]), screen(before[0])}));
}

TEST_F(Picker, HoldingADirectionMovesOnce) {
    makeThree();
    pickScripted("20 DDOWN\n60 DDOWN A\n");
    const std::vector<std::string> entries = listing();
    EXPECT_EQ(screens(), (std::vector<std::string>{screen(entries[0]), screen(entries[1])}));
}

// A pass without a move lasts one frame; a move adds the cleared console's frame, two moves two.
TEST_F(Picker, MovesArePacedByTheConsoleClears) {
    makeThree();
    pick({"DDOWN", "DDOWN DUP", "A"});
    const std::vector<TextCapture>& shots = desktopTextCaptures();
    ASSERT_EQ(shots.size(), 6U);
    EXPECT_EQ(shots[0].frame, 1);
    EXPECT_EQ(shots[2].frame - shots[1].frame, 1);
    EXPECT_EQ(shots[4].frame - shots[3].frame, 2);
}

TEST_F(Picker, NameTooLongForTheBufferIsSkipped) {
    fs::create_directories(g_romDir);
    const std::size_t room = 254 - g_romDir.size() - 1;
    const std::string fits(room, 'f');
    const std::string tooLong(room + 1, 'g');
    touch(tooLong);
    touch(fits);
    testing::internal::CaptureStderr();
    EXPECT_EQ(pick({"DDOWN", "DUP", "A"}), g_romDir + "/" + fits);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "chip8: skipped " + g_romDir + "/" + tooLong + ": its path is longer than 254 bytes\n")
        << "said once, though the listing was read three times";
    EXPECT_EQ(screens(),
              (std::vector<std::string>{screen(g_romDir + "/" + fits), screen(g_romDir + "/" + fits),
                                        screen(g_romDir + "/" + fits)}));
}

// The name's control bytes are shown as escapes, so a cursor-addressing sequence in it moves nothing;
// the path chosen is still the name's own bytes.
TEST_F(Picker, ControlCharactersInANameAreShownAsEscapes) {
    fs::create_directories(g_romDir);
    const std::string name = "a\x01"
                             "b\x1b[2Jc\x1b[1;1H"
                             "d\t\x7f.ch8";
    touch(name);
    EXPECT_EQ(pick({"A"}), g_romDir + "/" + name);
    std::string shown = screens().at(0);
    EXPECT_EQ(shown.substr(0, shown.find('\n')), "") << "nothing written at the top left";
    for (int row = 1; row < 18; ++row) {
        shown.erase(0, shown.find('\n') + 1);
    }
    shown.erase(shown.find('\n'), 1); // the selection line is longer than a row, and wraps
    EXPECT_EQ(shown.substr(0, shown.find('\n')),
              "         " + g_romDir + "/a\\x01b\\x1b[2Jc\\x1b[1;1Hd\\x09\\x7f.ch8");
}

TEST(PickerIndex, EntriesAreReadAfreshFromTheListingStart) {
    const TempFolder folder("picker");
    const std::string card = folder.path().string();
    g_romDir = card + "/switch/roms/chip8";
    desktopSetSdCardRoot(card.c_str());
    char curFile[kRomPathSize] = "unchanged";
    EXPECT_EQ(getInd(curFile, 3), 3);
    EXPECT_STREQ(curFile, "Failed to open dir!");
    makeThree();
    const std::vector<std::string> entries = listing();
    EXPECT_EQ(getInd(curFile, 1), 1);
    EXPECT_EQ(curFile, entries[1]);
    EXPECT_EQ(getInd(curFile, 5), 4);
    EXPECT_EQ(curFile, entries[1]);
}

} // namespace
