#include "emulation.h"
#include "expectedwindow.h"
#include "programonxvfb.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <set>

// The top-level window as a window manager finds it: its client area, where
// it stands, the hints that fix its size and its title-bar buttons, its title
// and icon, and what a close button does; and that it starts no thread of
// its own.
class tst_Window : public QObject
{
    Q_OBJECT

private slots:
    void clientAreaIsCentred();
    void sizeHintsForbidResizing();
    void motifHintsOfferNoMaximiseOrMinimise();
    void title();
    void icon();
    void closeEndsTheProgram();
    void startsNoThreadOfItsOwn();
    void commandLineIsIgnored_data();
    void commandLineIsIgnored();
    void qtsMessagesComeOnceEach();
};

void tst_Window::clientAreaIsCentred()
{
    ProgramOnXvfb session(QStringLiteral(COLOUR_EXPLORER));
    QVERIFY(session.isShown());

    const QRect geometry = session.geometry();
    const QSize screen = session.screenSize();
    QCOMPARE(geometry.size(), clientSize);
    QCOMPARE(geometry.topLeft(),
             QPoint((screen.width() - clientSize.width()) / 2,
                    (screen.height() - clientSize.height()) / 2));
}

void tst_Window::sizeHintsForbidResizing()
{
    ProgramOnXvfb session(QStringLiteral(COLOUR_EXPLORER));
    QVERIFY(session.isShown());

    const QString hints
        = session.run(QStringLiteral("xprop"),
                      {QStringLiteral("-id"), session.window(), QStringLiteral("WM_NORMAL_HINTS")});
    QVERIFY2(hints.contains(QLatin1String("program specified minimum size: 804 by 524")),
             qPrintable(hints));
    QVERIFY2(hints.contains(QLatin1String("program specified maximum size: 804 by 524")),
             qPrintable(hints));
}

void tst_Window::motifHintsOfferNoMaximiseOrMinimise()
{
    ProgramOnXvfb session(QStringLiteral(COLOUR_EXPLORER));
    QVERIFY(session.isShown());

    // Flags, functions, decorations, input mode, status; see Motif's MwmUtil.h.
    const QList<quint32> hints = session.cardinals("_MOTIF_WM_HINTS");
    QCOMPARE(hints.size(), 5);
    enum : quint32 { FlagFunctions = 1, FlagDecorations = 2 };
    enum : quint32 {
        FuncAll = 1,
        FuncMove = 4,
        FuncMinimize = 8,
        FuncMaximize = 16,
        FuncClose = 32
    };
    enum : quint32 { DecorAll = 1, DecorTitle = 8, DecorMinimize = 32, DecorMaximize = 64 };
    const quint32 flags = hints[0], functions = hints[1], decorations = hints[2];

    QCOMPARE(flags & (FlagFunctions | FlagDecorations), quint32(FlagFunctions | FlagDecorations));
    // With the "all" bit set the others would list what is taken away.
    QCOMPARE(functions & FuncAll, 0u);
    QCOMPARE(functions & (FuncMinimize | FuncMaximize), 0u);
    QCOMPARE(functions & (FuncMove | FuncClose), quint32(FuncMove | FuncClose));
    QCOMPARE(decorations & DecorAll, 0u);
    QCOMPARE(decorations & (DecorMinimize | DecorMaximize), 0u);
    QCOMPARE(decorations & DecorTitle, quint32(DecorTitle));
}

void tst_Window::title()
{
    ProgramOnXvfb session(QStringLiteral(COLOUR_EXPLORER));
    QVERIFY(session.isShown());

    const QString name
        = session
              .run(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), session.window()})
              .trimmed();
    QCOMPARE(name, QLatin1String(windowTitle));
    const QString netName
        = session.run(QStringLiteral("xprop"),
                      {QStringLiteral("-id"), session.window(), QStringLiteral("-notype"),
                       QStringLiteral("_NET_WM_NAME")});
    QCOMPARE(netName.trimmed(), QStringLiteral("_NET_WM_NAME = \"%1\"").arg(name));
}

void tst_Window::icon()
{
    ProgramOnXvfb session(QStringLiteral(COLOUR_EXPLORER));
    QVERIFY(session.isShown());

    // One image, 32 x 32, of 256 colours at most, each pixel either opaque
    // or transparent.
    const QList<quint32> icon = session.cardinals("_NET_WM_ICON");
    QCOMPARE(icon.size(), 2 + 32 * 32);
    QCOMPARE(icon[0], 32u);
    QCOMPARE(icon[1], 32u);
    std::set<quint32> colours;
    for (qsizetype i = 2; i < icon.size(); ++i) {
        const quint32 alpha = icon[i] >> 24;
        QVERIFY2(alpha == 0 || alpha == 255, qPrintable(QString::number(icon[i], 16)));
        colours.insert(icon[i]);
    }
    QVERIFY(colours.size() <= 256);
    QVERIFY(colours.size() > 1);
}

void tst_Window::closeEndsTheProgram()
{
    ProgramOnXvfb session(QStringLiteral(COLOUR_EXPLORER));
    QVERIFY(session.isShown());

    QSignalSpy finished(&session.program(), &QProcess::finished);
    QVERIFY(session.sendDeleteWindow());
    QVERIFY(finished.wait(20000));
    QCOMPARE(session.program().exitStatus(), QProcess::NormalExit);
    QCOMPARE(session.program().exitCode(), 0);
}

