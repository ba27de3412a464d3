#include "platform/ErrorBox.h"

#include <QApplication>
#include <QMessageBox>

namespace {
std::function<void(const QString&)> errorHandler;
std::function<void()> beepHandler;
}

QString errorBoxText(const QString& text)
{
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
