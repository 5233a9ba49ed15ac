// Capturing windows and writing them as image files: sizes, offsets, the
// formats by extension, the JPEG quality, reading back, and the failures.

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include "support/UiTest.h"
#include "ui/ScreenCapture.h"

namespace {

// A window whose left half is red and right half blue.
class TwoColours : public QWidget {
public:
    // A fixed 320 by 200 window gives each colour a 160-pixel half.
    TwoColours() { resize(320, 200); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(0, 0, width() / 2, height(), Qt::red);
        // The right fill spans width minus half the width, so an odd width still leaves no
        // unpainted column.
        painter.fillRect(width() / 2, 0, width() - width() / 2, height(), Qt::blue);
    }
};

// Each colour channel may differ by up to the tolerance (40 by default), allowing for scaling and
// JPEG loss; alpha is not compared.
bool Near(QRgb a, QColor b, int tolerance = 40) {
    return std::abs(qRed(a) - b.red()) <= tolerance &&
           std::abs(qGreen(a) - b.green()) <= tolerance &&
           std::abs(qBlue(a) - b.blue()) <= tolerance;
}

}  // namespace

// Tests for capturing windows and for writing and reading image files.
class ScreenCaptureTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void captureHasTheRequestedSizeAndOffset() {
        TwoColours window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Second argument true captures without the window frame; false, used below, includes it.
        const QImage whole = ScreenCapture::Capture(&window, true, 0, 0, 320, 200);
        QCOMPARE(whole.size(), QSize(320, 200));
        QVERIFY(Near(whole.pixel(10, 100), Qt::red));
        QVERIFY(Near(whole.pixel(310, 100), Qt::blue));
        // From (160, 0): the blue half at the picture's origin, black beyond the window.
        const QImage right = ScreenCapture::Capture(&window, true, 160, 0, 200, 50);
        QCOMPARE(right.size(), QSize(200, 50));
        QVERIFY(Near(right.pixel(0, 0), Qt::blue));
        QVERIFY(Near(right.pixel(199, 0), Qt::black));
        // With its frame, and while hidden: still the size asked for.
        QCOMPARE(ScreenCapture::Capture(&window, false, 0, 0, 330, 230).size(), QSize(330, 230));
        window.hide();
        // A hidden window still gives a picture of the requested size.
        QCOMPARE(ScreenCapture::Capture(&window, true, 0, 0, 100, 80).size(), QSize(100, 80));
    }

    void jpegSavedWithItsQualityReadsBackWithTheWindowsSize() {
        TwoColours window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTemporaryDir folder;
        const QImage picture =
            ScreenCapture::Capture(&window, true, 0, 0, window.width(), window.height());
        // The second name checks that an upper-case .JPEG extension is recognised as JPEG.
        const QString fine = folder.filePath("fine.jpg"), coarse = folder.filePath("coarse.JPEG");
        // The image overload is saved at quality 95 and the window overload at quality 5.
        QVERIFY(PictureBoxToFile(picture, fine, 95).ok());
        QVERIFY(PictureBoxToFile(&window, coarse, 5).ok());

        const PictureResult read = FilenameToIPicture(fine);
        QVERIFY2(read.result.ok(), qPrintable(read.result.text));
        QCOMPARE(read.picture.size(), window.size());
        QVERIFY(Near(read.picture.pixel(20, 20), Qt::red));
        QCOMPARE(FilenameToIPicture(coarse).picture.size(), window.size());
        // The quality-5 file must come out smaller than the quality-95 one.
        QVERIFY(QFileInfo(coarse).size() < QFileInfo(fine).size());
    }

    void pngAndBmpKeepEveryPixel() {
        QImage picture(40, 30, QImage::Format_RGB32);
        // A solid colour with one odd pixel catches any change a lossless format must not make.
        picture.fill(QColor(10, 200, 30));
        picture.setPixel(5, 7, qRgb(250, 0, 120));
        QTemporaryDir folder;
        for (const char* name : {"a.png", "b.bmp"}) {
            const QString path = folder.filePath(name);
            QVERIFY(PictureBoxToFile(picture, path).ok());
            const PictureResult read = FilenameToIPicture(path);
            QVERIFY(read.result.ok());
            // Converted first, since the picture read back may come in another pixel format.
            QCOMPARE(read.picture.convertToFormat(QImage::Format_RGB32), picture);
        }
    }

    void failuresWriteNothingAndSayWhy() {
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::white);
        QTemporaryDir folder;
        struct Case {
            QString path;
            int status;
            QString textStart;
        };
        // An unknown extension, no extension at all, and a folder that does not exist.
        const Case cases[] = {
            {folder.filePath("plot.xyz"), ImageStatus::UnknownImageFormat,
             "Unknown Image Format: no image writer for the extension \"xyz\""},
            {folder.filePath("plot"), ImageStatus::UnknownImageFormat, "Unknown Image Format"},
            {folder.filePath("no/such/folder/plot.png"), ImageStatus::FileNotFound,
             "File Not Found"},
        };
        for (const Case& c : cases) {
            const ImageFileResult result = PictureBoxToFile(picture, c.path);
            QCOMPARE(result.status, c.status);
            QVERIFY2(result.text.startsWith(c.textStart), qPrintable(result.text));
            // No case may leave a file behind.
            QVERIFY(!QFile::exists(c.path));
        }
        // A null image and a JPEG quality of 101 are both refused as invalid parameters.
        QCOMPARE(PictureBoxToFile(QImage(), folder.filePath("empty.png")).status,
                 ImageStatus::InvalidParameter);
        QCOMPARE(PictureBoxToFile(picture, folder.filePath("q.jpg"), 101).status,
                 ImageStatus::InvalidParameter);
        // After every refusal the folder is still empty.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList());

        // A failed write leaves the file that was there before untouched.
        const QString existing = folder.filePath("kept.png");
        QVERIFY(PictureBoxToFile(picture, existing).ok());
        // Reads the file's bytes as they are before the failing write; an empty array if it cannot
        // be opened.
        const QByteArray before = [&] {
            QFile f(existing);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        // The null image is refused before anything is written, so the earlier file's bytes must
        // be unchanged.
        QCOMPARE(PictureBoxToFile(QImage(), existing).status, ImageStatus::InvalidParameter);
        QFile after(existing);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), before);
    }

    void readingBackFailures() {
        QTemporaryDir folder;
        QCOMPARE(FilenameToIPicture(folder.filePath("gone.jpg")).result.status,
                 ImageStatus::FileNotFound);
        QFile junk(folder.filePath("junk.png"));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        // Text in a file named .png must fail to read and give a null picture.
        junk.write("this is no picture");
        junk.close();
        const PictureResult read = FilenameToIPicture(junk.fileName());
        QVERIFY(!read.result.ok());
        QVERIFY(read.picture.isNull());
    }

    void statusTexts() {
        QCOMPARE(GdiErrorString(1), QString("Generic Error"));
        QCOMPARE(GdiErrorString(10), QString("File Not Found"));
        QCOMPARE(GdiErrorString(13), QString("Unknown Image Format"));
        QCOMPARE(GdiErrorString(20), QString("Property Not Supported"));
        // Codes 0 and 21 have no text of their own and give the generic unknown-error text.
        QCOMPARE(GdiErrorString(0), QString("Unknown GDI+ Error"));
        QCOMPARE(GdiErrorString(21), QString("Unknown GDI+ Error"));
    }
};

KORVANE_UI_TEST(ScreenCaptureTest)
#include "tst_screen_capture.moc"
