#pragma once
#include <QString>

class Database;
class MessageSink;
struct Globals;

// The login rules: the name and password must be given, the user must exist and the password
// must match exactly (blanks count). A row still holding its password as plain text is
// rewritten hashed at that login. Messages go to the sink given; a successful
// login records the operator in the Globals.
class LoginCheck {
public:
    enum class Outcome { Ok, NoName, NoPassword, UnknownUser, WrongPassword };

    LoginCheck(const Database &db, Globals &g, MessageSink &sink) : db_(db), g_(g), sink_(sink) {}

    // Throws DbError when the database fails.
    Outcome login(const QString &userName, const QString &password);

private:
    const Database &db_;
    Globals &g_;
    MessageSink &sink_;
};
