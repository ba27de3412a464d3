/*
 * The settings dialog edits the appearance, file and colour fields of BaseData and applies each
 * change to the reminder window at once. The constructor builds three tab pages from designed
 * rectangles and routes each control's signal through storing. storing compares a snapshot of the
 * edited fields taken before and after the action, and calls markForSaving only when they differ
 * and the dialog is not being filled. openFromMenu fills the controls from BaseData with filling_
 * set, then marks once for anything the fill changed. closeEvent commits a pending colour and
 * hands control back to whichever window opened the dialog.
 */
#include "windows/settings/SettingsUnit.h"

#include "engine/RowMetrics.h"
#include "platform/ColorChooser.h"
#include "platform/Design.h"
#include "platform/Desktop.h"
#include "platform/DialogKeys.h"
#include "platform/ErrorBox.h"
#include "platform/NameText.h"
#include "platform/PictureDialog.h"
#include "store/BaseData.h"
#include "store/Cp1251.h"
#include "windows/database/Setup.h"
#include "windows/reminder/MainUnit.h"
#include "windows/settings/SettingsDesign.h"
#include "windows/settings/UpDown.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <array>
#include <optional>
#include <string>
#include <type_traits>

using namespace Qt::StringLiterals;

MadeOnUse<TSettingsForm> SettingsForm;

namespace {

// Everything of BaseData that the dialog edits, to tell a change from a mere re-application.
struct StoredSettings {
    // Each field mirrors the BaseData field of the same name; storedSettings copies all of them,
    // Colors[0] included.
    int32_t PanelStyle, FontSize, LineStyle, BackgroundMode, FadeSeconds, MusicDays;
    std::array<int32_t, 6> Colors;
    std::string BackgroundFile, MusicFile;

    // The defaulted comparison compares every member, so a changed file name counts as a change
    // even if it only differs in its Windows-1251 bytes.
    bool operator==(const StoredSettings&) const = default;
};

StoredSettings storedSettings()
{
    const DataTypeV2& d = BaseData;
    return {d.PanelStyle, d.FontSize, d.LineStyle, d.BackgroundMode, d.FadeSeconds, d.MusicDays,
            {d.Colors[0], d.Colors[1], d.Colors[2], d.Colors[3], d.Colors[4], d.Colors[5]},
            d.BackgroundFile, d.MusicFile};
}

// A file name as the database file can keep it: Windows-1251, on one line, with no Ctrl-Z, which
// ends the file for its reader (every record after it would be lost at the next start).
std::optional<std::string> storableFileName(const QString& fileName)
{
    // Any of the three characters refuses the name before conversion is tried.
    if (fileName.contains(u'\n') || fileName.contains(u'\r') || fileName.contains(QChar(26)))
        return std::nullopt;
    // The conversion's result is returned as is; it is empty for text outside Windows-1251, which
    // the error text below names as a cause.
    return utf8ToCp1251(fileName.toStdString());
}

QString unstorableFileNameText(const QString& fileName)
{
    return u"Имя файла «%1» нельзя сохранить в базе данных: в нём есть символы вне кодировки Windows-1251, перевод строки или знак конца файла (Ctrl-Z)"_s
        .arg(shownFileName(fileName));
}

// The substitute of the designed font runs wider: a control too narrow for its caption grows
// about its own centre, as designed controls keep their visual middle.
void growAboutCentre(QWidget* control)
{
    // The caption's preferred width; a control already wide enough keeps its designed geometry.
    const int needed = control->sizeHint().width();
    if (needed <= control->width())
        return;
    const QRect g = control->geometry();
    // QRect's centre is (left + right) / 2. For x 10 and width 60 it is 39; with 71 needed, the
    // new x is 39 + 1 - 36 = 4, the new right edge is 74, and the centre stays at 39.
    control->setGeometry(g.center().x() + 1 - (needed + 1) / 2, g.y(), needed, g.height());
}

template <typename Control, typename... Args>
Control* make(QWidget* parent, const char16_t* name, QRect geometry, Args&&... args)
{
    // The parent is passed last, after the control's own arguments, so every control made here
    // must take its parent as its final constructor argument.
    auto* control = new Control(std::forward<Args>(args)..., parent);
    control->setObjectName(QString::fromUtf16(name));
    control->setGeometry(geometry);
    return control;
}

// A label sized to its caption, at its designed top left corner.
QLabel* makeLabel(QWidget* parent, const char16_t* name, QPoint at, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromUtf16(name));
    label->move(at);
    // Sizing runs after the text is set, so the label's width fits its caption in the dialog's
    // font.
    label->adjustSize();
    return label;
}