// Qt reads the X connection on a thread of its own, and may run its D-Bus
// connection on another; it names each (QXcbEventQueue, QDBusConnection), as
// do the libraries that start one. A thread that the program started would
// bear the program's name, as its own thread does; so does the one thread
// that qemu-user adds to a process that it emulates (its RCU thread).
void tst_Window::startsNoThreadOfItsOwn()
{
    ProgramOnXvfb session(QStringLiteral(COLOUR_EXPLORER));
    QVERIFY(session.isShown());
    QVERIFY(session.programHasCaughtUp());

    const QStringList threads = session.threadNames();
    QVERIFY(!threads.isEmpty());
    QCOMPARE(threads.first(), QStringLiteral("colour-explorer"));
    const qsizetype emulators = runsUnderQemu(session.program().processId()) ? 1 : 0;
    QVERIFY2(threads.count(threads.first()) == 1 + emulators, qPrintable(threads.join(u' ')));
}

void tst_Window::commandLineIsIgnored_data()
{
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("Qt's -platform offscreen") << QStringList {"-platform", "offscreen"};
    QTest::newRow("a file name") << QStringList {"colours.txt"};
    QTest::newRow("--help") << QStringList {"--help"};
    // Qt would lay the window out right to left.
    QTest::newRow("Qt's -reverse") << QStringList {"-reverse"};
}

// The program takes no command line: whatever follows its name, the window
// starts as always (as the README's picture shows it), the program says
// nothing, and it ends as always.
void tst_Window::commandLineIsIgnored()
{
    QFETCH(QStringList, arguments);

    // A shell keeps what the program writes, as a terminal would show it.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile output(dir.filePath(QStringLiteral("output")));
    ProgramOnXvfb session(
        QStringLiteral("/bin/sh"), {}, {}, {},
        QStringList {QStringLiteral("-c"),
                     QStringLiteral(R"(exec "$0" "$@" >'%1' 2>&1)").arg(output.fileName()),
                     QStringLiteral(COLOUR_EXPLORER)}
            + arguments);
    QVERIFY(session.isShown());
    const QSize screen = session.screenSize();
    QCOMPARE(session.geometry(),
             QRect(QPoint((screen.width() - clientSize.width()) / 2,
                          (screen.height() - clientSize.height()) / 2),
                   clientSize));
    const QImage screenshot
        = QImage(QStringLiteral(SCREENSHOT)).convertToFormat(QImage::Format_RGB888);
    QVERIFY(!screenshot.isNull());
    QTRY_VERIFY_WITH_TIMEOUT(session.grab().convertToFormat(QImage::Format_RGB888) == screenshot,
                             testTimeoutMs);

    QSignalSpy finished(&session.program(), &QProcess::finished);
    QVERIFY(session.sendDeleteWindow());
    QVERIFY(finished.wait(20000));
    QCOMPARE(session.program().exitStatus(), QProcess::NormalExit);
    QCOMPARE(session.program().exitCode(), 0);
    QVERIFY(output.open(QIODevice::ReadOnly));
    QCOMPARE(output.readAll(), QByteArray());
}

// Qt's messages after start-up come out as Qt prints them, each once however
// often Qt says it in a row, and end nothing. Here Qt's debug output of the X
// events it reads: it says the same line, sequence number and all, for each
// of a row of events that come between the same two requests of its own,
// such as a window manager's pings, or a pager's changes of the window's
// desktop as it moves the window from one desktop to another and back.
void tst_Window::qtsMessagesComeOnceEach()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile output(dir.filePath(QStringLiteral("output")));
    QProcessEnvironment variables;
    variables.insert(QStringLiteral("QT_LOGGING_RULES"),
                     QStringLiteral("qt.qpa.events.debug=true"));
    ProgramOnXvfb session(QStringLiteral("/bin/sh"), {}, {}, {},
                          {QStringLiteral("-c"),
                           QStringLiteral(R"(exec "$0" 2>'%1')").arg(output.fileName()),
                           QStringLiteral(COLOUR_EXPLORER)},
                          variables);
    QVERIFY(session.isShown());
    QVERIFY(session.programHasCaughtUp());
    for (const char *desktop : {"1", "0", "1", "0"}) {
        session.run(QStringLiteral("xprop"),
                    {QStringLiteral("-id"), session.window(), QStringLiteral("-f"),
                     QStringLiteral("_NET_WM_DESKTOP"), QStringLiteral("32c"),
                     QStringLiteral("-set"), QStringLiteral("_NET_WM_DESKTOP"),
                     QLatin1String(desktop)});
    }
    QVERIFY(session.programHasCaughtUp());

    QSignalSpy finished(&session.program(), &QProcess::finished);
    QVERIFY(session.sendDeleteWindow());
    QVERIFY(finished.wait(20000));
    QCOMPARE(session.program().exitStatus(), QProcess::NormalExit);
    QCOMPARE(session.program().exitCode(), 0);
    QVERIFY(output.open(QIODevice::ReadOnly));
    const QByteArray said = output.readAll();
    QVERIFY2(said.contains("XCB_PROPERTY_NOTIFY"), said.constData());
    const QList<QByteArray> lines = said.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i)
        QVERIFY2(lines[i] != lines[i - 1], lines[i].constData());
}

QTEST_GUILESS_MAIN(tst_Window)
#include "tst_window.moc"
