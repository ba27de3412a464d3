/*
 * Builds and runs the reminder window: a background picture, the painted list of upcoming
 * birthdays, scroll arrows with hover images, a side panel in one of four styles, and a start-up
 * fade or music. Painting drives the data path: each paint recomputes row metrics from the font
 * size, prepares the birthday table, taking the page made at start-up once if it still fits, draws
 * the rows given by drawnRows, and afterwards tells screen readers if the page's texts changed.
 * The arrows, keys and wheel move TopRow and redraw, and their handlers first call Image3Click,
 * which ends a running fade. Closing saves the database unless the database window is open or the
 * save fails.
 */
#include "windows/reminder/MainUnit.h"

#include "engine/RowMetrics.h"
#include "engine/RowTexts.h"
#include "platform/Artwork.h"
#include "platform/Design.h"
#include "platform/Desktop.h"
#include "platform/ErrorBox.h"
#include "platform/Hint.h"
#include "platform/NameText.h"
#include "platform/PictureLoader.h"
#include "platform/WindowOpacity.h"
#include "store/Calendar.h"
#include "store/Clock.h"
#include "store/Cp1251.h"
#include "store/DatabaseFile.h"
#include "store/DatabaseLoad.h"
#include "windows/database/OKunit.h"
#include "windows/database/SearchUnit.h"
#include "windows/database/Setup.h"
#include "windows/reminder/Controls.h"
#include "windows/reminder/ListAccessible.h"
#include "windows/reminder/MainDesign.h"
#include "windows/settings/SettingsUnit.h"

#include <QAccessible>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QIcon>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include <cmath>

using namespace Qt::StringLiterals;

// Points at the form from the start of its constructor.
TMainForm* MainForm = nullptr;
// F1 and F2 set it to 1 before opening their database windows.
int FromReminder = 0;
// A replaceable check; startFade and every fade tick ask it whether a screen reader is listening.
bool (*assistiveTechnologyActive)() = [] { return QAccessible::isActive(); };

using namespace MainDesign;

namespace {

// A control as the window was designed with it: the member that keeps it, its name, place and
// hint, and the handler of its click.
template <typename Control>
struct DesignedControl {
    // Address of the form member that receives the new control.
    Control** control;
    const char16_t* name;
    QRect geometry;
    const char16_t* hint;
    // Member function run when the control is pressed or clicked.
    void (TMainForm::*action)();
};

// A screen reader calls a picture control by what it does; where its hint only names a key, the
// hint follows as its description.
void nameForScreenReaders(QWidget* widget, const QString& name, const QString& hint)
{
    widget->setAccessibleName(name);
    // When name and hint are the same, as for the arrows, no description is set, so the words are
    // not read twice.
    if (name != hint)
        widget->setAccessibleDescription(hint);
}

// The list's texts are never clipped: their rectangle only anchors the top left corner.
constexpr QSize TextRoom(4000, 1000);

// The tooltip stays up for HintDisplayMs.
void setHint(QWidget* widget, const QString& hint)
{
    widget->setToolTip(hint);
    widget->setToolTipDuration(HintDisplayMs);
}

QPushButton* makeSpeedButton(QWidget* parent, const QString& name, const QRect& geometry, const QString& hint)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    button->setFlat(true);
    // With NoFocus, keys stay with the form, where FormKeyDown handles them.
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    // The window is disabled while the database window is open; its pictures must not turn grey.
    button->setIcon(artworkIcon(name));
    button->setIconSize(artworkSize(name));
    button->setStyleSheet(u"QPushButton { border: none; background: transparent; }"_s);
    setHint(button, hint);
    // Hidden until applyPanelStyle chooses the style that shows it.
    button->hide();
    return button;
}

// Used with RestingColors or LitColors, so a round button and its caption always change colour
// together.
void colourPanelButton(TShape* shape, QLabel* caption, PanelButtonColors colors)
{
    shape->setBrushColor(colors.shape);
    QPalette palette = caption->palette();
    palette.setColor(QPalette::Window, colors.shape);
    palette.setColor(QPalette::WindowText, colors.caption);
    caption->setPalette(palette);
}

}  // namespace

