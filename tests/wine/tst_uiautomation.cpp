#include "expectedwindow.h"
#include "wineprefix.h"

#include <QProcess>
#include <QTest>

#include <algorithm>

// The program built for Windows, from its zip, under Wine, as a Windows
// screen reader finds it through UI Automation: asked from a process of its
// own by uiatree, built for Windows beside the program. It must find what a
// Linux screen reader finds through AT-SPI (tests/screenreader/
// tst_screenreader.py, whose expectations these are): the window, each bar's
// name and description, each swatch's and caption's name, after start-up and
// after a user's clicks and keys; and each bar's value and range, and a value
// set as a screen reader sets it, where Wine's UI Automation client can read
// them.
class tst_UiAutomation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void afterStartUp();
    void afterClicksAndKeys_data();
    void afterClicksAndKeys();
    void barValues();

private:
    std::unique_ptr<WinePrefix> m_prefix;
    QString m_program;
};

namespace {

// Wine's UI Automation asks the program across processes for each child in
// turn: a tenth of a second or more for each, and more on a busy machine.
constexpr int clientTimeoutMs = 120000;

// What Windows calls otherwise than AT-SPI does: the UI Automation control
// type that Qt gives each role that the Linux test asks for. The window,
// a frame to AT-SPI, is a window to UI Automation; a label is text.
namespace controlType {
const QString window = QStringLiteral("Window");
const QString scrollBar = QStringLiteral("ScrollBar");
const QString image = QStringLiteral("Image");
const QString text = QStringLiteral("Text");
} // namespace controlType

// What Wine's UI Automation client says where it cannot read a pattern.
const QString notImplemented = QStringLiteral("E_NOTIMPL");

// As in the Linux test, in the order of the window's children: each bar's
// name and description ("Yellow: 100% ink"), each swatch's name and each
// caption.
const QStringList barsAfterStart = {
    QStringLiteral("Red: "),
    QStringLiteral("Green: "),
    QStringLiteral("Blue: "),
    QStringLiteral("Yellow: 100% ink"),
    QStringLiteral("Magenta: 100% ink"),
    QStringLiteral("Cyan: 100% ink"),
    QStringLiteral("Black: 0% ink"),
};
// Each bar's name, value, minimum and maximum. Every range runs lowest first.
const QStringList barValuesAfterStart = {
    QStringLiteral("Red 255 0 255"),   QStringLiteral("Green 255 0 255"),
    QStringLiteral("Blue 255 0 255"),  QStringLiteral("Yellow 0 0 255"),
    QStringLiteral("Magenta 0 0 255"), QStringLiteral("Cyan 0 0 255"),
    QStringLiteral("Black 0 0 255"),
};
const QStringList swatchesAfterStart = {
    QStringLiteral("Red channel 255, 0, 0"),   QStringLiteral("Green channel 0, 255, 0"),
    QStringLiteral("Blue channel 0, 0, 255"),  QStringLiteral("RGB colour 255, 255, 255"),
    QStringLiteral("Black ink 0, 0, 0"),       QStringLiteral("Yellow ink 255, 255, 0"),
    QStringLiteral("Magenta ink 255, 0, 255"), QStringLiteral("Cyan ink 0, 255, 255"),
    QStringLiteral("CMYK colour 50, 50, 50"),
};
const QStringList captionsAfterStart = {
    QStringLiteral("255"),
    QStringLiteral("255"),
    QStringLiteral("255"),
    QStringLiteral("RGB: 255 255 255 "),
    QStringLiteral("FF   FF   FF "),
    QStringLiteral("RED"),
    QStringLiteral("GREEN"),
    QStringLiteral("BLUE"),
    QStringLiteral("RGB"),
    QStringLiteral("BLACK"),
    QStringLiteral("YELLOW"),
    QStringLiteral("MAGENTA"),
    QStringLiteral("CYAN"),
    QStringLiteral("100  100  100  0"),
    QStringLiteral("100%"),
    QStringLiteral("100%"),
    QStringLiteral("100%"),
    QStringLiteral("CMYK"),
    QStringLiteral("0%"),
};

using Changes = QMap<int, QString>;

QStringList replaced(QStringList items, const Changes &changes)
{
    for (auto change = changes.begin(); change != changes.end(); ++change)
        items[change.key()] = change.value();
    return items;
}

// One element as uiatree prints it.
struct Element
{
    QString controlType;
    QString name;
    QString description;
    // Value, minimum and maximum; or E_NOTIMPL; or nothing.
    QStringList range;
};

// The window, then its children.
struct Tree
{
    Element window;
    QList<Element> children;

