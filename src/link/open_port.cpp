#include "link/open_port.h"

#include "link/link_settings.h"
#include "link/port_map.h"

namespace kve {

uint32_t openTimeoutOfIndex(uint16_t baudIndex)
{
    static constexpr uint32_t kOpenTimeouts[] = {1536, 768, 384, 192, 96, 48, 24, 24, 24, 24, 24};
    return kOpenTimeouts[baudIndex <= 10 ? baudIndex : 7];
}

bool openPortPath(SerialPort& port, const std::string& devicePath, uint16_t baudIndex, uint16_t dataBits,
                  uint16_t parity, uint16_t timeOut, PortFailureReporter* reporter)
{
    port.close();
    if (devicePath.empty() || !port.open(devicePath)) {
        if (reporter)
            reporter->showPortFailure(kPortFailureTitle, kPortFailureText);
        return false;
    }
    LineSettings line;
    line.baudRate = baudRateOfIndex(baudIndex);
    line.dataBits = dataBits >= 5 && dataBits <= 8 ? uint8_t(dataBits) : uint8_t(8);
    line.parity = parity == 1 ? Parity::Odd : parity == 2 ? Parity::Even : Parity::None;

    ReadTimeouts timeouts = port.timeouts();
    if (baudIndex <= 10) {
        timeouts.interval = openTimeoutOfIndex(baudIndex);
        timeouts.multiplier = openTimeoutOfIndex(baudIndex);
    }
    timeouts.constant = timeOut;

    port.configure(line);
    port.setTimeouts(timeouts);
    port.purge();
    port.setQueueSizes(1024, 1024);
    return true;
}

bool OpenPort(SerialPort& port, const PortMap& ports, uint16_t portNumber, uint16_t baudIndex,
              uint16_t dataBits, uint16_t parity, uint16_t /*stopBits: always one*/, uint16_t timeOut,
              PortFailureReporter* reporter)
{
    return openPortPath(port, ports.devicePath(portNumber), baudIndex, dataBits, parity, timeOut, reporter);
}

} // namespace kve
