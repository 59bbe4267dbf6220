#include "form1.h"
#include "label.h"

#include <QFontInfo>
#include <QTest>

#include <algorithm>

// Every text that a label of the window can ever hold fits inside it, in the
// font that the program resolves on this machine: within its one line, and
// the CMYK value line within its two. The layout was made for other fonts,
// so the widths are measured with the same font metrics that the label draws
// with, rather than read off pixels.
class tst_Captions : public QObject
{
    Q_OBJECT

private slots:
    void fits_data();
    void fits();
};

namespace {

QString widest(const QStringList &texts)
{
    const QFontMetrics metrics(Label::captionFont());
    return *std::ranges::max_element(
        texts, {}, [&](const QString &text) { return metrics.horizontalAdvance(text); });
}

QStringList numbers(int from, int to, int base = 10)
{
    QStringList texts;
    for (int value = from; value <= to; ++value)
        texts << QString::number(value, base).toUpper();
    return texts;
}

} // namespace

void tst_Captions::fits_data()
{
    QTest::addColumn<bool>("cmyk");
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("texts");

    const QStringList decimals = numbers(0, 255);
    for (int index : {0, 1, 2})
        QTest::addRow("LabelRGB(%d) numbers", index) << false << index << decimals;

    // A line is as wide as its parts (there is no kerning between digits and
    // spaces), so its widest form has the widest number in every place.
    const QString decimal = widest(decimals);
    QTest::newRow("LabelRGB(3) summary line")
        << false << 3 << QStringList {QStringLiteral("RGB: %1 %1 %1 ").arg(decimal)};
    const QString hex = widest(numbers(0, 255, 16));
    QTest::newRow("LabelRGB(4) hexadecimal line")
        << false << 4 << QStringList {QStringLiteral("%1   %1   %1 ").arg(hex)};

    const char *headings[] = {"RED", "GREEN", "BLUE", "RGB", "BLACK", "YELLOW", "MAGENTA", "CYAN"};
    for (int index = 5; index <= 12; ++index)
        QTest::addRow("LabelRGB(%d) %s", index, headings[index - 5])
            << false << index << QStringList {QLatin1String(headings[index - 5])};
    QTest::newRow("LabelRGB(18) CMYK") << false << 18 << QStringList {QStringLiteral("CMYK")};

    QStringList percentages;
    for (const QString &number : numbers(0, 100))
        percentages << number + QLatin1Char('%');
    for (int index : {0, 1, 2, 3})
        QTest::addRow("LabelCMYK(%d) percentages", index) << true << index << percentages;

    // For a black offset D each of the first three numbers, 100 less a mixed
    // channel, lies between D - 155 and 100.
    QStringList valueLines {QStringLiteral("100  100  100  0")};
    for (int offset = -50; offset <= 205; ++offset) {
        const QString channel = widest(numbers(offset - 155, 100));
        valueLines << QStringLiteral("%1  %1  %1  %2").arg(channel).arg(offset);
    }
    QTest::newRow("LabelCMYK(4) value line") << true << 4 << valueLines;
}

void tst_Captions::fits()
{
    QFETCH(bool, cmyk);
    QFETCH(int, index);
    QFETCH(QStringList, texts);

    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const Label &label = cmyk ? form.LabelCMYK(qint16(index)) : form.LabelRGB(qint16(index));

    const QFontMetrics metrics(label.font());
    const QRect area = label.contentsRect();
    for (const QString &text : texts) {
        const QRect needed
            = metrics.boundingRect(area, int(label.alignment()) | Qt::TextWordWrap, text);
        QVERIFY2(area.contains(needed),
                 qPrintable(QStringLiteral(
                                "\"%1\" needs %2 x %3 pixels in %4 %5 pt, the label has %6 x %7")
                                .arg(text)
                                .arg(needed.width())
                                .arg(needed.height())
                                .arg(QFontInfo(label.font()).family())
                                .arg(QFontInfo(label.font()).pointSizeF())
                                .arg(area.width())
                                .arg(area.height())));
    }
}

QTEST_MAIN(tst_Captions)
#include "tst_captions.moc"