TMainForm::TMainForm(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
{
    MainForm = this;
    Opacity = std::make_unique<WindowOpacity>(this);
    keepToTitleBarButtons(this);
    // Later calls do nothing, so each form may call it; it comes before any child is made.
    installAccessibility();
    setObjectName(u"MainForm"_s);
    setWindowTitle(Design::Caption.toString());
    // The window starts without the side panel's width; applyPanelStyle widens it.
    setFixedSize(ClientWidth, ClientHeight);
    setFont(Design::dialogFont());
    setFocusPolicy(Qt::StrongFocus);
    // Tracking delivers moves with no button held, which mouseMoveEvent uses to return the panel
    // buttons to rest.
    setMouseTracking(true);
    setAutoFillBackground(true);
    applyWindowColor(ColorDesktop);

    // Creation order is drawing order: later siblings lie above earlier ones.
    buildPictureAndList();
    buildSpeedButtons();
    buildArrows();
    buildSidePanel();
    buildStartEffects();

    // Entries are counted from 1, so the first page starts at entry 1.
    TopRow = 1;
    // With BaseOpened false, saveDatabase writes nothing.
    BaseOpened = false;
}

void TMainForm::buildPictureAndList()
{
    // Made first, so it lies under every other control; it fills the client area, and a press on
    // it stops the fade while a move hides the hover images.
    Image3 = new TPictureBox(this);
    Image3->setObjectName(u"Image3"_s);
    Image3->setGeometry(ClientRect);
    Image3->setAccessibleName(u"Фоновый рисунок"_s);
    Image3->onPress = [this](QPoint) { Image3Click(); };
    Image3->onMove = [this](QPoint) { BeautifulImages(); };

    // The list lies over the picture; its hint is read from Hint through a lambda, so it follows
    // the row PaintBox1MouseMove last found under the mouse.
    PaintBox1 = new TPaintBox(this);
    PaintBox1->setObjectName(u"PaintBox1"_s);
    PaintBox1->setGeometry(ListRect);
    PaintBox1->onPaint = [this](QPainter& painter) { PaintBox1Paint(painter); };
    PaintBox1->hint = [this] { return Hint; };
    // Only y is passed because a row spans the list's full width.
    PaintBox1->onPress = [this](QPoint p) { PaintBox1MouseDown(p.y()); };
    PaintBox1->onMove = [this](QPoint p) { PaintBox1MouseMove(p.y()); };
}

void TMainForm::buildSpeedButtons()
{
    // SpeedButton1 and SpeedButton3 run the same action; the panel style decides which of them
    // shows.
    const DesignedControl<QPushButton> buttons[] = {
        {&SpeedButton1, u"SpeedButton1", DatabaseButtonRect, u"Enter", &TMainForm::SpeedButton1Click},
        {&SpeedButton2, u"SpeedButton2", ExitButtonRect, u"Выход (Esc)", &TMainForm::SpeedButton2Click},
        {&SpeedButton3, u"SpeedButton3", PanelRect, u"База данных (Enter)", &TMainForm::SpeedButton1Click},
    };
    for (const DesignedControl<QPushButton>& b : buttons) {
        QPushButton* button = makeSpeedButton(this, QString::fromUtf16(b.name), b.geometry, QString::fromUtf16(b.hint));
        // The database button's hint is only its key; its picture says "База данных".
        const QString hint = QString::fromUtf16(b.hint);
        // The database button's accessible name differs from its hint, so its hint is also kept as
        // a description.
        nameForScreenReaders(button, b.control == &SpeedButton1 ? u"База данных"_s : hint, hint);
        // pressed fires when the mouse goes down, so the fade stops before the click completes and
        // runs the action.
        connect(button, &QPushButton::pressed, this, [this] { Image3Click(); });
        // The member pointer is captured by value because the table b belongs to goes away when
        // the function returns.
        connect(button, &QPushButton::clicked, this, [this, click = b.action] { (this->*click)(); });
        *b.control = button;
    }
}

void TMainForm::buildArrows()
{
    // Image8 to Image13 lie on the same places as the arrows and run the same actions, so a press
    // on a shown hover image acts like its arrow.
    const DesignedControl<TImage> arrows[] = {
        {&Image4, u"Image4", {333, 0, 33, 30}, u"Страница вверх (Page Up)", &TMainForm::Image4MouseDown},
        {&Image5, u"Image5", {333, 264, 33, 30}, u"Страница вниз (Page Down)", &TMainForm::Image5MouseDown},
        {&Image1, u"Image1", {293, 0, 33, 30}, u"Вверх", &TMainForm::Image1MouseDown},
        {&Image2, u"Image2", {293, 264, 33, 30}, u"Вниз", &TMainForm::Image2MouseDown},
        {&Image6, u"Image6", {373, 0, 34, 30}, u"В начало (Home)", &TMainForm::Image6MouseDown},
        {&Image7, u"Image7", {373, 264, 34, 30}, u"В конец (End)", &TMainForm::Image7MouseDown},
        {&Image8, u"Image8", {293, 0, 34, 30}, u"Вверх", &TMainForm::Image1MouseDown},
        {&Image9, u"Image9", {333, 0, 34, 30}, u"Страница вверх (Page Up)", &TMainForm::Image4MouseDown},
        {&Image10, u"Image10", {373, 0, 34, 30}, u"В начало (Home)", &TMainForm::Image6MouseDown},
        {&Image11, u"Image11", {293, 264, 34, 30}, u"Вниз", &TMainForm::Image2MouseDown},
        {&Image12, u"Image12", {333, 264, 34, 30}, u"Страница вниз (Page Down)", &TMainForm::Image5MouseDown},
        {&Image13, u"Image13", {373, 264, 34, 30}, u"В конец (End)", &TMainForm::Image7MouseDown},
    };
    for (const DesignedControl<TImage>& a : arrows) {
        const QString name = QString::fromUtf16(a.name);
        auto* image = new TImage(this, artworkIcon(name));
        image->setObjectName(name);
        image->setGeometry(a.geometry);
        setHint(image, QString::fromUtf16(a.hint));
        nameForScreenReaders(image, QString::fromUtf16(a.hint), QString::fromUtf16(a.hint));
        image->onPress = [this, press = a.action](QPoint) { (this->*press)(); };
        *a.control = image;
    }
    // A hover image covers its arrow; it has no move action of its own.
    const std::pair<TImage*, TImage*> hovers[] = {{Image1, Image8}, {Image4, Image9}, {Image6, Image10},
                                                  {Image2, Image11}, {Image5, Image12}, {Image7, Image13}};
    for (auto [base, hover] : hovers) {
        // A move over an arrow hides every hover image and shows its own; the hover's empty move
        // handler keeps it showing while the mouse stays on it.
        base->onMove = [this, hover = hover](QPoint) { showHoverImage(hover); };
        hover->onMove = [](QPoint) {};
        // Hover images start hidden; BeautifulImages hides them again when the mouse reaches the
        // picture or the list.
        hover->hide();
    }
}

void TMainForm::buildSidePanel()
{
    Panel1 = new QFrame(this);
    Panel1->setObjectName(u"Panel1"_s);
    Panel1->setGeometry(PanelRect);
    Panel1->setAccessibleName(u"Боковая панель"_s);
    Panel1->setFrameShape(QFrame::NoFrame);
    Panel1->setAutoFillBackground(true);
    QPalette panelPalette = Panel1->palette();
    panelPalette.setColor(QPalette::Window, PanelColor);
    Panel1->setPalette(panelPalette);
    Panel1->setMouseTracking(true);
    // The filter passes presses and moves on the panel's bare background to eventFilter.
    Panel1->installEventFilter(this);
    // Shown only by panel style 3.
    Panel1->hide();

    // A round button and its caption act as one: the database above, the exit below.
    struct PanelButton {
        TShape** shape;
        const char16_t* shapeName;
        QRect shapeGeometry;
        bool circle;
        QLabel** label;
        const char16_t* labelName;
        const char16_t* caption;
        QRect labelGeometry;
        QFont font;
        const char16_t* hint;
        void (TMainForm::*press)();
        void (TMainForm::*move)();
    };
    // Shape1 is made with circle false and Shape2 with circle true; a press on either first stops
    // the fade, then opens the database or closes the window.
    const PanelButton buttons[] = {
        {&Shape1, u"Shape1", Shape1Rect, false, &Label1, u"Label1", u"База", Label1Rect, Design::dialogHeadingFont(), u"Enter",
         &TMainForm::SpeedButton1Click, &TMainForm::Shape1MouseMove},
        {&Shape2, u"Shape2", Shape2Rect, true, &Label2, u"Label2", u"Выход", Label2Rect, Design::dialogFont(), u"Esc",
         &TMainForm::SpeedButton2Click, &TMainForm::Shape2MouseMove},
    };
    for (const PanelButton& b : buttons) {
        auto* shape = new TShape(Panel1, b.circle);
        shape->setObjectName(QString::fromUtf16(b.shapeName));
        shape->setGeometry(b.shapeGeometry);
        auto* label = new TLabel(Panel1, QString::fromUtf16(b.caption));
        label->setObjectName(QString::fromUtf16(b.labelName));
        label->setGeometry(b.labelGeometry);
        label->setFont(b.font);
        label->setAlignment(Qt::AlignCenter);
        label->widenToTextWhenShown();
        const QString hint = QString::fromUtf16(b.hint);
        setHint(shape, hint);
        setHint(label, hint);
        // The round button speaks its caption.
        nameForScreenReaders(shape, QString::fromUtf16(b.caption), hint);
        // Shared by the shape and its caption, so a press or move on either acts the same.
        const auto press = [this, press = b.press](QPoint) {
            Image3Click();
            (this->*press)();
        };
        const auto move = [this, move = b.move](QPoint) { (this->*move)(); };
        shape->onPress = press;
        label->onPress = press;
        shape->onMove = move;
        label->onMove = move;
        *b.shape = shape;
        *b.label = label;
    }
    // Paints both round buttons in their resting colours.
    Panel1MouseMove();
}

void TMainForm::buildStartEffects()
{
    Button1 = new QPushButton(u"Остановить воспроизведение"_s, this);
    Button1->setObjectName(u"Button1"_s);
    Button1->setGeometry(StopMusicRect);
    // With the filter, a key pressed while this button has focus goes to FormKeyDown instead of
    // reaching the button.
    Button1->installEventFilter(this);
    Button1->hide();
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });

    Timer1 = new QTimer(this);
    Timer1->setObjectName(u"Timer1"_s);
    // Each tick is one fade step.
    Timer1->setInterval(FadeTickMs);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
}