// A number box and its arrows are named for screen readers by what they set and the unit after
// them: "Размер шрифта, пунктов".
template <typename Owner>
void nameByGroup(QLineEdit* edit, QWidget* arrows, Owner* owner, QLabel* unit)
{
    // A group box is named by its title and a radio button by its caption. RadioButton11's box
    // becomes "Играть, если осталось менее, дней".
    QString what;
    if constexpr (std::is_base_of_v<QGroupBox, Owner>)
        what = owner->title();
    else
        what = owner->text();
    edit->setAccessibleName(u"%1, %2"_s.arg(what, unit->text()));
    arrows->setAccessibleName(what);
}

}  // namespace

// The snapshot is taken before the action so that anything the action writes to BaseData is seen
// by the comparison below.
template <typename Action>
void TSettingsForm::storing(Action&& action)
{
    const StoredSettings before = storedSettings();
    if constexpr (std::is_member_function_pointer_v<std::decay_t<Action>>)
        (this->*action)();
    else
        action();
    // While openFromMenu fills the controls, filling_ suppresses this mark; openFromMenu compares
    // and marks once itself at the end.
    if (!filling_ && storedSettings() != before)
        markForSaving();
}

template <typename Action>
void TSettingsForm::connectRadio(QRadioButton* button, Action action)
{
    // A radio button acts when it becomes selected, by a click or by the opening; a click on the
    // selected one changes nothing.
    connect(button, &QRadioButton::toggled, this, [this, action](bool on) {
        // toggled also fires with false on the button that loses the selection; only the newly
        // selected one runs its action.
        if (on)
            storing(action);
    });
}

template <typename Action>
QRadioButton* TSettingsForm::radio(QGroupBox* group, const char16_t* name, QRect geometry, const QString& text, Action action,
                                   bool selected)
{
    auto* button = make<QRadioButton>(group, name, geometry, text);
    // Because the action is not yet connected, the designed selection runs no action at build
    // time; BaseData is untouched until the dialog opens.
    button->setChecked(selected);  // the designed selection, before the action is attached
    connectRadio(button, action);
    growAboutCentre(button);
    return button;
}

void TSettingsForm::connectButton(QPushButton* button, void (TSettingsForm::*action)())
{
    connect(button, &QPushButton::clicked, this, [this, action] { storing(action); });
}

