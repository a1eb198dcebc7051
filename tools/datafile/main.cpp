/*
 * Passes the arguments after the program name to RunTool and returns its exit code.
 */
#include <iostream>
#include <string>
#include <vector>

#include "datafile/datafilecipher.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return datafile::RunTool(args, std::cout, std::cerr);
}
