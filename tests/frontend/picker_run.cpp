// Runs the ROM picker as main does and prints the text it left in the ROM path buffer.
#include "frontend/picker.h"

#include <cstdio>

int main() {
    char filename[kRomPathSize];
    getFile(filename);
    std::printf("%s\n", filename);
    return 0;
}
