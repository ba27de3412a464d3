#include "platform/PictureDialog.h"

#include "platform/OpenDialog.h"
#include "platform/PictureLoader.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int PreviewSide = 180;

// The picture under the file dialog's cursor, scaled down to fit, with its size in pixels.
class PicturePreview : public QWidget {
public:
    explicit PicturePreview(QWidget* parent)
        : QWidget(parent)
        , picture_(new QLabel(this))
        , size_(new QLabel(this))
    {
        setObjectName(u"PicturePreview"_s);
        picture_->setObjectName(u"PreviewPicture"_s);
        size_->setObjectName(u"PreviewSize"_s);
        picture_->setFixedSize(PreviewSide, PreviewSide);
        picture_->setAlignment(Qt::AlignCenter);
        picture_->setFrameShape(QFrame::StyledPanel);
        size_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(picture_);
        column->addWidget(size_);
        column->addStretch();
    }

    void showFile(const QString& path)
    {
        // A click on a file names it twice: as the cursor's file and in the name field.
        if (path == shown_)
            return;
        shown_ = path;
        picture_->clear();
        size_->clear();
        if (path.isEmpty() || !QFileInfo(path).isFile())
            return;
        const QImage image = loadPicture(path).image;
        if (image.isNull())
            return;
        const QSize side(PreviewSide - 4, PreviewSide - 4);
        const QImage shown = image.width() > side.width() || image.height() > side.height()
                                 ? image.scaled(side, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                 : image;
        picture_->setPixmap(QPixmap::fromImage(shown));
        size_->setText(u"%1 × %2"_s.arg(image.width()).arg(image.height()));
    }

private:
    QLabel* picture_;
    QLabel* size_;
    QString shown_;
};

}  // namespace

QFileDialog* makeOpenDialog(QWidget* parent, const QString& title, const QStringList& filters)
{
    auto* dialog = new OpenDialog(parent, title, QDir::currentPath(), QString());
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    // The filters' own descriptions already say what they take.
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    dialog->setNameFilters(filters);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // The name typed need not exist: whoever opens the file says when it cannot be read.
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setWindowModality(Qt::ApplicationModal);
    return dialog;
}

QFileDialog* makePictureOpenDialog(QWidget* parent, const QString& title, const QStringList& filters)
{
    QFileDialog* dialog = makeOpenDialog(parent, title, filters);
    auto* preview = new PicturePreview(dialog);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog->layout()))
        grid->addWidget(preview, 0, grid->columnCount(), grid->rowCount(), 1);
    // The file list keeps the room it has without the preview.
    dialog->resize(dialog->sizeHint().width() + PreviewSide + 40, dialog->sizeHint().height());
    QObject::connect(dialog, &QFileDialog::currentChanged, preview, &PicturePreview::showFile);
    // A name typed rather than clicked is previewed too, once it names a file.
    if (auto* typed = dialog->findChild<QLineEdit*>(u"fileNameEdit"_s)) {
        QObject::connect(typed, &QLineEdit::textChanged, preview, [dialog, preview](const QString& name) {
            preview->showFile(name.isEmpty() ? QString() : dialog->directory().absoluteFilePath(name));
        });
    }
    return dialog;
}
