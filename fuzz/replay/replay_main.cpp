// SPDX-License-Identifier: MIT
// Runs a fuzz target's fuzzOne over every file given, or every file of the
// folders given, so that its seed corpus and past findings stay a regression
// check without libFuzzer. Linked with one target's fuzz_one.cpp.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace kve {
void fuzzOne(const uint8_t* data, size_t size);
}

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        std::vector<fs::path> files;
        if (fs::is_directory(argv[i])) {
            for (const auto& entry : fs::recursive_directory_iterator(argv[i]))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
        } else {
            files.emplace_back(argv[i]);
        }
        for (const fs::path& name : files) {
            std::ifstream file(name, std::ios::binary);
            if (!file) {
                std::fprintf(stderr, "cannot read %s\n", name.c_str());
                return 1;
            }
            const std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
            kve::fuzzOne(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
            ++count;
        }
    }
    std::printf("%d inputs replayed\n", count);
    return count > 0 ? 0 : 1;
}
