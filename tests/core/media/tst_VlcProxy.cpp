#include "core/media/VideoMuxer.h"
#include "core/media/Vlc.h"
#include "peer/FakeProxy.h"
#include "peer/FlvStreamSource.h"
#include "support/MessageCapture.h"
#include "support/TestClips.h"
#include "support/TestEnvironment.h"
#include "support/VideoFixtures.h"
#include "utils/Settings.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

using QuorvelClient::Core::VideoMuxer;
using QuorvelClient::Core::Vlc;

class tst_VlcProxy : public QObject
{
    Q_OBJECT
private slots:
    void streamsGoThroughProxy();
};

void tst_VlcProxy::streamsGoThroughProxy()
{
    TestSupport::FlvStreamSource peer;
    QVERIFY(TestSupport::serveClip(peer, TestSupport::Clip::H264, true));
    peer.setBurst(1000);
    TestSupport::FakeProxy proxy;
    QVERIFY(proxy.start());
    proxy.map("127.0.0.1", peer.port(), QHostAddress::LocalHost, peer.port());
    proxy.requireCredentials("cam user", "s3cr:et@x");

    Utils::Settings* settings = Utils::Settings::instance();
    settings->setValue("proxy/useProxy", true);
    settings->setValue("proxy/host", "127.0.0.1");
    settings->setValue("proxy/port", proxy.port());
    settings->setValue("proxy/username", "cam user");
    settings->setValue("proxy/password", "s3cr:et@x");

    const QByteArray inherited = qEnvironmentVariableIsSet("http_proxy") ? qgetenv("http_proxy") : "unset";
    TestSupport::MessageCapture log;
    QVERIFY(Vlc::instance()->libvlcInstance());
    const QString proxyUrl = QString("http://cam user:********@127.0.0.1:%1/").arg(proxy.port());
    QCOMPARE(log.count("http_proxy: \"" + proxyUrl + "\""), 1);
    // The password is in the engine's environment, never in the log.
    QCOMPARE(qgetenv("http_proxy"),
             QString("http://cam%20user:s3cr%3Aet%40x@127.0.0.1:%1/").arg(proxy.port()).toLatin1());
    QVERIFY(!log.contains("s3cr"));

    VideoMuxer muxer;
    QSignalSpy loaded(&muxer, &VideoMuxer::recordLoaded);
    QSignalSpy failed(&muxer, &VideoMuxer::loadingError);
    const QString url = "http://" + peer.hostAndPort() + "/flv/archive?server=1&camera=2";
    QVERIFY(muxer.start(url, TestSupport::workDir() + "/proxied.mp4", 1500, "mp4"));
    QTRY_VERIFY_WITH_TIMEOUT(loaded.count() + failed.count() > 0, 20000);
    muxer.stop();
    QCOMPARE(failed.count(), 0);

    QCOMPARE(peer.requestCount("/flv/archive"), 1);
    // The proxy asks for credentials; libvlc answers with those of the settings.
    QCOMPARE(proxy.entries().size(), 2);
    QCOMPARE(proxy.entries().first().proxyAuthorization, QByteArray());
    QVERIFY(proxy.entries().last().requestLine.startsWith(("GET " + url + " HTTP/1.").toLatin1()));
    QCOMPARE(proxy.entries().last().proxyAuthorization, "Basic " + QByteArray("cam user:s3cr:et@x").toBase64());
    // Nor does libvlc's own log of the stream show it.
    QVERIFY(!log.contains("s3cr"));

    // Programs the client starts get the variable as the client found it, without the password.
    const QString seen = TestSupport::workDir() + "/child-proxy.txt";
    QVERIFY(Vlc::startDetached("/bin/sh",
                               {"-c", "printf %s \"${http_proxy-unset}\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0\"", seen}));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(seen), 10000);
    QFile file(seen);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), inherited);
}

QUORVEL_TEST_MAIN(tst_VlcProxy)
#include "tst_VlcProxy.moc"
