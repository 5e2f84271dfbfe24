#include "support/icecast.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <algorithm>
#include <array>
#include <pwd.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
constexpr int processTime = 10'000;
constexpr int attempts = 3;

/// As the server's own documentation has it, but for what a test needs not. The burst, what a new listener
/// gets at once, is three seconds of the tones.
constexpr char configuration[] = R"(<icecast>
  <location>here</location>
  <admin>nobody</admin>
  <hostname>127.0.0.1</hostname>
  <limits>
    <sources>8</sources>
    <burst-size>48000</burst-size>
  </limits>
  <authentication>
    <source-password>source</source-password>
    <admin-user>admin</admin-user>
    <admin-password>admin</admin-password>
  </authentication>
  <listen-socket>
    <bind-address>127.0.0.1</bind-address>
    <port>%PORT%</port>
  </listen-socket>
  <mount type="normal">
    <mount-name>%PRIVATE%</mount-name>
    <authentication type="htpasswd">
      <option name="filename" value="%LISTENERS%"/>
    </authentication>
  </mount>
  <paths>
    <basedir>%FOLDER%</basedir>
    <logdir>%FOLDER%</logdir>
    <webroot>/usr/share/icecast2/web</webroot>
    <adminroot>/usr/share/icecast2/admin</adminroot>
  </paths>
  <logging>
    <accesslog>access.log</accesslog>
    <errorlog>error.log</errorlog>
  </logging>
</icecast>
)";

struct Format
{
    QByteArrayView suffix;
    const char *codec;
    const char *container;
    const char *contentType;
};
constexpr std::array formats{
    Format{".mp3", "libmp3lame", "mp3", "audio/mpeg"},
    Format{".aac", "aac", "adts", "audio/aac"},
    Format{".ogg", "libvorbis", "ogg", "audio/ogg"},
};

void write(const QString &name, const QByteArray &text)
{
    QFile file(name);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(text);
    }
}

bool giveToNobody(const QStringList &names)
{
    const passwd *nobody = ::getpwnam("nobody");
    return nobody != nullptr && std::all_of(names.begin(), names.end(), [nobody](const QString &name) {
               return ::chown(QFile::encodeName(name).constData(), nobody->pw_uid, nobody->pw_gid) == 0;
           });
}
} // namespace

Icecast::Icecast()
{
    server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The free port may be somebody else's when the server comes to it.
    for (int attempt = 0; attempt < attempts && !running_; ++attempt) {
        running_ = start();
    }
}

Icecast::~Icecast()
{
    for (const auto &source : std::as_const(sources_)) {
        source->kill();
        source->waitForFinished(processTime);
    }
    server_.terminate();
    if (!server_.waitForFinished(processTime)) {
        server_.kill();
        server_.waitForFinished(processTime);
    }
}

bool Icecast::start()
{
    server_.kill();
    server_.waitForFinished(processTime);
    QTcpServer free;
    free.listen(QHostAddress::LocalHost);
    port_ = free.serverPort();
    free.close();
    writeConfiguration();

    // Should this process be killed, the server goes as well.
    QStringList command{u"--pdeathsig"_s, u"TERM"_s};
    if (::geteuid() == 0) {
        // As root it refuses to run.
        if (!giveToNobody({folder_.path(), configurationFile(), listenersFile()})) {
            return false;
        }
        command << u"--reuid=nobody"_s << u"--regid=nogroup"_s << u"--clear-groups"_s;
    }
    server_.start(u"setpriv"_s, command << u"/usr/bin/icecast2"_s << u"-c"_s << configurationFile());
    const auto answers = [this] { return get("/").contains("\r\nServer: Icecast "); };
    return server_.waitForStarted(processTime) &&
           QTest::qWaitFor([&] { return server_.state() != QProcess::Running || answers(); }, processTime) &&
           answers();
}

QByteArray Icecast::address(const QByteArray &path) const
{
    return "http://127.0.0.1:" + QByteArray::number(port_) + path;
}

bool Icecast::startSource(const QByteArray &mount, int pitch)
{
    const auto format = std::find_if(formats.begin(), formats.end(), [&mount](const Format &candidate) {
        return mount.endsWith(candidate.suffix);
    });
    auto source = std::make_shared<QProcess>();
    source->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    source->setProgram(u"ffmpeg"_s);
    source->setArguments(
        {u"-nostdin"_s, u"-loglevel"_s, u"error"_s, u"-re"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
         u"sine=frequency=%1:sample_rate=44100"_s.arg(pitch), u"-ac"_s, u"2"_s, u"-b:a"_s, u"128k"_s,
         u"-c:a"_s, QString::fromLatin1(format->codec), u"-f"_s, QString::fromLatin1(format->container),
         u"-content_type"_s, QString::fromLatin1(format->contentType),
         u"icecast://source:source@127.0.0.1:%1%2"_s.arg(port_).arg(QString::fromLatin1(mount))});
    sources_.insert(mount, source);
    const auto isSent = [&] {
        if (source->state() == QProcess::NotRunning) {
            source->start();
        }
        return isOnAir(mount);
    };
    return QTest::qWaitFor(isSent, processTime);
}

bool Icecast::endSource(const QByteArray &mount)
{
    const auto source = sources_.take(mount);
    source->kill();
    return source->waitForFinished(processTime) &&
           QTest::qWaitFor([&] { return !isOnAir(mount); }, processTime);
}

void Icecast::writeConfiguration() const
{
    write(configurationFile(), QByteArray(configuration)
                                   .replace("%PORT%", QByteArray::number(port_))
                                   .replace("%PRIVATE%", privateMount)
                                   .replace("%LISTENERS%", QFile::encodeName(listenersFile()))
                                   .replace("%FOLDER%", QFile::encodeName(folder_.path())));
    write(listenersFile(), QByteArray(user) + ':' +
                               QCryptographicHash::hash(password, QCryptographicHash::Md5).toHex() + '\n');
}

/// The answer to a GET, status line and all; empty where there is none.
QByteArray Icecast::get(const QByteArray &path) const
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port_);
    if (!socket.waitForConnected(processTime)) {
        return {};
    }
    socket.write("GET " + path + " HTTP/1.0\r\n\r\n");
    while (socket.waitForReadyRead(processTime)) {
    }
    return socket.readAll();
}

bool Icecast::isOnAir(const QByteArray &mount) const
{
    return get("/status-json.xsl").contains('"' + address(mount) + '"');
}
