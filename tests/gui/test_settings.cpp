// The settings dialog driven through its own controls, as a user does: opened with F1 from the
// reminder window or with "Настройки" from the database window, every change shown at once and
// kept at exit.
#include "platform/ColorChooser.h"
#include "platform/Desktop.h"
#include "store/Cp1251.h"
#include "store/DatabaseFile.h"
#include "tests/gui/Fixture.h"
#include "windows/database/Setup.h"
#include "windows/reminder/Controls.h"
#include "windows/reminder/MainUnit.h"
#include "windows/settings/SettingsUnit.h"
#include "windows/settings/UpDown.h"

#include <QBuffer>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QFileSystemModel>
#include <QListView>
#include <deque>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

const QString Background = u"Фон.jpg"_s;

QByteArray picture(int w, int h, const char* format = "JPG")
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(20, 30, 90));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Three people and the given settings in a database file.
std::string databaseWith(const std::function<void(DataTypeV2&)>& tune = {})
{
    DataTypeV2 data = testData({{"Anna", 29099}, {"Boris", 30000}, {"Vera", 31000, false}});
    if (tune)
        tune(data);
    return databaseBytes(data);
}

bool openWithF1()
{
    QTest::keyClick(MainForm, Qt::Key_F1);
    return SettingsForm->isVisible();
}

void onPage(int index)
{
    SettingsForm->PageControl1->setCurrentIndex(index);
}

// A click where a user aims: the indicator of a check or radio box, the middle of a push button.
void click(QAbstractButton* button)
{
    const bool indicator = qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button);
    QTest::mouseClick(button, Qt::LeftButton, {}, indicator ? QPoint(7, button->height() / 2) : button->rect().center());
}

// Names a file in a file dialog and presses its "Open" button.
void confirm(QFileDialog* dialog, const QString& path)
{
    dialog->selectFile(path);
    auto* buttons = dialog->findChild<QDialogButtonBox*>(u"buttonBox"_s);
    QVERIFY(buttons);
    QPushButton* open = buttons->button(QDialogButtonBox::Open);
    QVERIFY(open && open->isEnabled());
    open->click();
}

// The colour chooser answers in turn from a list: a colour for OK, nothing for Cancel.
struct ChooserAnswers {
    std::deque<std::optional<QColor>> answers;
    QList<QColor> offered;  // the colour the chooser opened with, each time

    ChooserAnswers()
    {
        setColorChooserHandler([this](const QColor& initial) {
            offered << initial;
            if (answers.empty())
                return std::optional<QColor>();
            std::optional<QColor> answer = answers.front();
            answers.pop_front();
            return answer;
        });
    }
    ~ChooserAnswers() { setColorChooserHandler({}); }
};

QAbstractButton* colourControl(QChar step)
{
    switch (step.unicode()) {
    case '1': return SettingsForm->Button3;
    case '2': return SettingsForm->Button4;
    case '3': return SettingsForm->Button5;
    case '4': return SettingsForm->Button6;
    case '5': return SettingsForm->Button7;
    case 'A': return SettingsForm->Button10;
    case 'D': return SettingsForm->Button8;
    default: return nullptr;
    }
}

}  // namespace

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void opensFromBothWindowsAndClosesWithEscAnywhere();
    void openingMirrorsTheStoredSettingsAndChangesNothing_data();
    void openingMirrorsTheStoredSettingsAndChangesNothing();
    void secondOpeningChangesNothingAndDoesNotReloadThePicture();
    void openingsOwnFontWriteIsSwallowedAndTheUsersFirstChangeCounts_data();
    void openingsOwnFontWriteIsSwallowedAndTheUsersFirstChangeCounts();
    void readOnlyBoxesMoveOnlyByTheirArrows();
    void linesPairKeepsTheDashedTick();
    void fadeKeepsItsSecondsForTheNextYes();
    void musicChoiceEnablesItsControlsAndOnlyNamesTheFile();
    void backgroundModesPlaceThePictureAndAnUnreadableOneKeepsTheOld();
    void picturePreviewShowsTheFileUnderTheCursor();
    void chosenColourIsStoredByTheNextButtonOrOkAndDrawnByApply_data();
    void chosenColourIsStoredByTheNextButtonOrOkAndDrawnByApply();
    void panelStyleChosenWithF1IsSavedAtExit();
};

