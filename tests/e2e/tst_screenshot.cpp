#include "programonxvfb.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

// The picture at the top of the README is the window's client area exactly as
// the program paints it after start-up at scale 1. When the program's look
// changes, this test fails and leaves the picture it saw in its build folder,
// to be looked at and committed in place of the old one.
class tst_Screenshot : public QObject
{
    Q_OBJECT

private slots:
    void readmeOpensWithScreenshot();
    void screenshotIsWhatTheProgramPaints();
};

void tst_Screenshot::readmeOpensWithScreenshot()
{
    QFile readme(QStringLiteral(SOURCE_DIR "/README.md"));
    QVERIFY(readme.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(readme.readAll()).split(u'\n');

    // The title, an empty line, then the picture with a text for those who
    // cannot see it.
    QVERIFY(lines.size() > 2);
    QVERIFY2(lines.at(0).startsWith(QStringLiteral("# ")), qPrintable(lines.at(0)));
    QCOMPARE(lines.at(1), QString());
    const QRegularExpression picture(
        QStringLiteral(R"(^!\[[^\]]+\]\(%1\)$)")
            .arg(QRegularExpression::escape(QStringLiteral(SCREENSHOT))));
    QVERIFY2(picture.match(lines.at(2)).hasMatch(), qPrintable(lines.at(2)));
}

void tst_Screenshot::screenshotIsWhatTheProgramPaints()
{
    const QImage committed
        = QImage(QStringLiteral(SOURCE_DIR "/" SCREENSHOT)).convertToFormat(QImage::Format_RGB888);
    QVERIFY2(!committed.isNull(), SCREENSHOT " cannot be read");

    ProgramOnXvfb session(QStringLiteral(COLOUR_EXPLORER));
    QVERIFY(session.isShown());
    // The window is mapped before its first frame is painted.
    QImage shown;
    const auto showsCommitted = [&] {
        shown = session.grab().convertToFormat(QImage::Format_RGB888);
        return shown == committed;
    };
    if (!QTest::qWaitFor(showsCommitted, 20000)) {
        const QString seen = QStringLiteral(SEEN_SCREENSHOT);
        QVERIFY(shown.save(seen));
        QFAIL(qPrintable(QStringLiteral("The window differs from %1; it is saved as %2")
                             .arg(QStringLiteral(SCREENSHOT), seen)));
    }
}

QTEST_GUILESS_MAIN(tst_Screenshot)
#include "tst_screenshot.moc"
