#pragma once
#include "LookupRecord.h"

#include <QDialog>
#include <optional>

class QPushButton;
class QTableWidget;

// The periodical reference chooser ("选择期刊检索项目"): the Magazine rows of one ISSN (or the
// records a Z39.50/SRU server gave); 选择 (or a double click) takes the current row, 退出 closes
// without one. A click on a column title sorts by it.
class TfrmChoMagForSch : public QDialog {
    Q_OBJECT
public:
    TfrmChoMagForSch(QWidget *parent, const QList<MagazineLookupRecord> &rows);

    std::optional<MagazineLookupRecord> chosen() const { return chosen_; }
    static std::optional<MagazineLookupRecord> choose(QWidget *parent, const QList<MagazineLookupRecord> &rows);

public slots:
    void B_SelectClick();
    void B_closeClick();

private:
    QList<MagazineLookupRecord> rows_;
    std::optional<MagazineLookupRecord> chosen_;
    QTableWidget *MagazineDataList = nullptr;
    QPushButton *B_Select = nullptr;
    QPushButton *B_close = nullptr;
};