// RowHeight, PageRows and the column offsets are only as current as the last call, so paint, mouse
// and scroll handlers call this first.
void TMainForm::FontCount()
{
    const RowMetrics m = computeRowMetrics(BaseData.FontSize);
    RowHeight = m.RowHeight;
    PageRows = m.PageRows;
    DateX = m.DateX;
    AgeX = m.AgeX;
    LeftX = m.LeftX;
}

// Kept until the first paint, which either adopts it or throws it away.
void TMainForm::takeFirstTable(std::vector<BirthEntry> table, double tableDay)
{
    firstTable_ = std::move(table);
    firstTableDay_ = tableDay;
}

void TMainForm::BirthArrayPrepare()
{
    // The adopted page must have min(records, PageRows) + 1 entries because slot 0 is not a row;
    // example: 10 records with PageRows 7 need 8 entries. Otherwise the whole table is rebuilt for
    // today.
    const double today = todaySerial();
    // The first paint shows the top page made while the window was being made, unless midnight
    // came in between; the page stands for the records only while they are as the start-up read
    // them, so it is taken by the first paint or never.
    if (!StartEffectsDone && !firstTable_.empty() && firstTableDay_ == today && TopRow == 1
        && firstTable_.size() == std::min(recordCount(BaseData), static_cast<size_t>(std::max(PageRows, 0))) + 1)
        BirthArray.swap(firstTable_);
    else
        buildBirthArray(BaseData, today, BirthArray);
    // Cleared either way, so every later paint rebuilds the table.
    firstTable_ = {};
    // The start effect is chosen once, on the first prepare.
    if (StartEffectsDone)
        return;
    StartEffectsDone = true;
    // The choice sees the table just prepared.
    switch (chooseStartEffect(BaseData, BirthArray)) {
    case StartEffect::Fade:
        startFade();
        break;
    case StartEffect::Music:
        // Started from the event loop: the table is drawn first, and an error box never opens
        // inside a paint.
        QTimer::singleShot(0, this, [this] { startMusic(); });
        break;
    case StartEffect::None:
        break;
    }
}

