#pragma once
#include <QString>

class Database;
class MessageSink;

// The number after the one of the newest row of table (the highest ID), for the automatic
// numbering of new copies and readers: "1" for an empty table or a last number that is not a
// whole number, left-padded with zeros to width when width > 0. A failing query is reported
// through the sink and counts as an empty table.
QString NextNumber(const Database &db, MessageSink &sink, const QString &table, const QString &column, int width);
