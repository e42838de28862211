#include <cstdio>
#include <string>
#include <vector>

#include "ExtractCommand.h"

int main(int argc, char** argv) {
    return tallistro::RunExtractCommand(std::vector<std::string>(argv + 1, argv + argc), stdout, stderr);
}
