#pragma once

#include <QString>

namespace kve {

// Which port an exchange used, as the user knows it: its number ("COM3"),
// when it has one, and the device behind it. Both may be empty.
struct PortIdentity
{
    QString name;
    QString devicePath;
};

} // namespace kve
