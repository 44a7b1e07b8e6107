#pragma once
#include "Database.h"

// A trigger that refuses one book title, so that a row fails inside the database itself (after
// every check the importer makes beforehand).
inline void refuseTitle(const Database &db, const QString &title)
{
    if (db.kind() == TDBObject::pSQLite) {
        db.exec(QStringLiteral("create trigger refuse_title before insert on 图书资料 when new.图书名称='%1' "
                               "begin select raise(abort, 'refused by trigger'); end").arg(title));
    } else {
        db.exec(QStringLiteral("create function refuse_title() returns trigger language plpgsql as $$ begin "
                               "if new.图书名称='%1' then raise exception 'refused by trigger'; end if; return new; end $$")
                    .arg(title));
        db.exec(QStringLiteral("create trigger refuse_title before insert on 图书资料 for each row execute function refuse_title()"));
    }
}