void TestSettings::opensFromBothWindowsAndClosesWithEscAnywhere()
{
    ProgramRun run(databaseWith());
    QVERIFY(openWithF1());
    QCOMPARE(SettingsForm->windowTitle(), u"Настройки"_s);
    QCOMPARE(SettingsForm->size(), QSize(363, 273));
    QCOMPARE(SettingsForm->PageControl1->count(), 3);
    QCOMPARE(SettingsForm->PageControl1->tabText(0), u"Оформление"_s);
    QCOMPARE(SettingsForm->PageControl1->tabText(1), u"Файлы"_s);
    QCOMPARE(SettingsForm->PageControl1->tabText(2), u"Цвета"_s);
    QCOMPARE(SettingsForm->PageControl1->currentIndex(), 0);
    QCOMPARE(SettingsForm->Label6->text(), u"Количество записей: 3"_s);
    QVERIFY(SettingsForm->Button2->isDefault());
    QVERIFY(!SettingsForm->Button10->isEnabled());
    QVERIFY(!SettingsForm->Edit2->isEnabled() && !SettingsForm->findChild<TUpDown*>(u"UpDown2"_s)->isEnabled());
    for (const char16_t* name : {u"Button9", u"Edit3", u"UpDown3", u"Label4"})
        QVERIFY2(!SettingsForm->findChild<QWidget*>(QString::fromUtf16(name))->isEnabled(), qPrintable(QString::fromUtf16(name)));
    // Every control lies inside the tab page or the dialog it belongs to.
    for (QWidget* control : SettingsForm->findChildren<QWidget*>()) {
        if (!control->parentWidget() || qobject_cast<QGroupBox*>(control->parentWidget()) == nullptr)
            continue;
        QVERIFY2(control->parentWidget()->rect().contains(control->geometry()), qPrintable(control->objectName()));
    }
    QVERIFY(!MainForm->isEnabled());
    QVERIFY(!BaseForm->isVisible());
    QCOMPARE(FromReminder, 1);

    // Esc closes from wherever the focus is: a box, a check box, a button on another page, the tabs.
    const std::pair<int, QWidget*> focusPlaces[] = {
        {0, SettingsForm->Edit1},
        {0, SettingsForm->CheckBox1},
        {2, SettingsForm->Button5},
        {1, SettingsForm->PageControl1->tabBar()},
    };
    for (auto [page, place] : focusPlaces) {
        if (!SettingsForm->isVisible())
            QVERIFY(openWithF1());
        onPage(page);
        QTest::keyClick(place, Qt::Key_Escape);
        QVERIFY2(!SettingsForm->isVisible(), qPrintable(place->objectName()));
        QVERIFY(MainForm->isEnabled());
        QCOMPARE(FromReminder, 0);
    }
    // The page chosen last is still chosen at the next opening.
    QVERIFY(openWithF1());
    QCOMPARE(SettingsForm->PageControl1->currentIndex(), 1);
    QTest::keyClick(SettingsForm->Edit1, Qt::Key_Return);  // Enter outside a button is "OK"
    QVERIFY(!SettingsForm->isVisible());

    // From the database window: it hides while the dialog is open and comes back after; the
    // reminder window stays disabled throughout, the database window being open.
    MainForm->SpeedButton1Click();
    QVERIFY(BaseForm->isVisible());
    QCOMPARE(BaseForm->N8->shortcut(), QKeySequence(Qt::Key_F1));
    BaseForm->N8->trigger();
    QVERIFY(SettingsForm->isVisible());
    QVERIFY(!BaseForm->isVisible());
    click(SettingsForm->Button2);
    QVERIFY(!SettingsForm->isVisible());
    QVERIFY(BaseForm->isVisible());
    QVERIFY(!MainForm->isEnabled());
}

