#include "base/displaytext.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestDisplayText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void userInfoIsLeftOut_data();
    void userInfoIsLeftOut();
};

void TestDisplayText::userInfoIsLeftOut_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("shown");
    const QString rest = u"h:80/a b%2B?c=d@e:f#g@"_s;
    QTest::newRow("none") << u"http://"_s + rest << u"http://"_s + rest;
    QTest::newRow("both") << u"http://user:secret@"_s + rest << u"http://"_s + rest;
    QTest::newRow("user alone") << u"HTTPS://user@h"_s << u"HTTPS://h"_s;
    QTest::newRow("at sign in the password") << u" http://user:sec@ret@"_s + rest << u" http://"_s + rest;
    QTest::newRow("empty") << u"http://@h/"_s << u"http://h/"_s;
    QTest::newRow("without a server") << u"http://user:secret@"_s << u"http://"_s;
    for (const QChar end : u"/?#\\"_s) {
        QTest::newRow(qPrintable(u"at sign after "_s + end))
            << u"http://h"_s + end + u"a@b"_s << u"http://h"_s + end + u"a@b"_s;
    }
    QTest::newRow("no address") << u"me@h/b"_s << u"me@h/b"_s;
    QTest::newRow("nothing") << QString() << QString();
}

void TestDisplayText::userInfoIsLeftOut()
{
    QFETCH(QString, address);
    QTEST(withoutUserInfo(address), "shown");
}

QTEST_GUILESS_MAIN(TestDisplayText)
#include "tst_displaytext.moc"
