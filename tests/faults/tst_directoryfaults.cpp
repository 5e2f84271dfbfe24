#include "app/allocator.h"
#include "base/displaytext.h"
#include "faults/directorystage.h"
#include "faults/faultwatch.h"
#include "support/localradio.h"

#include <QHelpEvent>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTextDocument>
#include <QToolTip>
#include <QUrl>
#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
const QString downloading = u"Downloading data"_s;
const QString complete = u"Download Complete"_s;
const QString noAnswer = u"No stations. The directory did not answer."_s;
const QString unusable = u"No stations. The directory's answer cannot be read."_s;
const QString none = u"No stations found."_s;
} // namespace

/// What a directory answers that it should not, one after the other in the same window.
class TestDirectoryFaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void faultsEnd_data();
    void faultsEnd();
    void truncatedAnswersAreNoLists();
    void cookiesLastForOneSearch();
    void proxiesAreUsed();
    void refusedProxiesAreNamed();
    void oddNamesAreShownPlain_data();
    void oddNamesAreShownPlain();
    void cleanupTestCase();

private:
    void search(const QString &text);
    /// A search finds stations and the first of them plays.
    void carryOn();

    LocalRadio radio_{{u"--faults"_s}};
    std::unique_ptr<DirectoryStage> stage_;
    FaultWatch watch_;
};

void TestDirectoryFaults::initTestCase()
{
    returnFreedMemory(); // as in the program
    QVERIFY(radio_.isRunning());
    stage_ = std::make_unique<DirectoryStage>(radio_.address());
    QTRY_VERIFY(!stage_->isBusy());
    carryOn();
}

void TestDirectoryFaults::cleanupTestCase()
{
    stage_.reset();
}

void TestDirectoryFaults::search(const QString &text)
{
    stage_->search(text);
    QVERIFY(stage_->isBusy());
    QTRY_VERIFY_WITH_TIMEOUT(!stage_->isBusy(), 20'000);
}

void TestDirectoryFaults::carryOn()
{
    search(u"jazz"_s);
    QCOMPARE(stage_->text(u"subtitleStatusString"_s), complete);
    stage_->doubleClick(0);
    QTRY_COMPARE_WITH_TIMEOUT(stage_->statuses, Stage::healthyStart, Stage::soundTime);
    stage_->click(u"transportStopButton"_s);
}

void TestDirectoryFaults::faultsEnd_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("shown");
    for (const char *fault :
         {"closed", "reset", "long-length", "bad-chunk", "endless-headers", "endless-body", "long-attribute",
          "bomb", "redirect=loop", "redirect=file", "redirect=http://CLOSED/"}) {
        QTest::newRow(fault) << downloading << noAnswer;
    }
    for (const char *fault : {"empty",
                              "short-length",
                              "truncate",
                              "status=401",
                              "status=403",
                              "status=404",
                              "status=503",
                              "portal",
                              "dtd",
                              "entities",
                              "external-entity",
                              "attributes",
                              "depth",
                              "nul",
                              "bad-utf8",
                              "long-names",
                              "charset=ISO-8859-1",
                              "charset=windows-1252",
                              "charset=Shift_JIS",
                              "charset=UTF-16"}) {
        QTest::newRow(fault) << complete << unusable;
    }
    QTest::newRow("charset=x-unknown") << complete << u"1"_s;
    QTest::newRow("numbers") << complete << u"11"_s;
    QTest::newRow("deflate") << complete << u"3"_s;
    QTest::newRow("cookie") << complete << u"3"_s;
    QTest::newRow("depth=0") << complete << none;
    const QString top = QString::number(std::min(radio_.stations().size() + 24, qsizetype{500}));
    QTest::newRow("redirect=port") << complete << top;
    QTest::newRow("redirect=http://user:secret@SECOND/legacy/Top500/?k=Rk4TnW8pLq2ZbX7m") << complete << top;
}

/// And the next search finds stations, and they play.
void TestDirectoryFaults::faultsEnd()
{
    QTcpSocket closed; // holds a port without listening
    QVERIFY(closed.bind(QHostAddress::LocalHost));
    const QString fault = QString::fromLatin1(QTest::currentDataTag())
                              .replace(u"CLOSED"_s, u"127.0.0.1:%1"_s.arg(closed.localPort()))
                              .replace(u"http://user:secret@SECOND"_s,
                                       QString(radio_.secondAddress()).replace(u"//"_s, u"//user:secret@"_s));
    const qsizetype before = radio_.logged(u"request"_s).size();
    watch_.start();
    search(u"fault:"_s + fault);
    QTEST(stage_->text(u"subtitleStatusString"_s), "status");
    QTEST(stage_->shown(), "shown");
    watch_.report(qPrintable(stage_->text(u"subtitleStatusString"_s) + u", "_s + stage_->shown()));

    const QList<QJsonObject> requests = radio_.logged(u"request"_s).mid(before);
    QCOMPARE_LE(requests.size(), 6); // with five redirects
    for (const QJsonObject &request : requests) {
        const QByteArray headers = QJsonDocument(request["headers"_L1].toArray()).toJson().toLower();
        // What an address says for its server, that server is told, and nobody else.
        const bool isTold = fault.contains(u"user:secret@") &&
                            radio_.secondAddress().endsWith(QString::number(request["port"_L1].toInt()));
        QVERIFY2(headers.contains("authorization") == isTold && !headers.contains("secret"),
                 headers.constData());
    }
    carryOn();
}

