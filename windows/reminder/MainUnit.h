#pragma once

#include "engine/BirthTable.h"
#include "platform/MediaPlayer.h"
#include "platform/PictureLoader.h"
#include "platform/WindowOpacity.h"

#include <QFont>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

class QLabel;
class QPainter;
class QPushButton;
class QTimer;
class QFrame;

// The controls of the reminder window that Qt has no exact counterpart for.
class TPaintBox;
class TPictureBox;
class TImage;
class TShape;

// The reminder window: the program's main window. It lists everybody in the order of the coming
// birthday over the background picture, scrolls, and opens the database window.
class TMainForm : public QWidget {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);

    // Row metrics (FontCount) and the first table entry on the page.
    int TopRow = 1;
    int RowHeight = 0;
    int PageRows = 0;
    int DateX = 0;
    int AgeX = 0;
    int LeftX = 0;
    int HoverRow = 0;
    std::vector<BirthEntry> BirthArray;

    // The window's own hint text: shown over the list area.
    QString Hint;

    void FontCount();
    void BirthArrayPrepare();
    // The first page of the table of coming birthdays (buildFirstRows) made from BaseData, as the
    // start-up read it, for the day tableDay: the first paint shows it when it is still that day
    // and the page it covers is the one shown, and builds the whole table otherwise. Every later
    // paint builds the whole table.
    void takeFirstTable(std::vector<BirthEntry> table, double tableDay);
    // Draws the page starting at TopRow; the caller has run FontCount and BirthArrayPrepare.
    void BackRefresh(QPainter& painter);

    // One row of the page as BackRefresh draws it: the table entry and its four texts (the age is
    // empty when the year of birth is not known, as nothing is drawn there).
    struct DrawnRow {
        int entry = 0;
        QString name;
        QString date;
        QString age;
        QString left;
    };
    // The rows of the page from the table as it was last built, top to bottom.
    std::vector<DrawnRow> drawnRows() const;
    // The hint sentence the mouse shows over a table entry; empty past the last one.
    QString entryHint(int entry) const;
    // Repaints the list area at once: metrics, table and rows afresh.
    void redrawList();

    // The side-panel variant of panel style 1..4 (any other value changes nothing).
    void applyPanelStyle(int style);
    // The window colour, Colors[5].
    void applyWindowColor(int32_t colorValue);
    // Loads BackgroundFile into the background picture; a failure names the file.
    Result loadBackground();
    // Shows a picture already read from BaseData.BackgroundFile as loadBackground would.
    Result showBackground(LoadedPicture picture);
    // What an exit saves: the whole database file, when the database window was opened in this
    // run and the file was read at start (one that could not be read is never written over).
    Result saveDatabase();
    // Drops the background picture: the window colour shows.
    void clearBackground();
    // The placement of BackgroundMode 1..3; any other value leaves the placement as it is.
    void applyBackgroundMode(int mode);

    // Opens the database window (or the first-access prompt), as Enter does.
    void SpeedButton1Click();

    // Controls under their designed names, for the windows that work with this one and for tests.
    TPictureBox* Image3 = nullptr;
    TPaintBox* PaintBox1 = nullptr;
    QPushButton* SpeedButton1 = nullptr;
    QPushButton* SpeedButton2 = nullptr;
    QPushButton* SpeedButton3 = nullptr;
    TImage* Image1 = nullptr;
    TImage* Image2 = nullptr;
    TImage* Image4 = nullptr;
    TImage* Image5 = nullptr;
    TImage* Image6 = nullptr;
    TImage* Image7 = nullptr;
    TImage* Image8 = nullptr;
    TImage* Image9 = nullptr;
    TImage* Image10 = nullptr;
    TImage* Image11 = nullptr;
    TImage* Image12 = nullptr;
    TImage* Image13 = nullptr;
    QFrame* Panel1 = nullptr;
    TShape* Shape1 = nullptr;
    TShape* Shape2 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* Button1 = nullptr;
    QTimer* Timer1 = nullptr;
    MediaPlayer MediaPlayer1;
    // The whole-window opacity the fade lowers.
    std::unique_ptr<WindowOpacity> Opacity;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The parts of the window, built in drawing order.
    void buildPictureAndList();
    void buildSpeedButtons();
    void buildArrows();
    void buildSidePanel();
    void buildStartEffects();

    void SpeedButton2Click();
    void PaintBox1Paint(QPainter& painter);
    void PaintBox1MouseMove(int y);
    void PaintBox1MouseDown(int y);
    void FormKeyDown(int key);
    void Image3Click();
    void Image1MouseDown();
    void Image2MouseDown();
    void Image4MouseDown();
    void Image5MouseDown();
    void Image6MouseDown();
    void Image7MouseDown();
    void BeautifulImages();
    void showHoverImage(TImage* hover);
    void lightPanelButtons(bool databaseLit, bool exitLit);
    void Shape1MouseMove();
    void Shape2MouseMove();
    void Panel1MouseMove();
    void scrollTo(int newTopRow);

    void startFade();
    void Timer1Timer();
    void startMusic();
    void Button1Click();

    bool StartEffectsDone = false;  // the one-time start-up effect was decided
    std::vector<BirthEntry> firstTable_;
    double firstTableDay_ = 0;
    bool fadeOpacityOn = false;
    double FadeStart = 0;  // time of day, as a fraction of a day, when the fade began
    int wheelDelta = 0;
    // The page screen readers were last told about: every drawn text, top to bottom.
    QStringList toldPage_;
    // Tells screen readers of a page that differs from the one they were last told about.
    void tellPageChanged();
};

// Whether a screen reader or other assistive technology is listening; tests replace it.
// The list's font at a size in points: sizes outside MinFontSize..MaxFontSize (only a hand-edited
// file has them) are taken as the nearest of the two.
QFont listFont(int32_t fontSize);

extern bool (*assistiveTechnologyActive)();

extern TMainForm* MainForm;

// 1 while the settings or search dialog was opened from the reminder window (F1, F2).
extern int FromReminder;
