// SPDX-License-Identifier: MIT
#pragma once

// A device's configuration as text: every register group the transmitter lets
// us read, as a settings file with a [SECTION] per group and keys named after
// the device's registers. kvectl dumps, compares and restores through it, and
// so does the window's configuration backup.
//
// dump_values.h: one section's key=value lines, written and read back;
// dump_groups.h: the groups, read from the device;
// dump_text.h: the whole text, written and parsed;
// restore_plan.h: what a restore writes, and writing it.

#include "view/dump_groups.h"
#include "view/dump_text.h"
#include "view/restore_plan.h"
