#include "base/exception.h"
#include "support/windowstage.h"
#include "ui/drag/dragpayload.h"
#include "ui/rack/rackitem.h"
#include "ui/rack/rackview.h"
#include "ui/rack/rvimageview.h"
#include "ui/rack/stationpopover.h"
#include "ui/stationform/addrecordpopover.h"
#include "ui/stationform/passwordfield.h"
#include "ui/stationform/vaddrecord.h"
#include "ui/widgets/matrix.h"
#include "ui/widgets/starlevel.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
QByteArray answerOf(int stations, const QByteArray &tuneIn)
{
    QByteArray answer = "<stationlist>" + tuneIn;
    for (int id = 0; id < stations; ++id) {
        const QByteArray number = QByteArray::number(id);
        answer +=
            "<station name='S" + number + "' id='" + number + "' br='128' mt='audio/mpeg' genre='Jazz'/>";
    }
    return answer + "</stationlist>";
}

const QByteArray tuneIn = "<tunein base='/tune.pls'/>";

StationRecord named(const QString &name)
{
    auto station = std::make_shared<RadioModel>();
    station->setName(name);
    return station;
}

/// The window with a rack of one tile a letter.
struct RackWindow : WindowStage
{
    explicit RackWindow(const QString &letters = {})
        : WindowStage(answerOf(20, tuneIn))
    {
        StationRecords stations;
        for (const QChar letter : letters) {
            stations.append(named(letter));
        }
        rack().setRadioItemCollectionArray(stations);
        // There are tiles only where they are seen.
        if (!QTest::qWaitForWindowExposed(window)) {
            qFatal("the window never came");
        }
    }

    FavouritesRack &rack() { return program->session.favourites().rack(); }
    RackActions &actions() { return window->player().rackActions(); }
    RackView *view() { return find<RackView>(u"myCollectionView"_s); }
    StationPopover *popover(const QString &name) { return find<StationPopover>(name); }
    StationRecord station(qsizetype index) { return rack().radioItemCollectionArray().at(index); }
    RackItem *item(qsizetype index) { return view()->itemAtIndex(index); }
    void trigger(const QString &action) { find<QAction>(action)->trigger(); }
    QString names()
    {
        QString all;
        for (const StationRecord &one : rack().radioItemCollectionArray()) {
            all += one->text(RadioField::name);
        }
        return all;
    }
    bool loadStations()
    {
        return QTest::qWaitFor([this] { return table()->model()->rowCount() == 20; });
    }
    bool dropRow(int row, qsizetype index)
    {
        QMimeData pasteboard;
        return window->player().stationTable().tableViewWriteRowsWithIndexes(table(), {row}, pasteboard) &&
               actions().collectionViewAcceptDrop(view(), pasteboard, index);
    }
    /// Drags with the pointer of the display itself.
    void drag(const QPoint &from, const QPoint &to)
    {
        const auto at = [](const QPoint &point) {
            return QStringList{u"mousemove"_s, QString::number(point.x()), QString::number(point.y()),
                               u"sleep"_s, u"0.05"_s};
        };
        QStringList steps = at(from) + QStringList{u"mousedown"_s, u"1"_s};
        for (int step = 1; step <= 8; ++step) {
            steps += at(from + (to - from) * step / 8);
        }
        QProcess pointer;
        pointer.start(u"xdotool"_s, steps + at(to) + QStringList{u"mouseup"_s, u"1"_s});
        QTRY_COMPARE(pointer.state(), QProcess::NotRunning);
        QCOMPARE(pointer.exitCode(), 0);
    }
    QPoint tilePoint(qsizetype index, const QPoint &offset)
    {
        return item(index)->mapToGlobal(QPoint()) + offset;
    }
};
} // namespace

class TestRack : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void tilesMove_data();
    void tilesMove();
    void droppedStations();
    void strangePayloadsAreRefused();
    void detailsOpenAndClose();
    void twoWaysOfPlaying();
    void editsReachTheTile();
    void menuCommands();
    void keysReachTheTiles();
    void ownStationsComeIntoTheRack();
    void preferencesRuleTheNextRequest();
    void pointerFillsAndOrdersTheRack();
    void dragImageTakesItsColumnByTheRow();
    void rackIsSavedOnTheNoticeAlone();
};

