#include "chip8asm/assembler.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kOrigin = 0x200;
constexpr int kMaxSize = 3584;
constexpr int kMostNesting = 256;

struct Statement {
    int line;
    std::string mnemonic; // upper case
    // Views into the source text given to run(), so that text must stay alive until the second
    // pass is done.
    std::vector<std::string_view> operands;
};

// What a statement's operands must look like. Lower-case letters stand for values put into the word:
// x and y a register for the X and Y nibbles, a a 12-bit address, b a byte, n a nibble. Upper-case
// entries are matched as they are written (case-insensitively).
struct Form {
    std::string_view mnemonic;
    std::vector<std::string_view> shape;
    // The instruction word with every operand position zero, so that operand values can be ORed
    // in.
    std::uint16_t base;
};

// No operand list fits two rows: a value entry rejects registers and keywords, so "LD V1, V2" can
// only match {"x", "y"} and "LD V1, DT" only {"x", "DT"}. A new row must keep this, because
// encodeInstruction takes the first match. The one-operand SHR and SHL leave the Y nibble at 0, so
// "SHR V3" gives 0x8306.
const std::vector<Form> kForms = {
    {"CLS", {}, 0x00E0},          {"RET", {}, 0x00EE},
    {"JP", {"a"}, 0x1000},        {"JP", {"V0", "a"}, 0xB000},
    {"CALL", {"a"}, 0x2000},      {"SE", {"x", "y"}, 0x5000},
    {"SE", {"x", "b"}, 0x3000},   {"SNE", {"x", "y"}, 0x9000},
    {"SNE", {"x", "b"}, 0x4000},  {"LD", {"x", "y"}, 0x8000},
    {"LD", {"x", "b"}, 0x6000},   {"LD", {"I", "a"}, 0xA000},
    {"LD", {"x", "DT"}, 0xF007},  {"LD", {"x", "K"}, 0xF00A},
    {"LD", {"DT", "x"}, 0xF015},  {"LD", {"ST", "x"}, 0xF018},
    {"LD", {"F", "x"}, 0xF029},   {"LD", {"B", "x"}, 0xF033},
    {"LD", {"[I]", "x"}, 0xF055}, {"LD", {"x", "[I]"}, 0xF065},
    {"ADD", {"x", "y"}, 0x8004},  {"ADD", {"x", "b"}, 0x7000},
    {"ADD", {"I", "x"}, 0xF01E},  {"OR", {"x", "y"}, 0x8001},
    {"AND", {"x", "y"}, 0x8002},  {"XOR", {"x", "y"}, 0x8003},
    {"SUB", {"x", "y"}, 0x8005},  {"SHR", {"x"}, 0x8006},
    {"SHR", {"x", "y"}, 0x8006},  {"SUBN", {"x", "y"}, 0x8007},
    {"SHL", {"x"}, 0x800E},       {"SHL", {"x", "y"}, 0x800E},
    {"RND", {"x", "b"}, 0xC000},  {"DRW", {"x", "y", "n"}, 0xD000},
    {"SKP", {"x"}, 0xE09E},       {"SKNP", {"x"}, 0xE0A1},
};

// Operand words that are part of the instruction syntax and so cannot name a label or constant.
const std::vector<std::string_view> kKeywords = {"I", "[I]", "DT", "ST", "K", "F", "B"};

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

// Returns a part of the same text, empty if it is all blanks. It also drops the '\r' that run()
// leaves at the end of a line with CRLF endings.
std::string_view trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    return text;
}

bool isNameStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
// Digits count here, so factor() can read a name or a number such as 0x1F as one token and tell
// them apart by the first character.
bool isNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

bool isName(std::string_view text) {
    return !text.empty() && isNameStart(text.front()) && std::all_of(text.begin(), text.end(), isNameChar);
}

