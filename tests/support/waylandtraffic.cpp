/*
 * Answers questions about a window by matching regular expressions against the text of a protocol
 * log; nothing is kept between calls. Order in the text stands for order in time, so the search
 * for an effect starts from the place where its cause was found. The two grant checks share one
 * helper that pairs configure events with acknowledgements, while the check of commits replays the
 * log line by line and tracks pending and committed sizes per surface.
 */
#include "waylandtraffic.h"

#include <QHash>
#include <QRegularExpression>

namespace {

QString id(const char *interface)
{
    // The number is a capturing group, so each use of this in a larger pattern shifts the group
    // numbers after it by one.
    return QLatin1String(interface) + QStringLiteral(R"([@#](\d+))");
}

} // namespace

bool shownOnWayland(const QString &traffic)
{
    // An attach of nil does not count, since the second search asks for a wl_buffer.
    const qsizetype acknowledged = traffic.indexOf(QLatin1String("ack_configure("));
    return acknowledged >= 0
        && traffic.indexOf(QLatin1String("attach(wl_buffer"), acknowledged) >= 0;
}

namespace {

// From `from` on: whether a configure event resized the window (a grant)
// and the program acknowledged it, and with takenBack, whether a later one
// (after a grant, or after the program undid a state) then gave it back its
// own size (or left the size to it) and the program acknowledged that.
bool grantAcknowledged(const QString &traffic, qsizetype from, QSize ownSize, bool takenBack)
{
    // The size and the serial arrive in separate events, so the pattern runs lazily from the
    // toplevel's line to the next xdg_surface configure. A configure(800, 600, ...) followed by
    // configure(41) captures 800, 600 and 41.
    const QRegularExpression toplevel(QStringLiteral(
        R"(xdg_toplevel[@#]\d+\.configure\((\d+), (\d+), .*\n(?:.*\n)*?.*xdg_surface[@#]\d+\.configure\((\d+)\))"));
    const QRegularExpression ack(
        QStringLiteral(R"(-> xdg_surface[@#]\d+\.ack_configure\((\d+)\))"));
    // An acknowledgement covers earlier configures too, so a serial of 43 also answers 41.
    const auto acknowledged = [&](const QRegularExpressionMatch &configure) {
        for (const QRegularExpressionMatch &acked :
             ack.globalMatch(traffic, configure.capturedEnd())) {
            if (acked.captured(1).toUInt() >= configure.captured(3).toUInt())
                return true;
        }
        return false;
    };
    // A compositor may grant a state at the window's own size, which the
    // program then undoes.
    const qsizetype undone
        = traffic.indexOf(QRegularExpression(QStringLiteral(
                              R"(-> xdg_toplevel[@#]\d+\.unset_(?:fullscreen|maximized)\(\))")),
                          from);
    bool granted = false;
    for (const QRegularExpressionMatch &configure : toplevel.globalMatch(traffic, from)) {
        const QSize size(configure.captured(1).toInt(), configure.captured(2).toInt());
        // A size of 0 x 0 leaves the choice to the program and so counts as its own size. With an
        // own size of 800 x 600 and takenBack set, 1920 x 1080 only marks the grant, and a later
        // acknowledged 0 x 0 or 800 x 600 gives true.
        if (size != ownSize && !size.isNull()) {
            if (!takenBack && acknowledged(configure))
                return true;
            granted = true;
        } else if ((granted || (undone >= 0 && configure.capturedStart() > undone)) && takenBack
                   && acknowledged(configure)) {
            return true;
        }
    }
    return false;
}

} // namespace

bool grantTaken(const QString &traffic, qsizetype from, QSize ownSize)
{
    return grantAcknowledged(traffic, from, ownSize, false);
}

bool grantTakenBack(const QString &traffic, qsizetype from, QSize ownSize)
{
    return grantAcknowledged(traffic, from, ownSize, true);
}

