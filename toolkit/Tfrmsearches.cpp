/*
 * Query builder: the user picks fields from a list, adds them as rows of a five-column condition
 * grid, and edits relation, comparison and value in place. conditions_ holds the query, and the
 * grid only mirrors it. Every edit runs from ConditionDelegate::setModelData to cellEdited, then
 * to a QueryConditions setter, then back to refreshGrid. Editors commit on each change signal
 * rather than on close, so closeEditor only has to move the current cell. BitBtn1Click builds the
 * statement and either points at the faulty row or stores statement_ and accepts.
 */
#include "Tfrmsearches.h"
#include "Clock.h"
#include "Database.h"
#include "DateFormats.h"
#include "MessageSink.h"
#include "Tfrmvaluelist.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPersistentModelIndex>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The text editor of a value: a line edit with a button that opens the value picker.
class ValueEdit : public QWidget {
public:
    explicit ValueEdit(QWidget *parent) : QWidget(parent)
    {
        // The focus proxy sends focus given to the editor on to the line edit, and the filled
        // background hides the cell text underneath.
        setObjectName(QStringLiteral("TextValueEditor"));
        edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("TextValueEdit"));
        edit->setFrame(false);
        button = new QToolButton(this);
        button->setObjectName(QStringLiteral("PickerButton"));
        button->setText(QStringLiteral("…"));
        button->setToolTip(QStringLiteral("从已有的值中选择"));
        // With no focus policy, a click on the picker button does not take focus from the line
        // edit.
        button->setFocusPolicy(Qt::NoFocus);
        auto *l = new QHBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
        l->addWidget(edit, 1);
        l->addWidget(button);
        setFocusProxy(edit);
        setAutoFillBackground(true);
    }
    QLineEdit *edit = nullptr;
    QToolButton *button = nullptr;
};

// Opens the in-place editor of a condition cell and writes every change back at once.
class ConditionDelegate : public QStyledItemDelegate {
public:
    ConditionDelegate(Tfrmsearches *form) : QStyledItemDelegate(form), form_(form) {}

