#include "platform/AppIcon.h"

#include <QTemporaryDir>
#include <QTest>

// The window and tray icon the program carries as bare pixels: the same
// picture as the asset it is made from, and nothing from a file that isn't
// such pixels.
class TstAppIcon : public QObject
{
    Q_OBJECT

private slots:
    void isTheAssetAtSixtyFourPixels()
    {
        const QIcon icon = rawIcon(QStringLiteral(":/icon.rgba"));
        QVERIFY(!icon.isNull());
        const QImage shown = icon.pixmap(64, 64).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(shown.size(), QSize(64, 64));
        const QImage asset = QImage(QStringLiteral(SONALYN_TEST_DATA "/../../assets/icon.png"))
                                 .scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                 .convertToFormat(QImage::Format_ARGB32);
        QVERIFY(!asset.isNull());
        // Channels in the wrong order or an unpremultiplied image would differ
        // by far more than the rounding of one premultiplication.
        int worst = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const QRgb a = shown.pixel(x, y), b = asset.pixel(x, y);
                if (qAlpha(b) < 16)
                    continue; // colour under near-full transparency is not kept
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
            }
        QVERIFY2(worst <= 16, qPrintable(QStringLiteral("a channel differs by %1").arg(worst)));
    }

    void nothingFromOtherFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("less than a pixel") << QByteArray(3, '\xff');
        QTest::newRow("not square") << QByteArray(64 * 32 * 4, '\x80');
        QTest::newRow("a PNG") << QByteArray("\x89PNG\r\n\x1a\n", 8).repeated(9);
    }
    void nothingFromOtherFiles()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("icon.rgba")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        QVERIFY(rawIcon(file.fileName()).isNull());
        QVERIFY(rawIcon(dir.filePath(QStringLiteral("missing.rgba"))).isNull());
    }
};

QTEST_MAIN(TstAppIcon)
#include "tst_AppIcon.moc"
