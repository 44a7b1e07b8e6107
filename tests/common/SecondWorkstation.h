#pragma once
#include "TestDb.h"

#include <QUuid>
#include <chrono>
#include <functional>
#include <future>
#include <thread>

// Work done at a second workstation at the same moment as the test's own: the work runs in a
// thread of its own on a second connection to the test's database (a connection belongs to the
// thread that opened it). The test goes on meanwhile, e.g. holding a transaction open, and
// collects the result with get(). The work begins once the connection is open.
template <typename Result>
class SecondWorkstation {
public:
    SecondWorkstation(const TestDb &t, std::function<Result(Database &)> work)
    {
        connectedSeen_ = connected_.get_future().share();
        result_ = std::async(std::launch::async, [this, &t, work = std::move(work)]() {
            auto other = t.openAnother(QStringLiteral("second-") + QUuid::createUuid().toString(QUuid::Id128));
            connected_.set_value();
            return work(*other);
        });
    }
    ~SecondWorkstation()
    {
        if (result_.valid()) result_.wait();
    }
    SecondWorkstation(const SecondWorkstation &) = delete;
    SecondWorkstation &operator=(const SecondWorkstation &) = delete;

    // True when the work is still going (waiting for a lock) ms milliseconds after it began.
    bool stillWaiting(int ms = 400)
    {
        connectedSeen_.wait();
        return result_.wait_for(std::chrono::milliseconds(ms)) == std::future_status::timeout;
    }
    Result get() { return result_.get(); }

private:
    std::promise<void> connected_;
    std::shared_future<void> connectedSeen_;
    std::future<Result> result_;
};

// The workstation for work(Database &) -> R.
template <typename Work>
auto atSecondWorkstation(const TestDb &t, Work work)
{
    using Result = decltype(work(std::declval<Database &>()));
    return std::make_unique<SecondWorkstation<Result>>(t, std::function<Result(Database &)>(std::move(work)));
}