    // No editor opens for a row without a field, for the number and field columns, or for the
    // relation of row 0. Otherwise the column picks a word list, and for the value column the
    // field's kind picks the editor.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        const QueryField *field = form_->conditions().fieldOfRow(index.row());
        if (!field)
            return nullptr;
        // The const_cast is needed because commitData is emitted from this const override and
        // connect wants a non-const receiver.
        auto *self = const_cast<ConditionDelegate *>(this);
        auto pickList = [&](const QStringList &words, const QString &name) {
            auto *box = new QComboBox(parent);   // a pick list: no typing
            box->setObjectName(name);
            box->setEditable(false);
            box->addItems(words);
            // Starting with no selection means a word becomes the value only once setEditorData
            // picks it or the user chooses one.
            box->setCurrentIndex(-1);
            connect(box, &QComboBox::currentIndexChanged, self, [self, box] { emit self->commitData(box); });
            return box;
        };
        switch (index.column()) {
        case Tfrmsearches::ColRelation:
            if (index.row() == 0)
                return nullptr;
            return pickList(QueryConditions::relations(), QStringLiteral("RelationEditor"));
        case Tfrmsearches::ColComparison:
            return pickList(QueryConditions::comparisonsFor(field->kind), QStringLiteral("ComparisonEditor"));
        case Tfrmsearches::ColValue:
            break;
        default:
            return nullptr;
        }
        switch (field->kind) {
        case QueryFieldKind::Boolean:
            return pickList({QStringLiteral("是"), QStringLiteral("否")}, QStringLiteral("BooleanValueEditor"));
        case QueryFieldKind::Number: {
            auto *edit = new QLineEdit(parent);
            edit->setObjectName(QStringLiteral("NumberValueEditor"));
            edit->setFrame(false);
            // Digits and one decimal point only; backspace, tab and enter work as usual.
            edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*\\.?[0-9]*")), edit));
            connect(edit, &QLineEdit::textChanged, self, [self, edit] { emit self->commitData(edit); });
            return edit;
        }
        case QueryFieldKind::Date: {
            auto *edit = new QDateEdit(parent);
            edit->setObjectName(QStringLiteral("DateValueEditor"));
            edit->setDisplayFormat(DateFormats::Date);
            edit->setCalendarPopup(true);
            // Today is only the start value; setEditorData replaces it whenever the cell holds a
            // valid date.
            edit->setDate(Clock::current().today());
            connect(edit, &QDateEdit::dateChanged, self, [self, edit] { emit self->commitData(edit); });
            return edit;
        }
        case QueryFieldKind::Text:
        case QueryFieldKind::Unknown: {
            auto *value = new ValueEdit(parent);
            connect(value->edit, &QLineEdit::textChanged, self, [self, value] { emit self->commitData(value); });
            // A persistent index follows the row if rows move while the picker is open. If the row
            // is removed, isValid fails and nothing is written.
            const QPersistentModelIndex at(index);
            Tfrmsearches *form = form_;
            connect(value->button, &QToolButton::clicked, value, [form, value, at] {
                QString picked;
                if (at.isValid() && form->PickValue(at.row(), &picked))
                    value->edit->setText(picked);
                // Focus goes back to the text box after the picker, so typing goes on in the same
                // cell.
                value->edit->setFocus();
            });
            return value;
        }
        }
        // A field kind not handled above gets no editor.
        return nullptr;
    }

    // The view also calls this for an open editor whenever the cell's data changes, which
    // refreshGrid causes after every committed edit.
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        const QString text = index.data().toString();
        // Loading the editor is not an edit: nothing is written back from here.
        const QSignalBlocker quiet(editor);
        if (auto *box = qobject_cast<QComboBox *>(editor)) {
            // A text not in the list gives -1, which clears the selection.
            const int i = box->findText(text);
            if (i != box->currentIndex())
                box->setCurrentIndex(i);
        } else if (auto *date = qobject_cast<QDateEdit *>(editor)) {
            const QDate d = QDate::fromString(text, DateFormats::Date);
            // An empty or unparsable cell leaves the date the editor already shows.
            if (d.isValid() && d != date->date())
                date->setDate(d);
        } else if (auto *value = dynamic_cast<ValueEdit *>(editor)) {
            // The blocker on the wrapper does not silence its child, so the line edit's
            // textChanged is blocked separately.
            const QSignalBlocker quietEdit(value->edit);
            // The comparison is trimmed because the stored text may be trimmed. Example: while
            // "abc " is being typed, a stored "abc" leaves the box and its cursor alone.
            if (value->edit->text().trimmed() != text)   // keep the cursor while the user types
                value->edit->setText(text);
        } else if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
            if (edit->text().trimmed() != text)
                edit->setText(text);
        }
    }

    // The model is ignored: the text goes to the form, and the grid is rewritten from conditions_
    // only if a setter reports a change.
    void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override
    {
        QString text;
        if (auto *box = qobject_cast<QComboBox *>(editor))
            text = box->currentText();
        else if (auto *date = qobject_cast<QDateEdit *>(editor))
            text = date->date().toString(DateFormats::Date);
        else if (auto *value = dynamic_cast<ValueEdit *>(editor))
            text = value->edit->text();
        else if (auto *edit = qobject_cast<QLineEdit *>(editor))
            text = edit->text();
        else
            return;
        form_->cellEdited(index.row(), index.column(), text);
    }

    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        // The editor covers exactly the cell's rectangle.
        editor->setGeometry(option.rect);
    }

private:
    Tfrmsearches *form_;
};

QToolButton *arrowButton(QWidget *parent, const QString &name, const QString &text, const QString &hint)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    b->setMinimumSize(44, 30);
    return b;
}

} // namespace