    QList<Element> ofType(const QString &type) const
    {
        QList<Element> found;
        for (const Element &child : children) {
            if (child.controlType == type)
                found << child;
        }
        return found;
    }
    QStringList names(const QString &type) const
    {
        QStringList found;
        for (const Element &child : ofType(type))
            found << child.name;
        return found;
    }
    QStringList bars() const
    {
        QStringList found;
        for (const Element &bar : ofType(controlType::scrollBar))
            found << bar.name + QStringLiteral(": ") + bar.description;
        return found;
    }
    QStringList barValues() const
    {
        QStringList found;
        for (const Element &bar : ofType(controlType::scrollBar))
            found << QStringList {bar.name, bar.range.join(u' ')}.join(u' ');
        return found;
    }
};

// Runs uiatree under Wine on the session's display, in the test's prefix,
// with the arguments given. Its lines end as on Windows, and a name may end
// in a space. An empty tree when it failed (having said why).
Tree uiaTree(const ProgramOnXvfb &session, const QStringList &arguments = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), session.display());
    QProcess client;
    client.setProcessEnvironment(environment);
    client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    client.start(QStringLiteral("wine"), QStringList {QStringLiteral(UIA_CLIENT)} + arguments);
    if (!client.waitForFinished(clientTimeoutMs) || client.exitStatus() != QProcess::NormalExit
        || client.exitCode() != 0) {
        qWarning("uiatree %s failed", qPrintable(arguments.join(u' ')));
        client.kill();
        client.waitForFinished();
        return {};
    }
    const QString output = QString::fromUtf8(client.readAllStandardOutput());
    Tree tree;
    bool first = true;
    for (QString line : output.split(u'\n', Qt::SkipEmptyParts)) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        QStringList fields = line.split(u'\t');
        if (fields.size() < 4) {
            qWarning("uiatree printed %s", qPrintable(line));
            return {};
        }
        const Element element {fields[0], fields[1], fields[2], fields.mid(3)};
        if (first)
            tree.window = element;
        else
            tree.children << element;
        first = false;
    }
    return tree;
}

} // namespace

void tst_UiAutomation::initTestCase()
{
    QVERIFY2(
        QFile::exists(QStringLiteral(UIA_CLIENT)),
        "uiatree.exe is built with the rest of the Windows build: cmake --build WINDOWS_BUILD");
    const QString zipFolder = makePrefixAndUnpackZip(m_prefix);
    QVERIFY(!zipFolder.isEmpty());
    m_program = zipFolder + QStringLiteral("/colour-explorer.exe");
}

void tst_UiAutomation::cleanup()
{
    m_prefix->endProcesses();
}

void tst_UiAutomation::afterStartUp()
{
    const auto session = startUnderWine(m_program);
    QVERIFY(session->isShown());
    const Tree tree = uiaTree(*session);

    QCOMPARE(tree.window.controlType, controlType::window);
    QCOMPARE(tree.window.name, QLatin1String(windowTitle));
    QCOMPARE(tree.children.size(), 35);
    QCOMPARE(tree.bars(), barsAfterStart);
    QCOMPARE(tree.names(controlType::image), swatchesAfterStart);
    QCOMPARE(tree.names(controlType::text), captionsAfterStart);
}

