#include "platform/OpenDialog.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLocale>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <iterator>

using namespace Qt::StringLiterals;

namespace {

// The file model writes sizes and dates in the desktop's language; the program speaks Russian.
class FileColumnTexts : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The columns of the file model.
    static constexpr int SizeColumn = 1;
    static constexpr int DateColumn = 3;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const auto* files = qobject_cast<const QFileSystemModel*>(index.model());
        if (!files)
            return;
        if (index.column() == SizeColumn)
            option->text = files->isDir(index) ? QString() : fileSizeText(files->size(index));
        else if (index.column() == DateColumn)
            option->text = QLocale(QLocale::Russian, QLocale::Russia).toString(files->lastModified(index), u"dd.MM.yyyy HH:mm"_s);
    }
};

}  // namespace

QString fileSizeText(qint64 bytes)
{
    if (bytes < 1024) {
        // 2, 3, 4, 22, 23 ... байта; 1, 5 ... 20, 21 ... байт.
        const qint64 last = bytes % 10;
        const bool few = last >= 2 && last <= 4 && (bytes % 100 < 12 || bytes % 100 > 14);
        return u"%1 %2"_s.arg(bytes).arg(few ? u"байта"_s : u"байт"_s);
    }
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    const char16_t* units[] = {u"КБ", u"МБ", u"ГБ", u"ТБ"};
    double amount = static_cast<double>(bytes) / 1024;
    size_t unit = 0;
    while (amount >= 1024 && unit + 1 < std::size(units)) {
        amount /= 1024;
        ++unit;
    }
    return u"%1 %2"_s.arg(russian.toString(amount, 'f', 1), QString::fromUtf16(units[unit]));
}

OpenDialog::OpenDialog(QWidget* parent, const QString& caption, const QString& directory, const QString& filter)
    : QFileDialog(parent, caption, directory, filter)
{
}

void OpenDialog::accept()
{
    if (!isVisible())
        return;
    // The list is closed before the file is taken: whatever the file's handler shows comes
    // up with nothing of the dialog's over it.
    closeCompletionLists();
    QFileDialog::accept();
}

void OpenDialog::showEvent(QShowEvent* event)
{
    // Qt's own dialog makes its file list only when it is first shown.
    setUpFileColumns();
    QFileDialog::showEvent(event);
}

void OpenDialog::setUpFileColumns()
{
    auto* details = findChild<QTreeView*>(u"treeView"_s);
    if (!details || details->itemDelegateForColumn(FileColumnTexts::SizeColumn))
        return;
    auto* texts = new FileColumnTexts(details);
    details->setItemDelegateForColumn(FileColumnTexts::SizeColumn, texts);
    details->setItemDelegateForColumn(FileColumnTexts::DateColumn, texts);
    QHeaderView* header = details->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < header->count(); ++column)
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
}

void OpenDialog::hideEvent(QHideEvent* event)
{
    closeCompletionLists();
    QFileDialog::hideEvent(event);
}

void OpenDialog::closeCompletionLists()
{
    // The list is a window of its own, not a child of the dialog: hiding the dialog leaves it.
    for (QCompleter* completer : findChildren<QCompleter*>())
        if (QAbstractItemView* list = completer->popup(); list && list->isVisible())
            list->hide();
}
