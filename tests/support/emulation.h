#pragma once

#include <QString>

// The interpreter that the kernel starts a program under (a binfmt_misc
// handler whose magic matches the program's first bytes): qemu-user, say,
// for a program built for another processor than the machine's. Empty where
// the program runs on the processor itself.
QString interpreterOf(const QString &program);

// Whether the program runs under qemu-user, which emulates its processor and
// adds a thread of its own to its process.
bool runsUnderQemu(const QString &program);
