#pragma once

#include "form1.h"
#include "label.h"
#include "swatch.h"

#include <QStringList>

// Logs, in order, every new caption and colour that a window's labels and
// swatches take. Made before the window first shows, it sees start-up too.
class OutputLog
{
public:
    explicit OutputLog(const Form1 &form)
    {
        for (auto *label : form.findChildren<Label *>()) {
            QObject::connect(label, &Label::captionChanged, label,
                             [this, label](const QString &caption) {
                                 entries << label->objectName() + QLatin1Char('=') + caption;
                             });
        }
        for (auto *swatch : form.findChildren<Swatch *>()) {
            QObject::connect(swatch, &Swatch::backColorChanged, swatch, [this, swatch](ColorRef c) {
                entries << swatch->objectName()
                        + QStringLiteral("=(%1, %2, %3)")
                              .arg(redOf(c))
                              .arg(greenOf(c))
                              .arg(blueOf(c));
            });
        }
    }

    // The entries of the controls whose names start with prefix.
    QStringList of(const QString &prefix) const
    {
        return entries.filter(
            QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(prefix)));
    }

    QStringList entries;
};