void TMainForm::PaintBox1Paint(QPainter& painter)
{
    painter.setBrush(Qt::NoBrush);
    // FontCount comes first because BirthArrayPrepare's start-up check uses PageRows.
    FontCount();
    BirthArrayPrepare();
    BackRefresh(painter);
    // Screen readers hear of a new page once the paint is over.
    QTimer::singleShot(0, this, [this] { tellPageChanged(); });
}

QFont listFont(int32_t fontSize)
{
    QFont font(ListFontFamily.toString());
    // The size is clamped, so a stored size outside MinFontSize to MaxFontSize still draws.
    font.setPointSize(std::clamp(fontSize, MinFontSize, MaxFontSize));
    font.setItalic(true);
    return font;
}

void TMainForm::BackRefresh(QPainter& painter)
{
    painter.setFont(listFont(BaseData.FontSize));
    painter.setRenderHint(QPainter::TextAntialiasing);

    // Rows are entries 1 to count; slot 0 of the table is not a row, hence size minus one.
    const int count = std::min<int>(BaseData.Count, static_cast<int>(BirthArray.size()) - 1);
    const auto drawText = [&painter](int x, int y, int32_t colorValue, const QString& text) {
        painter.setPen(colorFromValue(colorValue));
        painter.drawText(QRect(QPoint(x, y), TextRoom), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
    };
    for (const DrawnRow& row : drawnRows()) {
        const int i = row.entry;
        // Example: TopRow 3, entry 4 and RowHeight 20 give y = 20 + RowTextTop, the page's second
        // line.
        const int y = (i - TopRow) * RowHeight + RowTextTop;
        // A separator goes under every row except the last row of the page and the last record.
        if (i != TopRow + PageRows - 1 && i != count) {
            const int ys = (i - TopRow + 1) * RowHeight + RowTextTop;
            painter.setPen(QPen(Design::Cream, 1));
            // Style 1 is a solid line and style 2 a dashed one; any other style draws no line.
            if (BaseData.LineStyle == 1) {
                painter.drawLine(0, ys, ClientWidth - 1, ys);
            } else if (BaseData.LineStyle == 2) {
                // Example: with DashLength 10 and DashPeriod 20, the dashes cover x 0 to 9, 20 to
                // 29, and so on across the width.
                for (int x = 0; x < ClientWidth; x += DashPeriod)
                    painter.drawLine(x, ys, x + DashLength - 1, ys);
            }
        }
        drawText(NameX, y, BaseData.Colors[1], row.name);
        drawText(DateX, y, BaseData.Colors[2], row.date);
        // The age text is empty where the year is unknown, so nothing is drawn there.
        if (!row.age.isEmpty())
            drawText(AgeX, y, BaseData.Colors[3], row.age);
        drawText(LeftX, y, BaseData.Colors[4], row.left);
    }
}

std::vector<TMainForm::DrawnRow> TMainForm::drawnRows() const
{
    std::vector<DrawnRow> rows;
    const int count = std::min<int>(BaseData.Count, static_cast<int>(BirthArray.size()) - 1);
    // Example: TopRow 3 and PageRows 7 give entries 3 to 8 with 8 records, and 3 to 9 with 20.
    for (int i = std::max(TopRow, 1); i < TopRow + PageRows && i <= count; ++i) {
        const BirthEntry& entry = BirthArray[static_cast<size_t>(i)];
        // Between a change of the store and the next paint the table may name a record that is gone.
        if (entry.Record >= BaseData.Names.size() || entry.Record >= BaseData.Dates.size() || entry.Record >= BaseData.YearKnown.size())
            break;
        const bool yearKnown = BaseData.YearKnown[entry.Record] != 0;
        rows.push_back({i, shownNameText(BaseData.Names[entry.Record]),
                        QString::fromStdString(formatDateText(BaseData.Dates[entry.Record], yearKnown)),
                        yearKnown ? QString::fromStdString(ageText(yearKnown, entry.Age)) : QString(),
                        QString::fromStdString(timeLeftText(entry.MonthsLeft, entry.DaysLeft))});
    }
    return rows;
}

QString TMainForm::entryHint(int entry) const
{
    // The sentence is computed for today from the table as it now stands.
    const std::optional<std::string> hint = hoverHint(BaseData, BirthArray, entry, todaySerial());
    return hint ? QString::fromStdString(*hint) : QString();
}

void TMainForm::tellPageChanged()
{
    QStringList page;
    for (const DrawnRow& row : drawnRows())
        page << row.name << row.date << row.age << row.left;
    // Sends only when the texts differ from what was last told, so repaints of the same page stay
    // silent.
    if (page == toldPage_)
        return;
    toldPage_ = page;
    listPageChanged(PaintBox1);
}

void TMainForm::redrawList()
{
    // repaint paints at once, so the page is current when tellPageChanged runs; the deferred call
    // from that paint then finds nothing new.
    PaintBox1->repaint();
    tellPageChanged();
}

void TMainForm::applyPanelStyle(int style)
{
    // Styles outside 1 to 4 are ignored.
    if (style < 1 || style > 4)
        return;
    BaseData.PanelStyle = style;
    // Style 4 leaves the panel controls as they are and only narrows the window.
    if (style != 4) {
        SpeedButton1->setVisible(style == 2);
        SpeedButton2->setVisible(style == 2);
        SpeedButton3->setVisible(style == 1);
        Panel1->setVisible(style == 3);
    }
    // Styles 1 to 3 widen the window by PanelWidth for the side panel.
    setFixedSize(style == 4 ? ClientWidth : PanelClientWidth, ClientHeight);
}

void TMainForm::applyWindowColor(int32_t colorValue)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, colorFromValue(colorValue));
    setPalette(p);
}