void TestRack::init()
{
    const QDir music(QStandardPaths::writableLocation(QStandardPaths::MusicLocation));
    QDir(music.filePath(u"com.plumtide.folders"_s)).removeRecursively();
    QVERIFY(QDir().mkpath(music.path()));
}

void TestRack::tilesMove_data()
{
    QTest::addColumn<QList<qsizetype>>("dragged");
    QTest::addColumn<qsizetype>("gap");
    QTest::addColumn<QString>("order");
    using Tiles = QList<qsizetype>;
    QTest::newRow("A before D") << Tiles{0} << qsizetype{3} << u"BCDAE"_s;
    QTest::newRow("E before B") << Tiles{4} << qsizetype{1} << u"AEBCD"_s;
    QTest::newRow("B to the end") << Tiles{1} << qsizetype{5} << u"ACDEB"_s;
    QTest::newRow("B on itself") << Tiles{1} << qsizetype{1} << u"ABCDE"_s;
    QTest::newRow("B and D: the first alone") << Tiles{3, 1} << qsizetype{0} << u"BACDE"_s;
    QTest::newRow("beyond the end") << Tiles{0} << qsizetype{6} << u"ABCDE"_s;
    QTest::newRow("a tile that is not there") << Tiles{9} << qsizetype{0} << u"ABCDE"_s;
}

void TestRack::tilesMove()
{
    QFETCH(QList<qsizetype>, dragged);
    QFETCH(qsizetype, gap);
    RackWindow stage(u"ABCDE"_s);
    stage.rack().setSelectionIndexes({1});
    const StationRecord selected = stage.station(1);
    QMimeData pasteboard;
    QVERIFY(stage.actions().collectionViewWriteItemsAtIndexes(stage.view(), dragged, pasteboard));
    if (dragged.constFirst() == 9) {
        QTest::ignoreMessage(QtWarningMsg, "e index 9 beyond bounds [0 .. 5)");
    }
    QVERIFY(stage.actions().collectionViewAcceptDrop(stage.view(), pasteboard, gap));
    QTEST(stage.names(), "order");
    QCOMPARE(stage.rack().selectionIndexes(), QList<qsizetype>{stage.rack().indexOf(selected.get())});
}

void TestRack::droppedStations()
{
    RackWindow stage;
    QVERIFY(stage.loadStations());
    QVERIFY(stage.dropRow(12, 0));
    QVERIFY(stage.dropRow(12, 1));
    QVERIFY(stage.dropRow(3, 7));
    QCOMPARE(stage.names(), u"S3S12S12"_s);
    const StationRecord station = stage.station(1);
    QCOMPARE(station->url(), u"http://tune.example/tune.pls?id=12"_s);
    QCOMPARE(station->bitrate(), QVariant(qlonglong{128}));
    QCOMPARE(station->genre(), u"Jazz"_s);
    QCOMPARE(station->bass(), QVariant(5.0));
    QCOMPARE(station->treble(), QVariant(6.0));
    QVERIFY(!station->custom().isValid());
    QVERIFY(station->radioUuid() != stage.station(2)->radioUuid());

    // The latest answer counts, not the one that the row came from.
    QMimeData pasteboard;
    auto &stations = stage.window->player().stationTable();
    QVERIFY(stations.tableViewWriteRowsWithIndexes(stage.table(), {2, 9, 5}, pasteboard));
    for (const auto &[record, url] :
         {std::pair<QByteArray, QString>{"<tunein base='/b'/>", u"http://tune.example/b?id=9"_s},
          {"<tunein nobase='/b'/>", {}},
          {"", {}}}) {
        stage.server.scriptBody("/legacy/Top500/", answerOf(1, record));
        stage.trigger(u"topStationsAction"_s);
        QTRY_COMPARE(stage.status(), u"Download Complete"_s);
        QVERIFY(stage.actions().collectionViewAcceptDrop(stage.view(), pasteboard, 0));
        QCOMPARE(stage.station(0)->name(), u"S9"_s);
        QCOMPARE(stage.station(0)->text(RadioField::url), url);
    }
    QVERIFY(!stations.tableViewWriteRowsWithIndexes(nullptr, {0}, pasteboard));
    QVERIFY(!stations.tableViewWriteRowsWithIndexes(stage.table(), {}, pasteboard));
}

