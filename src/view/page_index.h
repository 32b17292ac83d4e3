// SPDX-License-Identifier: MIT
#pragma once

namespace kve {

// The pages of the window in their index order, hidden tabs counted. The
// settings profile keeps the active page by this number.
enum PageIndex : int
{
    kPageMeasurement = 0,
    kPageSensor = 1,
    kPageAdc = 2,
    kPagePolynomials = 3,
    kPageExchange = 4,
    kPageAdcDebug = 5,
    kPageProcessingDebug = 6,
    kPageSearch = 7,
    kPageIntegrity = 8,
    kPageMetran = 9,
    kPageUserRegisters = 10,
    kPageLinePoll = 11,
    kPageCheck = 12,
    kPageCount = 13,
};

} // namespace kve