Result TMainForm::loadBackground()
{
    return showBackground(loadPicture(fromCp1251(BaseData.BackgroundFile)));
}

Result TMainForm::showBackground(LoadedPicture picture)
{
    // On failure the current picture stays and the failure is returned.
    if (picture.result)
        Image3->setPicture(std::move(picture.image));
    return picture.result;
}

void TMainForm::clearBackground()
{
    Image3->setPicture(QImage());
}

void TMainForm::applyBackgroundMode(int mode)
{
    // Modes 1 to 3 set the picture's placement; any other mode leaves it unchanged.
    switch (mode) {
    case 1:
        Image3->setPlacement(false, false);
        break;
    case 2:
        Image3->setPlacement(true, false);
        break;
    case 3:
        Image3->setPlacement(true, true);
        break;
    default:
        break;
    }
}

void TMainForm::SpeedButton1Click()
{
    // The form stays disabled while the database window is open, and closeEvent refuses to close a
    // disabled form.
    setEnabled(false);
    // On the first access OKform is shown instead of the database window.
    if (FirstAccess) {
        OKform->show();
        FirstAccess = false;
    } else {
        BaseForm->show();
        BaseForm->raise();
        BaseForm->activateWindow();
    }
    markForSaving();
    // The list starts from the top again when it is next drawn.
    TopRow = 1;
}