void TestRack::strangePayloadsAreRefused()
{
    RackWindow stage(u"AB"_s);
    const QByteArray tiles = DragPayload::ofTiles({1});
    QByteArray forged = tiles;
    forged[8] = static_cast<char>(forged[8] ^ 1);
    const std::pair<QString, QByteArray> payloads[] = {
        {DragPayload::tilesType, forged},      {DragPayload::tilesType, tiles.chopped(1)},
        {DragPayload::tilesType, {}},          {DragPayload::stationType, tiles},
        {DragPayload::stationType, "random"},  {DragPayload::tilesType, DragPayload::ofTiles({})},
        {u"text/plain"_s, "com.ostrel.pboard"}};
    for (const auto &[type, payload] : payloads) {
        QMimeData pasteboard;
        pasteboard.setData(type, payload);
        QVERIFY(!stage.actions().collectionViewAcceptDrop(stage.view(), pasteboard, 0));
    }
    QCOMPARE(stage.names(), u"AB"_s);
}

void TestRack::detailsOpenAndClose()
{
    RackWindow stage(u"AB"_s);
    stage.station(1)->setCustom(true);
    StationPopover *favourite = stage.popover(u"favoritPopOver"_s);
    StationPopover *custom = stage.popover(u"customRadioEditorPopOver"_s);
    stage.item(0)->detailsButton()->click();
    QVERIFY(favourite->isShown() && !custom->isShown());
    QCOMPARE(favourite->station(), stage.station(0));
    QCOMPARE(stage.actions().selectedRadioModel(), stage.station(0));
    QCOMPARE(stage.rack().selectionIndexes(), QList<qsizetype>{0});

    stage.item(1)->detailsButton()->click();
    QVERIFY(favourite->isShown() && custom->isShown());
    stage.item(1)->playButton()->click();
    QVERIFY(!favourite->isShown() && custom->isShown());
    stage.item(1)->detailsButton()->click();
    QVERIFY(!custom->isShown());
    QVERIFY(!stage.actions().selectedRadioModel());

    stage.item(0)->detailsButton()->click();
    stage.trigger(u"removeFavouriteAction"_s);
    QVERIFY(!favourite->isShown());
    QVERIFY(!stage.actions().selectedRadioModel());
}

void TestRack::twoWaysOfPlaying()
{
    RackWindow stage(u"ABC"_s);
    const StationRecord custom = stage.station(0);
    custom->setCustom(true);
    custom->setUrl(u"http://host"_s);
    stage.station(1)->setUrl(u"http://tune.example/x?id=1"_s);
    const auto played = [&stage](auto &&act) {
        const qsizetype before = stage.backend.journal.lines().count(u"player"_s);
        act();
        const bool started =
            QTest::qWaitFor([&] { return stage.backend.journal.lines().count(u"player"_s) > before; });
        return started ? stage.backend.player->item().request.url.toString() : QString();
    };
    const auto press = [&](qsizetype index) { stage.item(index)->playButton()->click(); };
    const auto doubleClick = [&](qsizetype index) {
        QTest::mouseClick(stage.item(index)->artwork(), Qt::LeftButton);
        QTest::mouseDClick(stage.item(index)->artwork(), Qt::LeftButton);
    };
    // Nothing is played, and no label changes, where something is missing.
    doubleClick(0);
    press(2);
    doubleClick(2);
    stage.station(2)->setUrl(u""_s);
    press(2);
    QCOMPARE(stage.title(), u"idle"_s);
    QVERIFY(!stage.status().startsWith("Connecting"_L1));

    QCOMPARE(played([&] { press(0); }), u"http://host"_s);
    QCOMPARE(stage.title(), u"A"_s);
    // Items are made in the order of the starts: there was none before.
    QCOMPARE(stage.backend.journal.lines().constFirst(), u"item http://host"_s);
    custom->setPort(u"8000"_s);
    custom->setMountpoint(u"/live"_s);
    QCOMPARE(played([&] { doubleClick(0); }), u"http://host/live:8000"_s);
    QCOMPARE(played([&] { doubleClick(1); }), u"http://tune.example/x?id=1"_s);
    QCOMPARE(stage.title(), u"B"_s);
    // The station that was selected last is the one of a sender in no tile.
    QToolButton elsewhere;
    elsewhere.setProperty("tag", 101);
    QCOMPARE(played([&] { stage.actions().itemButtonAction(&elsewhere); }), u"http://tune.example/x?id=1"_s);
}

