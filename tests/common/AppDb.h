#pragma once
// What the application screens need around them: a current database with its set.ini, a
// scripted message sink installed, and G() on both. G() is cleared again when it goes.
// Header only: Globals lives in the toolkit, which the tests of the screens link.
#include "CurrentDb.h"
#include "Globals.h"
#include "MessageSink.h"
#include "TestDb.h"
#include "TIniIo.h"

struct AppDb {
    CurrentDb current;
    TIniIo &ini = current.ini();
    ScriptedMessageSink sink;
    ScopedMessageSink scoped{&sink};

    explicit AppDb(const QByteArray &iniText = "[KP]\nISFIRSTRUN=0\n[SYSPARAMETER]\nBACKUPONEXIT=0\n[UPDATE]\n")
        : current(currentEngine(), iniText)
    {
        G() = Globals();
        G().db = &db();
        G().ini = &ini;
    }
    ~AppDb() { G() = Globals(); }
    AppDb(const AppDb &) = delete;
    AppDb &operator=(const AppDb &) = delete;
    Database &db() { return current.db(); }
};
