#pragma once

#include <QColor>
#include <functional>
#include <optional>

class QWidget;

// The colour chooser, modal: the colour the user confirmed, or nothing when the choice was cancelled.
std::optional<QColor> chooseColor(const QColor& initial, QWidget* parent);

// Tests answer in place of the modal chooser; an empty function restores it.
void setColorChooserHandler(std::function<std::optional<QColor>(const QColor& initial)> handler);
