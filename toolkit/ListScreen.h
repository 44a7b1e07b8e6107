#pragma once
#include <QDialog>
#include <functional>

class QGroupBox;
class QLabel;
class QTableView;
class QTreeWidget;
class QWidget;

// The parts the settings lists (publishers, reader types, book classes) share around their grid
// or tree.

// The grid of a settings list: read-only, one whole row selected at a time, no row numbers.
void SetUpSettingsGrid(QTableView *grid);

// Lays screen out top to bottom: the search panel top (none when null), the grid, the footer
// under its first column, and the command group.
void LayOutListScreen(QDialog *screen, QWidget *top, QTableView *grid, QLabel *footer, QGroupBox *commands);

// The group box "RzGroupBox2" captioned caption holding one tree "TreeView1" of a single text
// column without a header, one item selected at a time; the tree is put in tree.
QGroupBox *MakeTreePanel(QWidget *parent, const QString &caption, QTreeWidget *&tree);

// Lays screen out left to right: body taking the room, the command group at its right.
void LayOutBesideCommands(QDialog *screen, QWidget *body, QGroupBox *commands);

// Runs an editor dialog that saves one row: through runner when a test set one, otherwise
// modally. The saved row's ID, 0 when nothing was saved.
template <class Editor>
int RunRowEditor(const std::function<int(QDialog *)> &runner, Editor *editor)
{
    if (runner) return runner(editor);
    return editor->exec() == QDialog::Accepted ? editor->savedId() : 0;
}
