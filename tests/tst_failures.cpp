#include "childprocess.h"
#include "errorboxes.h"
#include "formdriver.h"
#include "outputlog.h"
#include "scrollbarinput.h"

#include <QTest>
#include <QTimer>

#include <memory>

// A control access fails here for real: the control that a handler reaches
// has been destroyed. The handler must stop at that access, keep what it
// wrote before it, write nothing after it, and leave the error to the
// default handling exactly once, which ends the program with status 1.

using namespace formdriver;

namespace {

QStringList criticals;

void collectCriticals(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg)
        criticals << message;
}

QStringList namesOf(const QStringList &entries)
{
    QStringList names;
    for (const QString &entry : entries)
        names << entry.section(QLatin1Char('='), 0, 0);
    return names;
}

QWidget *child(const Form1 &form, const QString &name)
{
    return form.findChild<QWidget *>(name);
}

// The status the program's event loop ends with once it runs, as main()
// returns it; -1 when nothing ends it.
int exitStatus()
{
    QTimer neverEnded;
    neverEnded.setSingleShot(true);
    QObject::connect(&neverEnded, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
    neverEnded.start(testTimeoutMs);
    return QCoreApplication::exec();
}

} // namespace

class tst_Failures : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void handlerStopsAtTheFailedAccess_data();
    void handlerStopsAtTheFailedAccess();
    void loadStopsAtTheFailedAccess_data();
    void loadStopsAtTheFailedAccess();
    void loadStopsAtItsLastStep();

private:
    std::unique_ptr<ErrorBoxes> m_errorBoxes;
};

void tst_Failures::init()
{
    criticals.clear();
    qInstallMessageHandler(collectCriticals);
    m_errorBoxes = std::make_unique<ErrorBoxes>();
}

// The user was told once, with the line the program logged.
void tst_Failures::cleanup()
{
    qInstallMessageHandler(nullptr);
    if (!QTest::currentTestFailed())
        QCOMPARE(m_errorBoxes->texts(), ErrorBoxes::areShown() ? criticals : QStringList());
    m_errorBoxes.reset();
}

void tst_Failures::handlerStopsAtTheFailedAccess_data()
{
    QTest::addColumn<QString>("destroyed");
    QTest::addColumn<QString>("moved");
    QTest::addColumn<bool>("drag"); // a drag raises Scroll, a key Change
    QTest::addColumn<QStringList>("written");

    for (bool drag : {false, true}) {
        const char *rgb = drag ? "ScrollRGB_Scroll" : "ScrollRGB_Change";
        const char *cmyk = drag ? "ScrollCMYK_Scroll" : "ScrollCMYK_Change";
        QTest::addRow("%s, a read at the start", rgb) << "ScrollRGB(1)"
                                                      << "ScrollRGB(0)" << drag << QStringList {};
        QTest::addRow("%s, after the swatches", rgb)
            << "LabelRGB(0)"
            << "ScrollRGB(0)" << drag << QStringList {"RGBpic(0)", "RGBpic(3)"};
        QTest::addRow("%s, at the last write", rgb)
            << "LabelRGB(4)"
            << "ScrollRGB(0)" << drag
            << QStringList {"RGBpic(0)", "RGBpic(3)", "LabelRGB(0)", "LabelRGB(3)"};
        QTest::addRow("%s, a read at the start", cmyk) << "ScrollCMYK(3)"
                                                       << "ScrollCMYK(0)" << drag << QStringList {};
        // The cyan swatch shows full cyan first, then its tint.
        QTest::addRow("%s, after the first percentage", cmyk)
            << "LabelCMYK(1)"
            << "ScrollCMYK(0)" << drag << QStringList {"CMYKpic(0)", "CMYKpic(0)", "LabelCMYK(0)"};
        QTest::addRow("%s, at the last write", cmyk)
            << "LabelCMYK(4)"
            << "ScrollCMYK(0)" << drag
            << QStringList {"CMYKpic(0)", "CMYKpic(0)", "LabelCMYK(0)", "CMYKpic(4)"};
    }
}

