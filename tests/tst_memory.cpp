#include "formdriver.h"
#include "scrollbarinput.h"

#include <QFile>
#include <QTest>

#include <unistd.h>

// A long session must not grow the program: 100,000 events on both panels,
// after a warm-up, leave the resident size within 1 MiB of where it was.

using namespace formdriver;

namespace {

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

// Back and forth along one bar of each panel, by drag and key.
void run(Form1 &form, int events)
{
    ScrollBar *bars[] = {&form.ScrollRGB(1), &form.ScrollCMYK(3)};
    for (int n = 0; n < events;) {
        for (ScrollBar *bar : bars) {
            QPoint at = centreOf(*bar, QStyle::SC_ScrollBarSlider);
            QTest::mousePress(bar, Qt::LeftButton, {}, at);
            for (int dx : {30, -30, 30, -30}) {
                at.rx() += dx;
                QTest::mouseMove(bar, at);
            }
            QTest::mouseRelease(bar, Qt::LeftButton, {}, at);
            QTest::keyClick(bar, (n / 512) % 2 ? Qt::Key_Left : Qt::Key_Right);
            n += 6;
        }
        QCoreApplication::processEvents(); // and paint
    }
}

} // namespace

class tst_Memory : public QObject
{
    Q_OBJECT

private slots:
    void noGrowthOverALongSession();
};

void tst_Memory::noGrowthOverALongSession()
{
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("AddressSanitizer holds freed memory back on purpose");
#endif
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    run(form, 10000);
    const qint64 before = residentBytes();
    run(form, 100000);
    const qint64 after = residentBytes();

    qInfo("resident %.2f MiB before, %.2f MiB after 100,000 events: %+.1f KiB", before / 1048576.0,
          after / 1048576.0, (after - before) / 1024.0);
    QVERIFY(before > 0);
    QVERIFY(after - before <= 1024 * 1024);
}

QTEST_MAIN(tst_Memory)
#include "tst_memory.moc"
