// SPDX-License-Identifier: MIT
#include "fuzz_one.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kve::fuzzOne(data, size);
    return 0;
}