void TestSettings::openingMirrorsTheStoredSettingsAndChangesNothing_data()
{
    QTest::addColumn<QList<int>>("stored");  // PanelStyle, FontSize, LineStyle, BackgroundMode, FadeSeconds, MusicDays
    QTest::addColumn<QString>("checked");    // the boxes and radio buttons ticked after the opening
    QTest::addColumn<QString>("disabled");   // the controls disabled after the opening
    QTest::addColumn<QStringList>("boxes");  // Edit1, Edit2, Edit3

    QTest::newRow("designed values") << QList<int>{4, 20, 0, 0, 0, 0} << u"RadioButton4 RadioButton12 RadioButton8 RadioButton10"_s
                                     << u"CheckBox2 Button1 Label2 Edit2 UpDown2 Button9 Edit3 UpDown3 Label4"_s
                                     << QStringList{u"20"_s, u"5"_s, u"1"_s};
    QTest::newRow("dashed lines pass through solid") << QList<int>{1, 13, 2, 0, 12, 7}
                                                     << u"RadioButton1 CheckBox1 CheckBox2 RadioButton12 RadioButton9 RadioButton11"_s
                                                     << u"Button1 Label2"_s << QStringList{u"13"_s, u"12"_s, u"7"_s};
    QTest::newRow("solid lines") << QList<int>{3, 30, 1, 0, 0, 30} << u"RadioButton3 CheckBox1 RadioButton12 RadioButton8 RadioButton11"_s
                                 << u"Button1 Label2 Edit2 UpDown2"_s << QStringList{u"30"_s, u"5"_s, u"30"_s};
    // Values from a hand-edited file are shown as they stand and kept; no radio button stands for them.
    QTest::newRow("outside every range") << QList<int>{7, 45, 5, 0, 99, -3} << u"RadioButton1 RadioButton12 RadioButton9 RadioButton10"_s
                                         << u"Button1 Label2 Button9 Edit3 UpDown3 Label4"_s
                                         << QStringList{u"45"_s, u"99"_s, u"1"_s};
}

void TestSettings::openingMirrorsTheStoredSettingsAndChangesNothing()
{
    QFETCH(QList<int>, stored);
    QFETCH(QString, checked);
    QFETCH(QString, disabled);
    QFETCH(QStringList, boxes);
    DataTypeV2 data = testData({{"Anna", 29099}});
    data.PanelStyle = stored[0];
    data.FontSize = stored[1];
    data.LineStyle = stored[2];
    data.BackgroundMode = stored[3];
    data.FadeSeconds = stored[4];
    data.MusicDays = stored[5];
    ProgramRun run(databaseBytes(data));
    const std::string before = formatDatabase(BaseData);

    QVERIFY(openWithF1());
    QCOMPARE(formatDatabase(BaseData), before);
    QVERIFY(!BaseOpened);  // re-applying the stored values is no change to save
    for (QAbstractButton* box : SettingsForm->findChildren<QAbstractButton*>()) {
        if (qobject_cast<QCheckBox*>(box) || qobject_cast<QRadioButton*>(box))
            QVERIFY2(box->isChecked() == checked.split(u' ').contains(box->objectName()), qPrintable(box->objectName()));
    }
    for (const char16_t* name : {u"CheckBox2", u"Button1", u"Label2", u"Edit2", u"UpDown2", u"Button9", u"Edit3", u"UpDown3", u"Label4"}) {
        const QString n = QString::fromUtf16(name);
        QVERIFY2(SettingsForm->findChild<QWidget*>(n)->isEnabled() != disabled.split(u' ').contains(n), qPrintable(n));
    }
    QCOMPARE((QStringList{SettingsForm->Edit1->text(), SettingsForm->Edit2->text(), SettingsForm->Edit3->text()}), boxes);
    QCOMPARE(SettingsForm->Label2->text(), Background);
    QCOMPARE(SettingsForm->Label4->text(), u"Музыка.mid"_s);

    SettingsForm->close();
    QVERIFY(MainForm->close());
    QCOMPARE(run.databaseOnDisk(), databaseBytes(data));  // nothing to save: the file is as it was
}

