/*
 * Turns the script's text into steps in ascending frame order and answers which buttons are held
 * at a given frame. Each line becomes one step holding the complete set of buttons from its frame
 * on, not a change to the set before. The parser enforces the order and heldAt relies on it.
 */
#include "platform/desktop/script.h"

#include "platform/api/runtime.h"

#include <sstream>

namespace {

struct NamedButton {
    const char* name;
    std::uint64_t bit;
};

// Names match exactly, case included. No entry may have a bit of 0, which buttonNamed returns for
// an unknown name.
constexpr NamedButton kButtons[] = {
    {"A", KEY_A},
    {"B", KEY_B},
    {"X", KEY_X},
    {"Y", KEY_Y},
    {"LSTICK", KEY_LSTICK},
    {"RSTICK", KEY_RSTICK},
    {"L", KEY_L},
    {"R", KEY_R},
    {"ZL", KEY_ZL},
    {"ZR", KEY_ZR},
    {"PLUS", KEY_PLUS},
    {"MINUS", KEY_MINUS},
    {"DLEFT", KEY_DLEFT},
    {"DUP", KEY_DUP},
    {"DRIGHT", KEY_DRIGHT},
    {"DDOWN", KEY_DDOWN},
    {"LSTICK_LEFT", KEY_LSTICK_LEFT},
    {"LSTICK_UP", KEY_LSTICK_UP},
    {"LSTICK_RIGHT", KEY_LSTICK_RIGHT},
    {"LSTICK_DOWN", KEY_LSTICK_DOWN},
    {"RSTICK_LEFT", KEY_RSTICK_LEFT},
    {"RSTICK_UP", KEY_RSTICK_UP},
    {"RSTICK_RIGHT", KEY_RSTICK_RIGHT},
    {"RSTICK_DOWN", KEY_RSTICK_DOWN},
    {"SL", KEY_SL},
    {"SR", KEY_SR},
    {"TOUCH", KEY_TOUCH},
};

// The button bit of a name such as "A", "DUP" or "LSTICK_LEFT"; 0 for an unknown name.
std::uint64_t buttonNamed(const std::string& name) {
    for (const NamedButton& b : kButtons) {
        if (name == b.name) {
            return b.bit;
        }
    }
    return 0;
}

} // namespace

bool parseFrame(const std::string& word, std::int64_t& frame) {
    // Twelve digits stay far below the limit of 64 bits, so the sum below cannot overflow. On
    // failure frame may hold a partial value: "12x" leaves 12.
    if (word.empty() || word.size() > 12) {
        return false;
    }
    frame = 0;
    for (const char c : word) {
        if (c < '0' || c > '9') {
            return false;
        }
        frame = frame * 10 + (c - '0');
    }
    return true;
}

// With steps at 10 (A) and 20 (nothing), frame 5 gives 0, frame 15 gives A and frame 20 gives 0.
std::uint64_t InputScript::heldAt(std::int64_t frame) const {
    std::uint64_t held = 0;
    for (const ScriptStep& step : steps) {
        if (step.frame > frame) {
            break;
        }
        held = step.held;
    }
    return held;
}

bool parseInputScript(const std::string& text, InputScript& script, std::string& error) {
    // Filled apart from script, which a bad line thus leaves untouched.
    InputScript parsed;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        // Without a '#', find gives npos and substr keeps the whole line.
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string word;
        if (!(words >> word)) {
            // Blank and comment lines make no step but are still counted, so errors name the line
            // as the text has it.
            continue;
        }
        const std::string where = "line " + std::to_string(number) + ": ";
        ScriptStep step;
        if (!parseFrame(word, step.frame)) {
            error = where + "\"" + word + "\" is not a frame number";
            return false;
        }
        if (!parsed.steps.empty() && step.frame <= parsed.steps.back().frame) {
            error = where + "frame " + word + " does not come after the previous line's frame";
            return false;
        }
        bool quit = false;
        // A line with no button after its frame releases everything; QUIT may stand anywhere among
        // the buttons.
        while (words >> word) {
            if (word == "QUIT") {
                quit = true;
                continue;
            }
            const std::uint64_t bit = buttonNamed(word);
            if (bit == 0) {
                error = where + "unknown button \"" + word + "\"";
                return false;
            }
            step.held |= bit;
        }
        // Frames ascend, so the first QUIT is the earliest and later ones change nothing.
        if (quit && parsed.quitFrame < 0) {
            parsed.quitFrame = step.frame;
        }
        parsed.steps.push_back(step);
    }
    script = parsed;
    return true;
}