// The register number of "V0" to "VF" (either case), or -1.
int registerNumber(std::string_view text) {
    // Exactly two characters are needed, so "V10" is no register and remains usable as a name.
    if (text.size() != 2 || std::toupper(static_cast<unsigned char>(text[0])) != 'V' ||
        !std::isxdigit(static_cast<unsigned char>(text[1]))) {
        return -1;
    }
    const char d = static_cast<char>(std::toupper(static_cast<unsigned char>(text[1])));
    return d <= '9' ? d - '0' : d - 'A' + 10;
}

bool isKeyword(std::string_view text) {
    const std::string u = upper(text);
    return std::find(kKeywords.begin(), kKeywords.end(), u) != kKeywords.end();
}

// Blank text gives no operands at all, while "V1,,V2" or a trailing comma gives an empty entry,
// which parseLine rejects.
std::vector<std::string_view> splitOperands(std::string_view text) {
    std::vector<std::string_view> out;
    if (trim(text).empty()) {
        return out;
    }
    while (true) {
        const std::size_t comma = text.find(',');
        out.push_back(trim(text.substr(0, comma)));
        if (comma == std::string_view::npos) {
            return out;
        }
        text.remove_prefix(comma + 1);
    }
}

class Assembler {
public:
    AssemblyResult run(std::string_view source);

private:
    bool fail(int line, std::string message);
    bool define(int line, std::string_view name, std::int64_t value);
    bool parseLine(int line, std::string_view text);
    bool encode(const Statement& s);
    bool encodeInstruction(const Statement& s);
    bool value(int line, std::string_view text, std::int64_t low, std::int64_t high, std::string_view what,
               std::int64_t& out);
    void emit(std::uint16_t word);

    // Expression parsing over `expr_`, left to right: sums of products and quotients of numbers, names
    // and brackets.
    std::optional<std::int64_t> expression();
    std::optional<std::int64_t> product();
    std::optional<std::int64_t> factor();
    std::optional<std::int64_t> bounded(std::int64_t v);
    std::optional<std::int64_t> nested(char opening);
    void skipSpace();

    std::map<std::string, std::int64_t, std::less<>> symbols_;
    std::vector<Statement> statements_;
    std::vector<std::uint8_t> bytes_;
    int address_ = kOrigin;
    int errorLine_ = 0;
    std::string errorMessage_;
    std::string_view expr_;
    std::string exprError_;
    int depth_ = 0; // the brackets and unary minuses the factor being read is inside
};

// Returns false so that callers can record the error and leave in one statement.
bool Assembler::fail(int line, std::string message) {
    errorLine_ = line;
    errorMessage_ = std::move(message);
    return false;
}

bool Assembler::define(int line, std::string_view name, std::int64_t value) {
    // Operands are sorted by these same two tests, so a label called "f" or "v1" could never be
    // used as an address. Case is ignored in both.
    if (registerNumber(name) >= 0 || isKeyword(name)) {
        return fail(line, "'" + std::string(name) + "' is reserved and cannot be defined");
    }
    // emplace leaves an existing entry alone and reports false, which is how a duplicate is
    // noticed.
    if (!symbols_.emplace(std::string(name), value).second) {
        return fail(line, "'" + std::string(name) + "' is already defined");
    }
    return true;
}