void TestSettings::secondOpeningChangesNothingAndDoesNotReloadThePicture()
{
    ProgramRun run(databaseWith([](DataTypeV2& d) { d.BackgroundMode = 2; }), TestNow, {{Background, picture(300, 100)}});
    QCOMPARE(MainForm->Image3->picture().size(), QSize(300, 100));

    // Stretched is not the designed selection: the first opening selects it and so reloads the picture.
    writeFile(run.path(Background), picture(40, 20));
    QVERIFY(openWithF1());
    QVERIFY(SettingsForm->RadioButton6->isChecked());
    QCOMPARE(MainForm->Image3->picture().size(), QSize(40, 20));
    QCOMPARE(MainForm->Image3->pictureRect(), QRect(0, 0, 700, 293));
    QTest::keyClick(SettingsForm, Qt::Key_Escape);

    writeFile(run.path(Background), "not a picture");
    const std::string before = formatDatabase(BaseData);
    QVERIFY(openWithF1());
    QVERIFY(run.errors.isEmpty());
    QCOMPARE(MainForm->Image3->picture().size(), QSize(40, 20));
    QCOMPARE(formatDatabase(BaseData), before);
    QVERIFY(!BaseOpened);
}

void TestSettings::openingsOwnFontWriteIsSwallowedAndTheUsersFirstChangeCounts_data()
{
    QTest::addColumn<int>("stored");
    QTest::newRow("the designed size: the arrows' first write") << 20;
    QTest::newRow("another size: the opening's own write") << 13;
}

void TestSettings::openingsOwnFontWriteIsSwallowedAndTheUsersFirstChangeCounts()
{
    QFETCH(int, stored);
    ProgramRun run(databaseWith([stored](DataTypeV2& d) { d.FontSize = stored; }));
    QVERIFY(!SettingsForm->FontEditArmed);
    QVERIFY(openWithF1());
    QVERIFY(SettingsForm->FontEditArmed);
    QCOMPARE(BaseData.FontSize, stored);
    QVERIFY(!BaseOpened);

    // The user's first change already counts, and the list follows at once.
    click(SettingsForm->findChild<TUpDown*>(u"UpDown1"_s)->upArrow());
    QCOMPARE(SettingsForm->Edit1->text(), QString::number(stored + 1));
    QCOMPARE(BaseData.FontSize, stored + 1);
    QCOMPARE(MainForm->RowHeight, (stored + 1) * 3 / 2);
    QVERIFY(BaseOpened);
}

void TestSettings::readOnlyBoxesMoveOnlyByTheirArrows()
{
    ProgramRun run(databaseWith([](DataTypeV2& d) { d.FontSize = 29; }));
    QVERIFY(openWithF1());
    QLineEdit* edit = SettingsForm->Edit1;
    edit->setFocus();
    QTest::keyClicks(edit, u"15"_s);
    QCOMPARE(edit->text(), u"29"_s);
    QTest::keyClick(edit, Qt::Key_Up);
    QTest::keyClick(edit, Qt::Key_Up);  // the top of the range holds
    QCOMPARE(edit->text(), u"30"_s);
    QCOMPARE(BaseData.FontSize, 30);
    QTest::keyClick(edit, Qt::Key_Down);
    QCOMPARE(BaseData.FontSize, 29);
    for (int i = 0; i < 25; ++i)
        click(SettingsForm->findChild<TUpDown*>(u"UpDown1"_s)->downArrow());
    QCOMPARE(BaseData.FontSize, 10);
    QCOMPARE(MainForm->PageRows, 15);
}

