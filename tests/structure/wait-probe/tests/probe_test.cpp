// Never built: test-waits.sh must name each line marked "named:" with the
// rule it gives there, and no other line.
constexpr qint64 kRunMs = 2000;
constexpr int kLong = 90'000;
void probe()
{
    bool done = false;
    QTest::qWait(100);                           // named: sleep
    QTest::qWaitFor([&] { return done; });       // named: wait
    QTest::qWaitFor([&] { return done; }, 5000); // named: wait
    // wait-ok: a moment at random is the point
    QThread::msleep(10);
    process.waitForFinished(); // named: wait
    QTest::qWaitFor([&] { return done; }, testsupport::kPatience);
    QTest::qWaitForWindowActive(&w, 120'000);                  // QTest::qWait(5) in a comment
    std::this_thread::sleep_for(std::chrono::milliseconds(5)); // named: sleep
    tools::waitProcessingEvents(20);                           // named: sleep
    ::poll(fds, 1, 20);                                        // named: sleep
    ::poll(fds, 1, -1);
    ::poll(fds, 1, 0);
    socket.waitForConnected(3000); // named: wait
    socket.waitForBytesWritten(kLong);

    QSignalSpy spy(&object, &Object::changed);
    spy.wait();                  // named: wait
    EXPECT_FALSE(spy.wait(200)); // named: wait
    ASSERT_TRUE(spy.wait(testsupport::kPatience));
    QSignalSpy* heap = new QSignalSpy(&object, &Object::changed);
    heap->wait(1'000); // named: wait
    other.wait(200);

    QTRY_VERIFY(done);                              // named: wait
    QTRY_COMPARE_WITH_TIMEOUT(count, 2, 30 * 1000); // named: wait
    QTRY_VERIFY_WITH_TIMEOUT(done, testsupport::kPatience);
    finished.wait_for(std::chrono::seconds(5)); // named: wait
    finished.wait_for(std::chrono::seconds(120));
    changed.wait_for(lock, std::chrono::milliseconds(testsupport::kPatience));
    EXPECT_TRUE(mutex.tryLock(500)); // named: wait
    EXPECT_TRUE(lockFile.tryLock(0));
    EXPECT_TRUE(semaphore.tryAcquire(1));
    EXPECT_TRUE(semaphore.tryAcquire(1, 2s)); // named: wait

    QTimer::singleShot(500, window, [&] { done = check(); });                // named: timer
    QTimer::singleShot(std::chrono::milliseconds(50), [&] { done = true; }); // named: timer
    QTimer::singleShot(0, window, [&] { done = true; });
    QTimer::singleShot(testsupport::kPatience, &guard, [] { ADD_FAILURE(); });

    QElapsedTimer clock;
    clock.start();
    while (!done && clock.elapsed() < 5000) { // named: clock
        step();
    }
    while (!done && clock.elapsed() < testsupport::kPatience) {
        step();
    }
    while (clock.elapsed() < kRunMs) { // named: clock
        step();
    }
    EXPECT_LT(clock.elapsed(), 30000); // named: clock
    EXPECT_LT(clock.elapsed(), testsupport::kPatience);
    const auto late = [&] { return done && clock.elapsed() > 600; }; // named: clock
    ASSERT_TRUE(QTest::qWaitFor(late, testsupport::kPatience));
    EXPECT_FALSE(clock.hasExpired(2000)); // named: clock
    const qint64 perStep = clock.nsecsElapsed() / 1000 / steps;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30); // named: duration
    while (!done && std::chrono::steady_clock::now() < until) {
        // wait-ok: the step of a poll whose bound is the patience
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(FolderHandle::lockFile(fd, std::chrono::seconds(10))); // named: duration
    EXPECT_FALSE(folder.lock(std::chrono::milliseconds(0)));
    EXPECT_TRUE(list.FillSome(QDeadlineTimer(0)));
    EXPECT_TRUE(list.FillSome(QDeadlineTimer(50))); // named: clock
}
