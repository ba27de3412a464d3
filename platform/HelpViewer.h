#pragma once

#include <QUrl>
#include <QWidget>

class QPushButton;
class QTextBrowser;

// The help window: our Russian help document, its links and pictures, in a browser of the program's
// own, so that help works on every desktop, with or without an HTML viewer. The document and its
// pictures are compiled into the program.
class HelpViewer : public QWidget {
    Q_OBJECT
public:
    explicit HelpViewer(QWidget* parent = nullptr);

    // Shows the document at its opening page, brought to the front.
    void showContents();

    QTextBrowser* Browser = nullptr;
    QPushButton* BackButton = nullptr;
    QPushButton* ForwardButton = nullptr;
    QPushButton* ContentsButton = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// Where the help document lies inside the program.
QUrl helpDocumentUrl();

// Opens the help window at the contents, making it at the first call.
void showHelp();

// The help window, while one exists.
HelpViewer* helpViewer();

// Deletes the help window, if there is one: the windows of a run end together.
void destroyHelpViewer();