/// Wherever it ends, but for the white space after it.
void TestDirectoryFaults::truncatedAnswersAreNoLists()
{
    search(u"fault:truncate=1000000"_s); // is refused, being longer than the answer
    watch_.start();
    for (int bytes = 0; bytes < 390; bytes += 13) {
        search(u"fault:truncate=%1"_s.arg(bytes));
        QCOMPARE(stage_->text(u"subtitleStatusString"_s), complete);
        QCOMPARE(stage_->shown(), unusable);
    }
    watch_.report("Download Complete, unusable");
    carryOn();
}

void TestDirectoryFaults::cookiesLastForOneSearch()
{
    const qsizetype before = radio_.logged(u"request"_s).size();
    for (int number = 0; number < 2; ++number) {
        search(u"fault:cookie"_s);
        QCOMPARE(stage_->shown(), u"3"_s);
    }
    QList<bool> cookies;
    for (const QJsonObject &request : radio_.logged(u"request"_s).mid(before)) {
        cookies.append(QJsonDocument(request["headers"_L1].toArray()).toJson().contains("Cookie"));
    }
    QCOMPARE(cookies, (QList{false, true, false, true}));
}

/// By the directory, the playlist and the stream.
void TestDirectoryFaults::proxiesAreUsed()
{
    const qsizetype before = radio_.logged(u"request"_s).size();
    qputenv("http_proxy", radio_.secondAddress().toLatin1());
    carryOn();
    qunsetenv("http_proxy");
    QStringList targets;
    for (const QJsonObject &request : radio_.logged(u"request"_s).mid(before)) {
        QCOMPARE(request["port"_L1].toInt(), QUrl(radio_.secondAddress()).port());
        QCOMPARE(request["proxied"_L1].toString(), radio_.address());
        targets.append(request["target"_L1].toString().section(u'/', 1, 1));
    }
    QVERIFY2(targets.startsWith(u"legacy"_s) && targets.contains(u"sbin"_s) && targets.endsWith(u"stream"_s),
             qPrintable(targets.join(u' ')));
}

void TestDirectoryFaults::refusedProxiesAreNamed()
{
    QTcpSocket closed; // holds a port without listening
    QVERIFY(closed.bind(QHostAddress::LocalHost));
    qputenv("http_proxy", "127.0.0.1:" + QByteArray::number(closed.localPort()));
    QTest::ignoreMessage(
        QtWarningMsg,
        QRegularExpression(u"^no answer from the directory: .* 127\\.0\\.0\\.1 port %1 .*http_proxy"_s.arg(
            closed.localPort())));
    search(u"jazz"_s);
    qunsetenv("http_proxy");
    QCOMPARE(stage_->text(u"subtitleStatusString"_s), downloading);
    QCOMPARE(stage_->shown(), noAnswer);
    carryOn();
}

void TestDirectoryFaults::oddNamesAreShownPlain_data()
{
    QTest::addColumn<int>("rows");
    QTest::newRow("html-names") << 3;
    QTest::newRow("bidi") << 3;
    QTest::newRow("long-names=15000") << 1;
}

/// In the table, in its tooltips and as the title of what plays.
void TestDirectoryFaults::oddNamesAreShownPlain()
{
    watch_.start();
    search(u"fault:"_s + QString::fromLatin1(QTest::currentDataTag()));
    QCOMPARE(stage_->text(u"subtitleStatusString"_s), complete);
    QTEST(stage_->table()->model()->rowCount(), "rows");
    for (int row = 0; row < stage_->table()->model()->rowCount(); ++row) {
        const QModelIndex cell = stage_->table()->model()->index(row, 1);
        const QString name = cell.data().toString();
        QVERIFY(!name.isEmpty());
        QCOMPARE_LE(name.size(), maximumDisplayLength);
        for (const QChar character : name) {
            QVERIFY2(character.category() != QChar::Other_Control && character != QChar::LineSeparator,
                     qPrintable(name));
            QVERIFY2((character < u'\u202A' || character > u'\u202E') &&
                         (character < u'\u2066' || character > u'\u2069'),
                     qPrintable(name));
        }
        const QPoint position = stage_->table()->visualRect(cell).center();
        QHelpEvent hover(QEvent::ToolTip, position, stage_->table()->viewport()->mapToGlobal(position));
        QApplication::sendEvent(stage_->table()->viewport(), &hover);
        QTextDocument toolTip;
        toolTip.setHtml(QToolTip::text());
        // White space is one blank there.
        QCOMPARE(toolTip.toPlainText().simplified(), name.simplified());
        QVERIFY(!stage_->table()->grab().isNull());

        stage_->doubleClick(row);
        QTRY_COMPARE_WITH_TIMEOUT(stage_->statuses, Stage::healthyStart, Stage::soundTime);
        QCOMPARE(stage_->text(u"playerStatusString"_s), name);
        stage_->click(u"transportStopButton"_s);
    }
    QToolTip::hideText();
    watch_.report("its stations play");
    carryOn();
}

QTEST_MAIN(TestDirectoryFaults)
#include "tst_directoryfaults.moc"