void TMainForm::SpeedButton2Click()
{
    close();
}

void TMainForm::scrollTo(int newTopRow)
{
    // Callers check the bounds before calling; this only sets the row and redraws.
    TopRow = newTopRow;
    redrawList();
}

void TMainForm::Image1MouseDown()
{
    Image3Click();
    if (TopRow > 1)
        scrollTo(TopRow - 1);
}

void TMainForm::Image2MouseDown()
{
    Image3Click();
    FontCount();
    // Example: with Count 20 and PageRows 7, TopRow can reach 14, whose page ends on the last
    // record.
    if (TopRow <= BaseData.Count - PageRows)
        scrollTo(TopRow + 1);
}

void TMainForm::Image4MouseDown()
{
    Image3Click();
    FontCount();
    // Example: with PageRows 7, TopRow 10 moves to 3 and TopRow 5 moves to 1.
    const int newTop = PageRows < TopRow ? TopRow - PageRows : 1;
    if (newTop != TopRow)
        scrollTo(newTop);
}

void TMainForm::Image5MouseDown()
{
    Image3Click();
    FontCount();
    // The last page may be short: Count 20, PageRows 7 and TopRow 10 give a page of entries 17 to
    // 20.
    if (TopRow <= BaseData.Count - PageRows)
        scrollTo(TopRow + PageRows);
}

void TMainForm::Image6MouseDown()
{
    Image3Click();
    if (TopRow != 1)
        scrollTo(1);
}

void TMainForm::Image7MouseDown()
{
    Image3Click();
    FontCount();
    // Example: Count 20 and PageRows 7 put the last page at 14; when every record fits on one
    // page, TopRow stays.
    if (TopRow <= BaseData.Count - PageRows)
        scrollTo(BaseData.Count - PageRows + 1);
}