void tst_Failures::handlerStopsAtTheFailedAccess()
{
    QFETCH(QString, destroyed);
    QFETCH(QString, moved);
    QFETCH(bool, drag);
    QFETCH(QStringList, written);

    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Where the next step of the cyan bar changes its percentage too.
    moveWithKeys(form.ScrollCMYK(0), 101);
    moveWithKeys(form.ScrollRGB(0), 200);

    delete child(form, destroyed);
    auto *bar = qobject_cast<ScrollBar *>(child(form, moved));
    OutputLog log(form);
    if (drag) {
        const QPoint thumb = centreOf(*bar, QStyle::SC_ScrollBarSlider);
        QTest::mousePress(bar, Qt::LeftButton, {}, thumb);
        QTest::mouseMove(bar, thumb - QPoint(12, 0));
    } else {
        QTest::keyClick(bar, Qt::Key_Left);
    }

    QCOMPARE(namesOf(log.entries), written);
    QCOMPARE(criticals.size(), 1);
    QVERIFY2(criticals.first().contains(destroyed), qPrintable(criticals.first()));
    QVERIFY(!form.isVisible());
    QCOMPARE(exitStatus(), 1);
}

void tst_Failures::loadStopsAtTheFailedAccess_data()
{
    QTest::addColumn<QString>("destroyed");
    QTest::addColumn<QStringList>("written");
    QTest::addColumn<QList<qint16>>("bars");

    QTest::newRow("the first assignment")
        << "ScrollRGB(0)" << QStringList {} << QList<qint16> {0, 0, 0, 254, 254, 254};
    // Inside the Change run of the first CMYK assignment, at the mix: the
    // RGB panel is complete, the next assignments are never made.
    QTest::newRow("a nested Change run")
            << "CMYKpic(4)"
            << QStringList {
                   // red 255, green 0, blue 0 (the red swatch holds red already)
                   "RGBpic(1)", "RGBpic(2)", "RGBpic(3)", "LabelRGB(0)", "LabelRGB(1)", "LabelRGB(2)",
                   "LabelRGB(3)", "LabelRGB(4)",
                   // red 255, green 255, blue 0
                   "RGBpic(1)", "RGBpic(3)", "LabelRGB(1)", "LabelRGB(3)", "LabelRGB(4)",
                   // red 255, green 255, blue 255
                   "RGBpic(2)", "RGBpic(3)", "LabelRGB(2)", "LabelRGB(3)", "LabelRGB(4)",
                   // cyan 0, magenta 254, yellow 254, black 0, up to the mix
                   "CMYKpic(0)", "CMYKpic(1)", "CMYKpic(2)", "CMYKpic(1)", "CMYKpic(2)", "LabelCMYK(0)",
                   "LabelCMYK(1)", "LabelCMYK(2)", "LabelCMYK(3)" }
            << QList<qint16> {255, 255, 255, 0, 254, 254};
}

void tst_Failures::loadStopsAtTheFailedAccess()
{
    QFETCH(QString, destroyed);
    QFETCH(QStringList, written);
    QFETCH(QList<qint16>, bars);

    Form1 form;
    delete child(form, destroyed);
    OutputLog log(form);
    form.show();

    QCOMPARE(namesOf(log.entries), written);
    for (qsizetype i = 0; i < bars.size(); ++i) {
        auto *bar
            = qobject_cast<ScrollBar *>(child(form,
                                              i < 3 ? QStringLiteral("ScrollRGB(%1)").arg(i)
                                                    : QStringLiteral("ScrollCMYK(%1)").arg(i - 3)));
        if (bar)
            QCOMPARE(bar->Value(), bars[i]);
    }
    QCOMPARE(criticals.size(), 1);
    QVERIFY2(criticals.first().contains(destroyed), qPrintable(criticals.first()));
    QVERIFY(!form.isVisible());
    QCOMPARE(exitStatus(), 1);
}

// The hexadecimal line goes away once the last nested run is over: the fixed
// value line is written, the RGB text stops at the hexadecimal line.
void tst_Failures::loadStopsAtItsLastStep()
{
    Form1 form;
    OutputLog log(form);
    Label &valueLine = form.LabelCMYK(4);
    connect(&valueLine, &Label::captionChanged, &form, [&](const QString &caption) {
        if (caption == QLatin1String("50  50  50  -50"))
            delete child(form, QStringLiteral("LabelRGB(4)"));
    });
    form.show();

    QCOMPARE(log.entries.mid(log.entries.size() - 2),
             QStringList({"LabelCMYK(4)=50  50  50  -50", "LabelCMYK(4)=100  100  100  0"}));
    QCOMPARE(criticals.size(), 1);
    QVERIFY2(criticals.first().contains(QLatin1String("LabelRGB(4)")),
             qPrintable(criticals.first()));
    QVERIFY(!form.isVisible());
    QCOMPARE(exitStatus(), 1);
}

QTEST_MAIN(tst_Failures)
#include "tst_failures.moc"
