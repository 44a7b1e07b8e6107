#pragma once
#include "Clock.h"
#include "CurrentClock.h"
#include "MessageSink.h"
#include "ReaderTypes.h"
#include "RowListModel.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QHeaderView>
#include <QList>
#include <functional>

class Database;
class QGroupBox;
class QLabel;
class QPushButton;
class QTableView;

// The reader types as the list shows them: money as "￥1,234.50" (rents "/本", fines "/本/天"),
// counts with their units, the flags as words. The horizontal header gives each column's full
// title (print and export use it) and, in two extra roles, the band above it and the short
// title below the band. Title clicks sort the rows through SortableModel.
class ReaderTypeListModel : public RowListModel<ReaderType> {
    Q_OBJECT
public:
    static constexpr int BandRole = Qt::UserRole + 1;      // text of the band over the column ("" none)
    static constexpr int SubTitleRole = Qt::UserRole + 2;  // title under the band

    explicit ReaderTypeListModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    bool sortBy(const QString &field, Qt::SortOrder order) override;
};

// A header of two rows: columns grouped under a band show the band above their own short title;
// the others fill both rows.
class BandedHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit BandedHeader(QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    void paintCell(QPainter *painter, const QRect &rect, int logicalIndex, const QString &text, bool sortMark) const;
};

// 读者类型设置: the list of reader types with their terms, and the commands that add, edit,
// delete and print them. The editor writes the row itself; the list reloads after every save.
class TfrmTypeOfReader : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTypeOfReader(const Database &db, QWidget *parent = nullptr);

    // Opens the screen modally on the shared connection and frees it when it closes.
    static void open(QWidget *parent);

    ReaderTypeListModel *listModel() const { return model_; }
    // The ID of the selected type (0 when the list is empty).
    int currentId() const;
    void selectType(int id);
    // The footer text under 类型名称 ("合计:3个").
    QString footerText() const;

    // The editor as the commands open it; tests set a function that fills and saves it instead of
    // showing it modally. Returns the saved row's ID, 0 when nothing was saved.
    using EditorRunner = std::function<int(QDialog *editor)>;
    void setEditorRunner(EditorRunner runner) { editorRunner_ = std::move(runner); }

public slots:
    void FormShow();
    void RzBitBtn1Click();   // 添加读者类型
    void RzBitBtn2Click();   // 修改选中类型
    void RzBitBtn3Click();   // 删除选中类型
    void RzBitBtn4Click();   // 打印当前列表
    void RzBitBtn5Click();   // 退出当前操作
    void DBGridEh1TitleClick(int column);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reload(int selectId);
    int runEditor(QDialog *editor);
    void layFrozenColumn();
    void syncSortMark();

    const Database &db_;
    CurrentClock clock_;
    CurrentMessageSink sink_;
    ReaderTypes types_;
    EditorRunner editorRunner_;
    bool shownOnce_ = false;

    QTableView *DBGridEh1 = nullptr;
    QTableView *frozen_ = nullptr;      // the first column, laid over the grid's left edge
    ReaderTypeListModel *model_ = nullptr;
    QLabel *Footer = nullptr;
    QGroupBox *RzGroupBox1 = nullptr;   // 操作方式
    QPushButton *RzBitBtn1 = nullptr;
    QPushButton *RzBitBtn2 = nullptr;
    QPushButton *RzBitBtn3 = nullptr;
    QPushButton *RzBitBtn4 = nullptr;
    QPushButton *RzBitBtn5 = nullptr;
};