void TestSettings::linesPairKeepsTheDashedTick()
{
    ProgramRun run(databaseWith());
    QVERIFY(openWithF1());
    QCheckBox* underline = SettingsForm->CheckBox1;
    QCheckBox* dashed = SettingsForm->CheckBox2;
    QVERIFY(!dashed->isEnabled());

    struct Step {
        QCheckBox* box;
        int lineStyle;
        bool dashedEnabled;
        bool dashedTicked;
    };
    const Step steps[] = {
        {underline, 1, true, false},
        {dashed, 2, true, true},
        {underline, 0, false, true},  // lines gone; "Прерывисто" disabled but keeps its tick
        {underline, 2, true, true},   // dashed lines come back
        {dashed, 1, true, false},
    };
    for (const Step& s : steps) {
        click(s.box);
        QCOMPARE(BaseData.LineStyle, s.lineStyle);
        QCOMPARE(dashed->isEnabled(), s.dashedEnabled);
        QCOMPARE(dashed->isChecked(), s.dashedTicked);
    }
    click(dashed);
    // Dashes of ten pixels with gaps of ten between the two rows, drawn at once.
    const QImage shot = MainForm->grab(MainForm->PaintBox1->geometry()).toImage();
    const QColor cream(255, 251, 240);
    QCOMPARE(shot.pixelColor(5, 35), cream);
    QVERIFY(shot.pixelColor(15, 35) != cream);
}

void TestSettings::fadeKeepsItsSecondsForTheNextYes()
{
    ProgramRun run(databaseWith());
    QVERIFY(openWithF1());
    TUpDown* arrows = SettingsForm->findChild<TUpDown*>(u"UpDown2"_s);
    click(arrows->upArrow());  // disabled: nothing moves
    QCOMPARE(SettingsForm->Edit2->text(), u"5"_s);

    click(SettingsForm->RadioButton9);
    QCOMPARE(BaseData.FadeSeconds, 5);
    QVERIFY(SettingsForm->Edit2->isEnabled() && arrows->isEnabled());
    for (int i = 0; i < 7; ++i)
        click(arrows->upArrow());
    QCOMPARE(BaseData.FadeSeconds, 12);

    click(SettingsForm->RadioButton8);
    QCOMPARE(BaseData.FadeSeconds, 0);
    QVERIFY(!SettingsForm->Edit2->isEnabled() && !arrows->isEnabled());
    QCOMPARE(SettingsForm->Edit2->text(), u"12"_s);

    click(SettingsForm->RadioButton9);
    QCOMPARE(BaseData.FadeSeconds, 12);
    QVERIFY(BaseOpened);
}

