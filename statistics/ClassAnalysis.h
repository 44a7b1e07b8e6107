#pragma once
#include "TitleGroupAnalysis.h"

// The book collection by root class: a copy belongs to the root class (ZTR_FLAG) whose mark is
// the first character of its class number; copies of no root class are left out. Per class:
// titles, copies, total list price and the copies' share of the whole collection.
class ClassAnalysis : public TitleGroupAnalysis {
public:
    struct Row : Figures {
        QString caption;        // 中图分类法根类型名称: mark "-" name
    };

    ClassAnalysis(const Database &db, MessageSink &sink) : TitleGroupAnalysis(db, sink) {}
    QList<Row> run(bool *ok = nullptr) const;
    static QString sql(const Database &db);
};
