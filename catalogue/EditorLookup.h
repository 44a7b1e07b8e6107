#pragma once
#include "BookPages.h"
#include "LookupRecord.h"
#include "LookupSettings.h"
#include "MessageSink.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTimer;
class WebBookLookup;
class WebMagazineLookup;
class Z3950Lookup;

// The online lookup of a catalogue editor: the search group's source choice (the web catalogue
// or Z39.50/SRU), the busy panel (inforshow, searchshow, ProgressBar), the time-out with its
// question, the choosers, and the messages. The editor owns it and gives it three things: how
// to read the record's ISBN (or ISSN) and title, and how to take over a record that was found.
// Lookups run beside the window: the editor stays usable, a new search cancels the one
// running, and a late answer of an earlier search never reaches the editor.
class EditorLookup : public QObject {
    Q_OBJECT
public:
    enum class Source { Web, Z3950 };

    struct BookSide {
        std::function<QString()> isbn;    // the record's 标准ISBN
        std::function<QString()> title;   // the record's 图书名称
        std::function<void(const BookLookupRecord &, const QImage &)> apply;
    };
    struct MagazineSide {
        std::function<QString()> issn;    // the record's 标准ISSN
        std::function<void(const MagazineLookupRecord &)> apply;
    };

    // editor holds the search group built by CatalogueEditorBase::buildLookupGroup.
    EditorLookup(QWidget *editor, BookSide side);
    EditorLookup(QWidget *editor, MagazineSide side);
    ~EditorLookup() override;

    void start();   // FindButton, or Enter in isbninput
    bool searching() const { return searching_; }
    Source source() const;

    void setSettings(const LookupSettings &settings);
    // Tests: the tick of the busy timer and how many ticks make a time-out.
    void setTiming(int tickMs, int timeoutTicks);

    // The records a Z39.50/SRU search gave, as hits of the chooser.
    static QList<BookPages::Hit> hitsOf(const QList<BookLookupRecord> &records);

private:
    void build();
    int requestTimeoutMs() const;
    void showBusy(const QString &text);
    void endBusy();
    void addProgress(int parts);
    void tick();
    void placePanel();
    bool eventFilter(QObject *watched, QEvent *event) override;
    void notify(const QString &text, MsgKind kind = MsgKind::Warn);
    void focusInput();
    void unreachable(int result);

    void startBooks();
    void startMagazines();
    void bookHitList(const QList<BookPages::Hit> &hits, quint64 search);
    void z3950Books(const QList<BookLookupRecord> &records);
    void magazineChooser(const QList<MagazineLookupRecord> &rows, quint64 search);

    QWidget *editor_;
    bool books_;
    BookSide bookSide_;
    MagazineSide magazineSide_;
    LookupSettings settings_;
    CurrentMessageSink sink_;

    WebBookLookup *webBooks_ = nullptr;
    WebMagazineLookup *webMagazines_ = nullptr;
    Z3950Lookup *z3950_ = nullptr;

    bool searching_ = false;
    quint64 search_ = 0;        // number of the running search; answers of others are dropped
    Source running_ = Source::Web;
    int ticks_ = 0;
    int tickMs_ = 1000;
    int timeoutTicks_ = 30;
    QString lastText_;

    QPointer<QLineEdit> isbninput;
    QPointer<QPushButton> FindButton;
    QPointer<QRadioButton> ISBN_Check;
    QPointer<QRadioButton> EngFlag;
    QComboBox *LookupSource = nullptr;
    QFrame *inforshow = nullptr;
    QLabel *searchshow = nullptr;
    QProgressBar *ProgressBar = nullptr;
    QTimer *timer_ = nullptr;
};