void TestSettings::musicChoiceEnablesItsControlsAndOnlyNamesTheFile()
{
    ProgramRun run(databaseWith());
    QVERIFY(openWithF1());
    onPage(1);
    click(SettingsForm->RadioButton11);
    QCOMPARE(BaseData.MusicDays, 1);
    for (QWidget* w : std::initializer_list<QWidget*>{SettingsForm->Button9, SettingsForm->Edit3, SettingsForm->Label4,
                                                      SettingsForm->findChild<TUpDown*>(u"UpDown3"_s)})
        QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
    SettingsForm->Edit3->setFocus();
    QTest::keyClick(SettingsForm->Edit3, Qt::Key_Up);
    QCOMPARE(BaseData.MusicDays, 2);

    click(SettingsForm->Button9);
    QFileDialog* dialog = SettingsForm->OpenDialog1;
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), u"Открыть музыкальный файл"_s);
    // The described filter first, then every kind that plays, then any file.
    QCOMPARE(dialog->nameFilters(),
             (QStringList{u"Музыкальные файлы (*.wav *.mp3 *.wma *.mid)"_s,
                          u"Все файлы, которые воспроизводятся (*.wav *.mp3 *.ogg *.flac *.mid *.midi *.kar *.rmi)"_s, u"Все файлы (*)"_s}));
    // The file is only named here: one that does not even exist is taken.
    const QString tune = run.path(u"Мелодия.mid"_s);
    confirm(dialog, tune);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(SettingsForm->Label4->text(), tune);
    QCOMPARE(cp1251ToUtf8(BaseData.MusicFile), tune.toStdString());
    QCOMPARE(QDir::currentPath(), QString::fromStdString(StartDir));
    QVERIFY(run.errors.isEmpty());

    // A name the database file cannot keep in Windows-1251 is refused, and the one before stays.
    click(SettingsForm->Button9);
    confirm(dialog, run.path(u"♫.mid"_s));
    QCOMPARE(run.errors.size(), 1);
    QVERIFY2(run.errors.first().contains(u"Windows-1251"), qPrintable(run.errors.first()));
    QCOMPARE(SettingsForm->Label4->text(), tune);
    QCOMPARE(cp1251ToUtf8(BaseData.MusicFile), tune.toStdString());

    // A Ctrl-Z would end the database file for its reader at the next start, losing every record.
    click(SettingsForm->Button9);
    confirm(dialog, run.path(u"a\x1a.mid"_s));
    QCOMPARE(run.errors.size(), 2);
    QVERIFY2(run.errors.last().contains(u"Ctrl-Z"), qPrintable(run.errors.last()));
    QCOMPARE(cp1251ToUtf8(BaseData.MusicFile), tune.toStdString());

    click(SettingsForm->RadioButton10);
    QCOMPARE(BaseData.MusicDays, 0);
    QVERIFY(!SettingsForm->Button9->isEnabled() && !SettingsForm->Label4->isEnabled());
}

void TestSettings::backgroundModesPlaceThePictureAndAnUnreadableOneKeepsTheOld()
{
    ProgramRun run(databaseWith([](DataTypeV2& d) { d.BackgroundMode = 1; }), TestNow,
                   {{Background, picture(300, 100)}, {u"Другой.bmp"_s, picture(800, 400, "BMP")}, {u"Битый.jpg"_s, "JFIF?"}});
    QVERIFY(openWithF1());
    onPage(1);
    QVERIFY(!BaseOpened);

    click(SettingsForm->RadioButton12);
    QCOMPARE(BaseData.BackgroundMode, 0);
    QVERIFY(MainForm->Image3->picture().isNull());
    QVERIFY(!SettingsForm->Button1->isEnabled() && !SettingsForm->Label2->isEnabled());
    click(SettingsForm->RadioButton7);
    QCOMPARE(BaseData.BackgroundMode, 3);
    QCOMPARE(MainForm->Image3->pictureRect(), QRect(0, 30, 700, 233));
    QVERIFY(SettingsForm->Button1->isEnabled());
    QVERIFY(BaseOpened);

    click(SettingsForm->Button1);
    QFileDialog* dialog = SettingsForm->OpenPictureDialog1;
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), u"Открыть файл для фона программы"_s);
    QCOMPARE(dialog->nameFilters(), (QStringList{u"Все рисунки *.jpg;*.jpeg;*.bmp;*.emf;*.wmf (*.jpg *.jpeg *.bmp *.emf *.wmf)"_s,
                                                 u"JPEG Изображения (*.jpg *.jpeg)"_s, u"Растровые изображения BMP (*.bmp)"_s,
                                                 u"Все рисунки, которые показываются (*.jpg *.jpeg *.bmp *.ico *.emf *.wmf)"_s,
                                                 u"Все файлы (*)"_s}));
    QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));

    // A damaged picture: the name is taken, the error shown, the old picture kept, the dialog closed.
    const QString damaged = run.path(u"Битый.jpg"_s);
    confirm(dialog, damaged);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(run.errors.size(), 1);
    QVERIFY2(run.errors.first().contains(QDir::toNativeSeparators(damaged)), qPrintable(run.errors.first()));
    QCOMPARE(SettingsForm->Label2->text(), damaged);
    QCOMPARE(cp1251ToUtf8(BaseData.BackgroundFile), damaged.toStdString());
    QCOMPARE(MainForm->Image3->picture().size(), QSize(300, 100));

    click(SettingsForm->Button1);
    const QString other = run.path(u"Другой.bmp"_s);
    confirm(dialog, other);
    QCOMPARE(run.errors.size(), 1);
    QCOMPARE(MainForm->Image3->picture().size(), QSize(800, 400));
    QCOMPARE(MainForm->Image3->pictureRect(), QRect(57, 0, 586, 293));  // still fitted
    QCOMPARE(QDir::currentPath(), QString::fromStdString(StartDir));

    // Back to the name that cannot be read: the mode's own reload reports it too, and keeps the picture.
    dialog->open();
    confirm(dialog, damaged);
    click(SettingsForm->RadioButton5);
    QCOMPARE(run.errors.size(), 3);
    QCOMPARE(BaseData.BackgroundMode, 1);
    QCOMPARE(MainForm->Image3->picture().size(), QSize(800, 400));

    // The file name is saved at exit as Windows-1251 bytes.
    SettingsForm->close();
    QVERIFY(MainForm->close());
    QVERIFY(fileBytes(run.path(QString::fromLatin1(DatabaseFileName))).contains(QByteArray::fromStdString(*utf8ToCp1251(damaged.toStdString()))));
}

