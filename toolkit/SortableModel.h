#pragma once
#include <QString>
#include <Qt>

// A grid model that sorts itself by a field name, e.g. a paged list that re-queries its SQL
// with a new ORDER BY. TBast::SortByTitle uses it when the view's model implements it.
class SortableModel {
public:
    virtual ~SortableModel() = default;
    // The field behind a column ("" when it has none).
    virtual QString fieldName(int column) const = 0;
    // Sorts the rows by field; false when the model cannot sort by it.
    virtual bool sortBy(const QString &field, Qt::SortOrder order) = 0;
};

// For models that do not implement SortableModel, a column's field is its horizontal header
// data in this role, else its header text.
constexpr int FieldNameRole = Qt::UserRole + 77;
