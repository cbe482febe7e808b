// The terminal's grid of cells and its reading of the byte stream written to it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr int kTerminalColumns = 80;
inline constexpr int kTerminalRows = 45;
inline constexpr int kTerminalCellPixels = 16; // a cell's side, on the console's screen

// A cell holds a printable character, a blank (space) or kPlaceholder: a byte that the terminal
// shows as a box and never acts on.
inline constexpr char kPlaceholder = '\x7f';

struct Terminal {
    std::array<std::array<char, kTerminalColumns>, kTerminalRows> cells{};
    int row = 0;
    int column = 0;      // kTerminalColumns: the row is full and the next character wraps
    std::string pending; // a cursor-addressing sequence read so far in this write
    std::uint64_t changes = 0;

    Terminal() { Clear(); }
    void Clear();
    void Write(const char* bytes, std::size_t count);
    // The grid as text: one line per row with its trailing blanks cut, a placeholder as "\u25a1".
    std::string Text() const;

private:
    void Put(char c);
    void NewLine();
    void Feed(char c);
    void Abandon();
    void MoveTo(const std::string& sequence);
};
