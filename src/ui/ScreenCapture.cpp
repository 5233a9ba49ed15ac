/*
 * Captures windows into images, writes images to files chosen by extension, and reads images back.
 * Capture starts from a black picture of the asked size and copies a rectangle from the window's
 * contents, or from its frame as the screen shows it, falling back to the contents drawn into a
 * black frame when the screen cannot be read. Writing checks the extension, the picture and the
 * JPEG quality in that order, then writes through QSaveFile. Each failure returns a status with
 * its fixed name from GdiErrorString, followed by a reason.
 */
#include "ui/ScreenCapture.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QPixmap>
#include <QSaveFile>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace {

// With InvalidParameter and reason "x", the text is that status's name followed by ": x".
ImageFileResult Failure(int status, const QString& reason = QString()) {
    QString text = GdiErrorString(status);
    if (!reason.isEmpty())
        text += ": " + reason;
    return {status, text};
}

// The window with its frame as the screen shows it; null where the platform
// cannot read the screen back.
QPixmap GrabFramed(QWidget* window) {
    QScreen* screen = window->screen();
    // A null result here makes Capture use FramedFallback.
    if (!screen || !window->isVisible())
        return QPixmap();
    const QRect frame = window->frameGeometry();
    // Window id 0 reads the whole screen, so the frame's rectangle is cut from what is displayed,
    // including anything lying over the window.
    return screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
}

// The frame as the screen would show it: the contents drawn at their place
// inside the frame, when the screen cannot be read.
QPixmap FramedFallback(QWidget* window) {
    const QRect frame = window->frameGeometry();
    QPixmap framed(frame.size());
    framed.fill(Qt::black);
    QPainter painter(&framed);
    // The contents sit at the client area's offset inside the frame: a frame at (100, 50) with the
    // client at (108, 81) draws them at (8, 31).
    painter.drawPixmap(window->geometry().topLeft() - frame.topLeft(), window->grab());
    return framed;
}

bool IsJpeg(const QByteArray& format) {
    // The format is the lowercased extension, so both "jpg" and "jpeg" match, as does any format
    // beginning with 'j'.
    return format.startsWith('j');
}

// Picks the status after a failed open: a missing folder gives FileNotFound, a permissions error,
// an unwritable folder or a read-only existing file gives AccessDenied, and anything else
// GenericError.
int OpenFailureStatus(const QSaveFile& file, const QString& fileName) {
    if (!QFileInfo(QFileInfo(fileName).path()).isDir())
        return ImageStatus::FileNotFound;
    if (file.error() == QFileDevice::PermissionsError)
        return ImageStatus::AccessDenied;
    const QFileInfo target(fileName);
    if (!QFileInfo(target.path()).isWritable() || (target.exists() && !target.isWritable()))
        return ImageStatus::AccessDenied;
    return ImageStatus::GenericError;
}

}  // namespace

QImage ScreenCapture::Capture(QWidget* window, bool clientArea, int left, int top, int width,
                              int height) {
    // A negative size becomes 0, which gives a null image that is returned as it is.
    QImage picture(std::max(width, 0), std::max(height, 0), QImage::Format_RGB32);
    picture.fill(Qt::black);
    // A null window still yields the black picture of the asked size.
    if (!window || picture.isNull())
        return picture;
    QPixmap source;
    if (clientArea) {
        // The client area is the widget rendered by itself, without its frame.
        source = window->grab();
    } else {
        source = GrabFramed(window);
        if (source.isNull())
            source = FramedFallback(window);
    }
    QPainter painter(&picture);
    // The rectangle is taken in the grabbed source's own coordinates, so left and top are offsets
    // into the window or its frame.
    painter.drawPixmap(QPoint(0, 0), source, QRect(left, top, width, height));
    return picture;
}

ImageFileResult PictureBoxToFile(const QImage& picture, const QString& fileName, int jpegQuality) {
    // "Shot.PNG" gives the format "png"; a name with no extension fails here.
    const QByteArray format = QFileInfo(fileName).suffix().toLower().toLatin1();
    if (format.isEmpty() || !QImageWriter::supportedImageFormats().contains(format))
        return Failure(ImageStatus::UnknownImageFormat, "no image writer for the extension \"" +
                                                            QFileInfo(fileName).suffix() +
                                                            "\"; nothing was written");
    if (picture.isNull())
        return Failure(ImageStatus::InvalidParameter, "there is no picture to write");
    // The quality is checked only for JPEG; other formats ignore it.
    if (IsJpeg(format) && (jpegQuality < 0 || jpegQuality > 100))
        return Failure(ImageStatus::InvalidParameter, "a JPEG quality must be 0 to 100");
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any existing file as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return Failure(OpenFailureStatus(file, fileName), file.errorString());
    QImageWriter writer(&file, format);
    if (IsJpeg(format))
        writer.setQuality(jpegQuality);
    if (!writer.write(picture)) {
        file.cancelWriting();
        return Failure(ImageStatus::GenericError, writer.errorString());
    }
    if (!file.commit())
        return Failure(ImageStatus::GenericError, file.errorString());
    // A default result means success.
    return {};
}

ImageFileResult PictureBoxToFile(QWidget* pictureBox, const QString& fileName, int jpegQuality) {
    if (!pictureBox)
        return Failure(ImageStatus::InvalidParameter, "there is no picture to write");
    // The widget's rendered contents are written, not the screen.
    return PictureBoxToFile(pictureBox->grab().toImage(), fileName, jpegQuality);
}

PictureResult FilenameToIPicture(const QString& fileName) {
    PictureResult read;
    // isFile is false both for a missing path and for a folder; either is reported as
    // FileNotFound, with the name as the reason.
    if (!QFileInfo(fileName).isFile()) {
        read.result = Failure(ImageStatus::FileNotFound, fileName);
        return read;
    }
    QImageReader reader(fileName);
    read.picture = reader.read();
    if (read.picture.isNull()) {
        // The picture stays null on failure; only an unsupported format counts as
        // UnknownImageFormat, and any other read error is GenericError.
        const bool unknown = reader.error() == QImageReader::UnsupportedFormatError;
        read.result = Failure(unknown ? ImageStatus::UnknownImageFormat : ImageStatus::GenericError,
                              reader.errorString());
    }
    return read;
}

QString GdiErrorString(int status) {
    static const char* const kTexts[] = {"Generic Error",
                                         "Invalid Parameter",
                                         "Out Of Memory",
                                         "Object Busy",
                                         "Insufficient Buffer",
                                         "Not Implemented",
                                         "Win32 Error",
                                         "Wrong State",
                                         "Aborted",
                                         "File Not Found",
                                         "Value Overflow",
                                         "Access Denied",
                                         "Unknown Image Format",
                                         "FontFamily Not Found",
                                         "FontStyle Not Found",
                                         "Not TrueType Font",
                                         "Unsupported Gdiplus Version",
                                         "Gdiplus Not Initialized",
                                         "Property Not Found",
                                         "Property Not Supported"};
    // A status from 1 to 20 indexes the table at status - 1, so status 1 gives "Generic Error"; 0,
    // negative values and values above 20 get the fallback text.
    if (status >= 1 && status <= 20)
        return QString::fromLatin1(kTexts[status - 1]);
    return QStringLiteral("Unknown GDI+ Error");
}