void TestRack::editsReachTheTile()
{
    RackWindow stage(u"AB"_s);
    stage.item(1)->detailsButton()->click();
    auto *name = stage.popover(u"favoritPopOver"_s)->findChild<QLineEdit *>(u"nameField"_s);
    name->end(false);
    QTest::keyClicks(name, u"x"_s);
    QCOMPARE(stage.station(1)->name(), u"Bx"_s);
    QCOMPARE(stage.item(1)->accessibleName(), u"Bx"_s);
    stage.popover(u"favoritPopOver"_s)->findChild<StarLevel *>(u"starsField"_s)->setValue(4);
    QCOMPARE(stage.station(1)->stars(), QVariant(qlonglong{4}));
    QCOMPARE(stage.item(1)->stars()->value(), 4);
}

void TestRack::menuCommands()
{
    RackWindow stage(u"ABCD"_s);
    QVERIFY(stage.loadStations());
    stage.rack().setSelectionIndexes({1, 2});
    stage.trigger(u"removeFavouriteAction"_s);
    QCOMPARE(stage.names(), u"AD"_s);
    stage.trigger(u"undoRemovalAction"_s);
    QCOMPARE(stage.names(), u"ABCD"_s);
    QVERIFY(!stage.find<QAction>(u"undoRemovalAction"_s)->isEnabled());
    stage.rack().setSelectionIndexes({3});
    stage.trigger(u"removeFavouriteAction"_s);
    stage.table()->selectRow(7);
    stage.trigger(u"addFavouriteAction"_s);
    QCOMPARE(stage.names(), u"ABCS7"_s);
    // The rack has changed since.
    QVERIFY(!stage.find<QAction>(u"undoRemovalAction"_s)->isEnabled());

    stage.rack().setSelectionIndexes({2});
    for (const auto &[action, order] : {std::pair{u"moveRightAction"_s, u"ABS7C"_s},
                                        {u"moveRightAction"_s, u"ABS7C"_s},
                                        {u"moveLeftAction"_s, u"ABCS7"_s},
                                        {u"moveLeftAction"_s, u"ACBS7"_s}}) {
        stage.trigger(action);
        QCOMPARE(stage.names(), order);
    }
    stage.rack().setSelectionIndexes({3});
    stage.rack().radioItemCollectionArray().at(3)->setUrl(u"http://user:secret@tune.example/tune.pls?id=7"_s);
    stage.trigger(u"copyFavouriteAddressAction"_s);
    QCOMPARE(QGuiApplication::clipboard()->text(), u"http://tune.example/tune.pls?id=7"_s);
    stage.trigger(u"copyStationNameAction"_s);
    QCOMPARE(QGuiApplication::clipboard()->text(), u"S7"_s);
}

