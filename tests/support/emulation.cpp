#include "emulation.h"

#include <QFileInfo>
#include <QString>

bool runsUnderQemu(qint64 processId)
{
    // Another process's exe, unlike the test's own, qemu-user leaves as the
    // kernel has it.
    const QFileInfo executable(QStringLiteral("/proc/%1/exe").arg(processId));
    return QFileInfo(executable.symLinkTarget()).fileName().startsWith(QLatin1String("qemu-"));
}
