#include "picker.h"

void getFile(char* curFile) { curFile[0] = '\0'; }
std::int32_t getInd(char*, std::int32_t curIndex) { return curIndex; }