TSettingsForm::TSettingsForm(QWidget* parent)
    : QWidget(parent, FixedDialogFlags)
{
    // The global points at the dialog from its construction on, before any page is built.
    SettingsForm = this;
    setObjectName(u"SettingsForm"_s);
    keepToTitleBarButtons(this);
    setWindowTitle(u"Настройки"_s);
    setFont(Design::dialogFont());
    setFixedSize(SettingsDesign::ClientSize);

    PageControl1 = make<QTabWidget>(this, u"PageControl1", {8, 8, 345, 225});
    // The sheets are made without a parent; addTab below gives them to PageControl1.
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(u"TabSheet1"_s);
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(u"TabSheet2"_s);
    TabSheet3 = new QWidget;
    TabSheet3->setObjectName(u"TabSheet3"_s);
    PageControl1->addTab(TabSheet1, u"Оформление"_s);
    PageControl1->addTab(TabSheet2, u"Файлы"_s);
    PageControl1->addTab(TabSheet3, u"Цвета"_s);
    buildAppearancePage();
    buildFilesPage();
    buildColorsPage();

    // Empty until openFromMenu writes the record count into it.
    Label6 = makeLabel(this, u"Label6", {8, 240}, QString());
    Button2 = make<QPushButton>(this, u"Button2", {278, 242, 75, 25}, u"OK"_s);
    Button2->setDefault(true);
    // OK only closes; closeEvent does the committing and the return to the other window.
    connect(Button2, &QPushButton::clicked, this, &QWidget::close);

    // Every control hands its keys to the dialog first: Esc closes it wherever the focus is, and
    // Enter outside a button presses "OK".
    installEventFilter(this);
    // The filters go on after all three pages are built, so every control made above is covered; a
    // control added after this loop would not be.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
    for (QPushButton* button : findChildren<QPushButton*>())
        button->setAutoDefault(true);

    centreOnScreen(this);
}

void TSettingsForm::buildAppearancePage()
{
    GroupBox2 = make<QGroupBox>(TabSheet1, u"GroupBox2", {8, 8, 113, 73}, u"Размер шрифта"_s);
    Edit1 = make<QLineEdit>(GroupBox2, u"Edit1", {12, 29, 25, 21});
    // The arrows run from MinFontSize to MaxFontSize and start at 20, the designed size.
    UpDown1 = make<TUpDown>(GroupBox2, u"UpDown1", {37, 29, 16, 21}, Edit1, MinFontSize, MaxFontSize, 20);
    Label1 = makeLabel(GroupBox2, u"Label1", {60, 34}, u"пунктов"_s);
    nameByGroup(Edit1, UpDown1, GroupBox2, Label1);
    // textChanged fires for typed text and for text the arrows or openFromMenu set, so each of
    // these reaches Edit1Change.
    connect(Edit1, &QLineEdit::textChanged, this, [this] { storing(&TSettingsForm::Edit1Change); });

    GroupBox3 = make<QGroupBox>(TabSheet1, u"GroupBox3", {128, 8, 113, 73}, u"Строки"_s);
    CheckBox1 = make<QCheckBox>(GroupBox3, u"CheckBox1", {10, 21, 87, 17}, u"Подчеркнуть"_s);
    CheckBox2 = make<QCheckBox>(GroupBox3, u"CheckBox2", {20, 47, 87, 17}, u"Прерывисто"_s);
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { storing(&TSettingsForm::CheckBox1Click); });
    connect(CheckBox2, &QCheckBox::toggled, this, [this] { storing(&TSettingsForm::CheckBox2Click); });

    GroupBox1 = make<QGroupBox>(TabSheet1, u"GroupBox1", {248, 8, 81, 137}, u"Вид панели"_s);
    RadioButton1 = radio(GroupBox1, u"RadioButton1", {10, 24, 65, 17}, u"Первый"_s, &TSettingsForm::RadioButton1Click, true);
    RadioButton2 = radio(GroupBox1, u"RadioButton2", {10, 52, 61, 17}, u"Второй"_s, &TSettingsForm::RadioButton2Click);
    RadioButton3 = radio(GroupBox1, u"RadioButton3", {10, 80, 61, 17}, u"Третий"_s, &TSettingsForm::RadioButton3Click);
    RadioButton4 = radio(GroupBox1, u"RadioButton4", {10, 108, 61, 17}, u"Пустой"_s, &TSettingsForm::RadioButton4Click);

    GroupBox6 = make<QGroupBox>(TabSheet1, u"GroupBox6", {8, 88, 233, 57}, u"Исчезновение окна при запуске"_s);
    RadioButton8 = radio(GroupBox6, u"RadioButton8", {16, 25, 41, 17}, u"Нет"_s, &TSettingsForm::RadioButton8Click, true);
    RadioButton9 = radio(GroupBox6, u"RadioButton9", {72, 25, 49, 17}, u"Есть"_s, &TSettingsForm::RadioButton9Click);
    Edit2 = make<QLineEdit>(GroupBox6, u"Edit2", {136, 22, 25, 21});
    // The fade arrows cover 1..30 seconds and start at 5.
    UpDown2 = make<TUpDown>(GroupBox6, u"UpDown2", {161, 22, 16, 21}, Edit2, 1, 30, 5);
    Label3 = makeLabel(GroupBox6, u"Label3", {189, 25}, u"сек"_s);
    nameByGroup(Edit2, UpDown2, GroupBox6, Label3);
    // "Нет" is the designed selection and its action does not run at build time, so the number
    // starts disabled here directly.
    Edit2->setEnabled(false);
    UpDown2->setEnabled(false);
    connect(Edit2, &QLineEdit::textChanged, this, [this] { storing(&TSettingsForm::Edit2Change); });

    growAboutCentre(CheckBox1);
    growAboutCentre(CheckBox2);
}