void TestSettings::picturePreviewShowsTheFileUnderTheCursor()
{
    ProgramRun run(databaseWith([](DataTypeV2& d) { d.BackgroundMode = 1; }), TestNow,
                   {{Background, picture(300, 100)}, {u"Широкий.jpg"_s, picture(600, 150)}});
    QVERIFY(openWithF1());
    onPage(1);
    click(SettingsForm->Button1);
    QFileDialog* dialog = SettingsForm->OpenPictureDialog1;
    QVERIFY(dialog && dialog->isVisible());
    auto* size = dialog->findChild<QLabel*>(u"PreviewSize"_s);
    auto* shown = dialog->findChild<QLabel*>(u"PreviewPicture"_s);
    QVERIFY(size && shown);
    dialog->setDirectory(run.dir);
    auto* list = dialog->findChild<QListView*>(u"listView"_s);
    auto* files = list ? qobject_cast<QFileSystemModel*>(list->model()) : nullptr;
    QVERIFY(files);
    const QString wide = run.path(u"Широкий.jpg"_s);
    QTRY_VERIFY(files->index(wide).isValid());
    list->setCurrentIndex(files->index(wide));  // the cursor on the file, as a click puts it
    QTRY_COMPARE(size->text(), u"600 × 150"_s);
    QCOMPARE(shown->pixmap().size(), QSize(176, 44));

    // A name typed rather than clicked is shown too; a name of no file leaves the preview empty.
    auto* name = dialog->findChild<QLineEdit*>(u"fileNameEdit"_s);
    QVERIFY(name);
    name->setFocus();
    name->selectAll();
    type(name, Background);
    QTRY_COMPARE(size->text(), u"300 × 100"_s);
    QCOMPARE(shown->pixmap().size(), QSize(176, 58));
    type(name, u"x"_s);
    QTRY_VERIFY(size->text().isEmpty());
    QVERIFY(shown->pixmap().isNull());
    dialog->reject();
    QCOMPARE(cp1251ToUtf8(BaseData.BackgroundFile), Background.toStdString());  // nothing taken on cancel
}