void TestRack::keysReachTheTiles()
{
    RackWindow stage(u"ABCDEFGHIJ"_s);
    stage.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(stage.window));
    for (const StationRecord &station : stage.rack().radioItemCollectionArray()) {
        station->setUrl(u"http://host/"_s);
    }
    const auto press = [](int key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), modifiers);
    };
    stage.view()->setFocus();
    press(Qt::Key_Home);
    press(Qt::Key_Right, Qt::ShiftModifier);
    press(Qt::Key_Return);
    QCOMPARE(stage.title(), u"B"_s);
    press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), stage.item(1)->detailsButton());
    press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), stage.item(1)->playButton());

    // A tile that has been scrolled away comes back when it is asked for.
    stage.view()->setFocus();
    stage.view()->scrollToIndex(9);
    stage.trigger(u"favouriteDetailsAction"_s);
    StationPopover *details = stage.popover(u"favoritPopOver"_s);
    QCOMPARE(details->station(), stage.station(1));
    stage.station(0)->setCustom(true);
    stage.item(0)->detailsButton()->click();
    StationPopover *editor = stage.popover(u"customRadioEditorPopOver"_s);
    QVERIFY(details->isShown() && editor->isShown());
    // There it is a key of the text field.
    press(Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(stage.rack().radioItemCollectionArray().size(), 10);
    press(Qt::Key_Escape);
    QVERIFY(details->isShown() && !editor->isShown());
    press(Qt::Key_Escape);
    QVERIFY(!details->isShown());
}

void TestRack::ownStationsComeIntoTheRack()
{
    RackWindow stage(u"A"_s);
    auto *button = stage.find<QToolButton>(u"addStationButton"_s);
    auto *popover = stage.find<AddRecordPopover>(u"customRadioPopOver"_s);
    button->click();
    QVERIFY(popover->isShown());
    button->click();
    QVERIFY(!popover->isShown());
    button->click();
    VAddRecord *editor = popover->editor();
    editor->titleField()->setText(u"B"_s);
    editor->urlField()->setText(u"http://host"_s);
    editor->portField()->setText(u"8000"_s);
    editor->usernameField()->setText(u"me"_s);
    editor->switchButton()->setChecked(true);
    editor->confirmButton()->click();
    QVERIFY(!popover->isShown());
    stage.trigger(u"addBlankStationAction"_s);
    QCOMPARE(stage.names(), u"My RadioAB"_s);
    QCOMPARE(stage.station(0)->custom(), true);
    QCOMPARE(stage.station(0)->imageFilePath(), u"QVX-002XY3.png"_s);

    // The new station plays with its credentials.
    stage.actions().doubleClickRVImage(stage.item(2)->artwork());
    QTRY_VERIFY(stage.backend.player != nullptr);
    const StreamRequest &request = stage.backend.player->item().request;
    QCOMPARE(request.url, QUrl(u"http://host:8000"_s));
    QCOMPARE(request.headers.size(), 2);
    QCOMPARE(request.headers.at(1), qMakePair("Authorization"_ba, "Basic " + "me:"_ba.toBase64()));
}

void TestRack::preferencesRuleTheNextRequest()
{
    RackWindow stage;
    QTRY_COMPARE(stage.server.requests().size(), 1);
    stage.trigger(u"preferencesAction"_s);
    const QWidgetList windows = QApplication::topLevelWidgets();
    const auto shown = std::find_if(windows.begin(), windows.end(), [](const QWidget *window) {
        return qobject_cast<const QDialog *>(window) != nullptr && window->isVisible();
    });
    QVERIFY(shown != windows.end());
    const QWidget *window = *shown;
    window->findChild<Matrix *>(u"matrixQuery"_s)->selectCellAt(0, 3);
    for (auto *button : window->findChildren<QPushButton *>()) {
        if (button->property("tag").toInt() == 2) {
            button->click();
        }
    }
    QVERIFY(!window->isVisible());
    stage.trigger(u"topStationsAction"_s);
    QTRY_COMPARE(stage.server.requests().size(), 2);
    QVERIFY(stage.server.targets().at(1).endsWith("&limit=200"));
    stage.program->session.playback().playRadioFromURL(u"http://host/"_s, u"x"_s);
    QTRY_VERIFY(stage.backend.player != nullptr);
    QCOMPARE(stage.backend.player->item().request.timeout, 10.0);
}

