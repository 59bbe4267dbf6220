#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

// Started where there is no display to show the window on, the program says
// so in one line and ends with status 1: no abort, no core dump.
class tst_NoDisplay : public QObject
{
    Q_OBJECT

private slots:
    void saysSoAndEnds_data();
    void saysSoAndEnds();
};

void tst_NoDisplay::saysSoAndEnds_data()
{
    QTest::addColumn<QString>("display");

    QTest::newRow("no display set") << QString();
    QTest::newRow("a display that is not there") << QStringLiteral(":4093");
}

void tst_NoDisplay::saysSoAndEnds()
{
    QFETCH(QString, display);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    if (!display.isEmpty())
        environment.insert(QStringLiteral("DISPLAY"), display);

    QProcess program;
    program.setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    program.start(QStringLiteral(COLOUR_EXPLORER), {});
    QVERIFY(program.waitForFinished(20000));
    qInfo("ended after %lld ms", clock.elapsed());

    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);
    const QList<QByteArray> lines = program.readAllStandardError().trimmed().split('\n');
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().contains("DISPLAY"), lines.first().constData());
    QVERIFY(program.readAllStandardOutput().isEmpty());
}

QTEST_GUILESS_MAIN(tst_NoDisplay)
#include "tst_nodisplay.moc"