void TestSettings::chosenColourIsStoredByTheNextButtonOrOkAndDrawnByApply_data()
{
    // Steps: 1..5 the colour buttons "Имя", "Дата", "Возраст", "Осталось", "Фон", each answered by
    // the next of the chooser's answers (a colour for OK, "" for Cancel); A "Применить",
    // D "По умолчанию", K "OK".
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QList<int>>("colors");  // Colors[1..5] afterwards
    QTest::addColumn<QColor>("window");       // the reminder window's colour
    QTest::addColumn<bool>("applyEnabled");
    QTest::addColumn<bool>("marked");         // the data is to be saved at exit

    const QColor desktop(58, 110, 165);
    const QList<int> defaults{65535, 255, 65280, 16776960, ColorDesktop};
    QTest::newRow("date right away commits nothing") << u"2"_s << QStringList{u"#0000ff"_s} << defaults << desktop << true << false;
    QTest::newRow("date, then OK commits it") << u"2K"_s << QStringList{u"#0000ff"_s}
                                              << QList<int>{65535, 0xFF0000, 65280, 16776960, ColorDesktop} << desktop << false << true;
    QTest::newRow("name stored by the next button, drawn by apply")
        << u"15A"_s << QStringList{u"#ff0000"_s, u""_s} << QList<int>{0x0000FF, 255, 65280, 16776960, ColorDesktop} << desktop << false
        << true;
    QTest::newRow("background stored, not drawn by another slot's apply")
        << u"51A"_s << QStringList{u"#008000"_s, u""_s} << QList<int>{65535, 255, 65280, 16776960, 0x008000} << desktop << false
        << true;
    QTest::newRow("background applied") << u"5A"_s << QStringList{u"#008000"_s}
                                        << QList<int>{65535, 255, 65280, 16776960, 0x008000} << QColor(0, 128, 0) << false << true;
    QTest::newRow("background cancelled stays the desktop colour") << u"5A"_s << QStringList{u""_s} << defaults << desktop << false
                                                                   << false;
    QTest::newRow("defaults after a button leave apply enabled, doing nothing")
        << u"35DA"_s << QStringList{u"#010203"_s, u"#040506"_s} << defaults << desktop << true << true;
    QTest::newRow("defaults bring back the desktop colour")
        << u"5A4D"_s << QStringList{u"#090909"_s, u"#070707"_s} << defaults << desktop << true << true;
}

void TestSettings::chosenColourIsStoredByTheNextButtonOrOkAndDrawnByApply()
{
    QFETCH(QString, steps);
    QFETCH(QStringList, answers);
    QFETCH(QList<int>, colors);
    QFETCH(QColor, window);
    QFETCH(bool, applyEnabled);
    QFETCH(bool, marked);
    ProgramRun run(databaseWith());
    ChooserAnswers chooser;
    for (const QString& answer : answers)
        chooser.answers.push_back(answer.isEmpty() ? std::nullopt : std::optional(QColor(answer)));
    QVERIFY(openWithF1());
    onPage(2);
    for (const QChar step : steps) {
        if (step == u'K')
            click(SettingsForm->Button2);
        else
            click(colourControl(step));
    }
    QList<int> stored;
    for (int i = 1; i <= 5; ++i)
        stored << BaseData.Colors[i];
    QCOMPARE(stored, colors);
    QCOMPARE(MainForm->palette().color(QPalette::Window), window);
    QCOMPARE(SettingsForm->Button10->isEnabled(), applyEnabled);
    QCOMPARE(BaseOpened, marked);
    // The chooser always opens with the colour of its slot; the desktop colour is shown as such.
    if (steps.startsWith(u'5'))
        QCOMPARE(chooser.offered.first(), colorFromValue(ColorDesktop));
}

void TestSettings::panelStyleChosenWithF1IsSavedAtExit()
{
    ProgramRun run(databaseWith([](DataTypeV2& d) { d.PanelStyle = 4; }));
    QVERIFY(openWithF1());
    click(SettingsForm->RadioButton2);
    QCOMPARE(MainForm->width(), 760);
    QVERIFY(MainForm->SpeedButton1->isVisible() && MainForm->SpeedButton2->isVisible());
    QTest::keyClick(SettingsForm->RadioButton2, Qt::Key_Escape);
    QVERIFY(MainForm->isEnabled());
    QVERIFY(MainForm->close());
    const QByteArray saved = fileBytes(run.path(QString::fromLatin1(DatabaseFileName)));
    QVERIFY2(saved.startsWith("3 20 2 0 0 0 0\r\n"), saved.constData());
}

QTEST_MAIN(TestSettings)
#include "test_settings.moc"
