// Work following a producer of rows on a thread of its own: it sees only
// rows already written, each count once and growing, all of them by the end
// of finish, none past what was published when the producer gives up.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "d3dx9/texture/RowsAlongside.h"

namespace {

using platform::d3dx9::RowsAlongside;

// Rows the producer writes (row i holds i + 1) and what the work made of them.
struct Follower {
    std::vector<uint32_t> rows;
    uint32_t seen = 0;      // rows the work has read
    bool inOrder = true;    // every count grew and every row read held its value
    int firstSteps = 0;  // steps of the thread's first work that ran
    bool workBeforeFirst = false;  // the thread ran work before all of those steps
    std::thread::id producer = std::this_thread::get_id();

    explicit Follower(uint32_t count) : rows(count, 0) {}
    void work(uint32_t ready) {
        workBeforeFirst = workBeforeFirst || (std::this_thread::get_id() != producer && firstSteps < 3);
        inOrder = inOrder && ready > seen && ready <= rows.size();
        for (; seen < ready && seen < rows.size(); ++seen) {
            inOrder = inOrder && rows[seen] == seen + 1;
        }
    }
};

// Writes rows in uneven groups, publishing each, until stopAt.
void produce(Follower& follower, RowsAlongside& alongside, uint32_t stopAt) {
    uint32_t written = 0;
    for (uint32_t group = 1; written < stopAt; group = group % 7 + 1) {
        for (uint32_t i = 0; i < group && written < stopAt; ++i, ++written) {
            follower.rows[written] = written + 1;
        }
        alongside.ready(written);
        if (group == 3) {
            std::this_thread::yield();  // lets the thread catch up and wait now and then
        }
    }
}

TEST(RowsAlongside, WorkSeesEveryRowOnceInOrderByTheEndOfFinish) {
    for (const bool ownThread : {true, false}) {
        for (const uint32_t batch : {1u, 32u, 5000u}) {
            SCOPED_TRACE(testing::Message() << (ownThread ? "thread" : "inline") << ", batch " << batch);
            Follower follower(2000);
            RowsAlongside alongside([&](uint32_t ready) { follower.work(ready); }, batch, ownThread,
                                    [&] { return ++follower.firstSteps < 3; });
            produce(follower, alongside, 2000);
            alongside.finish(2000);
            EXPECT_EQ(follower.seen, 2000u);
            EXPECT_TRUE(follower.inOrder);
            // The first work's three steps come before any rows on the thread
            // (fewer where the producer was done first); without a thread there
            // is nothing to do aside.
            EXPECT_LE(follower.firstSteps, ownThread ? 3 : 0);
            EXPECT_FALSE(follower.workBeforeFirst);
        }
    }
}

TEST(RowsAlongside, GivingUpLeavesTheRowsNeverPublished) {
    for (const bool finishCalled : {false, true}) {
        Follower follower(2000);
        {
            RowsAlongside alongside([&](uint32_t ready) { follower.work(ready); }, 16);
            produce(follower, alongside, 300);
            if (finishCalled) {
                alongside.abandon();
            }
            // Otherwise the destructor gives up, as a decode that fails leaves it.
        }
        EXPECT_LE(follower.seen, 300u);
        EXPECT_TRUE(follower.inOrder);
    }
}

}  // namespace