// First pass over one line: defines its label or constant and records its statement at its address.
bool Assembler::parseLine(int line, std::string_view text) {
    // The comment goes first, so that '=' or ':' inside it has no effect. Without a ';', find
    // gives npos and substr keeps the whole line.
    text = trim(text.substr(0, text.find(';')));

    const std::size_t equals = text.find('=');
    if (equals != std::string_view::npos) {
        const std::string_view name = trim(text.substr(0, equals));
        if (!isName(name)) {
            return fail(line, "bad constant name '" + std::string(name) + "'");
        }
        std::int64_t v = 0;
        // The value is worked out before the name is defined and during the first pass, so a
        // constant can use only names from earlier lines and never itself.
        return value(line, text.substr(equals + 1), INT32_MIN, INT32_MAX, "constant", v) &&
               define(line, name, v);
    }

    std::size_t nameEnd = 0;
    while (nameEnd < text.size() && isNameChar(text[nameEnd])) {
        ++nameEnd;
    }
    // The scan stops at the first character that cannot be in a name, so "LD V0, 1" stops at the
    // blank and is no label. A lone ":" gives an empty label, which isName rejects.
    if (nameEnd < text.size() && text[nameEnd] == ':') {
        const std::string_view label = text.substr(0, nameEnd);
        if (!isName(label)) {
            return fail(line, "bad label name '" + std::string(label) + "'");
        }
        // Defined before the address moves on, so the label marks the statement that follows it,
        // on this line or a later one.
        if (!define(line, label, address_)) {
            return false;
        }
        text = trim(text.substr(nameEnd + 1));
    }
    if (text.empty()) {
        return true;
    }

    std::size_t wordEnd = 0;
    while (wordEnd < text.size() && !std::isspace(static_cast<unsigned char>(text[wordEnd]))) {
        ++wordEnd;
    }
    Statement s{line, upper(text.substr(0, wordEnd)), splitOperands(text.substr(wordEnd))};
    if (std::find(s.operands.begin(), s.operands.end(), std::string_view()) != s.operands.end()) {
        return fail(line, "empty operand");
    }
    // These sizes must equal the number of bytes encode() writes, or every later label would be
    // off. For example, "db 1, 2, 3" at 0x200 puts the next label at 0x203; nothing is padded to
    // an even address.
    if (s.mnemonic == "DB") {
        address_ += static_cast<int>(s.operands.size());
    } else if (s.mnemonic == "DW") {
        address_ += 2 * static_cast<int>(s.operands.size());
    } else {
        address_ += 2;
    }
    if ((s.mnemonic == "DB" || s.mnemonic == "DW") && s.operands.empty()) {
        return fail(line, s.mnemonic == "DB" ? "db needs at least one byte" : "dw needs at least one word");
    }
    // address_ is already one past the statement's end, so a program of exactly kMaxSize bytes is
    // accepted.
    if (address_ - kOrigin > kMaxSize) {
        return fail(line, "program exceeds " + std::to_string(kMaxSize) + " bytes");
    }
    statements_.push_back(std::move(s));
    return true;
}

void Assembler::emit(std::uint16_t word) {
    // The high byte goes first: 0x6A0F becomes 6A 0F.
    bytes_.push_back(static_cast<std::uint8_t>(word >> 8));
    bytes_.push_back(static_cast<std::uint8_t>(word & 0xFF));
}

bool Assembler::encode(const Statement& s) {
    if (s.mnemonic == "DB" || s.mnemonic == "DW") {
        const bool isByte = s.mnemonic == "DB";
        for (const std::string_view operand : s.operands) {
            std::int64_t v = 0;
            // The ranges take both signed and unsigned notation. The masks below reduce a negative
            // value to its two's complement bits, so "db -1" stores 0xFF and "dw -2" stores
            // 0xFFFE.
            if (isByte ? !value(s.line, operand, -128, 255, "byte", v)
                       : !value(s.line, operand, -32768, 65535, "word", v)) {
                return false;
            }
            if (isByte) {
                bytes_.push_back(static_cast<std::uint8_t>(v & 0xFF));
            } else {
                emit(static_cast<std::uint16_t>(v & 0xFFFF));
            }
        }
        return true;
    }
    return encodeInstruction(s);
}