Tfrmsearches::Tfrmsearches(const Database &db, const QueryConditions &conditions, QWidget *parent)
    : QDialog(parent), db_(db), conditions_(conditions)
{
    setObjectName(QStringLiteral("Tfrmsearches"));
    setWindowTitle(QStringLiteral("数据查询"));
    setModal(true);

    GroupBox1 = new QGroupBox(QStringLiteral("查询项目"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    ListBox1 = new QListWidget(GroupBox1);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Row i of the list is field index i of conditions_, and SpeedButton1Click passes these
    // indexes to addFields.
    ListBox1->addItems(conditions_.displayNames());
    auto *left = new QVBoxLayout(GroupBox1);
    left->addWidget(ListBox1);
    // em is the width of one CJK character, and all sizes are counted in it. Example: with em 14,
    // the field list is 166 to 208 pixels wide.
    const int em = fontMetrics().horizontalAdvance(QStringLiteral("查"));
    GroupBox1->setMinimumWidth(em * 9 + 40);
    GroupBox1->setMaximumWidth(em * 12 + 40);

    SpeedButton1 = arrowButton(this, QStringLiteral("SpeedButton1"), QStringLiteral(">"), QStringLiteral("添加选中的查询项目"));
    SpeedButton3 = arrowButton(this, QStringLiteral("SpeedButton3"), QStringLiteral(">>"), QStringLiteral("添加全部查询项目"));
    SpeedButton2 = arrowButton(this, QStringLiteral("SpeedButton2"), QStringLiteral("<"), QStringLiteral("删除选中的查询项目"));
    SpeedButton4 = arrowButton(this, QStringLiteral("SpeedButton4"), QStringLiteral("<<"), QStringLiteral("清空查询项目"));
    auto *middle = new QVBoxLayout;
    middle->addStretch(1);
    for (QToolButton *b : {SpeedButton1, SpeedButton3, SpeedButton2, SpeedButton4})
        middle->addWidget(b);
    middle->addStretch(1);

    GroupBox2 = new QGroupBox(QStringLiteral("条件列表"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    Grid = new QTableWidget(0, ColumnCount, GroupBox2);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setHorizontalHeaderLabels({QStringLiteral("序号"), QStringLiteral("上下关系"), QStringLiteral("查询项目"),
                                     QStringLiteral("查询条件"), QStringLiteral("查询条件值")});
    Grid->verticalHeader()->hide();
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // CurrentChanged opens an editor as soon as an editable cell becomes current, which is what
    // lets closeEditor end editing by moving away.
    Grid->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked
                          | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    Grid->setItemDelegate(new ConditionDelegate(this));
    Grid->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 16);
    QHeaderView *header = Grid->horizontalHeader();
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setMinimumSectionSize(40);
    Grid->setColumnWidth(ColNumber, em * 3 + 8);
    Grid->setColumnWidth(ColRelation, em * 4 + 24);
    Grid->setColumnWidth(ColField, em * 7 + 16);
    Grid->setColumnWidth(ColComparison, em * 4 + 36);
    header->setStretchLastSection(true);
    auto *right = new QVBoxLayout(GroupBox2);
    right->addWidget(Grid);

    BitBtn1 = new QPushButton(QStringLiteral("查询(&F)"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setAutoDefault(false);
    BitBtn2 = new QPushButton(QStringLiteral("取消(&C)"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setAutoDefault(false);
    for (QPushButton *b : {BitBtn1, BitBtn2})
        b->setMinimumWidth(em * 5 + 24);

    auto *body = new QHBoxLayout;
    body->addWidget(GroupBox1, 0);
    body->addLayout(middle);
    body->addWidget(GroupBox2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);
    resize(em * 66, em * 32);

    connect(SpeedButton1, &QToolButton::clicked, this, &Tfrmsearches::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &Tfrmsearches::SpeedButton2Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &Tfrmsearches::SpeedButton3Click);
    connect(SpeedButton4, &QToolButton::clicked, this, &Tfrmsearches::SpeedButton4Click);
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, &Tfrmsearches::ListBox1DblClick);
    connect(Grid, &QTableWidget::cellDoubleClicked, this, &Tfrmsearches::GridDblClick);
    connect(BitBtn1, &QPushButton::clicked, this, &Tfrmsearches::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tfrmsearches::BitBtn2Click);

    // The first fill sets no current row.
    refreshGrid(-1);
}

void Tfrmsearches::closeEditor()
{
    // Moving the current cell to the number column commits and closes an open editor.
    if (Grid->currentRow() >= 0 && Grid->currentColumn() != ColNumber)
        Grid->setCurrentCell(Grid->currentRow(), ColNumber);
}

// Items and flags are rewritten only where they differ. Each setText reaches an open editor
// through setEditorData, and skipping unchanged cells keeps typing undisturbed.
void Tfrmsearches::refreshGrid(int currentRow)
{
    const QList<QueryRow> &rows = conditions_.rows();
    if (Grid->rowCount() != rows.size())
        Grid->setRowCount(rows.size());
    for (int r = 0; r < rows.size(); ++r) {
        const QueryRow &row = rows.at(r);
        const QueryField *field = conditions_.fieldOfRow(r);
        // A row whose field is not found shows a blank number and field name, and all its cells
        // stay read-only.
        const QString texts[ColumnCount] = {field ? QString::number(r + 1) : QString(), row.relation,
                                            field ? field->display : QString(), row.comparison, row.value};
        for (int c = 0; c < ColumnCount; ++c) {
            QTableWidgetItem *item = Grid->item(r, c);
            if (!item) {
                item = new QTableWidgetItem;
                Grid->setItem(r, c, item);
            }
            Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            // Comparison and value are editable on every row with a field, and the relation only
            // from the second row on, matching createEditor.
            const bool editable = field && (c == ColComparison || c == ColValue || (c == ColRelation && r > 0));
            if (editable)
                flags |= Qt::ItemIsEditable;
            if (item->flags() != flags)
                item->setFlags(flags);
            if (c == ColNumber && item->textAlignment() != Qt::AlignCenter)
                item->setTextAlignment(Qt::AlignCenter);
            if (item->text() != texts[c])
                item->setText(texts[c]);
        }
    }
    // -1 or an out-of-range row leaves the current cell where it is.
    if (currentRow >= 0 && currentRow < rows.size())
        Grid->setCurrentCell(currentRow, ColNumber);
}

void Tfrmsearches::cellEdited(int row, int column, const QString &text)
{
    bool changed = false;
    switch (column) {
    case ColRelation: changed = conditions_.setRelation(row, text); break;
    case ColComparison: changed = conditions_.setComparison(row, text); break;
    case ColValue: changed = conditions_.setValue(row, text); break;
    default: break;
    }
    // Only a change reported by the setter triggers a refresh, and -1 keeps the cursor in the
    // edited cell.
    if (changed)
        refreshGrid(-1);
}

// Returns false when the row has no field or the picker is cancelled. value may be null, in which
// case only the result is reported.
bool Tfrmsearches::PickValue(int row, QString *value)
{
    const QueryField *field = conditions_.fieldOfRow(row);
    if (!field)
        return false;
    Tfrmvaluelist picker(db_, conditions_.table(), *field, conditions_.preset(), this);
    if (picker.exec() != QDialog::Accepted)
        return false;
    if (value)
        *value = picker.selectedValue();
    return true;
}

void Tfrmsearches::SpeedButton1Click()
{
    // The editor is closed before the rows change, so it cannot apply its text to a row that has
    // moved.
    closeEditor();
    QList<int> chosen;
    for (int i = 0; i < ListBox1->count(); ++i)
        if (ListBox1->item(i)->isSelected())
            chosen << i;
    // With nothing selected, the first field is added.
    if (chosen.isEmpty() && ListBox1->count() > 0)
        chosen << 0;
    conditions_.addFields(chosen);
    refreshGrid(conditions_.rowCount() - 1);
}

void Tfrmsearches::SpeedButton3Click()
{
    closeEditor();
    conditions_.addAllFields();
    refreshGrid(conditions_.rowCount() - 1);
}

void Tfrmsearches::SpeedButton2Click()
{
    // The row is read before closeEditor moves the current cell.
    const int row = Grid->currentRow();
    if (row < 0)
        return;
    closeEditor();
    conditions_.removeRow(row);
    // Example: removing index 2 of three rows leaves two, so the current row becomes min(2, 1) =
    // 1. Removing the only row gives -1, and no current row is set.
    refreshGrid(qMin(row, conditions_.rowCount() - 1));
}

void Tfrmsearches::SpeedButton4Click()
{
    closeEditor();
    conditions_.clearRows();
    refreshGrid(-1);
}

// A double click in the field list adds that field, and one in the grid removes the current row.
void Tfrmsearches::ListBox1DblClick() { SpeedButton1Click(); }

void Tfrmsearches::GridDblClick() { SpeedButton2Click(); }

void Tfrmsearches::BitBtn1Click()
{
    // Any open editor is closed before the statement is built.
    closeEditor();
    const QueryConditions::Built built = conditions_.build();
    if (!built.ok) {
        MessageSink::current().notify(built.message, MsgKind::Warn);
        // The row reported by build is selected only if it exists in the grid.
        if (built.row >= 0 && built.row < Grid->rowCount())
            Grid->setCurrentCell(built.row, ColNumber);
        return;
    }
    // statement_ is set only when build succeeded, just before the dialog accepts.
    statement_ = built.statement;
    accept();
}

void Tfrmsearches::BitBtn2Click() { reject(); }
