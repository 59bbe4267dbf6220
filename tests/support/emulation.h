#pragma once

#include <QtGlobal>

// Whether a running process of the test's own runs under qemu-user, which
// emulates a processor other than the machine's and adds a thread of its own
// to the process: where the kernel started it through a binfmt_misc handler,
// the program that it runs for the process is qemu, not the process's own.
bool runsUnderQemu(qint64 processId);
