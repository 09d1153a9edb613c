// The fuzz targets' main outside fuzzing: feeds every file named on the command line, or
// found in a folder named there, to LLVMFuzzerTestOneInput once, in name order. A crash or
// a broken property ends the run; the last "replay:" line names the input.

#include "FuzzCheck.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    std::vector<fs::path> files;
    for (int i = 1; i < argc; ++i) {
        const fs::path argument(argv[i]);
        if (fs::is_directory(argument)) {
            for (const auto& entry : fs::directory_iterator(argument)) {
                if (entry.is_regular_file()) {
                    files.push_back(entry.path());
                }
            }
        } else if (fs::is_regular_file(argument)) {
            files.push_back(argument);
        } else {
            std::cerr << "replay: no such file or folder: " << argument.string() << "\n";
            return 2;
        }
    }
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        std::cerr << "replay: no inputs\n";
        return 2;
    }
    for (const auto& file : files) {
        std::cout << "replay: " << file.filename().string() << std::endl;
        std::ifstream stream(file, std::ios::binary);
        const std::string content{std::istreambuf_iterator<char>(stream),
                                  std::istreambuf_iterator<char>()};
        // An exactly sized heap copy, so that AddressSanitizer sees any read past the end.
        const auto copy = std::make_unique<std::uint8_t[]>(content.size());
        std::copy(content.begin(), content.end(), copy.get());
        LLVMFuzzerTestOneInput(copy.get(), content.size());
    }
    std::cout << "replay: " << files.size() << " inputs\n";
    return 0;
}
