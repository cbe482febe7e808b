// chip8asm INPUT -o OUTPUT: assembles one source file into a ROM image. On an error it writes one line
// "INPUT:LINE: error: MESSAGE" to standard error, writes no output file and exits with status 1.
#include "chip8asm/assembler.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

int main(int argc, char** argv) {
    if (argc != 4 || std::string_view(argv[2]) != "-o") {
        std::fprintf(stderr, "usage: chip8asm INPUT -o OUTPUT\n");
        return 1;
    }
    const char* input = argv[1];
    const char* output = argv[3];

    std::ifstream in(input, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s:0: error: cannot open the file\n", input);
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();

    const AssemblyResult result = assemble(text.str());
    if (result.errorLine != 0) {
        std::fprintf(stderr, "%s:%d: error: %s\n", input, result.errorLine, result.errorMessage.c_str());
        return 1;
    }

    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(result.bytes.data()),
              static_cast<std::streamsize>(result.bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "%s:0: error: cannot write %s\n", input, output);
        std::remove(output);
        return 1;
    }
    return 0;
}
