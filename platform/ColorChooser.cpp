#include "platform/ColorChooser.h"

#include <QColorDialog>

namespace {
std::function<std::optional<QColor>(const QColor&)> chooserHandler;
}

std::optional<QColor> chooseColor(const QColor& initial, QWidget* parent)
{
    if (chooserHandler)
        return chooserHandler(initial);
    QColorDialog dialog(initial, parent);
    dialog.setObjectName(QStringLiteral("ColorDialog1"));
    dialog.setWindowTitle(QStringLiteral("Цвет"));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedColor();
}

void setColorChooserHandler(std::function<std::optional<QColor>(const QColor&)> handler)
{
    chooserHandler = std::move(handler);
}
