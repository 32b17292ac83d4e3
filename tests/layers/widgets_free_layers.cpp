// SPDX-License-Identifier: MIT
// Linked with every Widgets-free library whole and Qt Core alone: that it
// links at all proves those libraries need no Widgets or Gui symbol. Here it
// checks that no such library was loaded into the process either.
#include <cstdio>
#include <fstream>
#include <string>

int main()
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    bool mapped = false;
    while (std::getline(maps, line)) {
        mapped = true;
        if (line.find("libQt6Widgets") != std::string::npos || line.find("libQt6Gui") != std::string::npos) {
            std::fprintf(stderr, "a Widgets-free layer pulled in: %s\n", line.c_str());
            return 1;
        }
    }
    if (!mapped) {
        std::fprintf(stderr, "cannot read /proc/self/maps\n");
        return 1;
    }
    return 0;
}