void TestRack::pointerFillsAndOrdersTheRack()
{
    if (QGuiApplication::platformName() != "xcb"_L1) {
        QSKIP("there is no pointer to drag with");
    }
    RackWindow stage;
    QVERIFY(stage.loadStations());
    QVERIFY(QTest::qWaitForWindowExposed(stage.window));
    const auto rowPoint = [&stage](int row) {
        return stage.table()->viewport()->mapToGlobal(stage.middleOf(row));
    };
    const QPoint empty = stage.view()->mapToGlobal(stage.view()->rect().center());
    stage.drag(rowPoint(4), empty);
    QTRY_COMPARE(stage.names(), u"S4"_s);
    // Before the tile that is there, and behind it; row 8 has no column of its number.
    stage.drag(rowPoint(0), stage.tilePoint(0, {4, 90}));
    QTRY_COMPARE(stage.names(), u"S0S4"_s);
    stage.drag(rowPoint(8), empty);
    QTRY_COMPARE(stage.names(), u"S0S4S8"_s);
    // By its rim, before the third; the artwork is no handle.
    const QPoint rim(stage.item(0)->width() / 2, stage.item(0)->height() - 8);
    stage.drag(stage.tilePoint(0, rim), stage.tilePoint(2, {4, 90}));
    QTRY_COMPARE(stage.names(), u"S4S8S0"_s);
    const QPoint artwork = stage.item(0)->artwork()->geometry().center();
    stage.drag(stage.tilePoint(0, artwork), empty);
    stage.drag(stage.tilePoint(2, rim), stage.table()->mapToGlobal(QPoint(200, 100)));
    // Neither changes anything: the next drag, which does, finds the same order.
    stage.drag(stage.tilePoint(1, rim), stage.tilePoint(0, {4, 90}));
    QTRY_COMPARE(stage.names(), u"S8S4S0"_s);
}

void TestRack::dragImageTakesItsColumnByTheRow()
{
    RackWindow stage;
    QVERIFY(stage.loadStations());
    QPixmap image(400, 28);
    image.fill(QColor(255, 0, 0, 100));
    const auto alphaAt = [](const QImage &picture, int x) { return qAlpha(picture.pixel(x, 10)); };
    for (const int row : {0, 1, 4}) {
        const int y = stage.table()->rowViewportPosition(row);
        const QImage altered = stage.table()->dragImage(image, {0, y}).toImage();
        const int edge = 400 - stage.table()->columnWidth(row);
        QVERIFY(alphaAt(altered, 0) > 140);
        QVERIFY(alphaAt(altered, edge - 1) > 140);
        QCOMPARE(alphaAt(altered, edge + 1), 100);
    }
    for (const int y : {stage.table()->rowViewportPosition(7), 28 * 30}) {
        QVERIFY_THROWS_EXCEPTION(RangeError, stage.table()->dragImage(image, {0, y}));
    }
}

void TestRack::rackIsSavedOnTheNoticeAlone()
{
    const QString file = QStandardPaths::writableLocation(QStandardPaths::MusicLocation) +
                         u"/com.plumtide.folders/plumtide.data"_s;
    {
        RackWindow stage(u"AB"_s);
        QVERIFY(QFileInfo(QFileInfo(file).path()).isDir());
        stage.window->player().radioDataChanges("Other"_L1);
        QVERIFY(!QFile::exists(file));
        QTest::ignoreMessage(QtInfoMsg, "com.ostrel.plumtide.save_data_success 1");
        stage.window->player().radioDataChanges(Player::willTerminate);
        QVERIFY(QFile::exists(file));
        stage.rack().addObject(named(u"C"_s));
        QLoggingCategory::setFilterRules(u"*.info=false"_s);
        stage.window->player().radioDataChanges(Player::willTerminate);
        QLoggingCategory::setFilterRules({});
        QCOMPARE(WindowStage({}).program->session.favourites().rack().radioItemCollectionArray().size(), 3);
        stage.rack().addObject(named(u"D"_s));
        stage.trigger(u"saveRackAction"_s);
    }
    WindowStage next(answerOf(1, {}));
    QTRY_COMPARE(next.table()->model()->rowCount(), 1);
    QCOMPARE(next.program->session.favourites().rack().radioItemCollectionArray().size(), 4);
    QVERIFY(QDir(QFileInfo(file).path()).removeRecursively());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u".*plumtide.data.*"_s));
    QTest::ignoreMessage(QtInfoMsg, "com.ostrel.plumtide.save_data_success 0");
    next.window->player().radioDataChanges(Player::willTerminate);
}

QTEST_MAIN(TestRack)
#include "tst_rack.moc"
