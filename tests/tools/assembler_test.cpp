#include "chip8asm/assembler.h"
#include "support/child_process.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The bytes are the whole output expected for the source, so a surplus byte fails too.
struct EncodingCase {
    const char* source;
    Bytes bytes;
};

// Registers and small numbers land in single hex digits: DRW VD, VE, 15 gives DD EF, the D of the
// instruction, then D, E and F. SHR and SHL with one operand leave the second register's digit 0.
// Negative bytes wrap, so -1 is FF; words are stored high byte first; lower case is accepted.
TEST(Assembler, EncodesEveryInstructionForm) {
    const EncodingCase cases[] = {
        {"CLS", {0x00, 0xE0}},
        {"RET", {0x00, 0xEE}},
        {"JP 0x234", {0x12, 0x34}},
        {"JP V0, 0xFFF", {0xBF, 0xFF}},
        {"CALL 0x300", {0x23, 0x00}},
        {"SE V1, 0x22", {0x31, 0x22}},
        {"SNE VA, 255", {0x4A, 0xFF}},
        {"SE V3, V4", {0x53, 0x40}},
        {"LD V5, 0b1010", {0x65, 0x0A}},
        {"ADD V6, 1", {0x76, 0x01}},
        {"ADD V6, -1", {0x76, 0xFF}},
        {"LD V7, V8", {0x87, 0x80}},
        {"OR V1, V2", {0x81, 0x21}},
        {"AND V1, V2", {0x81, 0x22}},
        {"XOR V1, V2", {0x81, 0x23}},
        {"ADD V1, V2", {0x81, 0x24}},
        {"SUB V1, V2", {0x81, 0x25}},
        {"SHR V1", {0x81, 0x06}},
        {"SHR V1, V2", {0x81, 0x26}},
        {"SUBN V1, V2", {0x81, 0x27}},
        {"SHL VF", {0x8F, 0x0E}},
        {"SNE V9, VB", {0x99, 0xB0}},
        {"LD I, 0x050", {0xA0, 0x50}},
        {"RND VC, 0x3F", {0xCC, 0x3F}},
        {"DRW VD, VE, 15", {0xDD, 0xEF}},
        {"DRW V0, V0, 0", {0xD0, 0x00}},
        {"SKP V2", {0xE2, 0x9E}},
        {"SKNP V2", {0xE2, 0xA1}},
        {"LD V3, DT", {0xF3, 0x07}},
        {"LD V3, K", {0xF3, 0x0A}},
        {"LD DT, V3", {0xF3, 0x15}},
        {"LD ST, V3", {0xF3, 0x18}},
        {"ADD I, V3", {0xF3, 0x1E}},
        {"LD F, V3", {0xF3, 0x29}},
        {"LD B, V3", {0xF3, 0x33}},
        {"LD [I], V3", {0xF3, 0x55}},
        {"LD V3, [I]", {0xF3, 0x65}},
        {"ld va, [i]", {0xFA, 0x65}},
        {"db 1, 0xFF, -1, 0b10000001", {0x01, 0xFF, 0xFF, 0x81}},
        {"dw 0x1234, 7", {0x12, 0x34, 0x00, 0x07}},
    };
    for (const EncodingCase& c : cases) {
        const AssemblyResult r = assemble(c.source);
        EXPECT_EQ(r.errorLine, 0) << c.source << ": " << r.errorMessage;
        EXPECT_EQ(r.bytes, c.bytes) << c.source;
    }
}

TEST(Assembler, ResolvesLabelsConstantsAndExpressions) {
    const char* source = "; a comment line\n"
                         "WIDTH = 8\n"
                         "HALF = WIDTH / 2 - 1   ; 3\n"
                         "start:  JP later       ; forward reference\n"
                         "        LD V0, (WIDTH + 2) * 3\n"
                         "\n"
                         "later:\n"
                         "        LD I, data + HALF\n"
                         "loop: JP loop\n"
                         "data:   db WIDTH, -HALF\n";
    const AssemblyResult r = assemble(source);
    // Stops here on an error, as comparing the bytes would only add noise.
    ASSERT_EQ(r.errorLine, 0) << r.errorMessage;
    // start 0x200, later 0x204, loop 0x206, data 0x208
    EXPECT_EQ(r.bytes, (Bytes{0x12, 0x04, 0x60, 30, 0xA2, 0x0B, 0x12, 0x06, 8, 0xFD}));
}

struct ErrorCase {
    const char* source;
    int line;
    const char* message;
};

