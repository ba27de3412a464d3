#include "platform/ErrorBox.h"

#include "platform/Desktop.h"

#include <QApplication>
#include <QMessageBox>

namespace {
std::function<void(const QString&)> errorHandler;
std::function<void()> beepHandler;
}

QString errorBoxText(const QString& text)
{
    // The box lays its text out whole, and megabytes of it freeze the program for seconds or for
    // good: whatever a message carries (a name read from a damaged file, say), the box shows its
    // start. The cut text ends in an ellipsis and takes no full stop after it.
    qsizetype cut = text.size();
    if (cut > MaxErrorBoxLength)
        cut = MaxErrorBoxLength;
    qsizetype breaks = 0;
    for (qsizetype i = 0; i < cut; ++i) {
        if (text.at(i) == u'\n' && ++breaks == MaxErrorBoxLines) {
            cut = i;
            break;
        }
    }
    if (cut < text.size()) {
        if (cut > 0 && text.at(cut - 1).isHighSurrogate())
            --cut;
        return text.left(cut) + u'\u2026';
    }
    if (text.endsWith(u'.'))
        return text;
    return text + u'.';
}

void showErrorBox(const QString& text)
{
    const QString shown = errorBoxText(text);
    if (errorHandler) {
        errorHandler(shown);
        return;
    }
    giveWindowsTheProgramIcon();
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), shown, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

void standardBeep()
{
    if (beepHandler)
        beepHandler();
    else
        QApplication::beep();
}

void setErrorBoxHandler(std::function<void(const QString&)> handler)
{
    errorHandler = std::move(handler);
}

void setBeepHandler(std::function<void()> handler)
{
    beepHandler = std::move(handler);
}

void showErrorBox(const Result& failure)
{
    showErrorBox(QString::fromStdString(failure.message));
}

Result failedWith(const QString& text)
{
    return Result::failure(text.toStdString());
}
