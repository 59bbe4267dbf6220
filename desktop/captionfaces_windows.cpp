#include "captionfaces.h"

#include <QFontDatabase>

// Windows' "MS Sans Serif" is a bitmap face in regular weight alone, which
// Qt does not embolden there: the captions would show in regular weight. So
// it is asked for only where it has a bold style of its own; otherwise the
// face that Liberation Sans stands in for on Linux, Arial, which every
// Windows has in bold (and Liberation Sans itself, where Arial is missing).
QStringList captionFaces()
{
    const QString face = QStringLiteral("MS Sans Serif");
    const QStringList standIns = {QStringLiteral("Arial"), QStringLiteral("Liberation Sans")};
    for (const QString &style : QFontDatabase::styles(face)) {
        if (QFontDatabase::weight(face, style) >= QFont::Bold)
            return QStringList(face) + standIns;
    }
    return standIns;
}
