#pragma once
// Turning what a window shows into an image file, and reading one back.
// Formats go by the file name's extension (JPEG with a quality, PNG, BMP,
// and whatever else Qt's image writers know); failures come back as a
// status code with its text, in the numbering the program's image files
// have always reported.

#include <QImage>
#include <QString>

class QWidget;

namespace ImageStatus {
inline constexpr int Ok = 0;
inline constexpr int GenericError = 1;
inline constexpr int InvalidParameter = 2;
inline constexpr int FileNotFound = 10;
inline constexpr int AccessDenied = 12;
inline constexpr int UnknownImageFormat = 13;
}  // namespace ImageStatus

struct ImageFileResult {
    int status = ImageStatus::Ok;
    QString text;  // GdiErrorString(status), with the reason when one is known
    bool ok() const { return status == ImageStatus::Ok; }
};

struct PictureResult {
    QImage picture;
    ImageFileResult result;
};

namespace ScreenCapture {
// Copies width x height pixels from (left, top) of the window's client area
// (`clientArea` true: the widget's own contents) or of the whole window with
// its frame. The picture always has the requested size; what cannot be seen
// (a hidden window, a frame the platform does not draw) is black.
QImage Capture(QWidget* window, bool clientArea, int left, int top, int width, int height);
}  // namespace ScreenCapture

// Writes `picture` to `fileName` in the format its extension names; JPEG
// files with `jpegQuality` (0-100). An unknown extension writes nothing. A
// failed write leaves no partial file and no earlier file damaged.
ImageFileResult PictureBoxToFile(const QImage& picture, const QString& fileName,
                                 int jpegQuality = 90);
// The same for what a widget (a picture box, a chart) shows.
ImageFileResult PictureBoxToFile(QWidget* pictureBox, const QString& fileName,
                                 int jpegQuality = 90);

PictureResult FilenameToIPicture(const QString& fileName);

// The text of a status code 1-20; "Unknown GDI+ Error" for any other.
QString GdiErrorString(int status);