bool Assembler::encodeInstruction(const Statement& s) {
    // Separates a mnemonic that is not in the table from one whose rows all refused the operands,
    // for the message at the end.
    bool known = false;
    for (const Form& form : kForms) {
        if (form.mnemonic != s.mnemonic) {
            continue;
        }
        known = true;
        if (form.shape.size() != s.operands.size()) {
            continue;
        }
        bool matches = true;
        for (std::size_t i = 0; i < form.shape.size() && matches; ++i) {
            const std::string_view want = form.shape[i];
            const std::string_view have = s.operands[i];
            if (want == "x" || want == "y") {
                matches = registerNumber(have) >= 0;
            } else if (want == "a" || want == "b" || want == "n") {
                // Anything that is neither register nor keyword counts as a value here. It is
                // evaluated only once the row is chosen, so an undefined name is reported as such
                // and not as invalid operands.
                matches = registerNumber(have) < 0 && !isKeyword(have);
            } else {
                matches = upper(have) == want;
            }
        }
        if (!matches) {
            continue;
        }
        // "DRW V1, V2, 5" builds up as 0xD000 | 0x0100 | 0x0020 | 5 = 0xD125. The range checks
        // keep a value from spilling into neighbouring bits.
        std::uint16_t word = form.base;
        for (std::size_t i = 0; i < form.shape.size(); ++i) {
            const std::string_view want = form.shape[i];
            std::int64_t v = 0;
            if (want == "x") {
                word = static_cast<std::uint16_t>(word | registerNumber(s.operands[i]) << 8);
            } else if (want == "y") {
                word = static_cast<std::uint16_t>(word | registerNumber(s.operands[i]) << 4);
            } else if (want == "a") {
                if (!value(s.line, s.operands[i], 0, 0xFFF, "address", v)) {
                    return false;
                }
                word = static_cast<std::uint16_t>(word | v);
            } else if (want == "b") {
                if (!value(s.line, s.operands[i], -128, 255, "byte", v)) {
                    return false;
                }
                // Without the mask, the sign bits of a negative value would overwrite the opcode
                // and X nibbles. "ADD V2, -1" gives 0x72FF.
                word = static_cast<std::uint16_t>(word | (v & 0xFF));
            } else if (want == "n") {
                if (!value(s.line, s.operands[i], 0, 15, "sprite height", v)) {
                    return false;
                }
                word = static_cast<std::uint16_t>(word | v);
            }
        }
        emit(word);
        return true;
    }
    if (!known) {
        return fail(s.line, "unknown instruction '" + s.mnemonic + "'");
    }
    return fail(s.line, "invalid operands for " + s.mnemonic);
}

// Evaluates `text` as an expression and checks it against [low, high].
bool Assembler::value(int line, std::string_view text, std::int64_t low, std::int64_t high,
                      std::string_view what, std::int64_t& out) {
    expr_ = text;
    exprError_.clear();
    const std::optional<std::int64_t> v = expression();
    skipSpace();
    // Text left over is an error too: "1 2" parses as 1 and leaves "2".
    if (!v || !expr_.empty()) {
        return fail(line,
                    exprError_.empty() ? "bad expression '" + std::string(trim(text)) + "'" : exprError_);
    }
    if (*v < low || *v > high) {
        return fail(line, std::string(what) + " " + std::to_string(*v) + " out of range (" +
                              std::to_string(low) + " to " + std::to_string(high) + ")");
    }
    out = *v;
    return true;
}

void Assembler::skipSpace() {
    expr_ = trim(expr_);
}

// Keeps every intermediate value within 32 bits, so that no chain of products can overflow.
std::optional<std::int64_t> Assembler::bounded(std::int64_t v) {
    // Operands have a magnitude of at most 2^31, so a product is at most 2^62 and is exact in 64
    // bits before it is tested here.
    if (v < INT32_MIN || v > INT32_MAX) {
        exprError_ = "value out of range";
        return std::nullopt;
    }
    return v;
}

// Folds from the left, so 10 - 4 - 3 goes through 6 to 3. Products are read as whole terms, which
// makes 2 + 3 * 4 equal 14.
std::optional<std::int64_t> Assembler::expression() {
    std::optional<std::int64_t> v = product();
    skipSpace();
    while (v && !expr_.empty() && (expr_.front() == '+' || expr_.front() == '-')) {
        const char op = expr_.front();
        expr_.remove_prefix(1);
        const std::optional<std::int64_t> rhs = product();
        if (!rhs) {
            return std::nullopt;
        }
        v = bounded(op == '+' ? *v + *rhs : *v - *rhs);
        skipSpace();
    }
    return v;
}

