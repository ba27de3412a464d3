/*
 * Runs one help window per program: a QTextBrowser showing the help document compiled into the
 * program, with Back, Forward and Contents buttons tied to the browser's history. The window is
 * kept in a file-local QPointer. showHelp makes the window at its first call and reuses it after
 * that. Escape or the window's close button only hides it, so it keeps its history until
 * destroyHelpViewer deletes it.
 */
#include "platform/HelpViewer.h"

#include "platform/Desktop.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextBrowser>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// QPointer turns null by itself when the HelpViewer is destroyed, so showHelp then makes a new
// window and destroyHelpViewer deletes nothing.
QPointer<HelpViewer> viewer;
}

QUrl helpDocumentUrl()
{
    return QUrl(u"qrc:/help/kalvena.html"_s);
}

HelpViewer::HelpViewer(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(u"HelpViewer"_s);
    setWindowTitle(u"Справка"_s);

    Browser = new QTextBrowser(this);
    Browser->setObjectName(u"Browser"_s);
    // Addresses outside the document (a web page) go to the desktop's browser; our own pages and
    // their anchors stay here.
    Browser->setOpenExternalLinks(true);

    // Each button is created as a child of the window, is not auto-default, and takes focus only
    // by Tab, so a mouse click leaves the keyboard focus in the browser.
    const auto button = [this](QPushButton*& field, const QString& name, const QString& text) {
        field = new QPushButton(text, this);
        field->setObjectName(name);
        field->setAutoDefault(false);
        field->setFocusPolicy(Qt::TabFocus);
    };
    button(BackButton, u"BackButton"_s, u"Назад"_s);
    button(ForwardButton, u"ForwardButton"_s, u"Вперёд"_s);
    button(ContentsButton, u"ContentsButton"_s, u"Содержание"_s);
    BackButton->setToolTip(u"Назад (Alt+Стрелка влево)"_s);
    ForwardButton->setToolTip(u"Вперёд (Alt+Стрелка вправо)"_s);
    // Both buttons start disabled; the backwardAvailable and forwardAvailable connections below
    // then keep them in step with the browser's history.
    BackButton->setEnabled(false);
    ForwardButton->setEnabled(false);
    connect(BackButton, &QPushButton::clicked, Browser, &QTextBrowser::backward);
    connect(ForwardButton, &QPushButton::clicked, Browser, &QTextBrowser::forward);
    connect(ContentsButton, &QPushButton::clicked, this, &HelpViewer::showContents);
    connect(Browser, &QTextBrowser::backwardAvailable, BackButton, &QPushButton::setEnabled);
    connect(Browser, &QTextBrowser::forwardAvailable, ForwardButton, &QPushButton::setEnabled);
    // Going forward to a section restores the scroll position the history kept for it, which is
    // not where the section stands: a section is shown at its heading, however it was reached.
    connect(Browser, &QTextBrowser::historyChanged, this, [this] {
        // The scroll is queued so that it runs after the browser has put back the position its
        // history kept; run at once, that restore would overwrite it.
        QMetaObject::invokeMethod(this, [this] {
            if (const QString section = Browser->source().fragment(); !section.isEmpty())
                Browser->scrollToAnchor(section);
        }, Qt::QueuedConnection);
    });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BackButton);
    buttons->addWidget(ForwardButton);
    buttons->addWidget(ContentsButton);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(buttons);
    layout->addWidget(Browser);

    Browser->setSource(helpDocumentUrl());
    // The window asks for 820×640 and is then bounded by the screen's free area: on a free area of
    // 1366×600 it becomes 820×600, and it is then centred.
    resize(820, 640);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        resize(size().boundedTo(screen->availableGeometry().size()));
    centreOnScreen(this);
}

void HelpViewer::showContents()
{
    // The page is reloaded only when another page is showing. The scroll bar is reset in either
    // case, so the contents open at their top even when the opening page was left scrolled.
    if (Browser->source() != helpDocumentUrl())
        Browser->setSource(helpDocumentUrl());
    Browser->verticalScrollBar()->setValue(0);
    show();
    raise();
    activateWindow();
    Browser->setFocus();
}

void HelpViewer::keyPressEvent(QKeyEvent* event)
{
    // Escape hides the window; every other key goes to QWidget's own handling.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void showHelp()
{
    // Created without a parent, so it is a top-level window of its own.
    if (!viewer)
        viewer = new HelpViewer;
    viewer->showContents();
}

HelpViewer* helpViewer()
{
    return viewer;
}

void destroyHelpViewer()
{
    delete viewer;
}