void TSettingsForm::buildFilesPage()
{
    GroupBox4 = make<QGroupBox>(TabSheet2, u"GroupBox4", {8, 8, 321, 89}, u"Фон"_s);
    Label2 = make<QLabel>(GroupBox4, u"Label2", {8, 18, 305, 13});
    // "Отсутствует" is not selected at build; "По центру" below is the designed selection.
    RadioButton12 = radio(GroupBox4, u"RadioButton12", {8, 40, 89, 17}, u"Отсутствует"_s, &TSettingsForm::RadioButton12Click);
    Button1 = make<QPushButton>(GroupBox4, u"Button1", {250, 37, 65, 22}, u"Обзор"_s);
    RadioButton5 = radio(GroupBox4, u"RadioButton5", {8, 64, 73, 17}, u"По центру"_s, &TSettingsForm::RadioButton5Click, true);
    RadioButton6 = radio(GroupBox4, u"RadioButton6", {91, 64, 73, 17}, u"Растянуть"_s, &TSettingsForm::RadioButton6Click);
    RadioButton7 = radio(GroupBox4, u"RadioButton7", {174, 64, 65, 17}, u"Вписать"_s, &TSettingsForm::RadioButton7Click);
    // Both browse buttons read "Обзор"; the group title tells screen readers which file each one
    // picks.
    Button1->setAccessibleDescription(GroupBox4->title());
    connect(Button1, &QPushButton::clicked, this, &TSettingsForm::Button1Click);

    GroupBox7 = make<QGroupBox>(TabSheet2, u"GroupBox7", {8, 100, 321, 89}, u"Музыка при запуске"_s);
    Label4 = make<QLabel>(GroupBox7, u"Label4", {8, 18, 305, 13});
    RadioButton10 = radio(GroupBox7, u"RadioButton10", {8, 40, 73, 17}, u"Не играть"_s, &TSettingsForm::RadioButton10Click, true);
    Button9 = make<QPushButton>(GroupBox7, u"Button9", {250, 37, 65, 22}, u"Обзор"_s);
    Edit3 = make<QLineEdit>(GroupBox7, u"Edit3", {186, 62, 25, 21});
    UpDown3 = make<TUpDown>(GroupBox7, u"UpDown3", {211, 62, 16, 21}, Edit3, 1, 30, 1);
    Label5 = makeLabel(GroupBox7, u"Label5", {237, 65}, u"дней"_s);
    // The long caption has the box, its arrows and "дней" right after it on its line: it grows to
    // the right and moves them along, which keeps the line inside its group.
    RadioButton11 = make<QRadioButton>(GroupBox7, u"RadioButton11", {8, 64, 177, 17}, u"Играть, если осталось менее"_s);
    connectRadio(RadioButton11, &TSettingsForm::RadioButton11Click);
    // For example, a hint of 190 against the designed 177 gives extra 13: the caption becomes 190
    // wide, Edit3 moves from 186 to 199, UpDown3 from 211 to 224, and Label5 from 237 to 250.
    if (const int extra = RadioButton11->sizeHint().width() - RadioButton11->width(); extra > 0) {
        RadioButton11->resize(RadioButton11->width() + extra, RadioButton11->height());
        for (QWidget* control : std::initializer_list<QWidget*>{Edit3, UpDown3, Label5})
            control->move(control->x() + extra, control->y());
    }
    nameByGroup(Edit3, UpDown3, RadioButton11, Label5);
    Button9->setAccessibleDescription(GroupBox7->title());
    // The music box, arrows, browse button and file label stay disabled until "Играть…" is
    // selected.
    setMusicControlsEnabled(false);
    connect(Edit3, &QLineEdit::textChanged, this, [this] { storing(&TSettingsForm::Edit3Change); });
    connect(Button9, &QPushButton::clicked, this, &TSettingsForm::Button9Click);
}