TEST(Assembler, ReportsTheFirstErrorWithItsLine) {
    // Nested far past the limit, as a run out of stack would have it.
    const std::string deepBrackets = "CLS\ndb " + std::string(20'000, '(') + "1";
    const std::string deepMinuses = "db " + std::string(20'000, '-') + "1";
    const ErrorCase cases[] = {
        {deepBrackets.c_str(), 2, "expression nested deeper than 256 levels"},
        {deepMinuses.c_str(), 1, "expression nested deeper than 256 levels"},
        {"CLS\nFOO V1", 2, "unknown instruction 'FOO'"},
        {"LD V1", 1, "invalid operands for LD"},
        {"LD I, V1", 1, "invalid operands for LD"},
        {"ADD V1, DT", 1, "invalid operands for ADD"},
        {"CLS V1", 1, "invalid operands for CLS"},
        {"JP V1, 0x200", 1, "invalid operands for JP"},
        {"LD V1, ", 1, "empty operand"},
        {"LD V1, , 2", 1, "empty operand"},
        {"LD VG, 1", 1, "invalid operands for LD"},
        {"\n\nJP nowhere", 3, "undefined name 'nowhere'"},
        {"A = B + 1\nB = 2", 1, "undefined name 'B'"},
        {"x:\nCLS\nx: CLS", 3, "'x' is already defined"},
        {"N = 1\nN = 2", 2, "'N' is already defined"},
        {"dt: CLS", 1, "'dt' is reserved and cannot be defined"},
        {"VA = 3", 1, "'VA' is reserved and cannot be defined"},
        {"9lives: CLS", 1, "bad label name '9lives'"},
        {"a b = 1", 1, "bad constant name 'a b'"},
        {"LD V0, 256", 1, "byte 256 out of range (-128 to 255)"},
        {"LD V0, -129", 1, "byte -129 out of range (-128 to 255)"},
        {"JP 0x1000", 1, "address 4096 out of range (0 to 4095)"},
        {"LD I, -1", 1, "address -1 out of range (0 to 4095)"},
        {"DRW V0, V1, 16", 1, "sprite height 16 out of range (0 to 15)"},
        {"db 1, 300", 1, "byte 300 out of range (-128 to 255)"},
        {"dw 0x10000", 1, "word 65536 out of range (-32768 to 65535)"},
        {"db", 1, "db needs at least one byte"},
        {"LD V0, 0x", 1, "bad number '0x'"},
        {"LD V0, 12ab", 1, "bad number '12ab'"},
        {"LD V0, 0b102", 1, "bad number '0b102'"},
        {"LD V0, 99999999999", 1, "number '99999999999' is too large"},
        {"LD V0, 65536 * 65536", 1, "value out of range"},
        {"LD V0, 4 / (2 - 2)", 1, "division by zero"},
        {"LD V0, (1 + 2", 1, "bad expression '(1 + 2'"},
        {"LD V0, 1 +", 1, "bad expression '1 +'"},
    };
    for (const ErrorCase& c : cases) {
        const AssemblyResult r = assemble(c.source);
        EXPECT_EQ(r.errorLine, c.line) << c.source;
        EXPECT_EQ(r.errorMessage, c.message) << c.source;
        EXPECT_TRUE(r.bytes.empty()) << c.source;
    }
}

TEST(Assembler, AcceptsExpressionsNestedToTheLimit) {
    const std::string brackets = std::string(256, '(') + "7" + std::string(256, ')');
    EXPECT_EQ(assemble("db " + brackets).bytes, std::vector<std::uint8_t>{7});
    EXPECT_EQ(assemble("db " + std::string(256, '-') + "7").bytes, std::vector<std::uint8_t>{7});
    EXPECT_EQ(assemble("db -" + brackets).errorMessage, "expression nested deeper than 256 levels");
}

// Programs start at 0x200 and addresses end at 0xFFF, which leaves 4096 - 512 = 3584 bytes.
TEST(Assembler, AcceptsExactly3584Bytes) {
    std::string source;
    // 448 lines of 8 bytes fill the space exactly.
    for (int i = 0; i < 3584 / 8; ++i) {
        source += "db 1, 2, 3, 4, 5, 6, 7, 8\n";
    }
    const AssemblyResult full = assemble(source);
    EXPECT_EQ(full.errorLine, 0) << full.errorMessage;
    EXPECT_EQ(full.bytes.size(), 3584u);

    const AssemblyResult over = assemble(source + "\nCLS\n");
    EXPECT_EQ(over.errorLine, 3584 / 8 + 2);
    EXPECT_EQ(over.errorMessage, "program exceeds 3584 bytes");
}

// The real command on real files.
class AssemblerCommand : public testing::Test {
protected:
    // Runs chip8asm on `source`; returns its exit status and leaves its standard error in `stderr_`.
    int run(const std::string& source) {
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before chip8asm starts.
        std::ofstream(dir_ / "in.asm") << source;
        const ChildRun r = runChild({CHIP8ASM_PATH, (dir_ / "in.asm").string(), "-o", output().string()});
        stderr_ = r.err;
        return r.status;
    }
    std::filesystem::path output() const { return dir_ / "out.ch8"; }

    // googletest makes a new fixture for each test, so each starts with an empty folder and no
    // out.ch8 from another.
    TempFolder dir_{"chip8asm-test"};
    std::string stderr_;
};

TEST_F(AssemblerCommand, WritesTheRomFile) {
    // start is 0x200, so JP start gives 12 00. The ROM holds 0x0A, 0x0D and zero bytes, which
    // would show line-end conversion or a cut at the first zero.
    ASSERT_EQ(run("start: LD V0, 0x0A\nJP start\ndb 0x0D, 0\n"), 0) << stderr_;
    EXPECT_EQ(stderr_, "");
    const std::string rom = readFile(output());
    const Bytes bytes(rom.begin(), rom.end());
    EXPECT_EQ(bytes, (Bytes{0x60, 0x0A, 0x12, 0x00, 0x0D, 0x00}));
}

TEST_F(AssemblerCommand, ReportsAnErrorOnOneLineAndWritesNothing) {
    EXPECT_EQ(run("CLS\n\nLD V0, 300\n"), 1);
    EXPECT_EQ(stderr_, (dir_ / "in.asm").string() + ":3: error: byte 300 out of range (-128 to 255)\n");
    EXPECT_FALSE(std::filesystem::exists(output()));
}

} // namespace
