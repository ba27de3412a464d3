/*
 * Opens a modal colour dialog; when a handler has been set, it asks the handler instead and shows
 * no dialog.
 */
#include "platform/ColorChooser.h"

#include <QColorDialog>

using namespace Qt::StringLiterals;

namespace {
std::function<std::optional<QColor>(const QColor&)> chooserHandler;
}

std::optional<QColor> chooseColor(const QColor& initial, QWidget* parent)
{
    // The handler's answer is returned as it stands, including nothing for a cancelled choice.
    if (chooserHandler)
        return chooserHandler(initial);
    QColorDialog dialog(initial, parent);
    dialog.setObjectName(u"ColorDialog1"_s);
    dialog.setWindowTitle(u"Цвет"_s);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedColor();
}

void setColorChooserHandler(std::function<std::optional<QColor>(const QColor&)> handler)
{
    chooserHandler = std::move(handler);
}