void TSettingsForm::buildColorsPage()
{
    Button3 = make<QPushButton>(TabSheet3, u"Button3", {16, 8, 100, 25}, u"Имя"_s);
    Button4 = make<QPushButton>(TabSheet3, u"Button4", {16, 38, 100, 25}, u"Дата"_s);
    Button5 = make<QPushButton>(TabSheet3, u"Button5", {16, 68, 100, 25}, u"Возраст"_s);
    Button6 = make<QPushButton>(TabSheet3, u"Button6", {16, 99, 100, 25}, u"Осталось"_s);
    Button7 = make<QPushButton>(TabSheet3, u"Button7", {16, 129, 100, 25}, u"Фон"_s);
    Button8 = make<QPushButton>(TabSheet3, u"Button8", {16, 160, 100, 25}, u"По умолчанию"_s);
    Button10 = make<QPushButton>(TabSheet3, u"Button10", {122, 160, 100, 25}, u"Применить"_s);
    // "Применить" is enabled by colorButtonClick and disabled again by Button10Click.
    Button10->setEnabled(false);
    connectButton(Button3, &TSettingsForm::Button3Click);
    connectButton(Button4, &TSettingsForm::Button4Click);
    connectButton(Button5, &TSettingsForm::Button5Click);
    connectButton(Button6, &TSettingsForm::Button6Click);
    connectButton(Button7, &TSettingsForm::Button7Click);
    connectButton(Button8, &TSettingsForm::Button8Click);
    connectButton(Button10, &TSettingsForm::Button10Click);
}

// Each panel radio button passes its style 1..4 to the reminder window; the style is kept in
// BaseData elsewhere.
void TSettingsForm::RadioButton1Click() { MainForm->applyPanelStyle(1); }
void TSettingsForm::RadioButton2Click() { MainForm->applyPanelStyle(2); }
void TSettingsForm::RadioButton3Click() { MainForm->applyPanelStyle(3); }
void TSettingsForm::RadioButton4Click() { MainForm->applyPanelStyle(4); }