void TMainForm::BeautifulImages()
{
    for (TImage* hover : {Image8, Image9, Image10, Image11, Image12, Image13})
        hover->hide();
}

void TMainForm::showHoverImage(TImage* hover)
{
    BeautifulImages();
    hover->show();
}

void TMainForm::lightPanelButtons(bool databaseLit, bool exitLit)
{
    colourPanelButton(Shape1, Label1, databaseLit ? LitColors : RestingColors);
    colourPanelButton(Shape2, Label2, exitLit ? LitColors : RestingColors);
}

void TMainForm::Shape1MouseMove()
{
    lightPanelButtons(true, false);
}

void TMainForm::Shape2MouseMove()
{
    lightPanelButtons(false, true);
}

void TMainForm::Panel1MouseMove()
{
    lightPanelButtons(false, false);
}

void TMainForm::PaintBox1MouseMove(int y)
{
    BeautifulImages();
    Panel1MouseMove();
    FontCount();
    BirthArrayPrepare();
    if (BaseData.Count <= 0)
        return;
    // h is the entry under the mouse, counted from TopRow.
    const int h = rowUnderY(y, RowHeight, TopRow);
    // The shown tooltip is withdrawn only when the mouse enters another row, so it stays while the
    // mouse moves within one row.
    if (h != HoverRow)
        withdrawHint();
    HoverRow = h;
    // When the row has no hint, Hint keeps its previous text.
    if (const std::optional<std::string> hint = hoverHint(BaseData, BirthArray, h, todaySerial()))
        Hint = QString::fromStdString(*hint);
}

void TMainForm::PaintBox1MouseDown(int y)
{
    // During the fade a click on the list only stops the fade.
    if (Timer1->isActive()) {
        Image3Click();
        return;
    }
    // Until the first access no row is looked up, and SpeedButton1Click shows OKform.
    if (!FirstAccess) {
        FontCount();
        BirthArrayPrepare();
        const int k = rowUnderY(y, RowHeight, TopRow);
        if (k >= 1 && k < static_cast<int>(BirthArray.size())) {
            // The record is found by its name and date: of two alike, the first is selected.
            const size_t record = BirthArray[static_cast<size_t>(k)].Record;
            // Entries 1 to Count are compared and the first match is selected.
            for (int i = 1; i <= BaseData.Count; ++i) {
                if (BaseData.Names[static_cast<size_t>(i)] == BaseData.Names[record] && BaseData.Dates[static_cast<size_t>(i)] == BaseData.Dates[record]) {
                    BaseForm->selectRow(i);
                    break;
                }
            }
        }
    }
    SpeedButton1Click();
}

void TMainForm::FormKeyDown(int key)
{
    // Each key stops the fade before its own action.
    Image3Click();
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        SpeedButton1Click();
        break;
    case Qt::Key_Escape:
        close();
        break;
    case Qt::Key_PageUp:
        Image4MouseDown();
        break;
    case Qt::Key_PageDown:
        Image5MouseDown();
        break;
    case Qt::Key_End:
        Image7MouseDown();
        break;
    case Qt::Key_Home:
        Image6MouseDown();
        break;
    case Qt::Key_Up:
        Image1MouseDown();
        break;
    case Qt::Key_Down:
        Image2MouseDown();
        break;
    case Qt::Key_F1:
        FromReminder = 1;
        BaseForm->N8Click();
        break;
    case Qt::Key_F2:
        FromReminder = 1;
        BaseForm->N12Click();
        SearchForm->Button3->setEnabled(false);
        break;
    case Qt::Key_F3:
        BaseForm->N9Click();
        break;
    default:
        break;
    }
}

void TMainForm::keyPressEvent(QKeyEvent* event)
{
    FormKeyDown(event->key());
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    // Key presses on the stop button act as window keys and are consumed, so the button itself
    // never sees them.
    if (watched == Button1 && event->type() == QEvent::KeyPress) {
        FormKeyDown(static_cast<QKeyEvent*>(event)->key());
        return true;
    }
    // Panel presses and moves are handled here but still passed on.
    if (watched == Panel1) {
        if (event->type() == QEvent::MouseButtonPress)
            Image3Click();
        else if (event->type() == QEvent::MouseMove)
            Panel1MouseMove();
    }
    return QWidget::eventFilter(watched, event);
}