// The window geometry and the buffer are state of the surface that each
// commit applies and that stays until a later commit changes it.
QStringList commitsOfAnotherSize(const QString &traffic, QSize size)
{
    const QRegularExpression xdgSurface(QStringLiteral(R"(get_xdg_surface\(new id %1, %2\))")
                                            .arg(id("xdg_surface"), id("wl_surface")));
    // Group 1 is the buffer's number, groups 2 and 3 its width and height.
    const QRegularExpression buffer(
        QStringLiteral(R"(create_buffer\(new id %1, -?\d+, (\d+), (\d+),)").arg(id("wl_buffer")));
    const QRegularExpression attach(
        QStringLiteral(R"(-> %1\.attach\((?:%2|nil))").arg(id("wl_surface"), id("wl_buffer")));
    const QRegularExpression geometry(
        QStringLiteral(R"(-> %1\.set_window_geometry\(-?\d+, -?\d+, (\d+), (\d+)\))")
            .arg(id("xdg_surface")));
    const QRegularExpression commit(QStringLiteral(R"(-> %1\.commit\(\))").arg(id("wl_surface")));

    // The keys are object numbers from the log. Inserting replaces the old entry, which matters
    // because libwayland reuses the numbers of destroyed objects.
    QHash<QString, QString> surfaceOf;
    QHash<QString, QSize> bufferSizes;
    QHash<QString, QSize> pendingBuffer, pendingGeometry, committedBuffer, committedGeometry;
    QStringList others;
    for (const QString &line : traffic.split(u'\n')) {
        const QRegularExpressionMatch made = xdgSurface.match(line);
        const QRegularExpressionMatch created = buffer.match(line);
        const QRegularExpressionMatch attached = attach.match(line);
        const QRegularExpressionMatch set = geometry.match(line);
        const QRegularExpressionMatch committed = commit.match(line);
        if (made.hasMatch())
            surfaceOf.insert(made.captured(1), made.captured(2));
        if (created.hasMatch())
            bufferSizes.insert(created.captured(1),
                               QSize(created.captured(2).toInt(), created.captured(3).toInt()));
        // The size is looked up now, so a later buffer with the same number cannot change it. For
        // nil the group is empty and the lookup gives an invalid size, which the comparison below
        // passes over.
        if (attached.hasMatch())
            pendingBuffer.insert(attached.captured(1), bufferSizes.value(attached.captured(2)));
        if (set.hasMatch())
            pendingGeometry.insert(surfaceOf.value(set.captured(1)),
                                   QSize(set.captured(2).toInt(), set.captured(3).toInt()));
        // Only a window's surface has a window geometry; a cursor's has none.
        const QString surface = committed.captured(1);
        if (!committed.hasMatch() || !surfaceOf.values().contains(surface))
            continue;
        // Taking the pending value leaves the committed one in force for later commits that bring
        // nothing new. After a geometry of 800 x 600, a commit with only a buffer of 810 x 600 is
        // still judged with that geometry.
        if (pendingBuffer.contains(surface))
            committedBuffer.insert(surface, pendingBuffer.take(surface));
        if (pendingGeometry.contains(surface))
            committedGeometry.insert(surface, pendingGeometry.take(surface));
        // A size not yet committed comes out as -1 x -1, which is empty and therefore not a
        // mismatch.
        const QSize shown = committedBuffer.value(surface);
        const QSize kept = committedGeometry.value(surface);
        if ((!shown.isEmpty() && shown != size) || (!kept.isEmpty() && kept != size))
            others << QStringLiteral("%1: buffer %2x%3, window geometry %4x%5")
                          .arg(line.trimmed())
                          .arg(shown.width())
                          .arg(shown.height())
                          .arg(kept.width())
                          .arg(kept.height());
    }
    return others;
}

bool repaintedAfterKey(const QString &traffic, qsizetype from, QRect area)
{
    // The last argument is the key's state: 1 for a press, so releases do not match.
    const QRegularExpression key(QStringLiteral(R"(wl_keyboard[@#]\d+\.key\(\d+, \d+, \d+, 1\))"));
    const QRegularExpression damage(QStringLiteral(
        R"(wl_surface[@#]\d+\.damage(?:_buffer)?\((-?\d+), (-?\d+), (\d+), (\d+)\))"));
    const QRegularExpressionMatch pressed = key.match(traffic, from);
    if (!pressed.hasMatch())
        return false;
    // One rectangle has to cover the whole area; two that cover half each do not add up.
    for (const QRegularExpressionMatch &repainted :
         damage.globalMatch(traffic, pressed.capturedEnd())) {
        const QRect rect(repainted.captured(1).toInt(), repainted.captured(2).toInt(),
                         repainted.captured(3).toInt(), repainted.captured(4).toInt());
        if (rect.contains(area))
            return true;
    }
    return false;
}