void TSettingsForm::openFromMenu()
{
    // Opened from the reminder window, the dialog disables that window; otherwise it hides the
    // database window. closeEvent undoes whichever was done.
    if (FromReminder != 0)
        MainForm->setEnabled(false);
    else
        BaseForm->hide();

    // Each control acts only when its state changes, as under a user's click: once the dialog has
    // been open, it already mirrors BaseData and this changes nothing.
    const StoredSettings before = storedSettings();
    filling_ = true;
    const std::array panelButtons{RadioButton1, RadioButton2, RadioButton3, RadioButton4};
    // A PanelStyle outside 1..4 leaves the current selection. Checking a button that is already
    // checked emits no toggled, so its action does not run again.
    if (BaseData.PanelStyle >= 1 && BaseData.PanelStyle <= 4)
        panelButtons[static_cast<size_t>(BaseData.PanelStyle - 1)]->setChecked(true);

    UpDown1->setPosition(BaseData.FontSize);
    Edit1->setText(QString::number(BaseData.FontSize));

    // Each setChecked runs its box's action. For LineStyle 2, checking CheckBox1 first writes 1,
    // because CheckBox2 is still unchecked, and checking CheckBox2 then writes 2. Values other
    // than 0..2 leave the boxes as they are.
    switch (BaseData.LineStyle) {
    case 0:
        CheckBox2->setEnabled(false);
        break;
    case 1:
        CheckBox1->setChecked(true);
        break;
    case 2:
        CheckBox1->setChecked(true);
        CheckBox2->setChecked(true);
        break;
    default:
        break;
    }

    // The modes 0..3 index the buttons "Отсутствует", "По центру", "Растянуть" and "Вписать"; a
    // newly selected button reapplies its mode and reloads the background.
    const std::array modeButtons{RadioButton12, RadioButton5, RadioButton6, RadioButton7};
    if (BaseData.BackgroundMode >= 0 && BaseData.BackgroundMode <= 3)
        modeButtons[static_cast<size_t>(BaseData.BackgroundMode)]->setChecked(true);

    // The stored names are Windows-1251 bytes; they are decoded for display.
    Label2->setText(fromCp1251(BaseData.BackgroundFile));
    Label4->setText(fromCp1251(BaseData.MusicFile));

    // The arrows first, then the box: a stored number outside the arrows' range is shown as it is.
    if (BaseData.FadeSeconds > 0) {
        UpDown2->setPosition(BaseData.FadeSeconds);
        Edit2->setText(QString::number(BaseData.FadeSeconds));
        RadioButton9->setChecked(true);
    }
    if (BaseData.MusicDays > 0) {
        UpDown3->setPosition(BaseData.MusicDays);
        Edit3->setText(QString::number(BaseData.MusicDays));
        RadioButton11->setChecked(true);
    }

    show();
    raise();
    activateWindow();
    // When the dialog first shows, the arrows write their position into the size box: a change
    // notification even when the box already held that number (the stored size is the designed 20).
    if (!FontEditArmed)
        Edit1Change();
    filling_ = false;

    Label6->setText(u"Количество записей: %1"_s.arg(BaseData.Count));
    Label6->adjustSize();
    // With no pending slot, neither a later colour button nor Apply or close commits a colour left
    // over from an earlier opening.
    ColorSlot = 0;

    // This catches writes the fill made through actions while storing's own mark was off, such as
    // FontSize or LineStyle being written back.
    if (storedSettings() != before)
        markForSaving();
}

void TSettingsForm::redrawReminder()
{
    // The row metrics are computed before the list is redrawn, as BackRefresh requires.
    MainForm->FontCount();
    MainForm->redrawList();
}

void TSettingsForm::Edit1Change()
{
    if (!FontEditArmed) {
        FontEditArmed = true;
        return;
    }
    // Text that is empty or not a number gives 0; listFont draws any size outside
    // MinFontSize..MaxFontSize at the nearer of the two.
    BaseData.FontSize = Edit1->text().toInt();
    redrawReminder();
}

void TSettingsForm::CheckBox1Click()
{
    // Unchecked gives 0, checked with "Прерывисто" gives 2, and checked alone gives 1. CheckBox2
    // keeps its check while disabled, so rechecking CheckBox1 restores style 2.
    BaseData.LineStyle = !CheckBox1->isChecked() ? 0 : CheckBox2->isChecked() ? 2 : 1;
    redrawReminder();
    CheckBox2->setEnabled(CheckBox1->isChecked());
}

void TSettingsForm::CheckBox2Click()
{
    BaseData.LineStyle = CheckBox2->isChecked() ? 2 : 1;
    redrawReminder();
}

void TSettingsForm::RadioButton8Click()
{
    BaseData.FadeSeconds = 0;
    Edit2->setEnabled(false);
    UpDown2->setEnabled(false);
}

