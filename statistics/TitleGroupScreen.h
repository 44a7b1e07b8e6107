#pragma once
#include "AnalysisScreen.h"

#include <QVariantList>
#include <functional>

// A dialog showing one analysis of the books by groups of titles (BatchAnalysis, ClassAnalysis):
// fixed grid columns, one grid row per row of the analysis.
template <class Analysis>
class TitleGroupScreen : public AnalysisScreen {
public:
    using Row = typename Analysis::Row;
    using Cells = std::function<QVariantList(const Row &)>;

    TitleGroupScreen(const Database &db, const Setup &setup, const QList<FigureTableModel::Column> &columns, Cells cells,
                     QWidget *parent)
        : AnalysisScreen(db, setup, parent), analysis_(db, sink_), columns_(columns), cells_(std::move(cells))
    {
    }

protected:
    void run(int) override
    {
        model()->setColumns(columns_);
        QList<QVariantList> rows;
        for (const Row &r : analysis_.run())
            rows.append(cells_(r));
        model()->setRows(rows);
    }

private:
    Analysis analysis_;
    QList<FigureTableModel::Column> columns_;
    Cells cells_;
};
