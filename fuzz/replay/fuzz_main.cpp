// SPDX-License-Identifier: MIT
#include <cstddef>
#include <cstdint>

namespace kve {
void fuzzOne(const uint8_t* data, size_t size);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kve::fuzzOne(data, size);
    return 0;
}