void TSettingsForm::RadioButton9Click()
{
    // The box's current number is taken at once, so choosing "Есть" stores the fade without the
    // box being touched.
    BaseData.FadeSeconds = Edit2->text().toInt();
    Edit2->setEnabled(true);
    UpDown2->setEnabled(true);
}

void TSettingsForm::Edit2Change()
{
    // A disabled box means "Нет" is selected and FadeSeconds must stay 0.
    if (Edit2->isEnabled())
        BaseData.FadeSeconds = Edit2->text().toInt();
}

void TSettingsForm::backgroundModeClick(int mode)
{
    BaseData.BackgroundMode = mode;
    MainForm->applyBackgroundMode(mode);
    // Mode 0 disables the browse button and the file label. Modes 1..3 apply their placement and
    // reload the stored file; a failed load is reported, but the mode stays stored.
    Button1->setEnabled(mode != 0);
    Label2->setEnabled(mode != 0);
    if (mode == 0) {
        MainForm->clearBackground();
        return;
    }
    if (const Result loaded = MainForm->loadBackground(); !loaded)
        showErrorBox(loaded);
}

void TSettingsForm::RadioButton12Click() { backgroundModeClick(0); }
void TSettingsForm::RadioButton5Click() { backgroundModeClick(1); }
void TSettingsForm::RadioButton6Click() { backgroundModeClick(2); }
void TSettingsForm::RadioButton7Click() { backgroundModeClick(3); }

void TSettingsForm::openFileDialog(QFileDialog*& dialog, const char16_t* name, QFileDialog* (*make)(QWidget*),
                                   void (TSettingsForm::*confirmed)(const QString&))
{
    // Each dialog is made once and kept in the member, so fileSelected is connected only once and
    // each choice reaches the handler once.
    if (!dialog) {
        dialog = make(this);
        dialog->setObjectName(QString::fromUtf16(name));
        connect(dialog, &QFileDialog::fileSelected, this, confirmed);
    }
    // open shows the dialog window-modal and returns at once; the choice arrives through
    // fileSelected.
    dialog->open();
}

bool TSettingsForm::takeFileName(const QString& fileName, QLabel* label, std::string& stored)
{
    std::optional<std::string> bytes = storableFileName(fileName);
    if (!bytes) {
        showErrorBox(unstorableFileNameText(fileName));
        return false;
    }
    // The label shows the name as chosen while the stored field gets its Windows-1251 bytes. A
    // refused name changes neither.
    label->setText(fileName);
    stored = std::move(*bytes);
    return true;
}

void TSettingsForm::Button1Click()
{
    openFileDialog(OpenPictureDialog1, u"OpenPictureDialog1", [](QWidget* parent) {
        return makePictureOpenDialog(parent, u"Открыть файл для фона программы"_s,
                                     {u"Все рисунки *.jpg;*.jpeg;*.bmp;*.emf;*.wmf (*.jpg *.jpeg *.bmp *.emf *.wmf)"_s,
                                      u"JPEG Изображения (*.jpg *.jpeg)"_s, u"Растровые изображения BMP (*.bmp)"_s,
                                      u"Все рисунки, которые показываются (*.jpg *.jpeg *.bmp *.ico *.emf *.wmf)"_s,
                                      u"Все файлы (*)"_s});
    }, &TSettingsForm::OpenPictureDialog1CanClose);
}

void TSettingsForm::OpenPictureDialog1CanClose(const QString& fileName)
{
    // storing marks the database only if the stored bytes differ from the previous name.
    storing([&] {
        if (!takeFileName(fileName, Label2, BaseData.BackgroundFile))
            return;
        if (const Result loaded = MainForm->loadBackground(); !loaded) {
            showErrorBox(loaded);
            return;
        }
        // After a successful load the process's current directory is set back to StartDir.
        QDir::setCurrent(QString::fromStdString(StartDir));
    });
}

void TSettingsForm::setMusicControlsEnabled(bool enabled)
{
    for (QWidget* control : std::initializer_list<QWidget*>{Button9, Edit3, UpDown3, Label4})
        control->setEnabled(enabled);
}