void TMainForm::wheelEvent(QWheelEvent* event)
{
    wheelDelta += event->angleDelta().y();
    // A row for every notch of the wheel; smooth wheels add up their fractions of a notch.
    constexpr int notch = QWheelEvent::DefaultDeltasPerStep;
    // Example: two smooth events of -60 each add up to -120, one notch, which scrolls one row
    // down; any remainder waits for the next event.
    while (wheelDelta <= -notch) {
        wheelDelta += notch;
        Image2MouseDown();
    }
    while (wheelDelta >= notch) {
        wheelDelta -= notch;
        Image1MouseDown();
    }
    event->accept();
}

void TMainForm::mouseMoveEvent(QMouseEvent*)
{
    Panel1MouseMove();
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // While the database window has the form disabled, a close request is refused.
    if (!isEnabled()) {
        event->ignore();
        return;
    }
    // A failed save shows its message and keeps the window open.
    if (const Result saved = saveDatabase(); !saved) {
        showErrorBox(QString::fromStdString(saved.message));
        event->ignore();
        return;
    }
    event->accept();
    // An accepted close also ends the application.
    QCoreApplication::quit();
}

Result TMainForm::saveDatabase()
{
    // A database file that could not be read at start is never written over.
    if (!BaseOpened || DatabaseUnreadable)
        return Result::success();
    // The current directory is changed to StartDir, and the file is written there under
    // DatabaseFileName.
    QDir::setCurrent(QString::fromStdString(StartDir));
    const std::string path = (QDir(QString::fromStdString(StartDir)).filePath(QString::fromUtf8(DatabaseFileName))).toStdString();
    return BaseWrite(path, BaseData);
}

void TMainForm::Image3Click()
{
    if (fadeOpacityOn) {
        fadeOpacityOn = false;
        Opacity->setLevel(1.0);
    }
    Timer1->stop();
    // Restores the plain title the fade's countdown replaced.
    showTitle(this, Design::Caption.toString());
}

void TMainForm::startFade()
{
    // A screen reader needs longer than a glance to read the list out, and its own keys never reach
    // the window to stop the fade: while one is listening the window stays.
    if (assistiveTechnologyActive())
        return;
    fadeOpacityOn = true;
    Timer1->start();
    const double now = nowSerial();
    // Only the fractional part of the serial is kept, the time of day as a fraction of one day.
    FadeStart = now - std::floor(now);
}

void TMainForm::Timer1Timer()
{
    // A screen reader that starts listening during the fade stops it as a key would.
    if (assistiveTechnologyActive()) {
        Image3Click();
        return;
    }
    const int seconds = BaseData.FadeSeconds;
    const double now = nowSerial();
    // Converted to seconds; a negative value means midnight has passed, so one day is added.
    double elapsed = (now - std::floor(now) - FadeStart) * SecondsPerDay;
    if (elapsed < 0)
        elapsed += SecondsPerDay;
    // Example: FadeSeconds 10 and 2.5 seconds gone give 256 - 64 = 192, an opacity of 192/255; at
    // the start 256 is held to 255, fully opaque.
    const double a = FadeSteps - (elapsed / seconds) * FadeSteps;
    showTitle(this, u"%1 (до закрытия осталось: %2)"_s
                        .arg(Design::Caption, QString::number(static_cast<long long>(std::trunc(seconds - elapsed)))));
    if (a > 0) {
        Opacity->setLevel(std::min(OpaqueLevel, std::trunc(a)) / OpaqueLevel);
        return;
    }
    // The fade ends here whether or not the close succeeds: a failed save must not repeat every tick.
    Image3Click();
    close();
}

void TMainForm::startMusic()
{
    MediaPlayer1.FileName = fromCp1251(BaseData.MusicFile);
    // The window takes keys and clicks while the tune and its sound font load.
    MediaPlayer1.openInBackground(this, [this](const Result& opened) {
        if (!opened) {
            showErrorBox(opened);
            return;
        }
        MediaPlayer1.play();  // a play that fails is not reported: the button shows all the same
        Button1->show();
    });
}

void TMainForm::Button1Click()
{
    // Stops the tune and hides its button, which only startMusic shows.
    MediaPlayer1.stop();
    Button1->hide();
}
