#include "emulation.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr auto handlers = "/proc/sys/fs/binfmt_misc";

// A handler's fields: "enabled", "interpreter /usr/bin/qemu-aarch64",
// "flags: F", "offset 0", "magic 7f454c46...", "mask ffff..."; or
// "extension .exe" for a handler by name.
QByteArray field(const QByteArray &text, const QByteArray &name)
{
    for (const QByteArray &line : text.split('\n')) {
        if (line.startsWith(name + ' '))
            return line.mid(name.size() + 1).trimmed();
    }
    return {};
}

bool matches(const QByteArray &handler, const QByteArray &head)
{
    const QByteArray magic = QByteArray::fromHex(field(handler, "magic"));
    QByteArray mask = QByteArray::fromHex(field(handler, "mask"));
    if (magic.isEmpty())
        return false;
    if (mask.isEmpty())
        mask.fill(char(0xff), magic.size());
    const qsizetype offset = field(handler, "offset").toLongLong();
    if (head.size() < offset + magic.size())
        return false;
    for (qsizetype i = 0; i < magic.size(); ++i) {
        if ((head[offset + i] & mask[i]) != (magic[i] & mask[i]))
            return false;
    }
    return true;
}

} // namespace

QString interpreterOf(const QString &program)
{
    QFile file(program);
    QFile status(QString::fromLatin1(handlers) + QStringLiteral("/status"));
    if (!file.open(QIODevice::ReadOnly) || !status.open(QIODevice::ReadOnly)
        || status.readAll().trimmed() != "enabled")
        return {};
    const QByteArray head = file.read(128);
    const QDir dir(QString::fromLatin1(handlers));
    for (const QString &name : dir.entryList(QDir::Files)) {
        QFile entry(dir.filePath(name));
        if (!entry.open(QIODevice::ReadOnly))
            continue;
        const QByteArray handler = entry.readAll();
        if (handler.startsWith("enabled") && matches(handler, head))
            return QString::fromLocal8Bit(field(handler, "interpreter"));
    }
    return {};
}

bool runsUnderQemu(const QString &program)
{
    return QFileInfo(interpreterOf(program)).fileName().startsWith(QLatin1String("qemu-"));
}