std::optional<std::int64_t> Assembler::product() {
    std::optional<std::int64_t> v = factor();
    skipSpace();
    while (v && !expr_.empty() && (expr_.front() == '*' || expr_.front() == '/')) {
        const char op = expr_.front();
        expr_.remove_prefix(1);
        const std::optional<std::int64_t> rhs = factor();
        if (!rhs) {
            return std::nullopt;
        }
        if (op == '/' && *rhs == 0) {
            exprError_ = "division by zero";
            return std::nullopt;
        }
        // Division drops the fraction towards zero, and at each step: -7 / 2 is -3, and 7 / 2 * 2
        // is 6.
        v = bounded(op == '*' ? *v * *rhs : *v / *rhs);
        skipSpace();
    }
    return v;
}

// A unary minus or a bracket, each a level of the parser's recursion: past kMostNesting levels the line
// is refused, where the stack would otherwise run out.
std::optional<std::int64_t> Assembler::nested(char opening) {
    if (depth_ == kMostNesting) {
        exprError_ = "expression nested deeper than " + std::to_string(kMostNesting) + " levels";
        return std::nullopt;
    }
    expr_.remove_prefix(1);
    ++depth_;
    std::optional<std::int64_t> v;
    if (opening == '-') {
        v = factor();
        if (v) {
            v = -*v;
        }
    } else {
        v = expression();
        if (v && !expr_.empty() && expr_.front() == ')') {
            expr_.remove_prefix(1);
        } else {
            v.reset();
        }
    }
    --depth_;
    return v;
}

std::optional<std::int64_t> Assembler::factor() {
    skipSpace();
    if (expr_.empty()) {
        return std::nullopt;
    }
    if (expr_.front() == '-' || expr_.front() == '(') {
        return nested(expr_.front());
    }
    std::size_t end = 0;
    while (end < expr_.size() && isNameChar(expr_[end])) {
        ++end;
    }
    const std::string_view token = expr_.substr(0, end);
    expr_.remove_prefix(end);
    if (token.empty()) {
        return std::nullopt;
    }
    if (isNameStart(token.front())) {
        const auto found = symbols_.find(token);
        if (found == symbols_.end()) {
            exprError_ = "undefined name '" + std::string(token) + "'";
            return std::nullopt;
        }
        return found->second;
    }
    int base = 10;
    std::string_view digits = token;
    if (token.size() > 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X')) {
        base = 16;
        digits.remove_prefix(2);
    } else if (token.size() > 2 && token[0] == '0' && (token[1] == 'b' || token[1] == 'B')) {
        base = 2;
        digits.remove_prefix(2);
    }
    std::int32_t v = 0;
    const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v, base);
    if (ec != std::errc() || ptr != digits.data() + digits.size()) {
        exprError_ = ec == std::errc::result_out_of_range ? "number '" + std::string(token) + "' is too large"
                                                          : "bad number '" + std::string(token) + "'";
        return std::nullopt;
    }
    return v;
}

AssemblyResult Assembler::run(std::string_view source) {
    int line = 1;
    bool ok = true;
    while (ok && !source.empty()) {
        const std::size_t end = source.find('\n');
        ok = parseLine(line, source.substr(0, end));
        // The last line may lack a newline; then all the remaining text is consumed, which ends
        // the loop.
        source.remove_prefix(end == std::string_view::npos ? source.size() : end + 1);
        ++line;
    }
    for (const Statement& s : statements_) {
        if (!ok) {
            break;
        }
        ok = encode(s);
    }
    if (!ok) {
        // Bytes encoded before the error are dropped, so a failed result carries none.
        return {{}, errorLine_, errorMessage_};
    }
    return {std::move(bytes_), 0, {}};
}

} // namespace

AssemblyResult assemble(std::string_view source) {
    // A fresh object for each call keeps symbols and addresses from carrying over. The result owns
    // its data, so the source is needed only during the call.
    return Assembler().run(source);
}
