// The platform the program asks Qt for: X where an X display is set (XWayland in a Wayland session),
// Wayland behind it; whatever the user set, untouched.
#include "platform/Desktop.h"

#include <QtTest>

// Each row sets QT_QPA_PLATFORM, DISPLAY and WAYLAND_DISPLAY, then expects choosePlatform both to
// return the chosen value and to leave it in QT_QPA_PLATFORM.
class PlatformTest : public QObject {
    Q_OBJECT

private slots:
    void theUsersChoiceWinsAndXIsPreferred_data()
    {
        QTest::addColumn<QByteArray>("user");  // "-" when unset
        QTest::addColumn<QByteArray>("display");
        QTest::addColumn<QByteArray>("wayland");
        QTest::addColumn<QByteArray>("chosen");
        QTest::newRow("Wayland session with XWayland") << QByteArray("-") << QByteArray(":1") << QByteArray("wayland-0")
                                                       << QByteArray("xcb;wayland");
        QTest::newRow("X session") << QByteArray("-") << QByteArray(":0") << QByteArray() << QByteArray("xcb");
        // With no DISPLAY the expected value is empty. qgetenv returns an empty array whether the
        // variable is unset or empty, so either passes.
        QTest::newRow("Wayland without X") << QByteArray("-") << QByteArray() << QByteArray("wayland-0") << QByteArray();
        QTest::newRow("the user's Wayland") << QByteArray("wayland") << QByteArray(":1") << QByteArray("wayland-0")
                                            << QByteArray("wayland");
        QTest::newRow("the user's offscreen") << QByteArray("offscreen") << QByteArray(":0") << QByteArray()
                                              << QByteArray("offscreen");
    }

    void theUsersChoiceWinsAndXIsPreferred()
    {
        QFETCH(QByteArray, user);
        QFETCH(QByteArray, display);
        QFETCH(QByteArray, wayland);
        QFETCH(QByteArray, chosen);
        // The caller's three variables are kept here and written back at the end of a row whose
        // checks pass.
        const QByteArray saved[] = {qgetenv("QT_QPA_PLATFORM"), qgetenv("DISPLAY"), qgetenv("WAYLAND_DISPLAY")};
        // "-" stands for an unset QT_QPA_PLATFORM, since an empty value would be a setting of its
        // own.
        if (user == "-")
            qunsetenv("QT_QPA_PLATFORM");
        else
            qputenv("QT_QPA_PLATFORM", user);
        qputenv("DISPLAY", display);
        qputenv("WAYLAND_DISPLAY", wayland);

        QCOMPARE(choosePlatform(), chosen);
        QCOMPARE(qgetenv("QT_QPA_PLATFORM"), chosen);

        qputenv("QT_QPA_PLATFORM", saved[0]);
        qputenv("DISPLAY", saved[1]);
        qputenv("WAYLAND_DISPLAY", saved[2]);
    }
};

// QTEST_GUILESS_MAIN makes only a QCoreApplication, so no platform is loaded while choosePlatform
// is tested.
QTEST_GUILESS_MAIN(PlatformTest)
#include "test_Platform.moc"
