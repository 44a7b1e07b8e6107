#pragma once
#include <QWidget>
#include <utility>

class Database;

// The shared connection of the run, or nullptr after telling the user there is none
// ("没有找到数据源！").
Database *SharedConnection();

// Opens a screen modally over the shared connection, as every menu command does: the screen is
// made as Screen(db, args..., parent), set up, shown until it closes, and freed however it was
// closed. Without a connection the user is told and nothing opens.
template <typename Screen, typename Setup, typename... Args>
void OpenModalWith(QWidget *parent, Setup &&setup, Args &&...args)
{
    Database *db = SharedConnection();
    if (!db) return;
    Screen screen(*db, std::forward<Args>(args)..., parent);
    setup(screen);
    screen.exec();
}

template <typename Screen, typename... Args>
void OpenModal(QWidget *parent, Args &&...args)
{
    OpenModalWith<Screen>(parent, [](Screen &) {}, std::forward<Args>(args)...);
}
