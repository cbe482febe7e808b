/*
 * Turns a stream of bytes into a fixed grid of characters with a cursor. Write passes each byte to
 * Feed, where an empty pending means plain text and anything else is a cursor-addressing sequence
 * in progress. A finished sequence moves the cursor; a broken or unfinished one is drawn as boxes.
 */
#include "platform/desktop/terminal.h"

#include <algorithm>

namespace {

constexpr char kEscape = '\x1b';
constexpr std::size_t kLongestSequence = 16;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Whether pending + c is still the start of ESC [ digits ; digits H.
bool extends(const std::string& pending, char c) {
    if (pending.size() == 1) {
        return c == '[';
    }
    const std::size_t semicolon = pending.find(';');
    const bool afterDigit = isDigit(pending.back());
    if (isDigit(c)) {
        // Only digits are held to the limit: a sequence of 16 bytes that ends in a digit can still
        // take its H.
        return pending.size() < kLongestSequence;
    }
    if (c == ';') {
        return semicolon == std::string::npos && afterDigit;
    }
    if (c == 'H') {
        return semicolon != std::string::npos && afterDigit;
    }
    return false;
}

// Turns a 1-based coordinate into an index. The cap at each step keeps a long run of digits from
// overflowing; with last 45, "99" gives 44, and "0" gives 0 as "1" does.
int parameter(const std::string& digits, int last) {
    int value = 0;
    for (const char c : digits) {
        value = std::min(value * 10 + (c - '0'), 10000);
    }
    return std::clamp(value, 1, last) - 1;
}

} // namespace

void Terminal::Clear() {
    for (auto& line : cells) {
        line.fill(' ');
    }
    row = 0;
    column = 0;
    pending.clear();
    ++changes;
}

void Terminal::NewLine() {
    column = 0;
    if (row + 1 < kTerminalRows) {
        ++row;
        return;
    }
    std::move(cells.begin() + 1, cells.end(), cells.begin());
    cells.back().fill(' ');
}

void Terminal::Put(char c) {
    // The wrap waits for the next character, so a full row followed by a newline moves down one
    // row, not two.
    if (column == kTerminalColumns) {
        NewLine();
    }
    cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = c;
    ++column;
}

// Relies on extends having checked the form: in ESC[12;5H the semicolon is at 4, which gives row
// 11 and column 4.
void Terminal::MoveTo(const std::string& sequence) {
    const std::size_t semicolon = sequence.find(';');
    row = parameter(sequence.substr(2, semicolon - 2), kTerminalRows);
    column = parameter(sequence.substr(semicolon + 1, sequence.size() - semicolon - 2), kTerminalColumns);
}

// A sequence that turned out not to be cursor addressing: each of its bytes is shown as a box.
void Terminal::Abandon() {
    for (std::size_t i = 0; i < pending.size(); ++i) {
        Put(kPlaceholder);
    }
    pending.clear();
}

void Terminal::Feed(char c) {
    if (!pending.empty()) {
        if (extends(pending, c)) {
            pending += c;
            if (c == 'H') {
                MoveTo(pending);
                pending.clear();
            }
            return;
        }
        // The byte that broke the sequence is not part of it and is read afresh below, so an ESC
        // here starts a new one.
        Abandon();
    }
    if (c == kEscape) {
        pending = c;
    } else if (c == '\n') {
        NewLine();
    } else if (c >= ' ' && c <= '~') {
        Put(c);
    } else {
        Put(kPlaceholder);
    }
}

void Terminal::Write(const char* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        Feed(bytes[i]);
    }
    // A sequence left open at the end of a write stays visible instead of waiting for more.
    Abandon();
    ++changes;
}

std::string Terminal::Text() const {
    std::string text;
    for (const auto& line : cells) {
        std::size_t end = line.size();
        while (end > 0 && line[end - 1] == ' ') {
            --end;
        }
        for (std::size_t i = 0; i < end; ++i) {
            if (line[i] == kPlaceholder) {
                text += "\u25a1";
            } else {
                text += line[i];
            }
        }
        text += '\n';
    }
    return text;
}