void tst_UiAutomation::afterClicksAndKeys_data()
{
    QTest::addColumn<int>("bar");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<int>("value");
    QTest::addColumn<Changes>("barChanges");
    QTest::addColumn<Changes>("swatchChanges");
    QTest::addColumn<Changes>("captionChanges");

    QTest::newRow("red left arrow") << 0 << QStringList() << 254 << Changes()
                                    << Changes {{0, QStringLiteral("Red channel 254, 0, 0")},
                                                {3, QStringLiteral("RGB colour 254, 255, 255")}}
                                    << Changes {{0, QStringLiteral("254")},
                                                {3, QStringLiteral("RGB: 254 255 255 ")},
                                                {4, QStringLiteral("FE   FF   FF ")}};
    // Three steps take cyan ink below 100 %, which the bar's description
    // follows.
    QTest::newRow("cyan left arrow, then Left Left")
        << 3 << QStringList {QStringLiteral("Left"), QStringLiteral("Left")} << 3
        << Changes {{5, QStringLiteral("Cyan: 99% ink")}}
        << Changes {{7, QStringLiteral("Cyan ink 3, 255, 255")},
                    {8, QStringLiteral("CMYK colour 53, 50, 50")}}
        << Changes {{13, QStringLiteral("47  50  50  -50")}, {16, QStringLiteral("99%")}};
}

// The names and descriptions follow what the user does: a click on a bar's
// left arrow, which gives it the focus, and its keys.
void tst_UiAutomation::afterClicksAndKeys()
{
    QFETCH(int, bar);
    QFETCH(QStringList, keys);
    QFETCH(int, value);
    QFETCH(Changes, barChanges);
    QFETCH(Changes, swatchChanges);
    QFETCH(Changes, captionChanges);

    // The panel has refreshed its captions by the time it has painted its
    // swatches.
    const auto session
        = startAndMoveBar(m_program, bar, bars[size_t(bar)].rect.left() + 4, keys, value);
    QVERIFY(session);
    const Tree tree = uiaTree(*session);
    QCOMPARE(tree.names(controlType::text), replaced(captionsAfterStart, captionChanges));
    QCOMPARE(tree.bars(), replaced(barsAfterStart, barChanges));
    QCOMPARE(tree.names(controlType::image), replaced(swatchesAfterStart, swatchChanges));
}

// As the Linux test does: each bar's value and range, then magenta set to
// 128 through the bar's RangeValue pattern, which refreshes its panel.
void tst_UiAutomation::barValues()
{
    const auto session = startUnderWine(m_program);
    QVERIFY(session->isShown());
    const Tree tree = uiaTree(*session);
    const QList<Element> barElements = tree.ofType(controlType::scrollBar);
    QCOMPARE(barElements.size(), 7);
    if (std::ranges::all_of(barElements, [](const Element &bar) {
            return bar.range == QStringList {notImplemented};
        }))
        QSKIP("Wine's UI Automation client cannot read patterns: "
              "IUIAutomationElement::GetCurrentPatternAs answers E_NOTIMPL");
    QCOMPARE(tree.barValues(), barValuesAfterStart);

    const Tree after = uiaTree(*session, {QStringLiteral("Magenta"), QStringLiteral("128")});
    QCOMPARE(after.barValues(),
             replaced(barValuesAfterStart, {{4, QStringLiteral("Magenta 128 0 255")}}));
    QCOMPARE(after.bars(), replaced(barsAfterStart, {{4, QStringLiteral("Magenta: 50% ink")}}));
    QCOMPARE(after.names(controlType::text),
             replaced(captionsAfterStart,
                      {{13, QStringLiteral("50  -78  50  -50")}, {15, QStringLiteral("50%")}}));
    QCOMPARE(after.names(controlType::image),
             replaced(swatchesAfterStart,
                      {{6, QStringLiteral("Magenta ink 255, 128, 255")},
                       {8, QStringLiteral("CMYK colour 50, 178, 50")}}));
}

QTEST_GUILESS_MAIN(tst_UiAutomation)
#include "tst_uiautomation.moc"
