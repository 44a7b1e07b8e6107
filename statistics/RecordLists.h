#pragma once
#include "RecordListScreen.h"

#include <QString>

class QWidget;

// The history lists of circulation and reader administration: each a RecordListScreen over its
// table with its own columns, page summaries, status colours and print orientation. The form
// names (TfrmBookRentList, ...) are the screens' object names.
namespace RecordLists {

enum class List {
    BookRent,           // TfrmBookRentList: 图书借阅信息
    MagazineRent,       // TfrmMagazineRentList: 期刊借阅信息
    BookRelet,          // TfrmBookReletList: 图书续借记录
    MagazineRelet,      // TfrmMagazineReletList: 期刊续借记录
    ActiveFixedRent,    // TfrmActiveFixedRentList: 包租充值
    ReaderLose,         // TfrmReaderLoseDataList: 读者挂失记录
    ReaderLogOut,       // TfrmReaderLogOutDataList: 读者注销记录
};

RecordListConfig config(List list);
QString formName(List list);

// Opens the list modally over the shared connection, on its first page of all rows.
void open(QWidget *parent, List list);

} // namespace RecordLists