void TSettingsForm::RadioButton10Click()
{
    BaseData.MusicDays = 0;
    setMusicControlsEnabled(false);
}

void TSettingsForm::RadioButton11Click()
{
    // The controls are enabled first, then the box's number is taken as MusicDays.
    setMusicControlsEnabled(true);
    BaseData.MusicDays = Edit3->text().toInt();
}

void TSettingsForm::Edit3Change()
{
    // Like Edit2Change: while "Не играть" is selected, MusicDays stays 0.
    if (Edit3->isEnabled())
        BaseData.MusicDays = Edit3->text().toInt();
}

void TSettingsForm::Button9Click()
{
    openFileDialog(OpenDialog1, u"OpenDialog1", [](QWidget* parent) {
        return makeOpenDialog(parent, u"Открыть музыкальный файл"_s,
                              {u"Музыкальные файлы (*.wav *.mp3 *.wma *.mid)"_s,
                               u"Все файлы, которые воспроизводятся (*.wav *.mp3 *.ogg *.flac *.mid *.midi *.kar *.rmi)"_s,
                               u"Все файлы (*)"_s});
    }, &TSettingsForm::OpenDialog1CanClose);
}

void TSettingsForm::OpenDialog1CanClose(const QString& fileName)
{
    // Only the name is taken here: the music is opened when it is played.
    storing([&] {
        if (takeFileName(fileName, Label4, BaseData.MusicFile))
            QDir::setCurrent(QString::fromStdString(StartDir));
    });
}

void TSettingsForm::colorButtonClick(int slot)
{
    Button10->setEnabled(true);
    // The colour of the previous button is stored, not yet drawn.
    if (ColorSlot != 0)
        BaseData.Colors[ColorSlot] = ColorDialog1Color;
    ColorSlot = slot;
    ColorDialog1Color = BaseData.Colors[slot];
    // A cancelled chooser returns nothing, so ColorDialog1Color keeps the slot's stored value and
    // Apply writes the same colour back.
    if (const std::optional<QColor> chosen = chooseColor(colorFromValue(ColorDialog1Color), this))
        ColorDialog1Color = valueFromColor(*chosen);
}

void TSettingsForm::Button10Click()
{
    if (ColorSlot == 0)
        return;
    BaseData.Colors[ColorSlot] = ColorDialog1Color;
    // Slot 5 is the window colour, which needs the window itself repainted as well as the list.
    if (ColorSlot == 5)
        MainForm->applyWindowColor(ColorDialog1Color);
    redrawReminder();
    Button10->setEnabled(false);
}

void TSettingsForm::Button8Click()
{
    // Only slots 1..5 are reset; Colors[0] is left as it is.
    for (int i = 1; i <= 5; ++i)
        BaseData.Colors[i] = DefaultColors[i];
    MainForm->applyWindowColor(ColorDesktop);
    redrawReminder();
    // Any colour chosen but not yet applied is dropped.
    ColorSlot = 0;
}

void TSettingsForm::closeEvent(QCloseEvent* event)
{
    event->accept();
    // A hidden dialog is simply closed; the commit and hand-back run only when it was showing.
    if (!isVisible())
        return;
    // A colour still waiting in the chooser is committed, whether or not "Применить" is enabled.
    storing(&TSettingsForm::Button10Click);
    if (FromReminder == 0) {
        BaseForm->show();
        BaseForm->raise();
        BaseForm->activateWindow();
    } else {
        MainForm->setEnabled(true);
        // FromReminder is cleared here, so the next opening from the database window hides that
        // window instead.
        FromReminder = 0;
        MainForm->activateWindow();
    }
}

bool TSettingsForm::eventFilter(QObject* watched, QEvent* event)
{
    // Keys that handleDialogKey handles go no further; all other events go on to the base filter.
    return handleDialogKey(this, Button2, watched, event) || QWidget::eventFilter(watched, event);
}
