#pragma once

#include "view/page_index.h"

#include <array>

class QWidget;

namespace kve {

class AdcDebugPage;
class AdcPage;
class ExchangePage;
class IntegrityPage;
class MeasurementPage;
class MetranPage;
class PolynomialPage;
class ProcessingDebugPage;
class SearchPage;
class SensorPage;
class UserRegistersPage;
struct PageServices;

// The eleven tab sheets of PageControl1, in page-index order.
using TabSheets = std::array<QWidget*, kPageCount>;

// The page units, for the window's start-up and shut-down to call.
struct InstalledPages
{
    MeasurementPage* measurement = nullptr;
    SensorPage* sensor = nullptr;
    AdcPage* adc = nullptr;
    PolynomialPage* polynomials = nullptr;
    ExchangePage* exchange = nullptr;
    AdcDebugPage* adcDebug = nullptr;
    ProcessingDebugPage* processingDebug = nullptr;
    SearchPage* search = nullptr;
    IntegrityPage* integrity = nullptr;
    MetranPage* metran = nullptr;
    UserRegistersPage* userRegisters = nullptr;
};

// Builds every page into its tab sheet.
InstalledPages installPages(const TabSheets& sheets, PageServices& services);

} // namespace kve
